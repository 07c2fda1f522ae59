#pragma once
// A back end on a fresh data folder whose account store seals with an in-memory secret store,
// with helpers to write and read `account.json` and to make signed-in accounts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend_fixture.h"
#include "tarvik/backend/auth/account_credentials.h"
#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/platform/secret_store.h"

namespace tarvik::testing {

inline constexpr const char* kUuidA = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
inline constexpr const char* kUuidB = "11111111222233334444555555555555";
inline constexpr const char* kUuidC = "aaaaaaaabbbbccccddddeeeeeeeeeeee";

inline Json offline_entry(const char* uuid, const char* name) {
  return {{"accountType", "OFFLINE"},
          {"uuid", uuid},
          {"username", name},
          {"minecraftAccessToken", "0"},
          {"accessTokenExpiresAtEpochMillis", 0}};
}

class AccountFixture : public BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // Another test program may have put stand-ins in the process-wide route table.
    install_route_handlers();
    register_account_handlers();
    secrets_ = std::make_shared<MemorySecretStore>();
    store().secrets = secrets_;
  }

  BackendState& state() { return *handle_.state; }
  AccountStoreShared& store() { return account_store(state()); }
  std::filesystem::path account_path() const { return home() / "config" / "account.json"; }

  void write_doc(const std::string& text) { write_file(account_path(), text); }
  void write_doc(const Json& doc) { write_doc(to_pretty(doc)); }
  std::string doc_text() const { return read_file(account_path()); }
  Json doc() const { return Json::parse(doc_text()); }

  static SignedInAccount signed_in(std::string uuid, std::string name, std::string token, std::string refresh,
                                   std::optional<std::string> skin = std::nullopt) {
    SignedInAccount a;
    a.uuid = std::move(uuid);
    a.username = std::move(name);
    a.minecraft_access_token = SecretBuffer(std::move(token));
    a.microsoft_refresh_token = SecretBuffer(std::move(refresh));
    a.skin_url = std::move(skin);
    a.microsoft_app = AccountStoreSettings{}.microsoft_client_id;
    a.expires_at_millis = 1'700'000'000'000;
    return a;
  }

  std::shared_ptr<MemorySecretStore> secrets_;
};

}  // namespace tarvik::testing
