#pragma once
// Pack archives, client archives and profiles written straight to disk for the pack tests.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "backend_fixture.h"
#include "tarvik/json_io.h"
#include "tarvik/random.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::packs_testing {

namespace fs = std::filesystem;

// Writes a ZIP archive of the entries at `path`.
inline void write_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  fs::create_directories(path.parent_path());
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

inline std::string mcmeta(int pack_format) { return to_compact(Json{{"pack", {{"pack_format", pack_format}}}}); }

// A client archive whose version.json carries `version_json`, where the game's files are kept.
inline void write_client(const fs::path& home, const std::string& version, const Json& version_json) {
  write_zip(home / "gamedata" / "versions" / version / "client.jar", {{"version.json", to_compact(version_json)}});
}

class PackProfileFixture : public testing::BackendFixture {
 protected:
  std::string make_profile(const std::string& mc_version) {
    std::string id = random_uuid();
    fs::path dir = home() / "instances" / id;
    fs::create_directories(dir);
    testing::write_file(dir / "instance.json", to_compact(Json{{"id", id}, {"name", "Packs"}, {"mcVersion", mc_version}}));
    return id;
  }
  fs::path profile_dir(const std::string& id) const { return home() / "instances" / id; }
  Json packs(const std::string& id) { return request("GET", "/instances/" + id + "/packs"); }
};

}  // namespace tarvik::packs_testing
