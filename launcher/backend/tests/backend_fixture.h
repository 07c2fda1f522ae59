#pragma once
// A back end started on a fresh temporary data folder, with helpers to send requests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tarvik/backend/backend.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {

class BackendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = start_backend_at(dir_.path() / "home");
    ASSERT_TRUE(started.ok()) << started.error().message;
    handle_ = std::move(started).value();
  }

  Json request(std::string_view method, std::string_view path, std::optional<std::string> body = std::nullopt) {
    return serve_local_request(handle_, method, path, body);
  }
  static int status(const Json& reply) { return reply["status"].get<int>(); }
  static std::string error(const Json& reply) {
    return reply["data"].is_object() && reply["data"].contains("error") ? reply["data"]["error"].get<std::string>()
                                                                      : std::string();
  }
  std::filesystem::path home() const { return handle_.state->home; }

  TempDir dir_;
  BackendHandle handle_;
};

}  // namespace tarvik::testing
