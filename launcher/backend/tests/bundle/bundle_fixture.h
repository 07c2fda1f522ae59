#pragma once
// A back end on a temporary data folder, a plain-HTTP loopback bundle download server, and a
// test manifest with three version jars that need the assets jar, one that does not, and the
// assets jar itself, all real jars with mod ids "tarvik" and "tarvik-assets".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../content/content_fixture.h"
#include "backend_fixture.h"
#include "tarvik/backend/bundle/bundle_manifest.h"
#include "tarvik/digest.h"
#include "tarvik/random.h"
#include "tarvik/testing/fixture_server.h"

namespace tarvik::bundle_testing {

namespace fs = std::filesystem;

struct TestJar {
  std::string version;  // game version, or "assets"
  std::string bytes;
  bundle::ClientBundleJar jar;
};

class BundleFixture : public testing::BackendFixture {
 protected:
  void SetUp() override {
    testing::BackendFixture::SetUp();
    add_jar("1.8.9", "tarvik", 0);
    add_jar("1.21.1", "tarvik", 1);
    add_jar("1.21.10", "tarvik", 2);
    add_jar("1.21.11", "tarvik", 3);
    add_jar("assets", "tarvik-assets", 4);
    Json versions = Json::object();
    for (const auto& [v, j] : jars_)
      if (v != "assets") versions[v] = entry(j.jar, v != "1.8.9");
    manifest_ =
        Json{{"format", 2}, {"client", "1.0.0"}, {"assets", entry(jars_["assets"].jar)}, {"versions", versions}};
    testing::write_file(manifest_path(), to_compact(manifest_));
    ::setenv("TARVIK_CLIENT_BASE", server_.direct_url("/").c_str(), 1);
    ::setenv("TARVIK_CLIENT_MANIFEST", manifest_path().c_str(), 1);
    ::setenv("TARVIK_CLIENT_BUNDLE", (dir_.path() / "shipped").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARVIK_CLIENT_BASE");
    ::unsetenv("TARVIK_CLIENT_MANIFEST");
    ::unsetenv("TARVIK_CLIENT_BUNDLE");
  }

  static Json entry(const bundle::ClientBundleJar& j, std::optional<bool> assets = std::nullopt) {
    Json e{{"filename", j.filename}, {"sha256", j.sha256}, {"bytes", j.bytes}};
    if (assets) e["assets"] = *assets;
    return e;
  }

  // A real jar; `padding` makes each jar's bytes (and size) differ.
  void add_jar(const std::string& version, const std::string& id, int padding) {
    std::string bytes =
        content_testing::make_zip({{"fabric.mod.json", to_compact(Json{{"id", id}, {"version", "1.0.0"}})},
                                   {"pad.txt", std::string(1000 + 37 * padding, 'p')}},
                                  true);
    std::string sha = sha256_hex(bytes);
    std::string name = version == "assets" ? "tarvik-assets-1.0.0+0123456789ab-" + sha.substr(0, 12) + ".jar"
                                           : "tarvik-1.0.0+" + version + "-" + sha.substr(0, 12) + ".jar";
    jars_[version] = TestJar{version, bytes, {name, sha, bytes.size()}};
    server_.serve(jar_path(version), bytes);
  }
  std::string jar_path(const std::string& version) { return "/client/" + jars_[version].jar.sha256 + ".jar"; }
  const bundle::ClientBundleJar& jar(const std::string& version) { return jars_[version].jar; }
  fs::path manifest_path() const { return dir_.path() / "manifest.json"; }
  fs::path store() const { return home() / "clients"; }

  std::string make_profile(const std::string& mc_version) {
    std::string id = random_uuid();
    fs::path dir = home() / "instances" / id;
    fs::create_directories(dir);
    set_profile_version(id, mc_version);
    return id;
  }
  void set_profile_version(const std::string& id, const std::string& mc_version) {
    testing::write_file(home() / "instances" / id / "instance.json",
                        to_compact(Json{{"id", id}, {"name", "Test"}, {"mcVersion", mc_version}}));
  }
  std::vector<Json> events_since(std::uint64_t cursor) {
    std::vector<Json> out;
    auto read = handle_.state->event_queue->read_after(cursor);
    for (auto& e : read.value()) out.push_back(e.event);
    return out;
  }

  std::map<std::string, TestJar> jars_;
  Json manifest_;
  static testing::FixtureServer::Options plain_http() {
    testing::FixtureServer::Options o;
    o.https = false;
    return o;
  }
  testing::FixtureServer server_{plain_http()};
};

}  // namespace tarvik::bundle_testing
