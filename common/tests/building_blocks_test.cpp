// JSON limits and writers, URL parsing, atomic writes and the broken mark of shared locks.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarvik/atomic_file.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/secret.h"
#include "tarvik/text.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/url.h"

namespace tarvik {
namespace {

TEST(JsonIo, LimitsAndWriters) {
  std::string deep(128, '['), deeper(129, '[');
  deep += std::string(128, ']');
  deeper += std::string(129, ']');
  EXPECT_TRUE(parse_json(deep).has_value());
  EXPECT_FALSE(parse_json(deeper).has_value());
  EXPECT_TRUE(parse_json("{\"a\":\"[[[[\"} \n\t").has_value());
  EXPECT_FALSE(parse_json("{} x").has_value());
  EXPECT_FALSE(parse_json("\xEF\xBB\xBF{}").has_value());
  EXPECT_FALSE(parse_json("\"\xFF\"").has_value());
  EXPECT_EQ(to_pretty(Json{{"b", Json::array()}, {"a", Json::object()}}), "{\n  \"a\": {},\n  \"b\": []\n}");
  EXPECT_EQ(to_compact(Json{{"b", 1}, {"a", 2}}), "{\"a\":2,\"b\":1}");
  EXPECT_FALSE(json_values_equal(Json(1), Json(1.0)));
  EXPECT_TRUE(json_values_equal(Json(0.0), Json(-0.0)));
  EXPECT_TRUE(json_values_equal(*parse_json("{\"x\":[1,{\"y\":null}],\"z\":true}"),
                                *parse_json("{\"z\":true,\"x\":[1,{\"y\":null}]}")));
  EXPECT_FALSE(json_values_equal(*parse_json("-1"), *parse_json("1")));
}

TEST(Url, ParsingAndNormalising) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  const Case cases[] = {
      {"HTTPS://Example.TEST:443/a/./b/../c", "https://example.test/a/c"},
      {"http://example.test:8080", "http://example.test:8080/"},
      {"https://example.test/a b?q=1 2#f", "https://example.test/a%20b?q=1%202#f"},
      {"https://user:pw@example.test/", "https://user:pw@example.test/"},
      {"https://[::1]:9/x", "https://[::1]:9/x"},
      {"https:///nohost", "https://nohost/"},
      {"https://exa mple.test/", nullptr},
      {"https://example.test:99999/", nullptr},
      {"no-scheme", nullptr},
  };
  for (const auto& c : cases) {
    auto u = parse_url(c.in);
    if (!c.out) {
      EXPECT_FALSE(u.has_value()) << c.in;
      continue;
    }
    ASSERT_TRUE(u.has_value()) << c.in;
    EXPECT_EQ(u->serialize(), c.out) << c.in;
  }
  EXPECT_EQ(form_decode("a+b%20c%zz%4"), "a b c%zz%4");
  EXPECT_EQ(parse_form_fields("a=1&&b&c=x=y"),
            (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", ""}, {"c", "x=y"}}));
}

TEST(AtomicFile, ReplacesInOneStepAndNeverClobbersOnMove) {
  testing::TempDir dir;
  auto target = dir / "doc.json";
  ASSERT_TRUE(write_file_atomically(target, "one").ok());
  ASSERT_TRUE(write_file_atomically(target, "two").ok());
  EXPECT_EQ(testing::read_file(target), "two");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename(), "doc.json");
  testing::write_file(dir / "a", "a");
  testing::write_file(dir / "b", "b");
  auto moved = move_noclobber(dir / "a", dir / "b");
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().code, std::errc::file_exists);
  EXPECT_EQ(testing::read_file(dir / "b"), "b");
  EXPECT_TRUE(move_noclobber(dir / "a", dir / "c").ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

// Lowers the process's file size limit while it lives, so that writes past it fail
// (EFBIG) for root as for anyone; the signal that would end the process is ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_signal_);
  }

 private:
  rlimit saved_{};
  void (*old_signal_)(int) = nullptr;
};

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  testing::TempDir dir;
  auto target = dir / "doc.json";
  ASSERT_TRUE(write_file_atomically(target, "two").ok());
  auto only_the_target = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    return names == std::vector<std::string>{"doc.json"};
  };
  {
    // The temporary file is made, then filling it fails, as on a full disk.
    FileSizeLimit limit(4096);
    auto written = write_file_atomically(target, std::string(64 * 1024, 'x'));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, std::errc::file_too_large);
  }
  EXPECT_EQ(testing::read_file(target), "two");
  EXPECT_TRUE(only_the_target());

  // The file is written, then the rename fails: a folder stands where it goes.
  std::filesystem::create_directory(dir / "folder");
  testing::write_file(dir / "folder" / "inside", "x");
  auto renamed = write_file_atomically(dir / "folder", "three");
  ASSERT_FALSE(renamed.ok());
  EXPECT_EQ(testing::read_file(dir / "folder" / "inside"), "x");
  std::filesystem::remove_all(dir / "folder");
  EXPECT_TRUE(only_the_target());

  // No temporary file can be made at all.
  EXPECT_FALSE(write_file_atomically("/proc/tarvik-no-such-file", "x").ok());
}

TEST(ScopedDefaultClock, PutsBackThePreviousClockOnEveryExit) {
  Clock* const system = &default_clock();
  FakeClock outer_clock, inner_clock;
  {
    ScopedDefaultClock outer(outer_clock);
    EXPECT_EQ(&default_clock(), &outer_clock);
    try {
      ScopedDefaultClock inner(inner_clock);
      EXPECT_EQ(&default_clock(), &inner_clock);
      throw std::runtime_error("a failed step");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(&default_clock(), &outer_clock);  // the outer one, not the system clock
  }
  EXPECT_EQ(&default_clock(), system);
}

TEST(Locked, UnwindingMarksTheLockBroken) {
  Locked<int> value(1);
  {
    auto g = value.lock();
    *g = 2;
  }
  EXPECT_FALSE(value.lock().poisoned());
  try {
    auto g = value.lock();
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(value.lock().poisoned());
  EXPECT_TRUE(constant_time_equal("abc", "abc"));
  EXPECT_FALSE(constant_time_equal("abc", "abd"));
  EXPECT_FALSE(constant_time_equal("abc", "ab"));
}

}  // namespace
}  // namespace tarvik

namespace tarvik {
namespace {

TEST(Utf8, ValidationAgreesWithTheLossyDecoder) {
  const std::string cases[] = {"", "plain", "caf\xC3\xA9", "\xF0\x9F\x98\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80",
                               "\xF4\x90\x80\x80", "a\xFF" "b", "\xE2\x82"};
  for (const auto& c : cases) {
    bool valid = true;
    (void)utf8_decode_lossy(c, &valid);
    EXPECT_EQ(is_valid_utf8(c), valid) << c;
  }
  EXPECT_EQ(utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace tarvik
