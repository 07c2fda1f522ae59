#pragma once
// A loopback mirror a whole game start can be prepared from: the version documents (Java 17, so
// the automatic choice takes the system JDK), libraries with Linux natives, assets, a client
// jar, loader metadata whose profile names the game's own main class, the game API mod, every
// performance mod of the version's catalogue as a jar declaring its mod id, and the client
// bundle (a plain-HTTP download base on the loopback address and a manifest file), and the
// profile check of a stored Microsoft account. While it lives, the service address settings
// point at it, so the shipped launch environment reaches it too. The launch environment that points a run at it, and a stand-in game host in a
// launcher folder of its own.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../prepare/prepare_fixture.h"
#include "tarvik/backend/auth/account_credentials.h"
#include "tarvik/backend/auth/account_store.h"
#include "tarvik/backend/auth/sign_in_client.h"
#include "tarvik/backend/bundle/bundle_manifest.h"
#include "tarvik/backend/game/performance/performance_rules.h"
#include "tarvik/backend/game/service_hosts.h"
#include "tarvik/backend/launch/game_session.h"
#include "tarvik/backend/prepare/game_api.h"
#include "tarvik/platform/secret_store.h"
#include "tarvik/testing/scoped_env.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {

inline constexpr const char* kGameMainClass = "net.minecraft.client.main.Main";
inline constexpr const char* kMirrorBackendToken = "backend-secret-0123456789abcdef";
// The Microsoft account the mirror's profile service knows.
inline constexpr const char* kMirrorAccountUuid = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
inline constexpr const char* kMirrorAccountName = "Alex_2";
inline constexpr const char* kMirrorAccessToken = "mc-access-token-0123456789abcdef";
// A game version the client bundle has a jar for (with the shared assets jar).
inline constexpr const char* kMirrorGameVersion = "1.21.1";

// The file whose appearance in its game folder ends the waiting game below.
inline constexpr const char* kStopGameFile = "stop-game";

// A client jar whose main class, a real game for the system JDK, prints its arguments and then
// runs until a file named kStopGameFile appears in its working folder (the profile's folder).
// Built with the JDK's compiler in `work`; empty when there is no compiler or it fails.
inline std::string waiting_game_client(const std::filesystem::path& work) {
  namespace fs = std::filesystem;
  const fs::path javac = "/usr/lib/jvm/default-java/bin/javac";
  if (!fs::is_regular_file(javac)) return {};
  const fs::path source = work / "src" / "net" / "minecraft" / "client" / "main" / "Main.java";
  fs::create_directories(source.parent_path());
  write_file(source,
             "package net.minecraft.client.main;\n"
             "public class Main {\n"
             "  public static void main(String[] args) throws Exception {\n"
             "    System.out.println(\"game arguments: \" + String.join(\" \", args));\n"
             "    System.out.flush();\n"
             "    java.io.File stop = new java.io.File(\"" + std::string(kStopGameFile) + "\");\n"
             "    while (!stop.exists()) Thread.sleep(50);\n"
             "    System.out.println(\"game ends\");\n"
             "  }\n"
             "}\n");
  const fs::path classes = work / "classes";
  const std::string command = "'" + javac.string() + "' --release 17 -d '" + classes.string() + "' '" +
                              source.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  const fs::path main_class = classes / "net" / "minecraft" / "client" / "main" / "Main.class";
  if (!fs::is_regular_file(main_class)) return {};
  return prepare_testing::make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
                                    {"net/minecraft/client/main/Main.class", read_file(main_class)}});
}

// The service address settings of a whole launch, pointed at the mirror's host names.
inline std::vector<std::pair<const char*, std::string>> mirror_address_settings() {
  const GameServiceHosts h = prepare_testing::prep_hosts();
  return {{"TARVIK_VERSION_METADATA_URL", h.version_metadata}, {"TARVIK_FILE_DOWNLOAD_URL", h.file_download},
          {"TARVIK_LAUNCHER_METADATA_URL", h.launcher_metadata}, {"TARVIK_ASSETS_URL", h.assets},
          {"TARVIK_LIBRARIES_URL", h.libraries},                  {"TARVIK_MODRINTH_API_URL", h.modrinth_api},
          {"TARVIK_MODRINTH_FILE_HOST", "cdn.modrinth.test"},     {"TARVIK_FABRIC_META_URL", h.fabric_meta},
          {"TARVIK_FABRIC_MAVEN_URL", h.fabric_maven},            {"TARVIK_ORNITHE_MAIN_URL", h.ornithe_main},
          {"TARVIK_ORNITHE_META_URL", h.ornithe_meta},          {"TARVIK_MINECRAFT_SERVICES_URL", "https://meta.example.test"}};
}

