#pragma once
// A back end on a temporary data folder with the real profile handlers, and helpers that make
// and read profiles through the routes.
#include <gtest/gtest.h>

#include <string>

#include "backend_fixture.h"
#include "tarvik/backend/profiles/profile_routes.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {

class ProfileRouteTest : public BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // Other tests in this program may have put stand-ins under the same names.
    register_profile_handlers();
  }

  std::filesystem::path profile_dir(const std::string& id) const { return home() / "instances" / id; }

  std::string create(const std::string& name, const std::string& version = "1.21.1") {
    Json reply = request("POST", "/instances", to_compact(Json{{"name", name}, {"version", version}}));
    EXPECT_EQ(status(reply), 200) << reply;
    return reply["data"].value("created", std::string());
  }

  Json document(const std::string& id) const {
    auto parsed = parse_json(read_file(profile_dir(id) / "instance.json"));
    return parsed ? *parsed : Json();
  }

  Json post(const std::string& path, const Json& body) { return request("POST", path, to_compact(body)); }
};

}  // namespace tarvik::testing
