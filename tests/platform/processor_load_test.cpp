/*
 * Checks how the runnable-thread count is parsed from a load-average line, and checks the
 * free-processor estimate on the machine running the test.
 */
#include "platform/processor_load.h"

#include <unistd.h>

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(ProcessorLoad, ReadsTheRunnableThreadsOfALoadavgLine) {
  struct Case {
    std::string_view line;
    std::optional<int> runnable;
  };
  // Only the number before the slash in the fourth field counts: a missing field, an empty or
  // non-numeric count, trailing characters, a sign or a space instead of the slash all give no
  // value.
  const Case cases[] = {
      {"0.52 0.58 0.59 3/467 12345\n", 3},
      {"0.00 0.01 0.05 1/80 11206", 1},
      {"12.50 9.00 4.00 17/2048 99\n", 17},
      {"", std::nullopt},
      {"0.52 0.58", std::nullopt},
      {"0.52 0.58 0.59 /467 12345", std::nullopt},
      {"0.52 0.58 0.59 x/467 12345", std::nullopt},
      {"0.52 0.58 0.59 3x/467 12345", std::nullopt},
      {"0.52 0.58 0.59 -1/467 12345", std::nullopt},
      {"0.52 0.58 0.59 3 467 12345", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::RunnableThreadsFromLoadavg(c.line), c.runnable) << c.line;
  }
}

TEST(ProcessorLoad, TheCallingThreadKeepsOneProcessorBusy) {
  const std::optional<int> free = platform::FreeProcessors();
  ASSERT_TRUE(free.has_value()) << "this machine has /proc/loadavg";
  EXPECT_GE(*free, 0);
  // The test's own thread is runnable while it asks, so at most all online processors but one can
  // be free.
  EXPECT_LE(*free, sysconf(_SC_NPROCESSORS_ONLN) - 1);
}

}  // namespace
