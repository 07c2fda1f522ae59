#pragma once
// A profile folder, a preparation context and a loopback Modrinth API and file host whose
// projects the test publishes as real mod jars, with the processor count and the error lines
// of the performance mods phase captured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../content/content_fixture.h"
#include "../game_fixture.h"
#include "tarvik/backend/game/performance/performance_mods.h"
#include "tarvik/digest.h"

namespace tarvik::performance_testing {

namespace fs = std::filesystem;
using content_testing::mod_jar;

class PerformanceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TARVIK_MODRINTH_FILE_HOST", "cdn.modrinth.test", 1);
    g_.clock.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)));
    ctx_ = g_.context();
    fs::create_directories(profile());
    env_.processor_count = [this] { return cpus_; };
    env_.write_error = [this](std::string_view line) { errors_ += line; };
  }

  fs::path profile() const { return g_.dir.path() / "profile"; }
  fs::path mods() const { return profile() / "mods"; }
  fs::path state_path() const { return profile() / "tarvik-performance-mods.json"; }
  static std::string project_path(const std::string& slug) { return "/v2/project/" + slug + "/version"; }

  // One Modrinth version whose primary file is a jar declaring `meta`; the jar is served.
  Json version(const std::string& slug, const Json& meta, const std::string& game = "1.21.4",
               Json dependencies = Json::array(), const std::string& type = "release") {
    std::string jar = mod_jar(meta);
    std::string file = slug + "-" + meta.value("version", std::string("x")) + "-" + game + ".jar";
    std::string path = "/data/" + slug + "/" + file;
    g_.server.serve(path, jar);
    Json entry{{"primary", true},
               {"filename", file},
               {"url", std::string("https://cdn.modrinth.test") + path},
               {"size", jar.size()},
               {"hashes", {{"sha512", sha512_hex(jar)}, {"sha1", sha1_hex(jar)}}}};
    return Json{{"game_versions", {game}},
                {"loaders", {"fabric"}},
                {"version_type", type},
                {"version_number", meta.value("version", std::string("1.0.0"))},
                {"dependencies", std::move(dependencies)},
                {"files", Json::array({entry})}};
  }
  Json simple_version(const std::string& slug, const std::string& id, const std::string& game = "1.21.4") {
    return version(slug, Json{{"id", id}, {"version", "1.0.0"}}, game);
  }
  void publish(const std::string& slug, const Json& versions) {
    g_.server.serve(project_path(slug), to_compact(versions));
  }

  Status run(const std::string& game = "1.21.4") {
    return performance::prepare_performance_mods(*ctx_, profile(), game, env_);
  }
  Json state() const { return parse_json(testing::read_file(state_path())).value(); }
  void write_state(const Json& s) const { testing::write_file(state_path(), to_pretty(s)); }
  void put_mod(const std::string& name, const std::string& id, Json extra = Json::object()) const {
    fs::create_directories(mods());
    Json meta{{"id", id}, {"version", "1.0.0"}};
    for (auto& [k, v] : extra.items()) meta[k] = v;
    testing::write_file(mods() / name, mod_jar(meta));
  }
  std::vector<std::string> mod_files() const { return testing::names_in(mods()); }

  game_testing::GameFixture g_;
  std::unique_ptr<PrepContext> ctx_;
  performance::PerformanceEnvironment env_;
  unsigned cpus_ = 8;
  std::string errors_;
};

}  // namespace tarvik::performance_testing
