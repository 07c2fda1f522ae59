#include "tarvik/platform/system_info.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace tarvik {
namespace {

TEST(SystemInfoTest, ProcessorCountFollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(::sched_getaffinity(0, sizeof(saved), &saved), 0);
  const unsigned all = processor_count();
  EXPECT_GE(all, 1u);
  EXPECT_EQ(all, static_cast<unsigned>(CPU_COUNT(&saved)));

  // Narrow this thread to its first allowed processor: the count follows at once.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(processor_count(), 1u);
  ASSERT_EQ(::sched_setaffinity(0, sizeof(saved), &saved), 0);
}

TEST(SystemInfoTest, MemoryIsReadFromTheKernel) {
  const auto mib = total_memory_mib();
  ASSERT_TRUE(mib.has_value());
  EXPECT_GT(*mib, 0u);
}

}  // namespace
}  // namespace tarvik
