#pragma once
// The one road by which content files (mods, packs, repair and update files) come from the
// Modrinth file host: https only, that host only, streamed into a temporary file beside their
// final place, capped in size and accepted only when the digests match.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/http/http_client.h"
#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/temp_file.h"
#include "tarvik/unique_fd.h"
#include "tarvik/url.h"

namespace tarvik::content {

inline constexpr const char* kInvalidDownload = "Invalid content download, filename or checksum.";
inline constexpr const char* kDownloadFailed = "Content download failed. Try again.";
inline constexpr const char* kChecksumMismatch = "Content checksum did not match. The file was rejected.";
inline constexpr const char* kSavedDocumentUnreadable = "The saved document could not be read.";

inline BackendError invalid_download() { return backend_error(400, kInvalidDownload); }
inline BackendError download_failed() { return backend_error(502, kDownloadFailed); }
inline BackendError checksum_mismatch() { return backend_error(422, kChecksumMismatch); }
inline BackendError document_unreadable_error() { return backend_error(500, kSavedDocumentUnreadable); }

// The Modrinth API base address and file host. Settings: TARVIK_MODRINTH_API_URL (an https
// base address) and TARVIK_MODRINTH_FILE_HOST (a host name); the public services otherwise.
struct ContentHosts {
  std::string api_base;   // "https://host", no trailing "/"
  std::string file_host;  // lower case
  std::string texture_host;
};
ContentHosts content_hosts();

// "wendrake/tarvik/<version> (<site host>)", the version from TARVIK_LAUNCHER_VERSION when it
// is valid, else "0.1.0". Computed once per process.
const std::string& backend_user_agent();
bool is_valid_launcher_version(std::string_view text);

// A file created exclusively as ".tmp" + six random letters or digits; removed when dropped
// unless it was moved into place. The common temporary file, with this module's error.
class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(tarvik::TempFile file) : file_(std::move(file)) {}

  static Result<TempFile> create_in(const std::filesystem::path& folder);

  int fd() const { return file_.fd(); }
  const std::filesystem::path& path() const { return file_.path(); }
  bool valid() const { return file_.valid(); }
  bool flush() const { return file_.flush().ok(); }
  // Moves onto `target` without replacing anything; on failure the file stays as it was.
  Result<void, IoError> persist_noclobber(const std::filesystem::path& target);
  // Moves onto `target`, replacing a file there.
  Result<void, IoError> persist_replace(const std::filesystem::path& target);
  void remove() { file_.remove(); }

 private:
  tarvik::TempFile file_;
};

// 64 bytes from 128 hexadecimal digits of either case; anything else is 400.
Result<std::vector<unsigned char>> decode_sha512_hex(std::string_view text);

// The content address rules: https, the file host exactly, no port, no user information, a path
// that begins with "/data/"; with `refuse_fragment`, no fragment either.
std::optional<Url> check_content_address(std::string_view address, bool refuse_fragment);

// Whether a redirect of the content client may be followed: https, the file host, no port.
bool cdn_redirect_allowed(const Url& next);

struct ContentDownload {
  std::filesystem::path temp_folder;
  std::string url;
  std::string sha512;
  std::optional<std::string> sha1;
  std::uint64_t size_limit = 0;
  bool follow_redirects = true;  // at most two, within the file host
  bool refuse_fragment = false;
};

struct DownloadedFile {
  TempFile file;
  std::uint64_t bytes = 0;
};

// Three attempts for 502 failures (pauses of 200 ms and 400 ms on the default clock); on
// failure nothing is left in the temporary folder.
Result<DownloadedFile> download_checked_file(const ContentDownload& request);

// The account code's rewrite of texture addresses to the https form; nothing when refused.
std::optional<std::string> normalize_texture_url(std::string_view text);

}  // namespace tarvik::content
