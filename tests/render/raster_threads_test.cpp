#include "engine/render/raster_threads.h"

#include <gtest/gtest.h>

#include <optional>

using engine::RasterThreads;

TEST(RasterThreads, HalfTheCoresOnBigMachinesAndThePlayersValueAlwaysStays) {
  struct Case {
    int cores;
    const char* current;
    std::optional<int> expected;
  };
  const Case cases[] = {{15, nullptr, 8},
                        {16, nullptr, 8},
                        {64, nullptr, 32},
                        {8, nullptr, 4},
                        // Few cores (or none reported): one thread a core, as the driver does.
                        {7, nullptr, std::nullopt},
                        {4, nullptr, std::nullopt},
                        {0, nullptr, std::nullopt},
                        // Set by the player, even to nothing: not overridden.
                        {15, "12", std::nullopt},
                        {15, "1", std::nullopt},
                        {15, "", std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(RasterThreads::Choose(c.cores, c.current), c.expected)
        << c.cores << " cores, set to " << (c.current ? c.current : "(unset)");
}
