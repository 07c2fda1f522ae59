// Documents survive a crash at any moment: a child process rewrites the launcher settings, a
// profile's instance.json and its installed-mods.json in a loop through the writers the back
// end uses, and is killed with SIGKILL at random moments. After every kill each document reads
// back, through the back end's readers, as the content before or after its last write, and
// nothing but the writers' temporary files is left beside them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <regex>
#include <set>
#include <string>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/content/install.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings = "launcher-settings.json";

// Content of generation `gen`: sizes vary so that a torn or short write cannot pass for
// another generation.
std::string filler(std::uint64_t gen) { return std::string(2000 + (gen * 7919) % 30000, static_cast<char>('a' + gen % 26)); }

Json settings_for(std::uint64_t gen) { return Json{{"generation", gen}, {"filler", filler(gen)}}; }
Json instance_for(std::uint64_t gen) {
  return Json{{"id", "crash-profile"}, {"generation", gen}, {"name", "Profile " + std::to_string(gen)}, {"notes", filler(gen + 1)}};
}
OrderedJson mods_for(std::uint64_t gen) {
  OrderedJson list = OrderedJson::array();
  for (std::uint64_t i = 0; i <= gen % 40; ++i)
    list.push_back(OrderedJson{{"filename", "mod-" + std::to_string(gen) + "-" + std::to_string(i) + ".jar"},
                               {"projectId", filler(gen + i).substr(0, 200)},
                               {"type", "mod"}});
  return list;
}

struct Paths {
  fs::path home, config, profile;
};

// Writes generation `gen` of the three documents, in this order; 0 when all were written.
int write_generation(const Paths& p, std::uint64_t gen) {
  Status s = update_saved_document(p.home, kSettings, [gen](DocumentView& v) -> Status {
    v.doc = settings_for(gen);
    return {};
  });
  if (!s) return 2;
  if (!write_instance_file(p.profile / "instance.json", instance_for(gen))) return 3;
  if (!write_file_atomically(p.profile / "installed-mods.json", to_pretty(mods_for(gen)))) return 4;
  return 0;
}

// The child: writes generation after generation from `gen` on, reporting each finished one
// on `report`; never returns.
[[noreturn]] void write_forever(const Paths& p, std::uint64_t gen, int report) {
  for (;; ++gen) {
    if (int failed = write_generation(p, gen)) _exit(failed);
    const std::uint64_t done = gen;
    if (::write(report, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(5);
  }
}

// The generation a document holds, or nothing when it is damaged, missing or of no generation.
std::optional<std::uint64_t> settings_generation(const Paths& p) {
  std::optional<std::uint64_t> gen;
  DocumentOptions refuse;
  refuse.damage = DamagePolicy::Refuse;
  Status s = read_saved_document(
      p.home, kSettings,
      [&](DocumentView& v) -> Status {
        auto g = v.doc.find("generation");
        if (g != v.doc.end() && g->is_number_unsigned() && v.doc == settings_for(g->get<std::uint64_t>())) gen = *g;
        return {};
      },
      refuse);
  return s ? gen : std::nullopt;
}

std::optional<std::uint64_t> instance_generation(const Paths& p) {
  auto doc = read_json_document(p.profile / "instance.json");
  if (!doc || !doc->contains("generation") || !(*doc)["generation"].is_number_unsigned()) return std::nullopt;
  auto gen = (*doc)["generation"].get<std::uint64_t>();
  return *doc == instance_for(gen) ? std::optional(gen) : std::nullopt;
}

std::optional<std::uint64_t> mods_generation(const Paths& p) {
  auto list = content::read_installed_content(p.profile);
  if (!list || list->empty() || !(*list)[0].contains("filename") || !(*list)[0]["filename"].is_string())
    return std::nullopt;
  const std::string name = (*list)[0]["filename"].get<std::string>();  // "mod-<gen>-0.jar"
  if (name.rfind("mod-", 0) != 0) return std::nullopt;
  const std::uint64_t gen = std::strtoull(name.c_str() + 4, nullptr, 10);
  const OrderedJson expected = mods_for(gen);
  return *list == std::vector<OrderedJson>(expected.begin(), expected.end()) ? std::optional(gen) : std::nullopt;
}

TEST(DocumentCrash, EveryDocumentIsOldOrNewAfterAKillAtAnyMoment) {
  const char* seed_text = std::getenv("TARVIK_CRASH_SEED");
  const std::uint64_t seed = seed_text ? std::strtoull(seed_text, nullptr, 10) : std::random_device{}();
  const char* kills_text = std::getenv("TARVIK_CRASH_KILLS");
  const int kills = kills_text ? std::max(200, std::atoi(kills_text)) : 200;
  std::cout << "document crash test: seed " << seed << " (set TARVIK_CRASH_SEED to repeat), " << kills << " kills\n";
  RecordProperty("seed", std::to_string(seed));
  std::mt19937_64 rng(seed);

  testing::TempDir dir;
  Paths p{dir.path() / "home", dir.path() / "home" / "config", dir.path() / "home" / "instances" / "crash-profile"};
  fs::create_directories(p.config);
  fs::create_directories(p.profile);

  ASSERT_EQ(write_generation(p, 0), 0);
  std::uint64_t done = 0;  // every document holds this generation or the next
  const std::regex temporary(R"(\.tmp[A-Za-z0-9]{6})");
  const std::set<std::string> config_names{kSettings, std::string(kSettings) + ".lock"};
  const std::set<std::string> profile_names{"instance.json", "installed-mods.json"};

  for (int kill = 0; kill < kills; ++kill) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const std::uint64_t start = done + 1;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      write_forever(p, start, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    // Let it finish zero to two generations, then a random moment inside the next ones.
    const int whole = static_cast<int>(rng() % 3);
    for (int i = 0; i < whole; ++i) {
      std::uint64_t reported = 0;
      ASSERT_EQ(::read(pipe_fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported))
          << "the writer stopped at kill " << kill;
      done = reported;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 20000);
    while (std::chrono::steady_clock::now() < until) {
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the writer failed with " << WEXITSTATUS(wstatus) << " at kill " << kill;
    std::uint64_t reported = 0;
    while (::read(pipe_fds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) {
      done = reported;
    }
    ::close(pipe_fds[0]);

    const std::pair<const char*, std::optional<std::uint64_t>> docs[] = {
        {"settings", settings_generation(p)}, {"instance.json", instance_generation(p)}, {"installed-mods.json", mods_generation(p)}};
    for (const auto& [name, gen] : docs) {
      ASSERT_TRUE(gen.has_value()) << name << " is damaged or missing after kill " << kill << " (seed " << seed << ")";
      EXPECT_TRUE(*gen == done || *gen == done + 1)
          << name << " holds generation " << *gen << " after " << done << " (kill " << kill << ", seed " << seed << ")";
    }
    // Nothing beside the documents but their lock and the writers' temporary files, which
    // no reader or later writer looks at.
    for (const auto& [folder, names] : {std::pair{p.config, config_names}, std::pair{p.profile, profile_names}}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (names.count(name)) continue;
        EXPECT_TRUE(std::regex_match(name, temporary)) << "unexpected " << name << " after kill " << kill;
      }
    }
    if (HasFailure()) return;
  }
  std::cout << "document crash test: " << kills << " kills, last finished generation " << done << "\n";
}

}  // namespace
}  // namespace tarvik