// The mirror's route: its host names, but never the loopback address itself, which the
// plain-HTTP bundle server answers on.
inline http::ConnectionRoute mirror_route(const FixtureServer& server) {
  http::ConnectionRoute route = server.route();
  std::erase_if(route.connect_to, [](const std::string& entry) {
    return entry.starts_with("127.0.0.1:") || entry.starts_with("localhost:");
  });
  return route;
}

struct LaunchMirror : prepare_testing::PrepFixture {
  TempDir launcher;  // holds the game host
  FixtureServer bundle_server{plain_http()};
  ScopedConnectionRoute mirror_routing{mirror_route(server)};
  std::vector<std::unique_ptr<ScopedEnv>> settings;
  // Modrinth project -> the file name its release serves; the client bundle's jar file names.
  std::map<std::string, std::string> performance_files;
  std::string bundle_jar, bundle_assets_jar;
  std::string game_api_file = "fabric-api-1.jar";  // the game API mod's file name in a profile
  std::map<std::string, std::string> answers;     // the JSON documents below, by path

  explicit LaunchMirror(std::string client = prepare_testing::make_zip({{"net/minecraft/client/main/Main.class", "x"}})) {
    game = kMirrorGameVersion;
    client_jar = std::move(client);
    loader_extra = Json{{"mainClass", kGameMainClass}};
    version_extra = Json{{"minecraftArguments", "--username ${auth_player_name} --accessToken ${auth_access_token} --version ${version_name}"}};
    for (int i = 0; i < 3; ++i) assets["minecraft/sounds/s" + std::to_string(i) + ".ogg"] = "sound " + std::to_string(i);
    serve_game_api();
    serve_pinned_game_api();
    serve_performance_mods();
    serve_client_bundle();
    answer("/minecraft/profile", Json{{"id", kMirrorAccountUuid}, {"name", kMirrorAccountName}});
    for (const auto& [name, value] : mirror_address_settings()) setting(name, value);
    publish();
  }

  // The folders a data folder needs before its first preparation.
  static void prepare_data_folder(const std::filesystem::path& data) {
    std::filesystem::create_directories(data / "gamedata" / "metadata");
    std::filesystem::create_directories(data / "gamedata" / "libraries");
    std::filesystem::create_directories(data / "natives");
  }

  // Writes the launcher folder's "tarvik-game" as this shell script.
  void write_game_host(const std::string& script) {
    const auto host = launcher.path() / "tarvik-game";
    write_file(host, "#!/bin/sh\n" + script);
    ::chmod(host.c_str(), 0755);
  }

  LaunchRunEnvironment environment() {
    LaunchRunEnvironment env;
    env.preparation.prep.hosts = game_service_hosts();
    env.preparation.prep.clock = &clock;
    env.preparation.performance.write_error = [](std::string_view) {};
    const auto folder = launcher.path();
    env.services = [folder] {
      LaunchServices s = LaunchServices::from_this_process();
      s.launcher_folder = folder;
      s.environment.push_back(std::string("TARVIK_BACKEND_TOKEN=") + kMirrorBackendToken);
      return s;
    };
    env.watch_pause = std::chrono::milliseconds(20);
    return env;
  }

  // Runs `hook` each time `path` (one the mirror answers itself) is asked for, before answering.
  void when_asked(const std::string& path, std::function<void()> hook) {
    server.on(path, [body = answers.at(path), hook = std::move(hook)](const FixtureRequest&) {
      hook();
      return FixtureResponse::ok(body, "application/json");
    });
  }

