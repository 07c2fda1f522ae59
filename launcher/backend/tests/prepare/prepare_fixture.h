#pragma once
// Loopback stand-ins for the services a game start is prepared from, filled with a small game
// version: a manifest, a version document with two libraries (one with natives), a loader
// profile with one Maven library, an asset index, and a Java runtime of a file, a folder and a
// link. Digests are computed here.
#include <sys/utsname.h>
#include <zip.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../game/game_fixture.h"
#include "tarvik/backend/game/game_files.h"
#include "tarvik/backend/prepare/java_runtime.h"
#include "tarvik/digest.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/fixture_server.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::prepare_testing {

// The game fixture's hosts, plus the loader and launcher metadata hosts on the same fixture.
inline GameServiceHosts prep_hosts() {
  GameServiceHosts h = game_testing::fixture_hosts();
  h.launcher_metadata = "https://meta.example.test";
  h.fabric_meta = "https://meta.example.test";
  h.ornithe_main = "https://meta.example.test";
  h.ornithe_meta = "https://meta.example.test";
  return h;
}

// A ZIP archive of (name, bytes) entries; a name in `links` is stored as a symbolic link.
inline std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries,
                            const std::vector<std::string>& links = {}) {
  testing::TempDir dir;
  auto path = dir / "a.zip";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    for (const auto& l : links)
      if (l == name)
        zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(0120777) << 16);
  }
  zip_close(z);
  return testing::read_file(path);
}

inline std::string machine_arch() {
  struct utsname u {};
  ::uname(&u);
  return u.machine;
}

struct PrepFixture {
  testing::FixtureServer server;
  testing::ScopedConnectionRoute route{server.route()};
  testing::TempDir dir;
  FakeClock clock;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::string game = "1.20.4";
  std::map<std::string, std::string> assets;  // resource name -> bytes
  Json runtime_files = Json::object();
  std::string client_jar;                  // served as downloads.client when not empty
  Json version_extra = Json::object();     // members laid over the version document
  Json loader_extra = Json::object();      // members laid over the loader profile

  std::filesystem::path home() const { return dir.path() / "home"; }
  std::filesystem::path gamedata() const { return home() / "gamedata"; }
  std::filesystem::path natives() const { return home() / "natives"; }

  PrepFixture() {
    std::filesystem::create_directories(gamedata() / "metadata");
    std::filesystem::create_directories(gamedata() / "libraries");
    std::filesystem::create_directories(natives());
    clock.set_wall(std::chrono::system_clock::now());
  }

  std::unique_ptr<PrepContext> context() {
    PrepSettings s;
    s.hosts = prep_hosts();
    s.clock = &clock;
    return std::move(load_verified_files_cache(gamedata() / "metadata", cancel, {}, s).value());
  }

  // Serves bytes at https://<host><path> and answers its download object.
  Json serve(const std::string& host, const std::string& path, const std::string& bytes) {
    server.serve(path, bytes);
    return Json{{"url", "https://" + host + path}, {"sha1", sha1_hex(bytes)}, {"size", bytes.size()}};
  }

  void add_runtime_file(const std::string& key, const std::string& bytes, bool executable = false) {
    Json raw = serve("resources.example.test", "/runtime/" + sha1_hex(bytes) + "/" + std::to_string(bytes.size()),
                     bytes);
    runtime_files[key] = Json{{"type", "file"}, {"downloads", {{"raw", raw}}}, {"executable", executable}};
  }

  // The game API mod on the Modrinth stand-in: one release with one primary file.
  void serve_game_api() {
    const std::string api = "fabric api";
    server.serve("/data/api/fabric-api.jar", api);
    server.serve("/v2/project/fabric-api/version",
                 to_compact(Json::array({Json{{"version_type", "release"},
                                             {"files", Json::array({Json{{"primary", true},
                                                                         {"filename", "fabric-api-1.jar"},
                                                                         {"url", "https://cdn.modrinth.test/data/api/fabric-api.jar"},
                                                                         {"hashes", {{"sha1", sha1_hex(api)}}}}})}}})));
  }

