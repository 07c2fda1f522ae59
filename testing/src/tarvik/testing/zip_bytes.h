#pragma once
// A byte-level ZIP writer for tests: well-formed archives by default, and every field that a
// reader must distrust can be set by hand (sizes, CRC, method, flags, counts, comment).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::testing {

struct ZipEntrySpec {
  ZipEntrySpec(std::string n, std::string d, std::uint16_t m = 8) : name(std::move(n)), data(std::move(d)), method(m) {}
  std::string name;
  std::string data;
  std::uint16_t method;  // 0 stored, 8 deflate; any other value is written as given
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> crc;           // default: the CRC-32 of `data`
  std::optional<std::uint32_t> declared_size;  // default: the size of `data`
  std::optional<std::string> raw;              // the bytes written as data instead of `data`'s
};

struct ZipSpec {
  ZipSpec(std::vector<ZipEntrySpec> e = {}, std::string c = {}, std::optional<std::uint16_t> n = std::nullopt,
          std::uint16_t d = 0)
      : entries(std::move(e)), comment(std::move(c)), count(n), disk(d) {}
  std::vector<ZipEntrySpec> entries;
  std::string comment;
  std::optional<std::uint16_t> count;  // the entry count in the end record
  std::uint16_t disk;
};

// Raw deflate (no header) of `data`.
std::string deflate_raw(const std::string& data);
std::string zip_bytes(const ZipSpec& spec);
void write_zip(const std::filesystem::path& path, const ZipSpec& spec);
// A well-formed archive of deflated entries, name and content pairs.
void write_zip_files(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace tarvik::testing
