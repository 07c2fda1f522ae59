#include "tarvik/backend/profiles/instance_file.h"

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/platform/file_ops.h"
#include "tarvik/platform/storage.h"
#include "tarvik/temp_file.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

template <class Document>
Status write_document(const fs::path& path, const Document& value) {
  if (!check_storage_target(path, TargetKind::File)) return fail(document_unreadable());
  const fs::path dir = path.parent_path();
  if (dir.empty() || path.filename().empty()) return fail(500, kProfileFilesUnsafe);
  auto tmp = TempFile::create_in(dir);
  if (!tmp) return fail(document_unreadable());
  std::string text;
  try {
    text = value.dump(2, ' ', false, Document::error_handler_t::strict);
  } catch (const typename Document::exception&) {
    return fail(400, kInvalidProfileSettings);
  }
  if (!default_file_ops().write_all(tmp->fd(), text.data(), text.size())) return fail(document_unreadable());
  if (!tmp->flush()) return fail(document_unreadable());
  // A refused commit hands the temporary file back; dropping it here deletes it.
  if (!persist_temp_file(std::move(tmp).value(), path)) return fail(500, kProfileFilesUnsafe);
  return {};
}

}  // namespace

Status write_instance_file(const fs::path& path, const Json& value) { return write_document(path, value); }
Status write_instance_file(const fs::path& path, const OrderedJson& value) { return write_document(path, value); }

}  // namespace tarvik