  // Publishes every document; call after changing the parts above.
  void publish() {
    std::string lib_jar = make_zip({{"com/example/Lib.class", "lib"}});
    std::string natives_jar = make_zip(
        {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {"linux/", ""}, {"libfoo.so", "native code"}});
    std::string loader_jar = make_zip({{"net/fabricmc/Loader.class", "loader"}});
    server.serve("/net/fabricmc/fabric-loader/0.19.5/fabric-loader-0.19.5.jar", loader_jar);

    Json objects = Json::object();
    for (const auto& [name, bytes] : assets) {
      std::string h = sha1_hex(bytes);
      server.serve("/" + h.substr(0, 2) + "/" + h, bytes);
      objects[name] = Json{{"hash", h}, {"size", bytes.size()}};
    }
    Json asset_index = serve("meta.example.test", "/assets/index-12.json", to_compact(Json{{"objects", objects}}));
    asset_index["id"] = "12";

    Json lib_artifact = serve("libraries.example.test", "/com/example/lib/1.0/lib-1.0.jar", lib_jar);
    lib_artifact["path"] = "com/example/lib/1.0/lib-1.0.jar";
    Json nat = serve("libraries.example.test", "/org/example/glue/2.0/glue-2.0-natives-linux.jar", natives_jar);
    nat["path"] = "org/example/glue/2.0/glue-2.0-natives-linux.jar";
    Json version{
        {"id", game},
        {"javaVersion", {{"component", "java-runtime-gamma"}, {"majorVersion", 17}}},
        {"assetIndex", asset_index},
        {"libraries",
         Json::array({
             Json{{"name", "com.example:lib:1.0"}, {"downloads", {{"artifact", lib_artifact}}}},
             Json{{"name", "org.example:glue:2.0"},
                  {"natives", {{"linux", "natives-linux"}, {"windows", "natives-windows-${arch}"}}},
                  {"downloads", {{"classifiers", {{"natives-linux", nat}}}}}},
             Json{{"name", "com.example:winonly:1.0"},
                  {"rules", Json::array({Json{{"action", "allow"}, {"os", {{"name", "windows"}}}}})},
                  {"downloads", {{"artifact", lib_artifact}}}},
         })}};
    if (!client_jar.empty())
      version["downloads"]["client"] = serve("resources.example.test", "/client/" + game + "/client.jar", client_jar);
    version.update(version_extra);
    Json version_entry = serve("meta.example.test", "/v1/packages/" + game + ".json", to_compact(version));
    version_entry["id"] = game;
    server.serve("/mc/game/version_manifest_v2.json",
                 to_compact(Json{{"versions", Json::array({Json{{"id", "1.0"}}, version_entry})}}));
    Json loader{{"inheritsFrom", game},
                {"libraries", Json::array({Json{{"name", "net.fabricmc:fabric-loader:0.19.5"},
                                                {"url", "https://libraries.example.test/"},
                                                {"sha1", sha1_hex(loader_jar)}}})}};
    loader.update(loader_extra);
    server.serve("/v2/versions/loader/" + game + "/0.19.5/profile/json", to_compact(loader));

    Json manifest = serve("meta.example.test", "/runtime/manifest.json", to_compact(Json{{"files", runtime_files}}));
    server.serve(kRuntimeIndexPath,
                 to_compact(Json{{"linux",
                                  {{"java-runtime-gamma",
                                    Json::array({Json{{"manifest", manifest}, {"version", {{"name", "17.0.8"}}}}})}}},
                                 {"windows-x64", Json::object()}}));
  }

  // A runtime of a Java executable, its release file, a folder and a link to the executable.
  void default_runtime() {
    add_runtime_file("bin/java", "#!/bin/sh\necho runtime\n", true);
    add_runtime_file("release", "JAVA_VERSION=\"17.0.8\"\nOS_ARCH=\"" + machine_arch() + "\"\n");
    runtime_files["bin"] = Json{{"type", "directory"}};
    runtime_files["lib/server"] = Json{{"type", "directory"}};
    runtime_files["lib/java-copy"] = Json{{"type", "link"}, {"target", "../bin/java"}};
  }
};

}  // namespace tarvik::prepare_testing
