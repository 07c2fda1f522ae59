#include "tarvik/platform/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "tarvik/platform/known_folders.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kEntropy = "sealing-label-of-thirty-five-chars!|0123456789abcdef0123456789abcdef";
const std::string kTarget = "Tarvik/com.wendrake.tarvik.account/tarvik";

// The sealing and credential rules hold for the file store and the fake alike.
class Secrets : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam())
      store_ = std::make_unique<FileSecretStore>(tmp_ / "secrets");
    else
      store_ = std::make_unique<MemorySecretStore>();
  }
  SecretStore& store() { return *store_; }

  TempDir tmp_;
  std::unique_ptr<SecretStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Stores, Secrets, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "File" : "Memory"; });

TEST_P(Secrets, SealedDataOpensOnlyWithItsEntropy) {
  for (const std::string& plain : {std::string(), std::string("{\"minecraftAccessToken\":\"eyJ\"}"),
                                  std::string(100000, '\x01')}) {
    auto sealed = store().seal(plain, kEntropy);
    ASSERT_TRUE(sealed.ok());
    EXPECT_EQ(sealed->size(), plain.size() + 29);  // version, nonce, tag
    if (plain.size() > 8) {
      EXPECT_EQ(sealed->find(plain.substr(0, 8)), std::string::npos);
    }
    auto opened = store().unseal(*sealed, kEntropy);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened->equals(plain));
    EXPECT_EQ(store().unseal(*sealed, kEntropy + "x").error().code, std::errc::bad_message);
    EXPECT_EQ(store().unseal(*sealed, "").error().code, std::errc::bad_message);
  }
  // Two seals of the same bytes differ (fresh nonce).
  EXPECT_NE(*store().seal("same", ""), *store().seal("same", ""));
}

TEST_P(Secrets, AnyChangeToASealedBlobFailsAsAWhole) {
  auto sealed = store().seal("refresh-token-value", kEntropy);
  ASSERT_TRUE(sealed.ok());
  // Every byte: the version, the nonce, the cipher text and the tag.
  for (std::size_t i = 0; i < sealed->size(); ++i) {
    std::string changed = *sealed;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    auto opened = store().unseal(changed, kEntropy);
    ASSERT_FALSE(opened.ok()) << "byte " << i;
    EXPECT_EQ(opened.error().code, std::errc::bad_message);
  }
  for (std::size_t len : {std::size_t{0}, std::size_t{1}, std::size_t{28}, sealed->size() - 1})
    EXPECT_FALSE(store().unseal(sealed->substr(0, len), kEntropy).ok()) << len;
  EXPECT_FALSE(store().unseal(*sealed + "x", kEntropy).ok());
}

TEST_P(Secrets, CredentialsRoundTripByNameWithoutCase) {
  EXPECT_EQ(*store().read_credential(kTarget), std::nullopt);
  ASSERT_TRUE(store().write_credential(kTarget, "Tarvik account", "first").ok());
  ASSERT_TRUE(store().write_credential("Other/target", "", "other").ok());
  ASSERT_TRUE(store().write_credential(kTarget, "Tarvik account", "second token").ok());

  auto read = store().read_credential("TARVIK/COM.WENDRAKE.TARVIK.ACCOUNT/TARVIK");
  ASSERT_TRUE(read.ok() && read->has_value());
  EXPECT_EQ((*read)->user_name, "Tarvik account");
  EXPECT_TRUE((*read)->secret.equals("second token"));
  EXPECT_TRUE((*store().read_credential("Other/target"))->secret.equals("other"));

  EXPECT_TRUE(*store().delete_credential(kTarget));
  EXPECT_FALSE(*store().delete_credential(kTarget));
  EXPECT_EQ(*store().read_credential(kTarget), std::nullopt);
  EXPECT_TRUE(store().read_credential("Other/target")->has_value());
}

