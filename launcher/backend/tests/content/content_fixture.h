#pragma once
// A back end on a temporary data folder, a loopback HTTPS fixture standing in for the Modrinth
// API and file host, a fake clock for the retry pauses, profiles written straight to disk, and
// real ZIP jars made with libzip.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backend_fixture.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"
#include "tarvik/random.h"
#include "tarvik/testing/fixture_server.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::content_testing {

namespace fs = std::filesystem;

inline constexpr const char* kApi = "https://api.modrinth.test";
inline constexpr const char* kCdn = "https://cdn.modrinth.test";

// A ZIP archive of the given entries, in order (`stored` keeps entries uncompressed).
inline std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries, bool stored = false) {
  testing::TempDir dir;
  fs::path p = dir / "a.zip";
  int err = 0;
  zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0);
    if (stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  EXPECT_EQ(zip_close(z), 0);
  return testing::read_file(p);
}

// A mod jar whose fabric.mod.json is `meta` (or {"id": id}), plus extra entries.
inline std::string mod_jar(const Json& meta, std::vector<std::pair<std::string, std::string>> extra = {}) {
  extra.insert(extra.begin(), {"fabric.mod.json", to_compact(meta)});
  return make_zip(extra);
}
inline std::string simple_jar(const std::string& id) { return mod_jar(Json{{"id", id}, {"version", "1.0.0"}}); }

class ContentFixture : public testing::BackendFixture {
 protected:
  void SetUp() override {
    ::setenv("TARVIK_MODRINTH_API_URL", kApi, 1);
    ::setenv("TARVIK_MODRINTH_FILE_HOST", "cdn.modrinth.test", 1);
    testing::BackendFixture::SetUp();
  }

  // A profile folder with its instance.json; answers its identifier.
  std::string make_profile(const std::string& mc_version = "1.20.1") {
    std::string id = random_uuid();
    fs::path dir = home() / "instances" / id;
    fs::create_directories(dir);
    testing::write_file(dir / "instance.json",
                        to_compact(Json{{"id", id}, {"name", "Test"}, {"mcVersion", mc_version}}));
    return id;
  }
  fs::path profile_dir(const std::string& id) const { return home() / "instances" / id; }

  // Serves bytes on the file host; answers the address.
  std::string serve_file(const std::string& name, const std::string& bytes) {
    std::string path = "/data/" + name;
    server_.serve(path, bytes);
    return std::string(kCdn) + path;
  }

  Json install_body(const std::string& type, const std::string& filename, const std::string& bytes,
                    Json extra = Json::object()) {
    Json body{{"type", type},
              {"filename", filename},
              {"sha512", sha512_hex(bytes)},
              {"url", serve_file(random_alnum(8) + "/" + filename, bytes)}};
    for (auto& [k, v] : extra.items()) body[k] = v;
    return body;
  }

  Json post(const std::string& path, const Json& body) { return request("POST", path, to_compact(body)); }

  // Names in a folder (files and folders), sorted.
  static std::vector<std::string> names_in(const fs::path& dir) { return testing::names_in(dir); }

  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
  testing::FixtureServer server_;
  testing::ScopedConnectionRoute route_{server_.route()};
};

}  // namespace tarvik::content_testing
