#pragma once
// Files already proven against their SHA-1, remembered with size and modification time so an
// unchanged file is accepted on its stamp alone. Saved as "verified-files-v1" in the metadata
// folder: one line per file, "size modified sha1 path".
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvik {

__extension__ typedef unsigned __int128 FileTimeNanos;  // nanoseconds since 1970-01-01 UTC

struct VerifiedFile {
  FileTimeNanos modified = 0;
  std::uint64_t size = 0;
  std::string sha1;  // lower case
};

struct VerifiedFilesCache {
  std::unordered_map<std::string, VerifiedFile> entries;  // key: verified_files_key(path)
  bool changed = false;
};

inline constexpr const char* kVerifiedFilesName = "verified-files-v1";
inline constexpr std::size_t kVerifiedFilesMaxBytes = 64u * 1024 * 1024;

// The cache as loaded, never changed afterwards, so any number of threads read it without a
// lock: the file's text is kept whole and the entries are views into it (only paths that had
// to be normalised own their key). A later line for the same path replaces an earlier one.
class VerifiedFilesSnapshot {
 public:
  struct Entry {
    FileTimeNanos modified = 0;
    std::uint64_t size = 0;
    std::string_view sha1;  // 40 hexadecimal digits as written, either case
  };

  VerifiedFilesSnapshot() = default;
  VerifiedFilesSnapshot(const VerifiedFilesSnapshot&) = delete;  // the entries view its own text
  VerifiedFilesSnapshot& operator=(const VerifiedFilesSnapshot&) = delete;

  static std::shared_ptr<const VerifiedFilesSnapshot> parse(std::string text);

  const Entry* find(std::string_view key) const;
  std::size_t size() const { return count_; }
  // Calls `f(path, entry)` for every entry, in no particular order.
  template <class F>
  void for_each(F&& f) const {
    for (const auto& slot : slots_)
      if (slot.used) f(slot.key, slot.entry);
  }

 private:
  // An open-addressing table (linear probing, at most half full): built in one pass without
  // a node per entry, looked up with one hash and usually one probe.
  struct Slot {
    std::string_view key;
    std::size_t hash = 0;
    bool used = false;
    Entry entry;
  };
  void insert_or_assign(std::string_view key, const Entry& entry);

  std::string text_;
  std::deque<std::string> owned_keys_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// Paths compare component by component.
std::string verified_files_key(const std::filesystem::path& path);
// The same key without a copy when the path text is already in that form (the usual case);
// otherwise the normalised text is put in `storage` and viewed there.
std::string_view verified_files_key(const std::filesystem::path& path, std::string& storage);

// Parses the file's text; lines that do not parse are skipped.
VerifiedFilesCache parse_verified_files(std::string_view text);
std::string format_verified_files(const VerifiedFilesCache& cache);
// The loaded entries with `newer` laid over them (an entry of `newer` replaces the loaded one
// for its path), hashes in lower case.
std::string format_verified_files(const VerifiedFilesSnapshot* loaded, const VerifiedFilesCache& newer);

// Decimal text of a 128-bit value, and its parse ("+" allowed before the digits).
std::string file_time_to_text(FileTimeNanos v);

}  // namespace tarvik
