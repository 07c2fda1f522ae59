#include "tarvik/backend/launch/preparation_phases.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/jvm_flags.h"
#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/launch/error_line.h"
#include "tarvik/backend/launch/jvm_flags.h"
#include "tarvik/backend/prepare/assets.h"
#include "tarvik/backend/prepare/class_sharing.h"
#include "tarvik/backend/prepare/game_api.h"
#include "tarvik/backend/prepare/libraries.h"
#include "tarvik/backend/prepare/plan_text.h"
#include "tarvik/backend/prepare/version_metadata.h"
#include "tarvik/backend/profiles/profile_create.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"
#include "tarvik/text.h"
#include "tarvik/uuid.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kMinHeapMb = 512;
constexpr std::uint32_t kMaxHeapMb = 131072;
constexpr std::uint32_t kMaxWindowSide = 32768;
constexpr int kRunFolderAttempts = 64;
constexpr const char* kClasspathSeparator = ":";

bool cancelled(const std::shared_ptr<const std::atomic<bool>>& cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

// Steps before anything is written: the version, where the profile folder is, its name, the
// memory, window, collector, JVM argument and quick-play rules.
Status validate_plan(const LaunchPlan& plan) {
  if (!is_supported_game_version(plan.game_version)) return fail(prep_invalid());
  const std::string name = plan.profile_folder.filename().string();
  if (name.empty() || !is_valid_utf8(name)) return fail(prep_invalid());
  if (!plan.data_folder.is_absolute()) return fail(prep_invalid());
  if (plan.profile_folder != plan.data_folder / "instances" / name &&
      plan.profile_folder != plan.data_folder / "warm" / name)
    return fail(prep_invalid());
  auto canonical = parse_uuid(name);
  if (!canonical || *canonical != name) return fail(prep_invalid());
  if (!check_storage_target(plan.data_folder, TargetKind::Folder) ||
      !check_storage_target(plan.data_folder / "instances", TargetKind::Folder) ||
      !check_storage_target(plan.profile_folder, TargetKind::Folder))
    return fail(prep_unreadable());
  struct stat st {};
  if (::stat(plan.profile_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(prep_invalid());
  if (plan.ram_max_mb < kMinHeapMb || plan.ram_max_mb > kMaxHeapMb || plan.ram_min_mb > plan.ram_max_mb ||
      plan.window_width > kMaxWindowSide || plan.window_height > kMaxWindowSide ||
      (plan.collector != "ZGC" && plan.collector != "G1") || plan.extra_jvm_arguments.size() > kMaxExtraJvmArguments)
    return fail(prep_invalid());
  for (const auto& arg : plan.extra_jvm_arguments)
    if (!is_allowed_jvm_flag(arg)) return fail(prep_invalid());
  if (plan.quick_play_server && is_refused_plan_text(*plan.quick_play_server)) return fail(prep_invalid());
  return {};
}

// "tarvik-run-" and six random letters or digits, made exclusively in `parent`.
Result<RunFolder> make_run_folder(const fs::path& parent) {
  for (int attempt = 0; attempt < kRunFolderAttempts; ++attempt) {
    std::string suffix = random_alnum(6);
    if (suffix.size() != 6) break;
    fs::path path = parent / ("tarvik-run-" + suffix);
    if (::mkdir(path.c_str(), 0700) == 0) return RunFolder(std::move(path));
    if (errno != EEXIST) break;
  }
  return fail(prep_unreadable());
}

Result<RunFolder> create_run_folder(const fs::path& profile_folder) {
  fs::path parent;
  if (profile_folder.native().size() < kMaxRunFolderPathBytes) {
    auto natives = gamedata_subdir(profile_folder, "natives", true);
    if (!natives) return natives.failure();
    parent = *natives;
  } else {
    std::error_code ec;
    parent = fs::temp_directory_path(ec);
    if (ec) return fail(prep_unreadable());
  }
  auto folder = make_run_folder(parent);
  if (!folder) return folder.failure();
  if (folder->path().native().size() >= kMaxRunFolderPathBytes) return fail(422, kRunFolderTooLong);
  return folder;
}

Result<std::string> path_argument(const fs::path& path) { return check_utf8_argument(path.native()); }

// The class path joined with ":"; an entry that holds the separator or a double quote cannot
// be passed on and is refused.
Result<std::string> classpath_text(const std::vector<fs::path>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i].native();
    if (entry.find_first_of(":\"") != std::string::npos) return fail(prep_invalid());
    if (i > 0) out += kClasspathSeparator;
    out += entry;
  }
  if (!is_valid_utf8(out)) return fail(prep_invalid());
  return out;
}

bool is_main_class_text(std::string_view s) {
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::uint16_t> parse_port(std::string_view text, bool allow_plus) {
  if (allow_plus && !text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// An IPv4 address with a port, or an IPv6 address in brackets with a port: (address, port).
std::optional<std::pair<std::string, std::uint16_t>> parse_socket_address(std::string_view text) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  auto port = parse_port(text.substr(colon + 1), false);
  if (!port) return std::nullopt;
  unsigned char buf[16];
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    std::string inner(host.substr(1, host.size() - 2));
    if (::inet_pton(AF_INET6, inner.c_str(), buf) == 1) return std::make_pair(inner, *port);
    return std::nullopt;
  }
  std::string v4(host);
  if (::inet_pton(AF_INET, v4.c_str(), buf) == 1) return std::make_pair(v4, *port);
  return std::nullopt;
}

void append(std::vector<std::string>& to, std::vector<std::string> from) {
  for (auto& s : from) to.push_back(std::move(s));
}

const Json& member_or_null(const Json& doc, const char* key) {
  static const Json null_value;
  if (!doc.is_object()) return null_value;
  auto it = doc.find(key);
  return it != doc.end() ? *it : null_value;
}

// Saves the verified-files cache on every way out.
struct ContextSaver {
  PrepContext& ctx;
  ~ContextSaver() { save_verified_files_cache(ctx); }
};

}  // namespace

Result<std::vector<std::string>> legacy_server_arguments(std::string_view server) {
  if (auto address = parse_socket_address(server))
    return std::vector<std::string>{"--server", address->first, "--port", std::to_string(address->second)};
  std::size_t colon = server.rfind(':');
  if (colon == std::string_view::npos) return std::vector<std::string>{"--server", std::string(server)};
  std::string_view port = server.substr(colon + 1);
  if (!parse_port(port, true)) return fail(prep_invalid());
  return std::vector<std::string>{"--server", std::string(server.substr(0, colon)), "--port", std::string(port)};
}

Result<PreparedLaunch> run_preparation_phases(LaunchPlan plan, std::shared_ptr<const std::atomic<bool>> cancel,
                                              ProgressReporter reporter, const PreparationEnvironment& env) {
  TARVIK_TRY(validate_plan(plan));
  if (cancelled(cancel)) return fail(prep_cancelled());

  auto gamedata = gamedata_subdir(plan.data_folder, "gamedata", true);
  if (!gamedata) return gamedata.failure();
  auto metadata_folder = gamedata_subdir(*gamedata, "metadata", true);
  if (!metadata_folder) return metadata_folder.failure();
  ProgressReporter progress = reporter ? reporter : [](LaunchPhase, std::uint64_t, std::uint64_t) {};
  auto loaded = load_verified_files_cache(*metadata_folder, cancel, progress, env.prep);
  if (!loaded) return loaded.failure();
  PrepContext& ctx = **loaded;
  ContextSaver saver{ctx};
  if (ctx.cancelled()) return fail(prep_cancelled());

  auto libraries = gamedata_subdir(*gamedata, "libraries", true);
  if (!libraries) return libraries.failure();
  const bool legacy = is_legacy_game_version(plan.game_version);

  progress(LaunchPhase::Metadata, 0, 1);
  auto meta = resolve_version_metadata(ctx, {plan.game_version, plan.loader_version, legacy}, *gamedata);
  if (!meta) return meta.failure();

  auto java = prepare_java_runtime(ctx, plan.data_folder, meta->version, legacy, plan.java);
  if (!java) return java.failure();
  auto release = launch_java_release(meta->version, legacy);
  if (!release) return release.failure();
  const JvmTuning tuning{*java,          plan.data_folder, plan.profile_folder, *release, plan.ram_max_mb,
                         plan.collector, plan.extra_jvm_arguments};
  (void)tune_jvm(tuning);  // starts the archive build early; the options are taken below

  auto run_folder = create_run_folder(plan.profile_folder);
  if (!run_folder) return run_folder.failure();

  const RuleFacts facts = rule_facts_for_launch(plan.window_width, plan.window_height,
                                                plan.quick_play_server.has_value(), plan.quick_play_world.has_value());
  auto classpath = prepare_libraries(ctx, facts, *libraries, *meta, run_folder->path());
  if (!classpath) return classpath.failure();

  progress(LaunchPhase::GameClient, 0, 1);
  auto client_jar = gamedata_subdir(*gamedata, "versions/" + plan.game_version + "/client.jar", false);
  if (!client_jar) return client_jar.failure();
  auto client_spec = read_download_entry(member_or_null(member_or_null(meta->version, "downloads"), "client"),
                                         *client_jar);
  if (!client_spec) return client_spec.failure();
  TARVIK_TRY(download_game_files(ctx, *client_spec));
  std::optional<std::uint32_t> data_version;
  if (compare_game_versions(plan.game_version, "26.2") != std::strong_ordering::less) {
    auto v = read_version_json(*client_jar);
    if (!v) return v.failure();
    data_version = *v;
  }
  classpath->push_back(*client_jar);

  auto asset_index = prepare_assets(ctx, *gamedata, meta->version);
  if (!asset_index) return asset_index.failure();

  progress(LaunchPhase::GameApi, 0, 1);
  TARVIK_TRY(install_game_api(ctx, plan.profile_folder, plan.game_version, legacy));

  progress(LaunchPhase::PerformanceMods, 0, 1);
  if (!performance::prepare_performance_mods(ctx, plan.profile_folder, plan.game_version, env.performance).ok()) {
    if (ctx.cancelled()) return fail(prep_cancelled());
    write_error_line(kPerformanceModsSkipped);
  }

  auto cp_text = classpath_text(*classpath);
  if (!cp_text) return cp_text.failure();
  auto profile_text = path_argument(plan.profile_folder);
  if (!profile_text) return profile_text.failure();
  auto assets_text = path_argument(*gamedata / "assets");
  if (!assets_text) return assets_text.failure();
  auto libraries_text = path_argument(*libraries);
  if (!libraries_text) return libraries_text.failure();
  auto natives_text = path_argument(run_folder->path());
  if (!natives_text) return natives_text.failure();

  PlaceholderMap placeholders;
  placeholders["version_name"] = plan.game_version;
  placeholders["game_directory"] = *profile_text;
  placeholders["assets_root"] = *assets_text;
  placeholders["game_assets"] = *assets_text;
  placeholders["assets_index_name"] = *asset_index;
  placeholders["classpath"] = *cp_text;
  placeholders["classpath_separator"] = kClasspathSeparator;
  placeholders["library_directory"] = *libraries_text;
  placeholders["version_type"] = "release";
  placeholders["natives_directory"] = *natives_text;
  placeholders["launcher_name"] = "tarvik-launcher";
  placeholders["launcher_version"] = "0.1.0";
  placeholders["user_properties"] = "{}";
  placeholders["clientid"] = "";
  placeholders["auth_xuid"] = "";
  placeholders["resolution_width"] = std::to_string(plan.window_width);
  placeholders["resolution_height"] = std::to_string(plan.window_height);
  placeholders["quickPlayMultiplayer"] = plan.quick_play_server.value_or("");
  placeholders["quickPlaySingleplayer"] = plan.quick_play_world.value_or("");

  std::vector<std::string> jvm;
  jvm.push_back("-Xms" + std::to_string(plan.ram_min_mb == 0 ? kMinHeapMb : plan.ram_min_mb) + "M");
  jvm.push_back("-Xmx" + std::to_string(plan.ram_max_mb) + "M");
  jvm.emplace_back("-Dfabric.noGui=true");
  jvm.emplace_back("-Djava.net.preferIPv4Addresses=true");
  auto data_text = path_argument(plan.data_folder);
  if (!data_text) return data_text.failure();
  jvm.push_back("-Dtarvik.dataDir=" + *data_text);
  if (plan.discord_application_id) jvm.push_back("-Dtarvik.discordApplicationId=" + *plan.discord_application_id);
  if (plan.live_mods) jvm.emplace_back("-Dtarvik.liveMods=true");
  if (plan.park_folder) {
    auto park = path_argument(*plan.park_folder);
    if (!park) return park.failure();
    jvm.push_back("-Dtarvik.park=" + *park);
    jvm.push_back("-Dtarvik.parkParent=" + std::to_string(plan.park_parent));
  }
  auto release_again = launch_java_release(meta->version, legacy);
  if (!release_again) return release_again.failure();
  append(jvm, jvm_flag_set(*release_again, plan.ram_max_mb, plan.collector, plan.extra_jvm_arguments));
  if (auto sharing = tune_jvm(tuning); sharing) {
    append(jvm, class_sharing_flags(std::move(sharing).value(), *classpath));
  } else {
    write_error_line(kClassSharingSkipped);
  }
  append(jvm, plan.extra_jvm_arguments);
  const Json& version_arguments = member_or_null(meta->version, "arguments");
  if (version_arguments.is_object()) {
    auto v = expand_argument_values(member_or_null(version_arguments, "jvm"), facts);
    if (!v) return v.failure();
    append(jvm, std::move(v).value());
  } else {
    append(jvm, {"-Djava.library.path=${natives_directory}", "-cp", "${classpath}"});
  }
  const Json& loader_arguments = member_or_null(meta->loader_profile, "arguments");
  auto loader_jvm = expand_argument_values(member_or_null(loader_arguments, "jvm"), facts);
  if (!loader_jvm) return loader_jvm.failure();
  append(jvm, std::move(loader_jvm).value());

  std::vector<std::string> game;
  if (version_arguments.is_object()) {
    auto g = expand_argument_values(member_or_null(version_arguments, "game"), facts);
    if (!g) return g.failure();
    append(game, std::move(g).value());
  } else {
    auto text = find_json_key(meta->version, "minecraftArguments");
    if (!text) return text.failure();
    append(game, split_argument_text(*text));
  }
  auto loader_game = expand_argument_values(member_or_null(loader_arguments, "game"), facts);
  if (!loader_game) return loader_game.failure();
  append(game, std::move(loader_game).value());
  if (plan.fullscreen) game.emplace_back("--fullscreen");
  if (legacy && plan.window_width != 0 && plan.window_height != 0)
    append(game, {"--width", std::to_string(plan.window_width), "--height", std::to_string(plan.window_height)});
  if (plan.quick_play_server && !is_version_at_least_1_20(plan.game_version)) {
    auto server = legacy_server_arguments(*plan.quick_play_server);
    if (!server) return server.failure();
    append(game, std::move(server).value());
  }

  auto main_class = find_json_key(meta->loader_profile, "mainClass");
  if (!main_class) return main_class.failure();
  if (!is_main_class_text(*main_class)) return fail(prep_invalid());

  if (ctx.cancelled()) return fail(prep_cancelled());

  PreparedLaunch prepared;
  prepared.client_data_version = data_version;
  prepared.profile_folder = plan.profile_folder;
  prepared.java_executable = *java;
  prepared.java_major_version = *release_again;
  prepared.jvm_options = std::move(jvm);
  prepared.main_class = std::string(*main_class);
  prepared.game_arguments = std::move(game);
  prepared.run_folder = std::move(run_folder).value();
  prepared.placeholders = std::move(placeholders);
  prepared.plan = std::move(plan);
  return prepared;
}

}  // namespace tarvik
