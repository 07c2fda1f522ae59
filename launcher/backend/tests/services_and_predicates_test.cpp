// The services base address and mod dependency predicates.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tarvik/backend/services_url.h"
#include "tarvik/backend/version_predicates.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {
namespace {

struct EnvGuard {
  explicit EnvGuard(const char* value) {
    if (value) ::setenv("TARVIK_SERVICES_BASE_URL", value, 1);
    else ::unsetenv("TARVIK_SERVICES_BASE_URL");
  }
  ~EnvGuard() { ::unsetenv("TARVIK_SERVICES_BASE_URL"); }
};

TEST(ServicesBaseUrl, FromEnvironmentDocumentAndDefault) {
  TempDir dir;
  const auto& defaults = services_address_defaults();
  struct Case {
    const char* env;
    std::optional<std::string> expected;  // nullopt: refused with 503
  };
  const Case cases[] = {
      {"https://svc.example.test/api//", "https://svc.example.test/api"},
      {"https://SVC.example.test", "https://svc.example.test"},
      {"http://localhost:8080/", "http://localhost:8080"},
      {"http://127.0.0.1:9/x", "http://127.0.0.1:9/x"},
      {"http://svc.example.test", std::nullopt},
      {"https://svc.example.test/?", std::nullopt},
      {"https://svc.example.test/#top", std::nullopt},
      {"https://user:pw@svc.example.test", std::nullopt},
      {"ftp://svc.example.test", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) {
    EnvGuard env(c.env);
    auto r = services_base_url(dir.path());
    if (c.expected) {
      ASSERT_TRUE(r.ok()) << c.env << ": " << r.error().message;
      EXPECT_EQ(r.value(), c.expected) << c.env;
    } else {
      ASSERT_FALSE(r.ok()) << c.env;
      EXPECT_EQ(r.error(), (BackendError{"Tarvik's online services are not configured yet.", 503})) << c.env;
    }
  }
  {
    EnvGuard env((defaults.partner_secure + "/").c_str());
    EXPECT_EQ(services_base_url(dir.path()).value(), std::nullopt);
  }
  EnvGuard blank("   ");
  EXPECT_EQ(services_base_url(dir.path()).value(), defaults.default_base);
  write_file(dir / "config" / "network.json", R"({"serverUrl": "https://doc.example.test/"})");
  EXPECT_EQ(services_base_url(dir.path()).value(), "https://doc.example.test");
  write_file(dir / "config" / "network.json", R"({"serverUrl": 5})");
  EXPECT_EQ(services_base_url(dir.path()).value(), defaults.default_base);
  std::string padded = "{}" + std::string(65536 - 2, ' ');
  write_file(dir / "config" / "network.json", padded);
  EXPECT_TRUE(services_base_url(dir.path()).ok());
  write_file(dir / "config" / "network.json", padded + " ");
  EXPECT_EQ(services_base_url(dir.path()).error().status, 503);
}

TEST(VersionPredicates, Table) {
  struct Case {
    Json predicate;
    const char* version;
    bool matches;
  };
  const Case cases[] = {
      {">=0.14.0 <0.16", "0.15.3", true},  {">=0.14.0 <0.16", "0.16.0", false}, {">=0.14.0 <0.16", "0.13.9", false},
      {"1.20.x", "1.20.1", true},          {"1.20.x", "1.20.4-beta", true},     {"1.20.x", "1.21", false},
      {"1.x", "1.19.2", true},             {"1.20.1.x", "1.20", false},         {"^1.2.0", "1.9.0", true},
      {"^1.2.0", "2.0.0", false},          {"^1.2.0", "1.1.9", false},          {"~1.2", "1.2.7", true},
      {"~1.2", "1.3.0", false},            {"~1", "2", false},                  {"", "anything", true},
      {Json::array(), "1.0", true},        {Json{"<1", ">5"}, "6", true},       {Json{"<1", ">5"}, "0.5", true},
      {Json{"<1", ">5"}, "3", false},      {"<1", "*", true},                   {"1.20.1", "1.20.1+build.7", true},
      {5, "1.0", true},                    {"\u2003>=1\u00a0<2 ", "1.5", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(version_predicate_matches(c.predicate, c.version), c.matches) << c.predicate.dump() << " " << c.version;
}

TEST(ModMetadata, ProvidedIdsAndFirstUnmanagedMod) {
  ModRecord record{"a.jar", Json{{"id", "a"}}, true};
  auto ids = mod_provided_ids(record, {Json{{"id", "a"}, {"provides", {"b", 3, "c"}}}, Json{{"id", "n"}, {"version", "2"}},
                                       Json::array()});
  EXPECT_EQ(ids, (std::vector<std::pair<std::string, std::string>>{{"a", "*"}, {"b", "*"}, {"c", "*"}, {"n", "2"}}));

  std::vector<ModRecord> records = {
      {"loader.jar", Json{{"id", "fabric-api-base"}}, true},
      {"kotlin.jar", Json{{"id", "fabric-language-kotlin"}}, false},
      {"listed.jar", Json{{"id", "listed"}}, true},
      {"off.jar", Json{{"id", "off"}}, true},
  };
  Json list = Json::array({Json{{"file", "listed.jar"}, {"enabled", true}}, Json{{"file", "off.jar"}, {"enabled", false}}});
  EXPECT_EQ(first_unmanaged_mod(records, list), "mods/off.jar");
  EXPECT_EQ(first_unmanaged_mod(records, Json::array()), "mods/listed.jar");
  EXPECT_TRUE(classify_mod_loader("orlane_client"));
  EXPECT_FALSE(classify_mod_loader(""));
}

}  // namespace
}  // namespace tarvik::testing
