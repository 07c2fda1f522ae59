#pragma once
// Modpack archives made with libzip (links through the external attributes), index documents,
// content files served by the loopback Modrinth fixture, and Modrinth version records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <vector>

#include "content/content_fixture.h"
#include "tarvik/backend/event_queue.h"
#include "tarvik/digest.h"

namespace tarvik::modpacks_testing {

namespace fs = std::filesystem;
using content_testing::kApi;
using content_testing::kCdn;

struct PackEntry {
  std::string name;
  std::string data;
  bool link = false;  // a Unix symbolic link whose target is `data`
};

inline std::string make_mrpack(const std::vector<PackEntry>& entries) {
  testing::TempDir dir;
  fs::path p = dir / "p.mrpack";
  int err = 0;
  zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  for (const auto& e : entries) {
    zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    const bool folder = !e.name.empty() && e.name.back() == '/';
    zip_int64_t index = folder ? zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8)
                               : zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0) << e.name;
    if (folder) zip_source_free(src);
    if (e.link)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  EXPECT_EQ(zip_close(z), 0);
  return testing::read_file(p);
}

inline Json base_index(Json files = Json::array(), Json deps = Json{{"minecraft", "1.20.1"}, {"fabric-loader", "0.16.10"}}) {
  return Json{{"formatVersion", 1}, {"game", "minecraft"}, {"versionId", "1.0.0"}, {"name", "Cozy Pack"},
              {"files", std::move(files)}, {"dependencies", std::move(deps)}};
}

inline Json index_file(const std::string& path, const std::string& url, const std::string& bytes) {
  return Json{{"path", path},
              {"hashes", {{"sha1", sha1_hex(bytes)}, {"sha512", sha512_hex(bytes)}}},
              {"downloads", Json::array({url})},
              {"fileSize", bytes.size()}};
}

inline std::string pack_with(const Json& index, std::vector<PackEntry> extra = {}) {
  extra.insert(extra.begin(), PackEntry{"modrinth.index.json", to_compact(index)});
  return make_mrpack(extra);
}

// A Modrinth version record whose primary file is served at the fixture.
inline Json version_record(const std::string& id, const std::string& type, const std::string& url,
                           const std::string& bytes, const std::string& date = "2024-01-01T00:00:00Z") {
  return Json{{"id", id},
              {"version_number", id + "-number"},
              {"name", "Version " + id},
              {"version_type", type},
              {"date_published", date},
              {"loaders", Json::array({"fabric"})},
              {"game_versions", Json::array({"1.20.1"})},
              {"files", Json::array({Json{{"url", url},
                                          {"primary", true},
                                          {"size", bytes.size()},
                                          {"hashes", {{"sha1", sha1_hex(bytes)}, {"sha512", sha512_hex(bytes)}}}}})}};
}

class ModpackFixture : public content_testing::ContentFixture {
 protected:
  // Serves a content file under the Modrinth address form; answers the address.
  std::string serve_content(const std::string& project, const std::string& version, const std::string& file,
                            const std::string& bytes) {
    return serve_file(project + "/versions/" + version + "/" + file, bytes);
  }
  void serve_versions(const std::string& project, const Json& versions) {
    server_.serve("/v2/project/" + project + "/version", to_compact(versions));
  }
  // The events published since `cursor` of one type.
  std::vector<Json> events_of(const std::string& type, std::uint64_t cursor = 0) {
    std::vector<Json> out;
    auto events = handle_.state->event_queue->read_after(cursor);
    if (!events) return out;
    for (auto& e : *events)
      if (e.event.value("type", "") == type) out.push_back(e.event);
    return out;
  }
  // Folder names in instances that begin with ".import-".
  std::vector<std::string> import_folders() {
    std::vector<std::string> out;
    if (!fs::exists(home() / "instances")) return out;
    for (const auto& e : fs::directory_iterator(home() / "instances"))
      if (e.path().filename().string().rfind(".import-", 0) == 0) out.push_back(e.path().filename());
    return out;
  }
  std::vector<std::string> profile_folders() {
    std::vector<std::string> out;
    if (!fs::exists(home() / "instances")) return out;
    for (const auto& e : fs::directory_iterator(home() / "instances")) out.push_back(e.path().filename());
    return out;
  }
  fs::path write_pack_file(const std::string& name, const std::string& bytes) {
    fs::path p = dir_.path() / "drop" / name;
    fs::create_directories(p.parent_path());
    testing::write_file(p, bytes);
    return p;
  }
  Json import_file(const fs::path& p, std::optional<std::string> name = std::nullopt) {
    Json body{{"path", p.string()}};
    if (name) body["name"] = *name;
    return post("/modpacks/file", body);
  }
};

}  // namespace tarvik::modpacks_testing
