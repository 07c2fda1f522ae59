#include "tarvik/backend/game/argument_rules.h"

#include <gtest/gtest.h>

#include "tarvik/backend/game/jvm_flags.h"

namespace tarvik {
namespace {

RuleFacts facts() {
  RuleFacts f;
  f.arch_names = {"x86_64", "amd64", "x64"};
  f.os_version = "6.1.0-18-amd64";
  return f;
}

Json entry(Json rules, Json value = "V") { return Json{{"rules", std::move(rules)}, {"value", std::move(value)}}; }

TEST(ArgumentRules, Table) {
  RuleFacts custom = facts();
  custom.has_custom_resolution = true;
  struct Case {
    const char* what;
    Json entry;
    RuleFacts f;
    bool applies;
  };
  const Case cases[] = {
      {"no rules", Json{{"value", "V"}}, facts(), true},
      {"empty rules", entry(Json::array()), facts(), true},
      {"allow on linux", entry(R"([{"action":"allow","os":{"name":"linux"}}])"_json), facts(), true},
      {"allow on windows only", entry(R"([{"action":"allow","os":{"name":"windows"}}])"_json), facts(), false},
      {"disallow on osx", entry(R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])"_json), facts(), true},
      {"allow then disallow x86", entry(R"([{"action":"allow"},{"action":"disallow","os":{"arch":"x86"}}])"_json),
       facts(), true},
      {"arch x64 alias", entry(R"([{"action":"allow","os":{"arch":"x64"}}])"_json), facts(), true},
      {"version pattern matches", entry(R"([{"action":"allow","os":{"version":"^6\\."}}])"_json), facts(), true},
      {"version pattern misses", entry(R"([{"action":"allow","os":{"version":"^10\\."}}])"_json), facts(), false},
      {"long pattern skips", entry(Json::array({{{"action", "allow"}, {"os", {{"version", std::string(257, '.')}}}}})),
       facts(), false},
      {"unknown feature true", entry(R"([{"action":"allow","features":{"is_demo_user":true}}])"_json), facts(), false},
      {"unknown feature false", entry(R"([{"action":"allow","features":{"is_demo_user":false}}])"_json), facts(), true},
      {"custom resolution", entry(R"([{"action":"allow","features":{"has_custom_resolution":true}}])"_json), custom,
       true},
      {"no custom resolution", entry(R"([{"action":"allow","features":{"has_custom_resolution":true}}])"_json),
       facts(), false},
      {"skipped rule's action unchecked", entry(R"([{"action":"bogus","os":{"name":"windows"}}])"_json), facts(),
       false},
  };
  for (const auto& c : cases) {
    auto r = evaluate_argument_rules(c.entry, c.f);
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(*r, c.applies) << c.what;
  }
  EXPECT_FALSE(rule_facts_for_launch(0, 720, false, false).has_custom_resolution);
  EXPECT_TRUE(rule_facts_for_launch(1280, 720, false, false).has_custom_resolution);

  for (const Json& bad : {entry(R"({"action":"allow"})"_json), entry(R"([{"action":"allow","features":{"x":"yes"}}])"_json),
                          entry(R"([{"action":"maybe"}])"_json), entry(R"([{"os":{"name":"linux"}}])"_json),
                          entry(R"([{"action":"allow","os":{"version":"("}}])"_json)})
    EXPECT_EQ(evaluate_argument_rules(bad, facts()).error().status, 422) << bad.dump();
}

TEST(ArgumentRules, ExpandValues) {
  Json list = Json::parse(R"([
    "--username", "${auth_player_name}",
    {"rules":[{"action":"allow","features":{"has_custom_resolution":true}}],"value":["--width","${resolution_width}"]},
    {"rules":[{"action":"allow","os":{"name":"linux"}}],"value":"-Dos=linux"},
    {"rules":[{"action":"allow","os":{"name":"osx"}}],"value":["-XstartOnFirstThread"]},
    {"rules":[{"action":"allow"}],"value":[]}
  ])");
  auto r = expand_argument_values(list, facts());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (std::vector<std::string>{"--username", "${auth_player_name}", "-Dos=linux"}));
  EXPECT_TRUE(expand_argument_values(nullptr, facts())->empty());

  Json many = Json::array();
  for (int i = 0; i < 4096; ++i) many.push_back("a");
  EXPECT_TRUE(expand_argument_values(many, facts()).ok());
  many.push_back("a");
  EXPECT_FALSE(expand_argument_values(many, facts()).ok());