TEST_P(Secrets, CredentialLimits) {
  EXPECT_TRUE(store().write_credential(kTarget, "u", std::string(kMaxCredentialSecretBytes, 'a')).ok());
  EXPECT_TRUE((*store().read_credential(kTarget))->secret.equals(std::string(kMaxCredentialSecretBytes, 'a')));
  EXPECT_EQ(store().write_credential(kTarget, "u", std::string(kMaxCredentialSecretBytes + 1, 'a')).error().code,
            std::errc::invalid_argument);
  EXPECT_TRUE((*store().read_credential(kTarget))->secret.equals(std::string(kMaxCredentialSecretBytes, 'a')));
  EXPECT_EQ(store().write_credential("", "u", "s").error().code, std::errc::invalid_argument);
  EXPECT_EQ(store().read_credential("").error().code, std::errc::invalid_argument);
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(FileSecretStore, KeyIsMadeOnceAndKeptPrivate) {
  TempDir tmp;
  FileSecretStore first(tmp / "secrets");
  auto sealed = first.seal("token", kEntropy);
  ASSERT_TRUE(sealed.ok());
  EXPECT_EQ(mode_of(tmp / "secrets"), 0700u);
  EXPECT_EQ(mode_of(first.key_file()), 0600u);
  EXPECT_EQ(fs::file_size(first.key_file()), 32u);

  ASSERT_TRUE(first.write_credential(kTarget, "Tarvik account", "service-token").ok());
  EXPECT_EQ(mode_of(first.credential_file(kTarget)), 0600u);
  EXPECT_EQ(testing::read_file(first.credential_file(kTarget)).find("service-token"), std::string::npos);

  // A later run opens what the first sealed.
  FileSecretStore later(tmp / "secrets");
  EXPECT_TRUE(later.unseal(*sealed, kEntropy)->equals("token"));
  EXPECT_TRUE((*later.read_credential(kTarget))->secret.equals("service-token"));

  // Another user's key (another folder) opens nothing.
  FileSecretStore other(tmp / "other");
  EXPECT_EQ(other.unseal(*sealed, kEntropy).error().code, std::errc::bad_message);
}

TEST(FileSecretStore, ReadsMakeNoKeyAndNoFolder) {
  TempDir tmp;
  FileSecretStore store(tmp / "secrets");
  MemorySecretStore elsewhere;
  auto foreign = elsewhere.seal("token", kEntropy);
  EXPECT_EQ(store.unseal(*foreign, kEntropy).error().code, std::errc::bad_message);
  EXPECT_EQ(*store.read_credential(kTarget), std::nullopt);
  EXPECT_FALSE(*store.delete_credential(kTarget));
  EXPECT_FALSE(fs::exists(tmp / "secrets"));
}

TEST(FileSecretStore, UnsafeKeyFilesAreRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& key)> spoil;
  };
  const Case cases[] = {
      {"group-readable", [](const fs::path&, const fs::path& key) { fs::permissions(key, fs::perms(0640)); }},
      {"other-readable", [](const fs::path&, const fs::path& key) { fs::permissions(key, fs::perms(0604)); }},
      {"group-writable", [](const fs::path&, const fs::path& key) { fs::permissions(key, fs::perms(0620)); }},
      {"a link",
       [](const fs::path& folder, const fs::path& key) {
         fs::rename(key, folder / "real.key");
         fs::create_symlink(folder / "real.key", key);
       }},
      {"short", [](const fs::path&, const fs::path& key) { fs::resize_file(key, 31); }},
      {"long", [](const fs::path&, const fs::path& key) { fs::resize_file(key, 33); }},
      {"a folder",
       [](const fs::path&, const fs::path& key) {
         fs::remove(key);
         fs::create_directory(key);
       }},
      {"folder writable by others", [](const fs::path& folder, const fs::path&) { fs::permissions(folder, fs::perms(0777)); }},
      {"folder is a link",
       [](const fs::path& folder, const fs::path&) {
         fs::rename(folder, folder.string() + "-real");
         fs::create_symlink(folder.string() + "-real", folder);
       }},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    FileSecretStore store(tmp / "secrets");
    auto sealed = store.seal("token", kEntropy);
    ASSERT_TRUE(sealed.ok()) << c.what;
    c.spoil(tmp / "secrets", store.key_file());
    std::string spoiled_key = fs::is_regular_file(store.key_file()) ? testing::read_file(store.key_file()) : "";
    EXPECT_FALSE(store.unseal(*sealed, kEntropy).ok()) << c.what;
    EXPECT_FALSE(store.seal("x", kEntropy).ok()) << c.what;
    EXPECT_FALSE(store.write_credential(kTarget, "u", "s").ok()) << c.what;
    if (fs::is_regular_file(store.key_file())) {
      EXPECT_EQ(testing::read_file(store.key_file()), spoiled_key) << c.what << ": key replaced";
    }
  }
}

