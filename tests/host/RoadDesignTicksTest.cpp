// The performance-counter ticks of road-design operations.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/landrix/net/LANDRIX_HostAccess.h"

namespace {

TEST(RoadDesignTicks, TheTicksSinceTheStampInTheirLow32BitsAndTheStampMovedToNow) {
  int64_t stamp = 0;
  GetTicks(&stamp);
  const int64_t first = stamp;
  const int32_t ticks = GetTicks(&stamp);
  // The counter runs forward; the ticks are the stamp's move.
  EXPECT_GE(stamp, first);
  EXPECT_EQ(ticks, static_cast<int32_t>(static_cast<uint32_t>(stamp - first)));
  // A stamp 2^32 + 5 ticks ahead: the difference is the counter's run
  // since `stamp` less 2^32 + 5, and the 2^32 drops out of the low bits.
  int64_t ahead = stamp + (int64_t{1} << 32) + 5;
  const int32_t back = GetTicks(&ahead);
  EXPECT_EQ(back, static_cast<int32_t>(ahead - stamp) - 5);
  DisplayCADTicks(u"Corridor", u"ms", 1, 2);  // shows nothing
}

}  // namespace
