#include "tarvik/platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tarvik/platform/known_folders.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarvik";

// Every behaviour of the tree runs against the file store and the in-memory fake alike.
class SettingsTree : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam())
      store_ = std::make_unique<FileSettingsStore>(tmp_ / "registry" / "current-user.json");
    else
      store_ = std::make_unique<MemorySettingsStore>();
  }
  SettingsStore& store() { return *store_; }

  TempDir tmp_;
  std::unique_ptr<SettingsStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Stores, SettingsTree, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "File" : "Memory"; });

TEST_P(SettingsTree, EveryValueTypeRoundTrips) {
  const std::pair<const char*, SettingValue> values[] = {
      {"", SettingValue::string("C:\\Users\\me\\AppData\\Local\\Tarvik")},  // the default value
      {"DisplayName", SettingValue::string("Tarvik \xC3\xA9")},
      {"Path", SettingValue::expand_string("%USERPROFILE%\\bin")},
      {"List", SettingValue::multi_string({"one", "", "three"})},
      {"NoModify", SettingValue::dword(0xFFFFFFFFu)},
      {"Big", SettingValue::qword(0xFFFFFFFFFFFFFFFFull)},
      {"Blob", SettingValue::binary(std::string("\x00\xff\x10 ", 4))},
  };
  for (const auto& [name, v] : values) ASSERT_TRUE(store().write_value(kUninstall, name, v).ok()) << name;
  for (const auto& [name, v] : values) {
    auto got = store().read_value(kUninstall, name);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, std::optional<SettingValue>(v)) << name;
  }
  auto names = store().list_values(kUninstall);
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::vector<std::string>{"", "DisplayName", "Path", "List", "NoModify", "Big", "Blob"}));
  // A text read takes both text types and nothing else.
  EXPECT_EQ(*store().read_text(kUninstall, "Path"), std::optional<std::string>("%USERPROFILE%\\bin"));
  EXPECT_EQ(*store().read_text(kUninstall, "NoModify"), std::nullopt);

  if (GetParam()) {  // a second store on the same document sees the same values
    FileSettingsStore again(tmp_ / "registry" / "current-user.json");
    for (const auto& [name, v] : values) EXPECT_EQ(*again.read_value(kUninstall, name), std::optional(v)) << name;
  }
}

TEST_P(SettingsTree, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(store().write_value("Software\\Wendrake\\Tarvik", "Mode", SettingValue::dword(1)).ok());
  ASSERT_TRUE(store().write_value("SOFTWARE\\wendrake\\TARVIK", "MODE", SettingValue::dword(2)).ok());
  EXPECT_EQ(*store().read_value("software\\WENDRAKE\\tarvik", "mode"), std::optional(SettingValue::dword(2)));
  EXPECT_EQ(*store().list_keys("Software"), std::vector<std::string>{"Wendrake"});
  EXPECT_EQ(*store().list_values("Software\\Wendrake\\Tarvik"), std::vector<std::string>{"Mode"});
}

TEST_P(SettingsTree, MissingKeysAndValuesReadAsAbsent) {
  EXPECT_EQ(*store().read_value("Software\\Nothing", "x"), std::nullopt);
  EXPECT_FALSE(*store().key_exists("Software\\Nothing"));
  EXPECT_TRUE(store().list_keys("Software\\Nothing").error().not_found());
  ASSERT_TRUE(store().create_key("Software\\Empty").ok());
  EXPECT_TRUE(*store().key_exists("Software\\Empty"));
  EXPECT_EQ(*store().read_value("Software\\Empty", ""), std::nullopt);
  EXPECT_EQ(*store().list_values("Software\\Empty"), std::vector<std::string>{});
}