TEST(FileSecretStore, KeyOwnedBySomeoneElseIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  TempDir tmp;
  FileSecretStore store(tmp / "secrets");
  auto sealed = store.seal("token", kEntropy);
  ASSERT_TRUE(sealed.ok());
  ASSERT_EQ(::chown(store.key_file().c_str(), 65534, 65534), 0);
  EXPECT_EQ(store.unseal(*sealed, kEntropy).error().code, std::errc::operation_not_permitted);
}

TEST(FileSecretStore, CredentialFileUnderAnotherNameDoesNotOpen) {
  TempDir tmp;
  FileSecretStore store(tmp / "secrets");
  ASSERT_TRUE(store.write_credential("a", "u", "secret-of-a").ok());
  ASSERT_TRUE(store.write_credential("b", "u", "secret-of-b").ok());
  fs::copy_file(store.credential_file("a"), store.credential_file("b"), fs::copy_options::overwrite_existing);
  EXPECT_EQ(store.read_credential("b").error().code, std::errc::bad_message);
  // Nor does a credential's seal pass for sealed data of the same entropy.
  EXPECT_FALSE(store.unseal(testing::read_file(store.credential_file("a")), "a").ok());
}

TEST(FileSecretStore, ProcessesStartingAtOnceAgreeOnOneKey) {
  TempDir tmp;
  constexpr int kThreads = 8;
  std::vector<std::string> sealed(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      FileSecretStore store(tmp / "secrets");
      auto s = store.seal("token " + std::to_string(i), "");
      if (s.ok()) sealed[static_cast<std::size_t>(i)] = *s;
    });
  for (auto& t : threads) t.join();
  FileSecretStore store(tmp / "secrets");
  for (int i = 0; i < kThreads; ++i) {
    auto opened = store.unseal(sealed[static_cast<std::size_t>(i)], "");
    ASSERT_TRUE(opened.ok()) << i;
    EXPECT_TRUE(opened->equals("token " + std::to_string(i)));
  }
  // No temporary key files are left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp / "secrets")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(MemorySecretStore, FailingModeFailsEveryOperation) {
  MemorySecretStore store;
  ASSERT_TRUE(store.write_credential(kTarget, "u", "s").ok());
  auto sealed = store.seal("x", "");
  store.set_failing(true);
  EXPECT_FALSE(store.seal("x", "").ok());
  EXPECT_FALSE(store.unseal(*sealed, "").ok());
  EXPECT_FALSE(store.read_credential(kTarget).ok());
  EXPECT_FALSE(store.write_credential(kTarget, "u", "t").ok());
  EXPECT_FALSE(store.delete_credential(kTarget).ok());
  store.set_failing(false);
  EXPECT_TRUE((*store.read_credential(kTarget))->secret.equals("s"));
}

TEST(SecretFolder, LivesInTheRoamingFolder) {
  FakeEnvironment env{{"APPDATA", "/ci/roaming"}};
  EXPECT_EQ(user_secret_folder(KnownFolders(env, UserAccount{})), fs::path("/ci/roaming/tarvik-secrets"));
}

}  // namespace
}  // namespace tarvik
