#include "tarvik/backend/launch/jvm_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

TEST(AllowedJvmFlags, MemoryAndCollectorFlagsOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"-XX:+UseZGC", true},
      {"-xx:+usezgc", false},
      {"-XX:+UseG1GC", true},
      {"-XX:-UseG1GC", false},
      {"-Xmx4G", true},
      {"-Xmx4096m", true},
      {"-Xms512k", true},
      {"-Xmx4gm", true},
      {"-Xmx", false},
      {"-XmxG", false},
      {"-XmxGG", false},
      {"-XX:MaxGCPauseMillis=50", true},
      {"-XX:MaxGCPauseMillis=50ms", false},
      {"-XX:MaxGCPauseMillis=", false},
      {"-Xmx1.5G", false},
      {"-Xmx4G ", false},
      {"-Xmx\t4G", false},
      {"-Xmx4\xC3\xA9", false},
      {"-Dfoo=bar", false},
      {"-javaagent:x.jar", false},
      {"-cp", false},
      {"", false},
      {"-Xss" + std::string(508, '1'), true},   // 512 bytes
      {"-Xss" + std::string(509, '1'), false},  // 513 bytes
  };
  for (const auto& [flag, allowed] : cases) EXPECT_EQ(is_allowed_jvm_flag(flag), allowed) << flag;
}

}  // namespace
}  // namespace tarvik
