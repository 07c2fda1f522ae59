// Request bodies with bytes after the JSON document are refused before any route runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backend_fixture.h"

namespace tarvik::testing {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

class HostileBodyTest : public BackendFixture {};

TEST_F(HostileBodyTest, NulOrTrailingBytesAfterTheBodyAre400AndStoreNothing) {
  const fs::path doc = home() / "config" / "launcher-settings.json";
  for (const std::string& body : {"{}\0"s, "{\"gc\":\"ZGC\"}\0 trailing garbage ]]"s, "{\"gc\":\"ZGC\"} x"s}) {
    Json reply = request("PUT", "/settings", body);
    EXPECT_EQ(status(reply), 400) << ::testing::PrintToString(body);
    EXPECT_EQ(error(reply), "Expected a JSON object") << ::testing::PrintToString(body);
    EXPECT_FALSE(fs::exists(doc)) << ::testing::PrintToString(body);
  }
  EXPECT_EQ(request("GET", "/settings")["data"]["gc"], "AUTO");
}

}  // namespace
}  // namespace tarvik::testing
