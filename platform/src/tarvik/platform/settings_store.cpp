#include "tarvik/platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "tarvik/atomic_file.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

SettingValue SettingValue::string(std::string s) {
  SettingValue v;
  v.type = SettingType::String;
  v.text = std::move(s);
  return v;
}
SettingValue SettingValue::expand_string(std::string s) {
  SettingValue v = string(std::move(s));
  v.type = SettingType::ExpandString;
  return v;
}
SettingValue SettingValue::multi_string(std::vector<std::string> list) {
  SettingValue v;
  v.type = SettingType::MultiString;
  v.texts = std::move(list);
  return v;
}
SettingValue SettingValue::dword(std::uint32_t n) {
  SettingValue v;
  v.type = SettingType::Dword;
  v.number = n;
  return v;
}
SettingValue SettingValue::qword(std::uint64_t n) {
  SettingValue v;
  v.type = SettingType::Qword;
  v.number = n;
  return v;
}
SettingValue SettingValue::binary(std::string bytes) {
  SettingValue v;
  v.type = SettingType::Binary;
  v.bytes = std::move(bytes);
  return v;
}

namespace {

// The registry's own nesting limit.
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxDocumentBytes = 16u << 20;
constexpr std::chrono::milliseconds kLockBudget{5000};

IoError invalid_path() { return IoError::from_errno(EINVAL, "Invalid settings key path."); }
IoError damaged() { return IoError::from_errno(EBADMSG, "The settings store is damaged."); }

Result<std::vector<std::string>, IoError> split_key(std::string_view key) {
  std::vector<std::string> parts;
  if (key.empty()) return parts;
  parts = split(key, '\\');
  if (parts.size() > kMaxKeyDepth) return fail(invalid_path());
  for (const auto& p : parts)
    if (p.empty()) return fail(invalid_path());
  return parts;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  return to_lower_unicode(a) == to_lower_unicode(b);
}

template <class Node>
Node* find_key(Node& node, std::string_view name) {
  for (auto& k : node.keys)
    if (same_name(k.name, name)) return &k;
  return nullptr;
}

template <class Node>
Node* walk(Node& root, const std::vector<std::string>& parts) {
  Node* n = &root;
  for (const auto& p : parts) {
    n = find_key(*n, p);
    if (!n) return nullptr;
  }
  return n;
}

SettingsNode& walk_create(SettingsNode& root, const std::vector<std::string>& parts) {
  SettingsNode* n = &root;
  for (const auto& p : parts) {
    SettingsNode* next = find_key(*n, p);
    if (!next) {
      n->keys.push_back(SettingsNode{p, {}, {}});
      next = &n->keys.back();
    }
    n = next;
  }
  return *n;
}

void set_value(SettingsNode& node, std::string_view name, const SettingValue& value) {
  for (auto& [n, v] : node.values) {
    if (same_name(n, name)) {
      v = value;
      return;
    }
  }
  node.values.emplace_back(std::string(name), value);
}

void merge_into(SettingsNode& dst, const SettingsNode& src) {
  for (const auto& [name, value] : src.values) set_value(dst, name, value);
  for (const auto& child : src.keys) {
    SettingsNode* d = find_key(dst, child.name);
    if (!d) {
      dst.keys.push_back(SettingsNode{child.name, {}, {}});
      d = &dst.keys.back();
    }
    merge_into(*d, child);
  }
}

// --- document form ---

const char* type_name(SettingType t) {
  switch (t) {
    case SettingType::String: return "string";
    case SettingType::ExpandString: return "expand-string";
    case SettingType::MultiString: return "multi-string";
    case SettingType::Dword: return "dword";
    case SettingType::Qword: return "qword";
    case SettingType::Binary: return "binary";
  }
  return "string";
}

OrderedJson value_to_json(const SettingValue& v) {
  OrderedJson j = OrderedJson::object();
  j["type"] = type_name(v.type);
  switch (v.type) {
    case SettingType::String:
    case SettingType::ExpandString: j["data"] = v.text; break;
    case SettingType::MultiString: j["data"] = v.texts; break;
    case SettingType::Dword:
    case SettingType::Qword: j["data"] = v.number; break;
    case SettingType::Binary:
      j["data"] = to_hex(reinterpret_cast<const unsigned char*>(v.bytes.data()), v.bytes.size());
      break;
  }
  return j;
}

OrderedJson node_to_json(const SettingsNode& n) {
  OrderedJson j = OrderedJson::object();
  OrderedJson values = OrderedJson::object();
  for (const auto& [name, v] : n.values) values[name] = value_to_json(v);
  OrderedJson keys = OrderedJson::object();
  for (const auto& k : n.keys) keys[k.name] = node_to_json(k);
  j["values"] = std::move(values);
  j["keys"] = std::move(keys);
  return j;
}

std::optional<std::string> from_hex(std::string_view s) {
  if (s.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    int hi = digit(s[i]), lo = digit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::optional<SettingValue> value_from_json(const OrderedJson& j) {
  if (!j.is_object()) return std::nullopt;
  auto t = j.find("type");
  auto d = j.find("data");
  if (t == j.end() || d == j.end() || !t->is_string()) return std::nullopt;
  const auto& type = t->get_ref<const std::string&>();
  if (type == "string" || type == "expand-string") {
    if (!d->is_string()) return std::nullopt;
    auto v = SettingValue::string(d->get<std::string>());
    if (type == "expand-string") v.type = SettingType::ExpandString;
    return v;
  }
  if (type == "multi-string") {
    if (!d->is_array()) return std::nullopt;
    std::vector<std::string> list;
    for (const auto& e : *d) {
      if (!e.is_string()) return std::nullopt;
      list.push_back(e.get<std::string>());
    }
    return SettingValue::multi_string(std::move(list));
  }
  if (type == "dword" || type == "qword") {
    if (!d->is_number_unsigned()) return std::nullopt;
    auto n = d->get<std::uint64_t>();
    if (type == "dword") {
      if (n > 0xFFFFFFFFu) return std::nullopt;
      return SettingValue::dword(static_cast<std::uint32_t>(n));
    }
    return SettingValue::qword(n);
  }
  if (type == "binary") {
    if (!d->is_string()) return std::nullopt;
    auto bytes = from_hex(d->get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    return SettingValue::binary(std::move(*bytes));
  }
  return std::nullopt;
}

bool node_from_json(const OrderedJson& j, SettingsNode& out, std::size_t depth) {
  if (!j.is_object() || depth > kMaxKeyDepth) return false;
  auto values = j.find("values");
  auto keys = j.find("keys");
  if (values == j.end() || keys == j.end() || !values->is_object() || !keys->is_object()) return false;
  for (auto it = values->begin(); it != values->end(); ++it) {
    auto v = value_from_json(it.value());
    if (!v) return false;
    out.values.emplace_back(it.key(), std::move(*v));
  }
  for (auto it = keys->begin(); it != keys->end(); ++it) {
    if (it.key().empty() || it.key().find('\\') != std::string::npos) return false;
    SettingsNode child{it.key(), {}, {}};
    if (!node_from_json(it.value(), child, depth + 1)) return false;
    out.keys.push_back(std::move(child));
  }
  return true;
}

}  // namespace

std::string settings_to_json(const SettingsNode& root) {
  OrderedJson doc = OrderedJson::object();
  doc["format"] = 1;
  OrderedJson body = node_to_json(root);
  doc["values"] = std::move(body["values"]);
  doc["keys"] = std::move(body["keys"]);
  return to_pretty(doc);
}

std::optional<SettingsNode> settings_from_json(std::string_view text) {
  auto doc = parse_ordered_json(text, JsonLimits{2 * kMaxKeyDepth + 8});
  if (!doc || !doc->is_object()) return std::nullopt;
  auto format = doc->find("format");
  if (format == doc->end() || !format->is_number_unsigned() || format->get<std::uint64_t>() != 1) return std::nullopt;
  SettingsNode root;
  if (!node_from_json(*doc, root, 0)) return std::nullopt;
  return root;
}

// --- reads ---

Result<std::optional<SettingValue>, IoError> SettingsReader::read_value(std::string_view key,
                                                                       std::string_view name) const {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  std::optional<SettingValue> out;
  TARVIK_TRY(view([&](const SettingsNode& root) {
    if (const SettingsNode* n = walk(root, *parts)) {
      for (const auto& [vn, v] : n->values)
        if (same_name(vn, name)) {
          out = v;
          break;
        }
    }
  }));
  return out;
}

Result<std::optional<std::string>, IoError> SettingsReader::read_text(std::string_view key,
                                                                     std::string_view name) const {
  auto v = read_value(key, name);
  TARVIK_TRY(v);
  if (!*v || !(*v)->is_text()) return std::optional<std::string>();
  return std::optional<std::string>(std::move((*v)->text));
}

Result<bool, IoError> SettingsReader::key_exists(std::string_view key) const {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  bool found = false;
  TARVIK_TRY(view([&](const SettingsNode& root) { found = walk(root, *parts) != nullptr; }));
  return found;
}

Result<std::vector<std::string>, IoError> SettingsReader::list_keys(std::string_view key) const {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  std::optional<std::vector<std::string>> names;
  TARVIK_TRY(view([&](const SettingsNode& root) {
    if (const SettingsNode* n = walk(root, *parts)) {
      names.emplace();
      for (const auto& k : n->keys) names->push_back(k.name);
    }
  }));
  if (!names) return fail(IoError::from_errno(ENOENT));
  return std::move(*names);
}

Result<std::vector<std::string>, IoError> SettingsReader::list_values(std::string_view key) const {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  std::optional<std::vector<std::string>> names;
  TARVIK_TRY(view([&](const SettingsNode& root) {
    if (const SettingsNode* n = walk(root, *parts)) {
      names.emplace();
      for (const auto& [vn, v] : n->values) names->push_back(vn);
    }
  }));
  if (!names) return fail(IoError::from_errno(ENOENT));
  return std::move(*names);
}

// --- writes ---

Result<void, IoError> SettingsStore::create_key(std::string_view key) {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  return change([&](SettingsNode& root) -> Result<bool, IoError> {
    if (walk(root, *parts)) return false;
    walk_create(root, *parts);
    return true;
  });
}

Result<void, IoError> SettingsStore::write_value(std::string_view key, std::string_view name,
                                                 const SettingValue& value) {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  if (value.type == SettingType::Dword && value.number > 0xFFFFFFFFu)
    return fail(IoError::from_errno(EINVAL, "A DWORD value must fit in 32 bits."));
  return change([&](SettingsNode& root) -> Result<bool, IoError> {
    set_value(walk_create(root, *parts), name, value);
    return true;
  });
}

Result<bool, IoError> SettingsStore::delete_value(std::string_view key, std::string_view name) {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  bool removed = false;
  TARVIK_TRY(change([&](SettingsNode& root) -> Result<bool, IoError> {
    SettingsNode* n = walk(root, *parts);
    if (!n) return false;
    for (auto it = n->values.begin(); it != n->values.end(); ++it) {
      if (same_name(it->first, name)) {
        n->values.erase(it);
        removed = true;
        return true;
      }
    }
    return false;
  }));
  return removed;
}

namespace {

// Removes the key at `parts` from the tree; `only_empty` refuses a key with sub-keys.
Result<bool, IoError> remove_key(SettingsNode& root, const std::vector<std::string>& parts, bool only_empty) {
  if (parts.empty()) return fail(invalid_path());
  std::vector<std::string> parent_parts(parts.begin(), parts.end() - 1);
  SettingsNode* parent = walk(root, parent_parts);
  if (!parent) return false;
  for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
    if (!same_name(it->name, parts.back())) continue;
    if (only_empty && !it->keys.empty()) return fail(IoError::from_errno(ENOTEMPTY, "The settings key has sub-keys."));
    parent->keys.erase(it);
    return true;
  }
  return false;
}

}  // namespace

Result<bool, IoError> SettingsStore::remove_key_path(std::string_view key, bool only_empty) {
  auto parts = split_key(key);
  TARVIK_TRY(parts);
  if (parts->empty()) return fail(invalid_path());
  bool removed = false;
  auto done = change([&](SettingsNode& root) -> Result<bool, IoError> {
    auto r = remove_key(root, *parts, only_empty);
    if (r.ok()) removed = *r;
    return r;
  });
  TARVIK_TRY(done);
  return removed;
}

Result<bool, IoError> SettingsStore::delete_key(std::string_view key) { return remove_key_path(key, true); }

Result<bool, IoError> SettingsStore::delete_tree(std::string_view key) { return remove_key_path(key, false); }

Result<void, IoError> SettingsStore::copy_tree(std::string_view from, std::string_view to) {
  auto src_parts = split_key(from);
  TARVIK_TRY(src_parts);
  auto dst_parts = split_key(to);
  TARVIK_TRY(dst_parts);
  return change([&](SettingsNode& root) -> Result<bool, IoError> {
    const SettingsNode* src = walk(root, *src_parts);
    if (!src) return fail(IoError::from_errno(ENOENT));
    // A copy first: the destination may lie inside the source.
    SettingsNode snapshot = *src;
    merge_into(walk_create(root, *dst_parts), snapshot);
    return true;
  });
}

// --- the file store ---

FileSettingsStore::FileSettingsStore(fs::path document)
    : document_(std::move(document)), lock_file_(document_.string() + ".lock") {}

namespace {

Result<SettingsNode, IoError> load_document(const fs::path& document) {
  auto fd = open_no_follow(document, O_RDONLY);
  if (!fd.ok()) {
    if (fd.error().not_found()) return SettingsNode{};
    return fd.failure();
  }
  auto text = read_up_to(fd->get(), kMaxDocumentBytes + 1);
  TARVIK_TRY(text);
  if (text->size() > kMaxDocumentBytes) return fail(damaged());
  auto root = settings_from_json(*text);
  if (!root) return fail(damaged());
  return std::move(*root);
}

// The store's folder: created with mode 0700 when missing, refused when it is a link.
Result<void, IoError> ensure_folder(const fs::path& folder) {
  TARVIK_TRY(check_storage_target(folder, TargetKind::Folder));
  if (entry_exists(folder)) return {};
  std::error_code ec;
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  if (ec) return fail(IoError{ec, ec.message()});
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(IoError::from_errno(errno));
  return check_storage_target(folder, TargetKind::Folder);
}

}  // namespace

Result<void, IoError> FileSettingsStore::view(const std::function<void(const SettingsNode&)>& fn) const {
  // Changes replace the document by rename, so a read without the lock still sees a whole one.
  auto root = load_document(document_);
  TARVIK_TRY(root);
  fn(*root);
  return {};
}

Result<void, IoError> FileSettingsStore::change(const std::function<Result<bool, IoError>(SettingsNode&)>& fn) {
  TARVIK_TRY(ensure_folder(document_.parent_path()));
  auto lock = open_no_follow(lock_file_, O_RDWR | O_CREAT, 0600);
  TARVIK_TRY(lock);
  Clock& clock = default_clock();
  switch (lock_file_exclusive(lock->get(), clock.monotonic_now(), clock, kLockBudget)) {
    case LockOutcome::Locked: break;
    case LockOutcome::Busy: return fail(IoError::from_errno(EBUSY, "The settings store is busy."));
    case LockOutcome::Failed: return fail(IoError::from_errno(errno != 0 ? errno : EIO));
  }
  auto root = load_document(document_);
  TARVIK_TRY(root);
  auto changed = fn(*root);
  TARVIK_TRY(changed);
  if (!*changed) return {};
  return write_file_atomically(document_, settings_to_json(*root), 0600);
}

std::optional<fs::path> current_user_settings_document(const KnownFolders& folders) {
  auto roaming = folders.roaming_app_data();
  if (!roaming || roaming->empty()) return std::nullopt;
  return *roaming / "tarvik-registry" / "current-user.json";
}

// --- the machine store and the fake ---

namespace {

class AbsentSettings final : public SettingsReader {
 protected:
  Result<void, IoError> view(const std::function<void(const SettingsNode&)>& fn) const override {
    static const SettingsNode empty;
    fn(empty);
    return {};
  }
};

}  // namespace

const SettingsReader& absent_settings() {
  static const AbsentSettings reader;
  return reader;
}

MemorySettingsStore::MemorySettingsStore() = default;
MemorySettingsStore::~MemorySettingsStore() = default;

void MemorySettingsStore::set_failing(bool failing) {
  std::lock_guard l(mu_);
  failing_ = failing;
}

Result<void, IoError> MemorySettingsStore::view(const std::function<void(const SettingsNode&)>& fn) const {
  std::lock_guard l(mu_);
  if (failing_) return fail(IoError::from_errno(EIO));
  fn(root_);
  return {};
}

Result<void, IoError> MemorySettingsStore::change(const std::function<Result<bool, IoError>(SettingsNode&)>& fn) {
  std::lock_guard l(mu_);
  if (failing_) return fail(IoError::from_errno(EIO));
  // Work on a copy so that a failing change leaves the tree as it was.
  SettingsNode copy = root_;
  auto changed = fn(copy);
  TARVIK_TRY(changed);
  if (*changed) root_ = std::move(copy);
  return {};
}

}  // namespace tarvik
