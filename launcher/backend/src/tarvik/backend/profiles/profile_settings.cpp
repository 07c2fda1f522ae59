#include "tarvik/backend/profiles/profile_settings.h"

#include "tarvik/backend/launch/jvm_flags.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/text.h"

namespace tarvik {

namespace {

bool has_control_character(std::string_view text) {
  for (char32_t c : utf8_decode_lossy(text))
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  return false;
}

Status apply_settings(Json& document, const Json& body) {
  auto invalid = [] { return fail(400, kInvalidProfileSettings); };
  if (!body.is_object()) return invalid();
  auto ram = body.find("ramMaxMb");
  if (ram == body.end() || !json_is_unsigned_integer(*ram)) return invalid();
  auto args = body.find("jvmArgs");
  if (args == body.end() || !args->is_string()) return invalid();
  auto ram_mb = ram->get<std::uint64_t>();
  const auto& text = args->get_ref<const std::string&>();
  if (ram_mb != 0 && (ram_mb < kMinRamMaxMb || ram_mb > kMaxRamMaxMb)) return invalid();
  if (text.size() > kMaxJvmArgsBytes) return invalid();
  if (!is_valid_utf8(text) || has_control_character(text)) return invalid();
  auto checked = check_user_jvm_args(text);
  if (!checked) return checked.failure();
  document["ramMaxMb"] = ram_mb;
  document["extraJvmArgs"] = text;
  return {};
}

Status apply_rename(Json& document, const Json& body) {
  if (!body.is_object()) return fail(400, kInvalidProfileSettings);
  auto name = json_text(body, "name");
  if (!name) return fail(400, kInvalidProfileSettings);
  auto trimmed = validate_profile_name(*name);
  if (!trimmed) return trimmed.failure();
  document["name"] = *trimmed;
  return {};
}

}  // namespace

Result<std::vector<std::string>> check_user_jvm_args(std::string_view text) {
  auto pieces = split_unicode_whitespace(text);
  if (pieces.size() > kMaxUserJvmArgs) return fail(400, kJvmArgsRefused);
  for (const auto& piece : pieces)
    if (!is_allowed_jvm_flag(piece)) return fail(400, kJvmArgsRefused);
  return pieces;
}

Result<Json> save_profile_settings(BackendState& state, std::string_view profile_id, std::string_view action,
                                   const Json& body) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  Json document;
  auto dir = resolve_profile_dir(state.home, profile_id, &document);
  if (!dir) return dir.failure();
  if (action == "settings") {
    TARVIK_TRY(apply_settings(document, body));
  } else if (action == "rename") {
    TARVIK_TRY(apply_rename(document, body));
  } else {
    return fail(400, kInvalidProfileSettings);
  }
  TARVIK_TRY(write_instance_file(*dir / "instance.json", document));
  return Json{{"saved", std::string(profile_id)}};
}

}  // namespace tarvik
