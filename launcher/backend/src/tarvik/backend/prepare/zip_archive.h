#pragma once
// A read-only ZIP archive over an open file, for the preparation steps that look inside jars.
#include <zip.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/unique_fd.h"

namespace tarvik {

struct ZipArchiveClose {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipEntryClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveClose>;
using ZipEntryReader = std::unique_ptr<zip_file_t, ZipEntryClose>;

// Takes over the descriptor; nothing when the bytes are not a ZIP archive.
ZipArchive open_zip_archive(UniqueFd fd);

struct ZipEntryInfo {
  std::string name;
  std::uint64_t size = 0;  // declared uncompressed size
  bool is_symlink = false;
};
std::optional<ZipEntryInfo> zip_entry_info(zip_t* zip, std::uint64_t index);

// Reads an entry to its end, stopping after `limit` bytes; nothing on a read error.
std::optional<std::string> read_zip_entry(zip_t* zip, std::uint64_t index, std::size_t limit);

}  // namespace tarvik