  for (const Json& bad : {Json("text"), Json::parse(R"([{"rules":[],"value":7}])"), Json::parse(R"([{"rules":[]}])"),
                          Json::parse(R"([{"value":["a",1]}])"), Json::parse("[5]"), Json::array({"tab\there"}),
                          Json::array({"c1\xC2\x85"}), Json::array({std::string(65537, 'a')})})
    EXPECT_EQ(expand_argument_values(bad, facts()).error().message,
              "Game metadata, profile options, or local files are invalid.")
        << bad.dump();
}

TEST(ArgumentRules, SmallHelpers) {
  Json doc{{"mainClass", "net.fabricmc.loader.impl.launch.knot.KnotClient"}, {"empty", ""}, {"tab", "a\tb"}, {"n", 1}};
  EXPECT_EQ(*find_json_key(doc, "mainClass"), "net.fabricmc.loader.impl.launch.knot.KnotClient");
  for (const char* k : {"empty", "tab", "n", "missing"}) EXPECT_FALSE(find_json_key(doc, k).ok()) << k;
  EXPECT_EQ(split_argument_text("  word\n"), std::vector<std::string>{"word"});
  EXPECT_EQ(split_argument_text("-Xmx2G\u3000-Da=b "), (std::vector<std::string>{"-Xmx2G", "-Da=b"}));
  for (auto [v, expect] : {std::pair{"1.19.4", false}, std::pair{"1.20", true}, std::pair{"1.21.11", true},
                           std::pair{"26.1", true}, std::pair{"1.22", false}, std::pair{"1.7.10", false}})
    EXPECT_EQ(is_version_at_least_1_20(v), expect) << v;
  EXPECT_EQ(supported_game_versions().size(), 55u);
}

TEST(JvmFlags, Table) {
  using V = std::vector<std::string>;
  const V fixed = {"-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow"};
  auto g1 = jvm_flag_set(8, 4096, "G1", {});
  ASSERT_EQ(g1.size(), 16u);
  EXPECT_EQ(V(g1.begin(), g1.begin() + 2), fixed);
  EXPECT_EQ(g1[2], "-XX:+UseG1GC");
  EXPECT_EQ(g1[12], "-XX:G1NewSizePercent=20");
  EXPECT_EQ(g1[13], "-XX:G1MaxNewSizePercent=50");
  EXPECT_EQ(g1[14], "-XX:G1HeapRegionSize=8M");
  EXPECT_EQ(g1[15], "-XX:+ExplicitGCInvokesConcurrent");

  EXPECT_EQ(jvm_flag_set(21, 10000, "ZGC", {}),
            (V{"-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow", "--enable-native-access=ALL-UNNAMED",
               "-XX:+UseZGC", "-XX:+ZGenerational", "-XX:SoftMaxHeapSize=8000m", "-XX:ReservedCodeCacheSize=512m",
               "-XX:+UseNUMA"}));
  auto z23 = jvm_flag_set(23, 4096, "ZGC", {});
  EXPECT_EQ(std::count(z23.begin(), z23.end(), "-XX:+ZGenerational"), 0);
  auto z14 = jvm_flag_set(14, 4096, "ZGC", {});
  EXPECT_EQ(std::count(z14.begin(), z14.end(), "-XX:+UseG1GC"), 1);
  EXPECT_EQ(jvm_flag_set(25, 4096, "G1", {"-XX:+UseParallelGC"}),
            (V{"-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow", "--enable-native-access=ALL-UNNAMED",
               "-XX:+UseCompactObjectHeaders", "-XX:ReservedCodeCacheSize=512m", "-XX:+UseNUMA"}));
  auto dedup = jvm_flag_set(17, 4096, "G1", {"-XX:+UseStringDeduplication"});
  EXPECT_EQ(std::count(dedup.begin(), dedup.end(), "-XX:+UseG1GC"), 1);
  for (auto [ram, region, newsize] : {std::tuple{8192u, "16M", "30"}, std::tuple{8193u, "32M", "30"},
                                      std::tuple{4096u, "8M", "20"}, std::tuple{4097u, "16M", "20"}}) {
    auto f = jvm_flag_set(17, ram, "G1", {});
    EXPECT_EQ(std::count(f.begin(), f.end(), std::string("-XX:G1HeapRegionSize=") + region), 1) << ram;
    EXPECT_EQ(std::count(f.begin(), f.end(), std::string("-XX:G1NewSizePercent=") + newsize), 1) << ram;
  }
}

}  // namespace
}  // namespace tarvik
