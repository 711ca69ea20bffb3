// A road-marking line's type, sub-type and entity level are checked against
// closed ranges: type 1..236, sub-type at most 138, entity level 0..3. Each
// value at a bound is accepted and the next one outside it refused with its
// own code. A line without a junction gets past these three checks to the
// junction check (code 4), which shows that the value before it was taken.
#include <gtest/gtest.h>

#include "JunctionItems.h"
#include "JunctionStandards.h"
#include "jtn/JTN_LinageGenerate.h"

namespace {

TEST(LinageValueBoundsTest, TypeSubTypeAndLevelAreTakenUpToTheirBounds) {
  DesignStandard_Linage entry{};
  struct Case {
    const char* Name;
    int32_t Type, SubType, EntityLevel;
    int32_t Code;
  };
  const Case cases[] = {
      {"type 0", 0, 0, 0, 1},
      {"type 1", 1, 0, 0, 4},
      {"type 236", 236, 0, 0, 4},
      {"type 237", 237, 0, 0, 1},
      {"sub-type 138", 100, 138, 0, 4},
      {"sub-type 139", 100, 139, 0, 2},
      {"level -1", 100, 0, -1, 3},
      {"level 3", 100, 0, 3, 4},
      {"level 4", 100, 0, 4, 3},
      // The type is checked first, then the sub-type, then the level.
      {"type 237, sub-type 139, level 4", 237, 139, 4, 1},
      {"sub-type 139, level 4", 236, 139, 4, 2},
  };
  for (const Case& c : cases) {
    Linage line{};
    line.Standard = &entry;
    line.StandardID = 1;
    line.Type = c.Type;
    line.SubType = c.SubType;
    line.EntityLevel = c.EntityLevel;
    EXPECT_EQ(CheckLinageValues(&line), c.Code) << c.Name;
  }
}

}  // namespace
