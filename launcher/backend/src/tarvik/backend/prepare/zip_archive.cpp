#include "tarvik/backend/prepare/zip_archive.h"

#include <sys/stat.h>

namespace tarvik {

ZipArchive open_zip_archive(UniqueFd fd) {
  int err = 0;
  zip_t* z = zip_fdopen(fd.get(), ZIP_RDONLY, &err);
  if (!z) return nullptr;
  fd.release();  // the archive owns the descriptor now
  return ZipArchive(z);
}

std::optional<ZipEntryInfo> zip_entry_info(zip_t* zip, std::uint64_t index) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
      !(st.valid & ZIP_STAT_SIZE))
    return std::nullopt;
  ZipEntryInfo info;
  info.name = st.name;
  info.size = st.size;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
    info.is_symlink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
  return info;
}

std::optional<std::string> read_zip_entry(zip_t* zip, std::uint64_t index, std::size_t limit) {
  ZipEntryReader f(zip_fopen_index(zip, index, 0));
  if (!f) return std::nullopt;
  std::string out;
  char buf[8192];
  while (out.size() < limit) {
    std::size_t want = std::min(sizeof buf, limit - out.size());
    zip_int64_t n = zip_fread(f.get(), buf, want);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace tarvik