  // Stores the mirror's Microsoft account, its token valid for `valid` from now, as the active
  // account of the back end, whose sign-in services are taken from the settings again.
  static Status store_microsoft_account(BackendState& state, std::chrono::milliseconds valid) {
    sign_in_services(state) = sign_in_services_from_settings();
    account_store(state).secrets = std::make_shared<MemorySecretStore>();
    SignedInAccount account;
    account.uuid = kMirrorAccountUuid;
    account.username = kMirrorAccountName;
    account.minecraft_access_token = SecretBuffer(std::string(kMirrorAccessToken));
    account.microsoft_refresh_token = SecretBuffer(std::string("ms-refresh-token"));
    account.microsoft_app = AccountStoreSettings{}.microsoft_client_id;
    account.expires_at_millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    (std::chrono::system_clock::now() + valid).time_since_epoch())
                                    .count();
    return store_signed_in_account(state, account);
  }

  // The Modrinth API path that lists a project's releases.
  static std::string project_path(std::string_view slug) { return "/v2/project/" + std::string(slug) + "/version"; }

 private:
  static FixtureServer::Options plain_http() {
    FixtureServer::Options o;
    o.https = false;
    return o;
  }
  void answer(const std::string& path, const Json& document) {
    answers[path] = to_compact(document);
    server.serve(path, answers[path]);
  }
  void setting(const char* name, const std::string& value) { settings.push_back(std::make_unique<ScopedEnv>(name, value)); }

  // A game version whose game API release is fixed takes it from the loader's Maven
  // repository, with its SHA-1 beside it.
  void serve_pinned_game_api() {
    const auto pinned = pinned_fabric_api_version(game);
    if (!pinned) return;
    const std::string version(*pinned);
    game_api_file = "fabric-api-" + version + ".jar";
    const std::string jar = prepare_testing::make_zip(
        {{"fabric.mod.json", to_compact(Json{{"id", "fabric-api"}, {"version", version}})}});
    const std::string path = "/net/fabricmc/fabric-api/fabric-api/" + version + "/" + game_api_file;
    server.serve(path, jar);
    server.serve(path + ".sha1", sha1_hex(jar));
  }

  // Each mod of the game version's catalogue: one release for the version and its loader whose
  // primary file is a jar declaring the catalogue's mod id.
  void serve_performance_mods() {
    for (const auto& row : performance::catalogue_for(game)) {
      const std::string slug(row.slug);
      const std::string jar =
          prepare_testing::make_zip({{"fabric.mod.json", to_compact(Json{{"id", row.mod_id}, {"version", "1.0.0"}})}});
      const std::string file = slug + "-1.0.0.jar";
      server.serve("/data/perf/" + file, jar);
      Json entry{{"primary", true},
                 {"filename", file},
                 {"url", "https://cdn.modrinth.test/data/perf/" + file},
                 {"size", jar.size()},
                 {"hashes", {{"sha512", sha512_hex(jar)}, {"sha1", sha1_hex(jar)}}}};
      answer(project_path(slug), Json::array({Json{{"game_versions", {game}},
                                                   {"loaders", {std::string(performance::loader_for(game))}},
                                                   {"version_type", "release"},
                                                   {"version_number", "1.0.0"},
                                                   {"dependencies", Json::array()},
                                                   {"files", Json::array({entry})}}}));
      performance_files[slug] = file;
    }
  }

  // The bundle's version jar for the game and its assets jar, real jars with the bundle's mod
  // ids, under "client/<sha256>.jar" of the download base; the manifest file beside them.
  void serve_client_bundle() {
    auto jar_entry = [this](const std::string& id, const std::string& name_stem, std::string& file_name) {
      const std::string bytes =
          prepare_testing::make_zip({{"fabric.mod.json", to_compact(Json{{"id", id}, {"version", "1.0.0"}})}});
      const std::string sha = sha256_hex(bytes);
      file_name = name_stem + "-" + sha.substr(0, 12) + ".jar";
      bundle_server.serve("/client/" + sha + ".jar", bytes);
      return Json{{"filename", file_name}, {"sha256", sha}, {"bytes", bytes.size()}};
    };
    Json versions = Json::object();
    if (bundle::bundle_version_position(game)) {
      versions[game] = jar_entry("tarvik", "tarvik-1.0.0+" + game, bundle_jar);
      versions[game]["assets"] = true;
    }
    const Json manifest{{"format", 2},
                        {"client", "1.0.0"},
                        {"assets", jar_entry("tarvik-assets", "tarvik-assets-1.0.0+0123456789ab", bundle_assets_jar)},
                        {"versions", versions}};
    const auto manifest_file = dir.path() / "client-manifest.json";
    write_file(manifest_file, to_compact(manifest));
    std::filesystem::create_directories(dir.path() / "shipped-clients");
    setting("TARVIK_CLIENT_BASE", bundle_server.direct_url("/"));
    setting("TARVIK_CLIENT_MANIFEST", manifest_file.string());
    setting("TARVIK_CLIENT_BUNDLE", (dir.path() / "shipped-clients").string());
  }
};

}  // namespace tarvik::testing