TEST_P(SettingsTree, DeletesValuesKeysAndTrees) {
  ASSERT_TRUE(store().write_value("Software\\Vendor\\App\\Sub", "v", SettingValue::string("x")).ok());
  ASSERT_TRUE(store().write_value("Software\\Vendor\\App", "v", SettingValue::string("y")).ok());

  EXPECT_TRUE(*store().delete_value("Software\\Vendor\\App", "V"));
  EXPECT_FALSE(*store().delete_value("Software\\Vendor\\App", "v"));
  EXPECT_FALSE(*store().delete_value("Software\\Nope", "v"));

  // A key with sub-keys is only removed as a tree.
  EXPECT_EQ(store().delete_key("Software\\Vendor").error().code, std::errc::directory_not_empty);
  EXPECT_TRUE(*store().delete_tree("Software\\Vendor\\App"));
  EXPECT_FALSE(*store().key_exists("Software\\Vendor\\App\\Sub"));
  EXPECT_TRUE(*store().delete_key("software\\vendor"));  // now without sub-keys
  EXPECT_FALSE(*store().delete_key("Software\\Vendor"));
  EXPECT_FALSE(*store().delete_tree("Software\\Vendor"));
  EXPECT_TRUE(*store().key_exists("Software"));
}

TEST_P(SettingsTree, CopiesATreeIntoAnotherKey) {
  const std::string from = "Software\\Vintrel AI\\Vintrel Client";
  ASSERT_TRUE(store().write_value(from, "", SettingValue::string("C:\\old")).ok());
  ASSERT_TRUE(store().write_value(from + "\\Nested", "n", SettingValue::qword(7)).ok());
  ASSERT_TRUE(store().write_value("Software\\Wendrake\\Tarvik", "keep", SettingValue::dword(1)).ok());

  ASSERT_TRUE(store().copy_tree(from, "Software\\Wendrake\\Tarvik").ok());
  EXPECT_EQ(*store().read_text("Software\\Wendrake\\Tarvik", ""), std::optional<std::string>("C:\\old"));
  EXPECT_EQ(*store().read_value("Software\\Wendrake\\Tarvik\\Nested", "n"), std::optional(SettingValue::qword(7)));
  EXPECT_EQ(*store().read_value("Software\\Wendrake\\Tarvik", "keep"), std::optional(SettingValue::dword(1)));
  EXPECT_TRUE(*store().key_exists(from + "\\Nested"));  // the source stays

  // Into a key of its own: the copy is of the tree as it was, so it ends.
  ASSERT_TRUE(store().copy_tree(from, from + "\\Nested\\Copy").ok());
  EXPECT_EQ(*store().read_value(from + "\\Nested\\Copy\\Nested", "n"), std::optional(SettingValue::qword(7)));
  EXPECT_FALSE(*store().key_exists(from + "\\Nested\\Copy\\Nested\\Copy"));

  EXPECT_TRUE(store().copy_tree("Software\\Missing", "Software\\X").error().not_found());
  EXPECT_FALSE(*store().key_exists("Software\\X"));
}

TEST_P(SettingsTree, RefusesMalformedPaths) {
  for (const char* key : {"\\Software", "Software\\", "Software\\\\Tarvik", "\\"}) {
    EXPECT_EQ(store().write_value(key, "v", SettingValue::dword(1)).error().code, std::errc::invalid_argument) << key;
    EXPECT_EQ(store().read_value(key, "v").error().code, std::errc::invalid_argument) << key;
  }
  EXPECT_EQ(store().delete_tree("").error().code, std::errc::invalid_argument);
  SettingValue too_big = SettingValue::dword(0);
  too_big.number = 0x100000000ull;
  EXPECT_EQ(store().write_value("Software", "v", too_big).error().code, std::errc::invalid_argument);
  EXPECT_FALSE(*store().key_exists("Software"));  // nothing was created
}

