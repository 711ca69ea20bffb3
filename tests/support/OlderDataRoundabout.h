#pragma once
// A three-arm roundabout written as data of a chosen (older) version and
// read back into a new junction, for the tests of what a read of older data
// converts or takes as default.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "db/DB_FileReadJunctions.h"
#include "tests/db/StreamTestSupport.h"

namespace testing_support {

class OlderDataRoundaboutTest : public DrawingTest {
 protected:
  // Arms at 0, 120 and 240 degrees. Island 30 m, apron 2 m, no inside
  // offset, two lanes of 4 m: the outside edge lies 25 m out.
  OwnedJunction MakeRoundabout() {
    OwnedJunction j = JunctionBuilder(drawing_->Settings()).Arms({0, 120, 240}).Build();
    if (!j) return j;
    m_ = CorvaldCadEntity::_1m(j.get());
    JunctionRoundabout* r = AsRoundabout(j.get());
    r->CentreIslandDiameter = 30 * m_;
    r->ApronWidth = 2 * m_;
    r->InsideLaneOffset = 0;
    r->CirculatoryLanes = 2;
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 4 * m_;
    return j;
  }

  // The junction written as data of the version (through the writer's
  // double callback when one is given) and read back into a new roundabout,
  // made with the standard when one is given (its arms then start from it).
  OwnedJunction WriteAndReadBack(Junction* j, int32_t version, WriteDoubleCallback doubles = nullptr,
                                 JunctionStandard* standard = nullptr) {
    stream_test::BufferWriter w;
    w.writer.DoubleCallback = doubles;
    EXPECT_EQ(WriteJunctionDetailsAsVersion(&w.writer, j, version), 1);
    CorvaldCadEntity* record = nullptr;
    if (CreateJunction(0, drawing_->Settings(), &record, kJunctionKindRoundabout, standard) != 1) return nullptr;
    OwnedJunction back(static_cast<Junction*>(record));
    stream_test::ByteReader r(w.Finish(), 0);
    EXPECT_EQ(ReadJunctionDetailsFromStream(&r.reader, u"Junction", back.get()), 1) << version;
    return back;
  }

  double m_ = 1;
};

}  // namespace testing_support
