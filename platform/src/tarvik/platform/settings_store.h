#pragma once
// A per-user store of keys and typed values, organised the way the Windows registry is:
// keys named by paths such as "Software\Wendrake\Tarvik" (components separated by "\"),
// each with named values and sub-keys. Names of keys and values match without regard to
// case and keep the case they were created with; the empty value name is the key's default
// value. Listings come in creation order.
//
// The current user's store is one JSON document in the roaming application data folder,
// replaced atomically on every change under an exclusive lock on a lock file beside it, so
// two processes never lose each other's writes. What the launcher reads from the machine
// store (build numbers, display driver keys) has no counterpart on Linux: `absent_settings`
// answers "absent" to every read, and tests hand in a MemorySettingsStore instead.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/io_error.h"
#include "tarvik/result.h"

namespace tarvik {

class KnownFolders;

enum class SettingType { String, ExpandString, MultiString, Dword, Qword, Binary };

struct SettingValue {
  SettingType type = SettingType::String;
  std::string text;                // String, ExpandString (UTF-8)
  std::vector<std::string> texts;  // MultiString
  std::uint64_t number = 0;        // Dword (at most 0xFFFFFFFF), Qword
  std::string bytes;               // Binary

  static SettingValue string(std::string s);
  static SettingValue expand_string(std::string s);
  static SettingValue multi_string(std::vector<std::string> v);
  static SettingValue dword(std::uint32_t v);
  static SettingValue qword(std::uint64_t v);
  static SettingValue binary(std::string bytes);

  bool is_text() const { return type == SettingType::String || type == SettingType::ExpandString; }
  friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

// One key of the tree, as the stores keep it in memory.
struct SettingsNode {
  std::string name;
  std::vector<std::pair<std::string, SettingValue>> values;
  std::vector<SettingsNode> keys;
};

// Read access. Key paths are relative to the store's root; "" is the root itself. A path
// with an empty component (a leading, trailing or doubled "\") is refused with EINVAL.
class SettingsReader {
 public:
  virtual ~SettingsReader() = default;

  // The value, or nothing when the key or the value does not exist.
  Result<std::optional<SettingValue>, IoError> read_value(std::string_view key, std::string_view name) const;
  // A text value (String or ExpandString), or nothing when absent or of another type.
  Result<std::optional<std::string>, IoError> read_text(std::string_view key, std::string_view name) const;
  Result<bool, IoError> key_exists(std::string_view key) const;
  // Names of the direct sub-keys, or of the values; ENOENT when the key does not exist.
  Result<std::vector<std::string>, IoError> list_keys(std::string_view key) const;
  Result<std::vector<std::string>, IoError> list_values(std::string_view key) const;

 protected:
  // Runs `fn` on a consistent view of the whole tree.
  virtual Result<void, IoError> view(const std::function<void(const SettingsNode& root)>& fn) const = 0;
};

class SettingsStore : public SettingsReader {
 public:
  // Creates the key and its missing parents.
  Result<void, IoError> create_key(std::string_view key);
  // Sets a value, creating the key and its missing parents.
  Result<void, IoError> write_value(std::string_view key, std::string_view name, const SettingValue& value);
  // True when the value was there and is gone; false when the key or value did not exist.
  Result<bool, IoError> delete_value(std::string_view key, std::string_view name);
  // Deletes a key with its values, only when it has no sub-keys (ENOTEMPTY otherwise).
  // False when it did not exist. The root cannot be deleted (EINVAL).
  Result<bool, IoError> delete_key(std::string_view key);
  // Deletes a key with all its sub-keys and values; false when it did not exist.
  Result<bool, IoError> delete_tree(std::string_view key);
  // Copies every value and sub-key of `from` into `to` (created when missing; what is
  // already there is kept unless overwritten). ENOENT when `from` does not exist. `to` may
  // lie inside `from`: the copy is of `from` as it was before the call.
  Result<void, IoError> copy_tree(std::string_view from, std::string_view to);

 protected:
  // Runs `fn` on the tree under the store's lock; when it answers true the changed tree is
  // kept. An error from `fn` leaves the store unchanged.
  virtual Result<void, IoError> change(const std::function<Result<bool, IoError>(SettingsNode& root)>& fn) = 0;

 private:
  Result<bool, IoError> remove_key_path(std::string_view key, bool only_empty);
};

// The current user's store in a JSON document (created on the first change, mode 0600, in a
// folder of mode 0700). A damaged document makes every operation fail (EBADMSG); it is never
// replaced by an empty one.
class FileSettingsStore final : public SettingsStore {
 public:
  explicit FileSettingsStore(std::filesystem::path document);
  const std::filesystem::path& document() const { return document_; }

 protected:
  Result<void, IoError> view(const std::function<void(const SettingsNode&)>& fn) const override;
  Result<void, IoError> change(const std::function<Result<bool, IoError>(SettingsNode&)>& fn) override;

 private:
  std::filesystem::path document_;
  std::filesystem::path lock_file_;
};

// Where the current user's store lives: "tarvik-registry/current-user.json" in the roaming
// application data folder; absent when that folder cannot be had.
std::optional<std::filesystem::path> current_user_settings_document(const KnownFolders& folders);

// A reader with nothing in it: the machine store on Linux.
const SettingsReader& absent_settings();

// For tests: a store in memory, usable as either store. `set_failing(true)` makes every
// operation fail with EIO until it is switched off.
class MemorySettingsStore final : public SettingsStore {
 public:
  MemorySettingsStore();
  ~MemorySettingsStore() override;
  void set_failing(bool failing);

 protected:
  Result<void, IoError> view(const std::function<void(const SettingsNode&)>& fn) const override;
  Result<void, IoError> change(const std::function<Result<bool, IoError>(SettingsNode&)>& fn) override;

 private:
  mutable std::mutex mu_;
  SettingsNode root_;
  bool failing_ = false;
};

// The document form of a tree, and back (nothing when the text is not a store document).
std::string settings_to_json(const SettingsNode& root);
std::optional<SettingsNode> settings_from_json(std::string_view text);

}  // namespace tarvik