TEST(FileSettingsStore, KeepsItsDocumentPrivateAndWritesNothingForReads) {
  TempDir tmp;
  fs::path doc = tmp / "registry" / "current-user.json";
  FileSettingsStore store(doc);
  EXPECT_EQ(*store.read_value("Software", "x"), std::nullopt);
  EXPECT_FALSE(fs::exists(tmp / "registry"));
  ASSERT_TRUE(store.write_value("Software", "x", SettingValue::dword(1)).ok());
  struct stat st {};
  ASSERT_EQ(::stat(doc.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((tmp / "registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FileSettingsStore, DamagedDocumentIsNeverReplaced) {
  const char* damaged[] = {
      "not json",
      R"({"format":2,"values":{},"keys":{}})",
      R"({"format":1,"values":{"v":{"type":"dword","data":4294967296}},"keys":{}})",
      R"({"format":1,"values":{"v":{"type":"binary","data":"0g"}},"keys":{}})",
      R"({"format":1,"values":{},"keys":{"a\\b":{"values":{},"keys":{}}}})",
  };
  for (const char* text : damaged) {
    TempDir tmp;
    fs::path doc = tmp / "current-user.json";
    testing::write_file(doc, text);
    FileSettingsStore store(doc);
    EXPECT_EQ(store.read_value("Software", "v").error().code, std::errc::bad_message) << text;
    EXPECT_EQ(store.write_value("Software", "v", SettingValue::dword(1)).error().code, std::errc::bad_message) << text;
    EXPECT_EQ(testing::read_file(doc), text);
  }
}

TEST(FileSettingsStore, RefusesADocumentThatIsALink) {
  TempDir tmp;
  testing::write_file(tmp / "elsewhere.json", R"({"format":1,"values":{},"keys":{}})");
  fs::create_symlink(tmp / "elsewhere.json", tmp / "current-user.json");
  FileSettingsStore store(tmp / "current-user.json");
  EXPECT_FALSE(store.read_value("Software", "v").ok());
  EXPECT_FALSE(store.write_value("Software", "v", SettingValue::dword(1)).ok());
  EXPECT_EQ(testing::read_file(tmp / "elsewhere.json"), R"({"format":1,"values":{},"keys":{}})");
}

TEST(FileSettingsStore, ConcurrentWritersLoseNothing) {
  TempDir tmp;
  fs::path doc = tmp / "registry" / "current-user.json";
  constexpr int kWriters = 4;
  constexpr int kValues = 15;
  auto write_all = [&](int writer) {
    FileSettingsStore store(doc);  // each writer opens the document on its own
    bool ok = true;
    for (int i = 0; i < kValues; ++i)
      ok = store.write_value("Software\\Race", "w" + std::to_string(writer) + "-" + std::to_string(i),
                             SettingValue::dword(static_cast<std::uint32_t>(i)))
               .ok() && ok;
    return ok;
  };
  // Child processes and threads of this process write at the same time.
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(write_all(w) ? 0 : 1);
    children.push_back(pid);
  }
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int w = kWriters; w < 2 * kWriters; ++w)
    threads.emplace_back([&, w] { failures += write_all(w) ? 0 : 1; });
  for (auto& t : threads) t.join();
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(failures.load(), 0);
  auto names = FileSettingsStore(doc).list_values("Software\\Race");
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(names->size(), static_cast<std::size_t>(2 * kWriters * kValues));
}

TEST(MachineSettings, AnswersAbsentToEveryRead) {
  const SettingsReader& machine = absent_settings();
  EXPECT_EQ(*machine.read_value("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuildNumber"),
            std::nullopt);
  EXPECT_FALSE(*machine.key_exists("SOFTWARE"));
}

TEST(MemorySettingsStore, FailingModeFailsEveryOperationAndChangesNothing) {
  MemorySettingsStore store;
  ASSERT_TRUE(store.write_value("Software", "v", SettingValue::dword(1)).ok());
  store.set_failing(true);
  EXPECT_FALSE(store.write_value("Software", "v", SettingValue::dword(2)).ok());
  EXPECT_FALSE(store.read_value("Software", "v").ok());
  EXPECT_FALSE(store.delete_tree("Software").ok());
  store.set_failing(false);
  EXPECT_EQ(*store.read_value("Software", "v"), std::optional(SettingValue::dword(1)));
}

TEST(SettingsDocument, LivesInTheRoamingFolder) {
  FakeEnvironment env{{"APPDATA", "/ci/roaming"}};
  EXPECT_EQ(current_user_settings_document(KnownFolders(env, UserAccount{})),
            fs::path("/ci/roaming/tarvik-registry/current-user.json"));
  FakeEnvironment none;
  EXPECT_EQ(current_user_settings_document(KnownFolders(none, UserAccount{})), std::nullopt);
}

}  // namespace
}  // namespace tarvik
