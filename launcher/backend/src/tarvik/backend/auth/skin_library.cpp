#include "tarvik/backend/auth/skin_library.h"

#include <fcntl.h>

#include <algorithm>

#include "tarvik/backend/documents.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace {

BackendError invalid_skin() { return BackendError{kInvalidSkin, 400}; }

bool valid_skin_name(const Json& name) {
  if (!name.is_string()) return false;
  bool valid = false;
  std::u32string chars = utf8_decode_lossy(name.get_ref<const std::string&>(), &valid);
  if (!valid || chars.size() > kMaxSkinNameChars) return false;
  return std::none_of(chars.begin(), chars.end(),
                      [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

}  // namespace

Status check_skin_id(std::string_view id) {
  auto simple = simple_uuid(id);
  if (id.size() != 32 || !simple || *simple != id) return fail(invalid_skin());
  return {};
}

Result<Json*> validate_skin_library(Json& library) {
  if (!library.is_object()) return fail(invalid_skin());
  if (!library.contains("skins")) library["skins"] = Json::array();
  Json& skins = library["skins"];
  if (!skins.is_array() || skins.size() > kMaxLibrarySkins) return fail(invalid_skin());
  for (const auto& entry : skins) {
    if (!entry.is_object()) return fail(invalid_skin());
    auto id = entry.find("id");
    if (id == entry.end() || !id->is_string()) return fail(invalid_skin());
    TARVIK_TRY(check_skin_id(id->get_ref<const std::string&>()));
    auto name = entry.find("name");
    if (name == entry.end() || !valid_skin_name(*name)) return fail(invalid_skin());
  }
  return &skins;
}

namespace {

Result<std::size_t> skin_position(std::string_view id, Json& library) {
  auto skins = validate_skin_library(library);
  if (!skins) return skins.failure();
  for (std::size_t i = 0; i < (*skins)->size(); ++i)
    if ((**skins)[i]["id"].get_ref<const std::string&>() == id) return i;
  return fail(404, kSkinNotFound);
}

}  // namespace

Result<Json> find_skin_entry(std::string_view id, Json& library) {
  auto at = skin_position(id, library);
  if (!at) return at.failure();
  return library["skins"][*at];
}

Status set_equipped_skin(std::string_view id, std::string_view account_id, Json& library) {
  TARVIK_TRY(skin_position(id, library));
  const std::string account(account_id);
  if (!library["equipped"].is_object()) library["equipped"] = Json::object();
  library["equipped"][account] = std::string(id);
  auto at = skin_position(id, library);
  if (!at) return at.failure();
  Json& owners = library["skins"][*at]["owners"];
  if (!owners.is_array()) owners = Json::array();
  if (std::find(owners.begin(), owners.end(), Json(account)) == owners.end()) owners.push_back(account);
  return {};
}

Result<Json> remove_library_skin(std::string_view id, Json& library) {
  auto at = skin_position(id, library);
  if (!at) return at.failure();
  Json& skins = library["skins"];
  skins.erase(skins.begin() + static_cast<std::ptrdiff_t>(*at));
  if (auto eq = library.find("equippedId"); eq != library.end() && eq->is_string() && *eq == id)
    *eq = nullptr;
  if (auto eq = library.find("equipped"); eq != library.end() && eq->is_object()) {
    for (auto it = eq->begin(); it != eq->end();) {
      if (it->is_string() && it->get_ref<const std::string&>() == id) it = eq->erase(it);
      else ++it;
    }
  }
  return Json{{"deleted", std::string(id)}};
}

Result<std::string> read_library_skin_png(const BackendState& state, std::string_view id) {
  TARVIK_TRY(check_skin_id(id));
  const auto folder = state.home / "skins";
  if (!check_storage_target(folder, TargetKind::Folder)) return fail(document_unreadable());
  auto fd = open_no_follow(folder / (std::string(id) + ".png"), O_RDONLY);
  if (!fd) return fail(document_unreadable());
  auto bytes = read_up_to(fd->get(), kMaxSkinPictureBytes + 1);
  if (!bytes) return fail(document_unreadable());
  return std::move(bytes).value();
}

BackendError invalid_skin_error() { return invalid_skin(); }

Status read_account_for_skin(BackendState& state, const AccountStep& step) {
  return with_account_document(state, step, AccountWrite::None);
}

std::optional<std::size_t> find_primary_file(const Json& files, std::size_t from) {
  if (!files.is_array()) return std::nullopt;
  for (std::size_t i = from; i < files.size(); ++i) {
    const Json& f = files[i];
    if (!f.is_object()) continue;
    auto p = f.find("primary");
    if (p != f.end() && p->is_boolean() && p->get<bool>()) return i;
  }
  return std::nullopt;
}

BackendError invalid_modpack_error() { return BackendError{kInvalidModpack, 400}; }

}  // namespace tarvik
