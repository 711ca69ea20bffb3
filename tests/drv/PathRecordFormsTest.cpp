// The older forms that a path's records are read from: the filed spine
// vehicle, the model and the reports at the versions where they changed,
// written value by value by a test-only writer of those forms; and the
// frame's checks (trailer, unit count, a model filed without its values).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_HostData.h"
#include "db/DB_PathFiling.h"
#include "db/DB_StreamJson.h"
#include "GlobalVariables.h"
#include "tests/db/StreamTestSupport.h"
#include "TestSupport.h"

using namespace library_builder;
using namespace path_testing;
using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonWriter;

namespace {

constexpr int32_t kSentinel = 4242;

// Values of the data layout of one version, written in its order.
class OldForm {
 public:
  explicit OldForm(int64_t version) : v(version) {}
  OldForm& Long(int32_t value) {
    raw.Long(value);
    return *this;
  }
  OldForm& Double(double value) {
    raw.Double(value);
    return *this;
  }
  OldForm& Doubles(int32_t n, double value = 0) {
    for (int32_t i = 0; i < n; ++i) raw.Double(value);
    return *this;
  }
  OldForm& Longs(int32_t n, int32_t value = 0) {
    for (int32_t i = 0; i < n; ++i) raw.Long(value);
    return *this;
  }
  OldForm& Text(const std::string& text) {
    if (v >= 755) {
      raw.Text(text);
    } else {
      for (char c : text) raw.Byte(static_cast<uint8_t>(c));
      raw.Byte(0);
    }
    return *this;
  }
  // Display attributes of the version with a colour.
  OldForm& Display(int32_t rgb = 0) {
    if (v >= 88001) raw.Short(0);
    Long(rgb).Long(0);
    if (v < 150050) Long(0);
    Text("");
    if (v < 88001) Long(0);
    Long(0).Long(1000);
    if (v < 88001) Long(0);
    Long(0);
    if (v < 88001) Long(0);
    Text("").Long(0);
    return *this;
  }
  // A unit reference: its id, or below 150050 the unit's record.
  OldForm& Unit() {
    if (v >= 150050) return Long(12);
    Longs(5).Text("").Text("");
    return Double(1);
  }
  // A unit reference whose old record names the unit by the old interface's
  // name resource (below 150050), else by its id.
  OldForm& Unit(int32_t oldNameId, int32_t id) {
    if (v >= 150050) return Long(id);
    Long(0).Long(0).Long(oldNameId).Longs(2).Text("").Text("");
    return Double(1);
  }
  OldForm& ReportAttributes() {
    Long(1);
    Display();
    return Display();
  }

  // One axle.
  OldForm& Axle(int32_t flags = 1) {
    Doubles(3).Long(-23);
    if (v >= 755) Long(-2);
    Double(0).Double(2.5);
    if (v >= 501) Long(2).Double(1.25);  // two sub-axles, one spacing
    Long(2).Long(-41);
    if (v < 420) Long(7);
    Double(1.0);
    if (v < 420) Long(8);
    Double(0.3).Long(flags);
    if (v < 751) Long(0);
    if (v >= 755) Double(0.75);
    Long(0);
    if (v >= 420) Double(0.5);
    if (v >= 802) Double(0.1);
    if (v >= 80400) Long(1).Double(0).Double(0);
    return *this;
  }
  // One unit with a front and a rear axle.
  OldForm& Unit(int32_t category, bool vertical, int32_t axleFlags = 1) {
    Long(5).Long(-1);
    if (v >= 305) Long(category);
    if (v < 160011) Doubles(3);
    Doubles(3);
    Long(v >= 410 ? -1 : 1);
    Long(0).Long(0).Double(0.5).Double(1.2).Double(rearCouplingOffset);
    if (v >= 503) Double(0);
    Long(0).Long(0);
    if (v >= 410) Long(0).Long(0);
    Double(0.5);
    if (v >= 601) Double(0.1);
    Doubles(2);
    if (v >= 501) Double(0);
    Doubles(2);
    if (v >= 501) Double(0);
    if (v < 703) Doubles(4, 9);
    Doubles(6, 1);
    if (v >= 601) Doubles(2);
    if (v < 802) Doubles(2, 9);
    Double(0.25).Double(4.0);  // EFSteeredAxleOffset, EFAxleOffset
    if (v >= 755) Double(0.5).Double(4.5);
    Long(0);
    if (v >= 410) Double(0.6);
    Long(1).Long(-1);
    if (v >= 303) Double(0.7).Double(0).Double(4).Long(-2).Double(0);
    if (v >= 410) Double(0.6);
    Double(8).Double(0).Double(4).Double(4).Long(0);
    if (v >= 80300) Doubles(4);
    if (v >= 87500) Doubles(2);
    if (v >= 160029) Long(1).Long(0).Long(0).Doubles(5).Long(0).Long(0);
    Long(0);  // no linkages
    if (v < 305) Long(0);
    Double(-1.0).Long(1).Long(1).Long(1).Long(1).Long(-21).Long(-23);
    if (v >= 420) Long(classificationFront).Long(classificationRear).Long(-3).Long(-3);
    Axle(axleFlags).Axle(axleFlags);
    if (v >= 305)
      for (double extent : body) Double(extent);
    if (v >= 501) Doubles(6, 3);
    if (v >= 305) Doubles(4);
    if (v >= 305 && v < 420) Long(0);
    if (v >= 103000 || vertical) Long(0).Double(0.4).Long(0).Double(0.3);
    if (v >= 751) Text("");
    return *this;
  }
  OldForm& SpineHeader(int32_t units) {
    Long(units).Long(3).Text("ID").Text("LIB").Text("Truck").Long(0);
    if (v >= 420) Long(1);
    Double(1.0).Long(0);
    if (v >= 420) Double(12).Double(2.5);
    Long(0).Long(0);
    if (v < 755)
      Long(0).Long(0).Doubles(3).Long(0).Doubles(3);
    else
      Double(0.1).Double(0.2).Double(0.3);
    return *this;
  }

  // A model of the drawing (no calculated values) with its limit modes.
  OldForm& Model(int32_t steeringFlag, int32_t steeringMode) {
    if (v >= 303) {
      if (v < 703) Long(steeringFlag);
      Long(steeringMode);
    }
    if (v >= 92200) Long(0);
    Long(0);
    if (v >= 303) Longs(3);
    if (v >= 305 && v <= 392) Long(0);
    if (v >= 303) {
      if (v < 703) Long(1);
      Long(0);
    }
    Long(0);
    if (v >= 303) Long(0);
    Longs(3);
    if (v >= 703) Long(0);
    for (int i = 0; i < 2; ++i) {
      Long(0).Double(0).Unit().Double(0).Unit();
      if (v >= 305) Longs(5);
      if (v >= 410) Longs(4, 7);
    }
    if (v >= 392) Longs(9);
    if (v >= 802) Longs(5, 1);
    if (v >= 80300) Long(0);
    if (v >= 305) Long(0);
    return *this;
  }

  int64_t v;
  stream_test::RawBytes raw;
  // What the next unit files: its rear coupling offset, its body extents
  // (BodyMaxX, BodyMinX, BodyMaxY, BodyMinY, BodyLength, BodyWidth) and the
  // classifications of its axle groups.
  double rearCouplingOffset = 3.6;
  double body[6] = {2, 2, 2, 2, 2, 2};
  int32_t classificationFront = -1;
  int32_t classificationRear = -1;
};

class PathRecordFormsTest : public PathTest {
 protected:
  // A path of no vehicle with an empty spine vehicle of `units` units.
  PathHeader* Holder(int32_t units, bool vertical) {
    PathHeader* path = NewPath();
    path->VerticalClearance = vertical ? 1 : 0;
    path->SpineVehicle = static_cast<SpineVehicle*>(
        AllocateMemory(kStructIdSpineVehicle, SpineVehicleBytes(units), "test", __LINE__));
    path->SpineVehicle->NumberOfSpines = units;
    return path;
  }
};

// Each version's repairs of the filed spine vehicle; the sentinel after the
// block shows that exactly the version's values were taken.
TEST_F(PathRecordFormsTest, SpineBlockOfEachVersion) {
  struct Case {
    const char* name;
    int32_t version;
    bool vertical;
    int32_t category;
  };
  const Case cases[] = {
      {"current, category -17", 190010, false, -17}, {"410-419", 415, false, -1},
      {"before sub-axle counts", 500, false, -8},    {"before reverse offsets", 754, false, -1},
      {"before body amounts", 102999, false, -1},    {"before body amounts, vertical", 102999, true, -1},
      {"before the unit categories", 304, false, -1},
      {"the unit categories", 305, false, -17},
      {"before the axle classifications", 419, false, -1},
      {"the axle classifications", 420, false, -1},
      {"the sub-axle counts", 501, false, -1},
      {"before the flags' own form", 750, false, -1},
      {"the reverse offsets", 755, false, -1},
      {"before the secondary steering", 87499, false, -1},
      {"the secondary steering", 87500, false, -1},
      {"the body amounts", 103000, false, -1},
      {"before the obsolete point went", 160010, false, -1},
      {"before the unit numbers", 160028, false, -1},
      {"the unit numbers", 160029, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldForm form(c.version);
    form.SpineHeader(1).Unit(c.category, c.vertical).Long(kSentinel);
    PathHeader* path = Holder(1, c.vertical);
    ByteReader in(form.raw.bytes, c.version);
    int32_t units = 0;
    ASSERT_EQ(ReadSpineUnitCountFromStream(&in.reader, &units), 1);
    ASSERT_EQ(units, 1);
    ASSERT_EQ(ReadSpineVehicleFromStream(&in.reader, u"Path", path), 1);
    int32_t sentinel = 0;
    ReadLongFromStream(&in.reader, u"Sentinel", &sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    const SpineVehicle& vehicle = *path->SpineVehicle;
    const SpineUnit& unit = SpineUnitsOf(&vehicle)[0];
    const int64_t v = c.version;
    EXPECT_EQ(std::u16string(vehicle.VehicleName), u"Truck");
    EXPECT_EQ(vehicle.SpineVehicleCapability, 1);
    EXPECT_EQ(vehicle.ArrangementCode, 1);  // a plain vehicle, whatever the version
    if (v >= 305) {
      EXPECT_EQ(unit.UnitCategoryID, c.category == -17 || c.category == -8 ? -9 : c.category);
    }
    EXPECT_EQ(unit.PrimarySteering, v >= 410 ? -1 : -1);  // "PrimaryAxleFront" 1 below 410
    const int32_t classification = v >= 420 ? -1 : -2;
    EXPECT_EQ(unit.AxleClassificationFront, classification);
    EXPECT_EQ(unit.AxleCategoryRear, v >= 420 ? -3 : -2);
    const SpineAxle& front = unit.FrontAxles[1];
    const SpineAxle& rear = unit.RearAxles[1];
    EXPECT_EQ(rear.TotalSubaxles, 2);
    EXPECT_EQ(rear.SubaxleSpacing[1], v >= 501 ? 1.25 : 0.0);
    EXPECT_EQ(rear.WheelSpacing, v >= 420 ? 0.5 : 0.0);
    EXPECT_EQ(rear.TyreDiameter, 1.0);
    EXPECT_EQ(rear.TyreWidth, 0.3);
    EXPECT_EQ(front.FrictionFactor, v >= 755 ? 0.75 : 0.0);
    EXPECT_EQ(rear.FrictionFactor, v >= 755 ? 0.75 : 1.0);
    EXPECT_EQ(rear.Flags, v >= 755 ? 1 : 1 | 0x18);
    EXPECT_EQ(rear.Category, v >= 755 ? -2 : unit.AxleCategoryRear);
    EXPECT_EQ(unit.EFSteeredAxleOffsetReverse, v >= 755 ? 0.5 : 0.25);
    EXPECT_EQ(unit.EFAxleOffsetReverse, v >= 755 ? 4.5 : 4.0);
    const bool amounts = v >= 103000 || c.vertical;
    EXPECT_EQ(unit.DefaultBodyAmountAboveCoupling, amounts ? 0 : 1);
    EXPECT_EQ(unit.DefaultBodyAmountBelowCoupling, amounts ? 0 : 1);
    EXPECT_EQ(unit.BodyAmountAboveCoupling, amounts ? 0.4 : 0.0);
    if (v >= 305 && v < 501) {
      EXPECT_EQ(unit.OverallMaxX, unit.BodyMaxX);
    }
    if (v < 410) {
      EXPECT_EQ(unit.AutoCalcSteering, 1);
    }
  }
}

TEST_F(PathRecordFormsTest, UnitCountsOutsideTheRecordFail) {
  for (const int32_t count : {0, 1024, -1}) {
    SCOPED_TRACE(count);
    ByteReader in(stream_test::RawBytes().Long(count).bytes, 190010);
    int32_t units = 7;
    EXPECT_EQ(ReadSpineUnitCountFromStream(&in.reader, &units), -1);
    EXPECT_EQ(units, 0);
  }
  for (const int32_t count : {1, 1023}) {
    ByteReader in(stream_test::RawBytes().Long(count).bytes, 190010);
    int32_t units = 0;
    EXPECT_EQ(ReadSpineUnitCountFromStream(&in.reader, &units), 1);
    EXPECT_EQ(units, count);
  }
}

// Old data lacks the vehicle's overall size: from the units placed one after
// another by their rear coupling offsets.
TEST_F(PathRecordFormsTest, OverallSizeOfOldDataFromTheUnits) {
  PathHeader* path = Holder(2, false);
  SpineUnit* units = SpineUnitsOf(path->SpineVehicle);
  units[0].OverallMinX = -2;
  units[0].OverallMaxX = 10;
  units[0].OverallMinY = -1;
  units[0].OverallMaxY = 1.5;
  units[0].RearCouplingOffset = -9;
  units[1].OverallMinX = -3;
  units[1].OverallMaxX = 8;
  units[1].OverallMinY = -1.25;
  units[1].OverallMaxY = 1.25;
  SetSpineVehicleOverallSize(path->SpineVehicle);
  EXPECT_EQ(path->SpineVehicle->OverallLength, 22);  // X from -12 to 10
  EXPECT_EQ(path->SpineVehicle->OverallWidth, 2.75);
}

// Pilot offsets are distances: scaled out and back they stay.
TEST_F(PathRecordFormsTest, PilotOffsetsSurviveADistanceScale) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  path->SpineVehicle->PilotOffsetX = 1.5;
  path->SpineVehicle->PilotOffsetY = -0.25;
  path->SpineVehicle->PilotOffsetZ = 2;
  BufferWriter out;
  out.writer.DistanceScale = 1000;
  ASSERT_EQ(WriteSpineVehicleToStream(&out.writer, u"Path", path), 1);
  PathHeader* copy = Holder(1, false);
  ByteReader in(out.Finish(), 190010);
  in.reader.DistanceScale = 0.001;
  int32_t units = 0;
  ASSERT_EQ(ReadSpineUnitCountFromStream(&in.reader, &units), 1);
  ASSERT_EQ(ReadSpineVehicleFromStream(&in.reader, u"Path", copy), 1);
  EXPECT_NEAR(copy->SpineVehicle->PilotOffsetX, 1.5, 1e-12);
  EXPECT_NEAR(copy->SpineVehicle->PilotOffsetY, -0.25, 1e-12);
  EXPECT_NEAR(copy->SpineVehicle->PilotOffsetZ, 2, 1e-12);
  EXPECT_NEAR(SpineUnitsOf(copy->SpineVehicle)[0].RearCouplingOffset,
              SpineUnitsOf(path->SpineVehicle)[0].RearCouplingOffset, 1e-12);
}

// A unit's guided axles are filed one by one, each with its own pivot
// offset, guide range, unit number and rear flag.
TEST_F(PathRecordFormsTest, GuidedAxlesKeepTheirOwnValues) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  SpineUnit& unit = SpineUnitsOf(path->SpineVehicle)[0];
  unit.NumberOfGuidedAxles = 2;
  const double pivots[2] = {0.5, 6.25};
  const double ranges[2] = {1.5, 2.75};
  for (int32_t i = 0; i < 2; ++i) {
    unit.GuidedAxlePivotOffset[i] = pivots[i];
    unit.GuidedAxleGuidRange[i] = ranges[i];
    unit.GuidedAxleUnitNumber[i] = 1;
    unit.GuidedAxleRearFlag[i] = i;
  }
  BufferWriter out;
  ASSERT_EQ(WriteSpineVehicleToStream(&out.writer, u"Path", path), 1);
  PathHeader* copy = Holder(1, false);
  ByteReader in(out.Finish(), 190010);
  int32_t units = 0;
  ASSERT_EQ(ReadSpineUnitCountFromStream(&in.reader, &units), 1);
  ASSERT_EQ(ReadSpineVehicleFromStream(&in.reader, u"Path", copy), 1);
  const SpineUnit& read = SpineUnitsOf(copy->SpineVehicle)[0];
  ASSERT_EQ(read.NumberOfGuidedAxles, 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.GuidedAxlePivotOffset[i], pivots[i]);
    EXPECT_EQ(read.GuidedAxleGuidRange[i], ranges[i]);
    EXPECT_EQ(read.GuidedAxleUnitNumber[i], 1);
    EXPECT_EQ(read.GuidedAxleRearFlag[i], i);
  }
}

// The drawing's model at the versions where its form changed.
TEST_F(PathRecordFormsTest, ModelOfEachVersion) {
  Settings->DefaultDrawingSettings.DefaultModelSettings.LimitSteeringLockRatePercent = 1234;
  struct Case {
    const char* name;
    int32_t version;
    int32_t steeringFlag;
    int32_t steeringMode;
    int32_t modeRead;
    int32_t lockRate;
    int32_t overrides;  // the five override flags
    int32_t left;       // PathUnitOffsetLeft and its three neighbours
  };
  const Case cases[] = {
      {"current", 190010, 1, 0xF, 0xF, 0, 1, 7},
      {"before the lock rate", 91000, 1, 0xF, 0x7, 1234, 1, 7},
      {"mode flag 0", 600, 0, 3, 0, 1234, 0, 7},
      {"mode flag 1", 600, 1, 3, 3, 1234, 0, 7},
      {"before overturn and overrides", 500, 1, 3, 3, 1234, 0, 7},
      {"before the offset sides", 400, 1, 3, 3, 1234, 0, 0},
      {"the last offsets without sides", 409, 1, 3, 3, 1234, 0, 0},
      {"the offset sides", 410, 1, 3, 3, 1234, 0, 7},
      {"702: mode flag 0", 702, 0, 3, 0, 1234, 0, 7},
      {"703: no mode flag", 703, 0, 3, 3, 1234, 0, 7},
      {"801: no overrides", 801, 1, 3, 3, 1234, 0, 7},
      {"802: the overrides", 802, 1, 3, 3, 1234, 1, 7},
      {"92199: the default lock rate", 92199, 1, 0xF, 0x7, 1234, 1, 7},
      {"92200: the lock rate", 92200, 1, 0xF, 0xF, 0, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldForm form(c.version);
    form.Model(c.steeringFlag, c.steeringMode).Long(kSentinel);
    PathModel model{};
    model.OneOffOverrideFlags = model.ReverseOverrideFlags = 9;
    model.UnitOffset[1].PathUnitOffsetTypePosition = 9;
    ByteReader in(form.raw.bytes, c.version);
    ASSERT_EQ(ReadPathModelFromStream(&in.reader, u"DefaultModelSettings", nullptr, &model, nullptr), 1);
    int32_t sentinel = 0;
    ReadLongFromStream(&in.reader, u"Sentinel", &sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    EXPECT_EQ(model.LimitSteeringMode, c.modeRead);
    EXPECT_EQ(model.LimitSteeringLockRatePercent, c.lockRate);
    EXPECT_EQ(model.OneOffOverrideFlags, c.overrides);
    EXPECT_EQ(model.ReverseOverrideFlags, c.overrides);
    for (const PathModelUnitOffset& o : model.UnitOffset) {
      EXPECT_EQ(o.PathUnitOffsetLeft, c.left);
      EXPECT_EQ(o.PathUnitOffsetRight, c.left);
      EXPECT_EQ(o.PathUnitOffsetDirection, c.left);
      EXPECT_EQ(o.PathUnitOffsetTypePosition, c.left);
    }
  }
}

// A path's model is filed with its calculated values, one cut-in offset per
// unit and one more; one filed without them fails the read.
TEST_F(PathRecordFormsTest, APathsModelNeedsItsCalculatedValues) {
  PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
  JsonWriter json;
  ASSERT_EQ(WritePathModelToStream(&json.writer, u"Path", path, FirstModel(path)), 1);
  const orv::Dom* steering = json.writer.Document.find("Path")->find("CalculatedSteering");
  ASSERT_NE(steering, nullptr);
  ASSERT_EQ(steering->size(), 2u);
  EXPECT_EQ((*steering)[size_t{0}].find("EFCutInPtOffset")->size(), 3u);

  BufferWriter without;
  ASSERT_EQ(WritePathModelToStream(&without.writer, u"Path", nullptr, FirstModel(path)), 1);
  PathModel model{};
  ByteReader in(without.Finish(), 190010);
  EXPECT_EQ(ReadPathModelFromStream(&in.reader, u"Path", path, &model, nullptr), -1);
  for (CalculatedModelMode*& mode : model.Modes)
    if (mode) ReleaseMemory(mode, "test", __LINE__);
}

// A path's model of the version with its calculated values for `units`
// units: both directions in `speedMode` at `speed` in the unit of the old
// name resource `speedName` (id `speedId`).
void PathModelForm(OldForm& f, int32_t units, int32_t speedMode, double speed, int32_t speedName, int32_t speedId) {
  const int64_t v = f.v;
  auto limitMode = [&] {
    if (v < 703) f.Long(1);
    f.Long(0);
  };
  if (v >= 303) limitMode();
  if (v >= 92200) f.Long(0);
  f.Long(-8000);
  if (v >= 303) f.Longs(3);
  if (v >= 305 && v <= 392) f.Long(0);
  if (v >= 303) limitMode();
  f.Long(-8000);
  if (v >= 303) f.Long(45000);
  f.Longs(3);
  if (v >= 703) f.Long(0);
  for (int32_t d = 0; d < 2; ++d) {
    f.Long(speedMode).Double(speed).Unit(speedName, speedId).Double(5).Unit(515, 12);
    if (v >= 305) f.Long(11).Long(0).Longs(3);
    if (v >= 410) f.Longs(4);
  }
  if (v >= 392) f.Longs(9);
  if (v >= 802) f.Longs(5);
  if (v >= 80300) f.Long(0);
  f.Long(1);  // "Flag": the calculated values follow
  f.Long(1000).Double(0.25).Double(0.0001);
  if (v >= 80300) f.Long(1);  // LastActiveSpineUnit
  if (v < 392) f.Double(0.875);
  for (int32_t d = 0; d < 2; ++d) {
    f.Long(1).Double(0.1).Long(1).Double(0.6).Double(1.2).Double(0.3).Doubles(units + 1, 1.5).Double(2).Doubles(3);
    if (v >= 392) f.Doubles(5).Double(0.9).Double(7);
  }
}

// A path's model of old data: below 392 one lock factor serves both
// directions; below 80300 every unit counts as active; below 92200 a
// direction driven at a set speed (mode 1, not 0) in metres or feet per
// second marks the path for the one-off speed notice.
TEST_F(PathRecordFormsTest, PathModelOfOldData) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t speedMode;
    double speed;
    int32_t speedName;  // old name resource of the speed unit
    int32_t speedId;
    int32_t notice;
    double lockFactor;
    int32_t lastActive;
  };
  const Case cases[] = {
      {"391, m/s", 391, 1, 5, 1246, 31, 1, 0.875, 2},
      {"91000, ft/s", 91000, 1, 5, 1244, 33, 1, 0.9, 1},
      {"91000, km/h", 91000, 1, 5, 531, 30, 0, 0.9, 1},
      {"91000, m/s at speed 0", 91000, 1, 0, 1246, 31, 0, 0.9, 1},
      {"91000, m/s in mode 2", 91000, 2, 5, 1246, 31, 0, 0.9, 1},
      {"92200, m/s", 92200, 1, 5, 1246, 31, 0, 0.9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldForm form(c.version);
    PathModelForm(form, 2, c.speedMode, c.speed, c.speedName, c.speedId);
    form.Long(kSentinel);
    PathHeader* path = Holder(2, false);
    auto* model = AllocateRecord<PathModel>(kStructIdPathModel, "test", __LINE__);
    model->Header.Parent = path;
    AddToLList(model, &path->Models);
    ByteReader in(form.raw.bytes, c.version);
    int32_t recalculate = 0;
    ASSERT_EQ(ReadPathModelFromStream(&in.reader, u"Path", path, model, &recalculate), 1);
    int32_t sentinel = 0;
    ReadLongFromStream(&in.reader, u"Sentinel", &sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    EXPECT_EQ(recalculate, 0);
    EXPECT_EQ(path->PerSecondSpeedNotice, c.notice);
    EXPECT_EQ(model->LastActiveSpineUnit, c.lastActive);
    for (CalculatedModelMode* mode : model->Modes) {
      ASSERT_NE(mode, nullptr);
      EXPECT_EQ(mode->MaximumLockFactor, c.lockFactor);
      EXPECT_EQ(EFCutInPtOffsetsOf(mode)[2], 1.5);  // three offsets for two units
      EXPECT_EQ(mode->PathLocationPointLength, 2);
    }
  }
}

// The display record of data before 703: the tow line and the path gain
// bit 0x200 and the nose bit 0x100; then a tow line with bit 0x1 gains
// 0x100, one without it gains 0x1. From 703 the flags are kept as filed.
TEST_F(PathRecordFormsTest, DisplayRecordFlagsOfOldData) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t tow, path, nose;              // filed
    int32_t towRead, pathRead, noseRead;  // read
  };
  const Case cases[] = {
      {"702, tow line with bit 0x1", 702, 0x1, 0, 0, 0x301, 0x200, 0x100},
      {"702, tow line with bit 0x2 alone", 702, 0x2, 0x1, 0x4, 0x203, 0x201, 0x104},
      {"702, tow line without flags", 702, 0, 0, 0, 0x201, 0x200, 0x100},
      {"703, as filed", 703, 0x2, 0x1, 0x4, 0x2, 0x1, 0x4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldForm form(c.version);
    form.Long(1).Text("");                       // flags, layer name
    form.Long(c.path).Display().Display();       // path
    form.ReportAttributes();                     // errored path
    form.Long(c.tow).Display().Display();        // tow line
    form.ReportAttributes().ReportAttributes();  // section and model markers
    form.Long(c.nose).Display().Display();       // nose
    form.Long(kSentinel);
    PathHeader* path = NewPath();
    ByteReader in(form.raw.bytes, c.version);
    ASSERT_EQ(ReadPathGraphicDetailsFromStream(&in.reader, u"Graphics", &path->Graphics, settings_), 1);
    int32_t sentinel = 0;
    ReadLongFromStream(&in.reader, u"Sentinel", &sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    EXPECT_EQ(path->Graphics.TowLineAttributes.ReportFlags, c.towRead);
    EXPECT_EQ(path->Graphics.PathAttributes.ReportFlags, c.pathRead);
    EXPECT_EQ(path->Graphics.NoseAttributes.ReportFlags, c.noseRead);
  }
}

class ReportFormsTest : public PathRecordFormsTest {
 protected:
  void TearDown() override {
    ReleaseMainReportContents(&report_);
    PathRecordFormsTest::TearDown();
  }
  int32_t Read(const std::vector<uint8_t>& bytes, int32_t version) {
    ByteReader in(bytes, version);
    const int32_t status = ReadMainReportFromStream(&in.reader, u"MainReportDetail", &report_, settings_, nullptr);
    int32_t sentinel = 0;
    ReadLongFromStream(&in.reader, u"Sentinel", &sentinel);
    sentinelRead_ = sentinel == kSentinel;
    return status;
  }
  std::vector<SubReport_Header*> SubReports() const {
    std::vector<SubReport_Header*> out;
    for (void* r = report_.SubReports.Head; r; r = HeaderOf(r)->Next) out.push_back(static_cast<SubReport_Header*>(r));
    return out;
  }
  static std::vector<int32_t> Offsets(const SubReport_Header* r) {
    std::vector<int32_t> out;
    for (void* o = r->DiscreteOffsets.Head; o; o = HeaderOf(o)->Next)
      out.push_back(static_cast<SubReportDiscreteOffset*>(o)->DiscreteOffset);
    return out;
  }
  // The head of a main report of the version.
  static void Head(OldForm& form) {
    form.Long(3);
    if (form.v >= 80300) form.Long(0);
    form.Long(1).Text("").Text("Old").Text("");
  }
  // The common part of a sub-report up to its offsets.
  static void CommonStart(OldForm& form, int32_t kind) {
    form.Long(kind);
    if (form.v >= 80300) form.Long(0);
    form.Long(1).Long(0);
  }
  static void CommonEnd(OldForm& form) {
    if (form.v < 87500) form.Text("");
    form.ReportAttributes().Long(0).Long(777).ReportAttributes();
  }

  MainReport report_{};
  bool sentinelRead_ = false;
};

TEST_F(ReportFormsTest, DiscreteOffsetsAreDistinctAndSorted) {
  OldForm form(190010);
  Head(form);
  CommonStart(form, kSubReportSymbols);
  form.Long(5).Long(3).Long(5).Long(0);
  CommonEnd(form);
  form.Long(0).Long(kSentinel);
  ASSERT_EQ(Read(form.raw.bytes, 190010), 1);
  EXPECT_TRUE(sentinelRead_);
  const auto subs = SubReports();
  ASSERT_FALSE(subs.empty());
  EXPECT_EQ(Offsets(subs[0]), (std::vector<int32_t>{3, 5}));
}

// An old full list of 100 has no end mark: the value in its place is passed
// over.
TEST_F(ReportFormsTest, OldListsOfAHundredOffsetsEndWithoutAMark) {
  OldForm form(87999);
  Head(form);
  CommonStart(form, kSubReportSymbols);
  for (int32_t i = 1; i <= 101; ++i) form.Long(i * 10);
  CommonEnd(form);
  form.Long(0).Long(kSentinel);
  ASSERT_EQ(Read(form.raw.bytes, 87999), 1);
  EXPECT_TRUE(sentinelRead_);
  const auto subs = SubReports();
  ASSERT_FALSE(subs.empty());
  const auto offsets = Offsets(subs[0]);
  ASSERT_EQ(offsets.size(), 100u);
  EXPECT_EQ(offsets.back(), 1000);
  EXPECT_EQ(subs[0]->SpacedOutlineNominalDistance, 777);
}

// The bound of 100 offsets holds below 88000 only: 99 offsets end with their
// mark; from 88000 a list of 101 keeps all and ends with its mark.
TEST_F(ReportFormsTest, OffsetListsAtTheVersionOfTheirBound) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t values;
    bool endMark;
    size_t kept;
  };
  const Case cases[] = {
      {"87999, 99 and the mark", 87999, 99, true, 99},
      {"87999, 100 and one more value", 87999, 100, false, 100},
      {"88000, 101 and the mark", 88000, 101, true, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldForm form(c.version);
    Head(form);
    CommonStart(form, kSubReportSymbols);
    for (int32_t i = 1; i <= c.values; ++i) form.Long(i * 10);
    form.Long(c.endMark ? 0 : 99999);
    CommonEnd(form);
    form.Long(0).Long(kSentinel);
    ASSERT_EQ(Read(form.raw.bytes, c.version), 1);
    EXPECT_TRUE(sentinelRead_);
    const auto subs = SubReports();
    ASSERT_FALSE(subs.empty());
    const auto offsets = Offsets(subs[0]);
    ASSERT_EQ(offsets.size(), c.kept);
    EXPECT_EQ(offsets.back(), static_cast<int32_t>(c.kept) * 10);
    EXPECT_EQ(subs[0]->SpacedOutlineNominalDistance, 777);
  }
}

// An outline id list ends at its 0 or after its 501st value, where the
// detailed list begins.
TEST_F(ReportFormsTest, OutlineIdListsEndAtTheirMarkOrAfter501) {
  for (const int32_t n : {500, 501}) {
    SCOPED_TRACE(n);
    OldForm form(kCurrentDataVersion);
    Head(form);
    form.Long(kSubReportOutlineWithoutLoci).Long(-2);
    form.Long(0).Long(1).Long(0).Long(0);  // z-order, flags, discrete flags, no offsets
    form.ReportAttributes().Long(0).Long(777).ReportAttributes();
    for (int32_t i = 1; i <= n; ++i) form.Long(1000 + i);
    if (n < kOutlineTableEntries) form.Long(0);
    form.Long(4242).Long(0);  // the detailed list: one id
    form.Long(0).Long(kSentinel);
    ASSERT_EQ(Read(form.raw.bytes, kCurrentDataVersion), 1);
    EXPECT_TRUE(sentinelRead_);
    const auto subs = SubReports();
    ASSERT_FALSE(subs.empty());
    ASSERT_EQ(subs[0]->Header.StructID, kSubReportOutlineWithoutLoci);
    const SubReportOutlines* outlines = OutlinesOf(subs[0]);
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(outlines->Plain.OMID[n - 1], 1000 + n);
    EXPECT_EQ(outlines->Detailed.OMID[0], 4242);
    EXPECT_EQ(outlines->Detailed.OMID[1], 0);
  }
}

// The single-record report of old data: a full list of 500 outline ids or
// of 100 offsets is followed by one more value, read and dropped; a shorter
// list ends at its 0; below 301 no offsets are filed.
TEST_F(ReportFormsTest, OldReportListsEndAtTheirMarkOrWhenFull) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t ids;
    int32_t offsets;
  };
  const Case cases[] = {
      {"full lists", 420, 500, 100}, {"shorter lists", 420, 499, 99}, {"before the offsets", 300, 500, 0}};
  // Report attributes; the display attributes of data below 303 carry values
  // that later data dropped and lack the line-type and layer numbers.
  auto attributes = [](OldForm& f) -> OldForm& {
    if (f.v >= 303) return f.ReportAttributes();
    f.Long(1);
    for (int32_t i = 0; i < 2; ++i) {
      f.Long(0).Long(0).Long(0).Long(0).Text("").Long(0);  // legacy, colour, line type and its flag
      f.Long(1000).Long(0);                                // scale and its flag
      f.Long(0).Long(0);                                   // legacy line weight and its flag
      f.Text("").Text("").Text("").Text("");               // three legacy texts, the layer
    }
    return f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldForm form(c.version);
    form.Long(4).Long(1);
    if (c.version < 303) form.Text("").Text("").Text("");
    form.Text("Layer").Text("Old").Text("");
    for (int32_t i = 1; i <= c.ids; ++i) form.Long(100 + i);
    form.Long(c.ids == kLegacyOutlineIds ? 99999 : 0);  // the dropped value, or the end mark
    form.Long(3).Long(5);                                 // the two chassis flags
    if (c.version >= 301) {
      for (int32_t i = 1; i <= c.offsets; ++i) form.Long(10 * i);
      form.Long(c.offsets == kLegacyOffsets ? 88888 : 0);
      form.Text("offsets");
    }
    auto envelope = [&] {
      form.Long(0);  // flags
      attributes(form);
      for (int32_t k = 0; k < 2; ++k) {
        form.Longs(2);  // an offset and its flags
        attributes(form);
      }
    };
    attributes(form);  // chassis
    form.Long(0);
    attributes(form);  // spaced chassis
    attributes(form);  // tracks
    envelope();        // track envelope
    form.Long(0).Long(0).Long(0);  // body: no ids, two flags
    if (c.version >= 301) form.Long(0).Text("");
    attributes(form);  // body
    form.Long(0);
    attributes(form);  // spaced body
    attributes(form);  // loci
    envelope();
    form.Long(0).Long(0).Long(0);  // symbols: no ids, size, flags
    if (c.version >= 301) form.Long(0).Text("");
    attributes(form);
    form.Long(0);
    attributes(form);
    form.Long(kSentinel);
    ReportDetails* legacy = AllocateRecord<ReportDetails>(kStructIdReportDetails, "test", __LINE__);
    ByteReader in(form.raw.bytes, c.version);
    ASSERT_EQ(ReadReportDetailsFromStream(&in.reader, u"Report", legacy, settings_), 1);
    int32_t sentinel = 0;
    ReadLongFromStream(&in.reader, u"Sentinel", &sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    EXPECT_EQ(legacy->ChassisUnitNumber[c.ids - 1], 100 + c.ids);
    EXPECT_EQ(legacy->ChassisUnitNumber[c.ids], 0);
    EXPECT_EQ(legacy->ChassisCommonFlags, 3);
    EXPECT_EQ(legacy->ChassisFlags, 5);
    EXPECT_EQ(legacy->ChassisOffsets[c.offsets], 0);
    if (c.offsets > 0) {
      EXPECT_EQ(legacy->ChassisOffsets[c.offsets - 1], 10 * c.offsets);
    }
    EXPECT_EQ(sCharString(legacy->ChassisOffsetsText), c.version >= 301 ? u"offsets" : u"");
    EXPECT_EQ(sCharString(legacy->Title), u"Old");
    ReleaseReportDetails(&legacy);
  }
}

// A steering graph of data below 87500 takes its secondary and linked
// steering attributes from its grid and axis ones; outside a path it gains
// the display bits the older graph drew with.
TEST_F(ReportFormsTest, OldSteeringGraphCopiesGridAndAxisAttributes) {
  OldForm form(87499);
  Head(form);
  CommonStart(form, kSubReportSteeringGraph);
  form.Long(0);
  CommonEnd(form);
  form.Doubles(3).Doubles(3, 1.0).Double(10).Double(20).Long(0).Long(0).Long(0x1).Long(0).Long(0).Long(0);
  form.Text("T").Text("F").Text("N");
  form.Display(0x0000AA).Display(0x00BB00);
  for (int32_t i = 0; i < 3; ++i) form.Display();
  for (int32_t i = 0; i < 5; ++i) form.Display();
  form.Long(0).Long(kSentinel);
  ASSERT_EQ(Read(form.raw.bytes, 87499), 1);
  EXPECT_TRUE(sentinelRead_);
  const auto subs = SubReports();
  ASSERT_FALSE(subs.empty());
  ASSERT_EQ(subs[0]->Header.StructID, kSubReportSteeringGraph);
  const auto* graph = static_cast<SubReport_SteeringGraph*>(subs[0]);
  EXPECT_EQ(graph->GridAttribs.RGB, 0x0000AA);
  EXPECT_EQ(graph->SecondarySteeringAttribs.RGB, 0x0000AA);
  EXPECT_EQ(graph->LinkedSteeringAttribs.RGB, 0x00BB00);
  EXPECT_EQ(graph->DisplayFlags, 0x1 | 0x1C0000);
  EXPECT_EQ(graph->Height, 10);
}

// A main report filed with no sub-report gets every default kind; a kind
// without a filed form fails, keeping what came before and the defaults.
TEST_F(ReportFormsTest, DefaultsFillAReportAndUnknownKindsFail) {
  const int32_t defaults = CountLListElements(&Settings->DefaultSubReportTemplates);
  OldForm empty(190010);
  Head(empty);
  empty.Long(0).Long(kSentinel);
  ASSERT_EQ(Read(empty.raw.bytes, 190010), 1);
  EXPECT_TRUE(sentinelRead_);
  EXPECT_EQ(CountLListElements(&report_.SubReports), defaults);

  for (const int32_t kind : {int32_t{kSubReportOrigin}, 505, 517}) {
    SCOPED_TRACE(kind);
    OldForm bad(190010);
    Head(bad);
    bad.Long(kind);
    EXPECT_EQ(Read(bad.raw.bytes, 190010), -1);
    EXPECT_EQ(CountLListElements(&report_.SubReports), defaults);
  }
}

// Each sub-report costs far more memory than its bytes: a report takes at
// most 512 from a stream.
TEST_F(ReportFormsTest, SubReportsOfAReportAreBounded) {
  for (const int32_t count : {512, 513}) {
    SCOPED_TRACE(count);
    OldForm form(190010);
    Head(form);
    for (int32_t i = 0; i < count; ++i) {
      CommonStart(form, kSubReportSymbols);
      form.Long(0);
      CommonEnd(form);
    }
    form.Long(0).Long(kSentinel);
    EXPECT_EQ(Read(form.raw.bytes, 190010), count == 512 ? 1 : -1);
    EXPECT_GE(CountLListElements(&report_.SubReports), 512);
  }
}

// ---------------------------------------------------------------------------
// The frame

class PathFrameTest : public PathTest {
 protected:
  std::vector<uint8_t> Written() {
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    BufferWriter out;
    EXPECT_EQ(WritePathDetailsToStream(&out.writer, u"Path", path), 1);
    // Where the unit count lies: after the head, the clearance flag, the
    // display record and "ControllingObjectData".
    BufferWriter head;
    WriteHostDataToStream(&head.writer, u"HostData", &path->HostData);
    WriteLongToStream(&head.writer, u"VerticalClearance", path->VerticalClearance);
    WritePathGraphicDetailsToStream(&head.writer, u"Graphics", &path->Graphics);
    WriteCommandDetailsToStream(&head.writer, u"ControllingObjectData", &path->ControllingObjectData);
    unitCountAt_ = head.Finish().size();
    return out.Finish();
  }
  static void Put(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
  int32_t Read(const std::vector<uint8_t>& bytes) {
    ByteReader in(bytes, 0);
    return ReadPathDetailsFromStream(&in.reader, u"Path", NewPath());
  }
  size_t unitCountAt_ = 0;
};

TEST_F(PathFrameTest, AWrongTrailerOrUnitCountFailsAndIsLogged) {
  const std::vector<uint8_t> good = Written();
  ASSERT_EQ(Read(good), 1);
  {
    testing_support::EventLogCapture log;
    std::vector<uint8_t> bytes = good;
    Put(bytes, bytes.size() - 4, 43211);
    EXPECT_EQ(Read(bytes), -1);
    EXPECT_NE(log.Text().find("Data is truncated"), std::string::npos);
    EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos);
  }
  int32_t filed = 0;
  std::memcpy(&filed, good.data() + unitCountAt_, 4);
  ASSERT_EQ(filed, 1);
  for (const int32_t count : {0, 1024}) {
    SCOPED_TRACE(count);
    testing_support::EventLogCapture log;
    std::vector<uint8_t> bytes = good;
    Put(bytes, unitCountAt_, count);
    EXPECT_EQ(Read(bytes), -1);
    EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos);
  }
}


// A whole "Path" record of data below 89501, value by value: below 88001 the
// old head (with the given path ID; at 88000 with the draftsman and status
// texts), from 88001 the host data head (driving convention 2 and the texts
// in it), the display record, the spine block of a two-unit vehicle whose
// units span X from -2 to 10 and from -3 to 8 with a rear coupling offset of
// -9 on the first, then `records` and the end mark.
class OldPathForm : public OldForm {
 public:
  OldPathForm(int64_t version, int32_t id, const std::string& draftsman = "", const std::string& status = "")
      : OldForm(version) {
    if (v >= 88001) {
      HostDataHead(id, draftsman, status);
    } else {
      OldHead(id);
    }
    if (v >= 601) Long(0);            // VerticalClearance
    if (v >= 80300) Long(0);          // the display record's z-order
    Long(1);                          // the display record's flags
    Text("");
    ReportAttributes().ReportAttributes();
    if (v >= 80300) {  // the warning symbol and the path maximum with their sizes
      ReportAttributes().Long(0).ReportAttributes().Longs(3);
    }
    for (int32_t i = 0; i < 4; ++i) ReportAttributes();
    if (v < 88001) Text("").Text("");  // title and comment
    if (v == 88000) Text(draftsman).Text(status);
    SpineHeader(2);
    rearCouplingOffset = -9;
    std::copy_n(std::begin({10.0, -2.0, 1.25, -1.25, 12.0, 2.5}), 6, body);
    classificationRear = -2;
    Unit(-1, false);
    rearCouplingOffset = 0;
    std::copy_n(std::begin({8.0, -3.0, 1.0, -1.5, 11.0, 2.5}), 6, body);
    classificationFront = -2;
    classificationRear = -1;
    Unit(-1, false);
  }
  void OldHead(int32_t id) {
    Long(static_cast<int32_t>(v)).Long(id);
    Long(static_cast<int32_t>(v)).Text("").Text("").Text("Host");  // the version record
    if (v >= 80300) Long(0).Long(0);  // its two empty lists of saved versions
    Unit().Double(0.000001).Double(1).Long(3);
    if (v >= 420) Long(0);            // LevelNumber
    if (v >= 88000) Long(6).Long(0);  // SurfaceFlags and a value no longer used
  }
  // The host data head below 89501: no surface flags, no attached records.
  void HostDataHead(int32_t id, const std::string& draftsman, const std::string& status) {
    Long(static_cast<int32_t>(v)).Long(0);  // DataVersion, SystemBetaVersion
    Long(static_cast<int32_t>(v)).Text("").Text("").Text("Host").Long(0).Long(0);  // the version record
    Long(id).Long(0);                                                                // ID, ReportingStyleID
    Text("").Text("").Text(draftsman).Text("").Text(status);
    Long(2).Long(3).Long(0);  // driving and layering conventions, LevelNumber
    Unit().Double(0.000001).Double(1);
    Doubles(5);  // the randomized distance and the two angle factors, dropped
    Long(0);     // no attached records
  }
  // A point of two units: from 87500 its secondary steering angle, its two
  // locations when the data files them, then each unit entry of the version
  // (unit 0 at `lead` with heading 0; from 601 each unit's one bogie angle).
  OldPathForm& Point(bool locations, const sPoint& lead, double bogie, double secondary = 0) {
    Long(206).Long(0).Double(0.25).Double(0).Double(0);
    if (v >= 87500) Double(secondary);
    Double(1.5);  // distance from the start
    if (v < 751) Double(0);  // obsolete
    Long(0);  // drive mode
    if (locations) Double(1).Double(2).Double(0).Double(3).Double(4).Double(0);
    const int32_t entries = v < 410 ? 3 : 2;
    for (int32_t u = 0; u < entries; ++u) {
      Double(0).Double(0);  // heading, cut-in offset
      if (v >= 420 && v < 601) Double(bogie + u).Double(bogie + u + 0.5);
      if (v >= 601) Double(bogie + u);
      if (u == 0 || v < 410) Double(lead.x + u).Double(lead.y).Double(0);
    }
    return *this;
  }
  // A path's model whose forwards and reverse path location points lie on
  // unit 0, forwards 2 straight ahead of its datum and reverse 1 to its left.
  OldPathForm& Model() {
    Long(204);
    Long(1).Long(0).Long(-8000).Longs(3).Long(1).Long(0).Long(-8000).Long(45000).Longs(3);
    for (int32_t d = 0; d < 2; ++d) {
      Long(1).Double(5).Unit().Double(5).Unit();
      Long(11).Long(0).Longs(3);   // offset type, path unit 0, offsets
      if (v >= 410) Longs(4);
    }
    Longs(9).Long(1);  // dynamics, "Flag" 1
    Long(1000).Double(0.25).Double(0.0001);
    for (int32_t d = 0; d < 2; ++d) {
      Long(1).Double(0.1).Long(1).Double(0.6).Double(1.2).Double(0.3).Doubles(3);
      Double(d == 0 ? 2 : 1).Double(d == 0 ? 0 : kPi / 2).Doubles(2);
      Doubles(5).Double(1).Double(7);
    }
    return *this;
  }
  OldPathForm& End(bool trailer, int32_t last = 43210) {
    Long(0);
    if (trailer) Long(12345).Long(67890).Long(98765).Long(last);
    return *this;
  }
  static constexpr double kPi = 3.14159265358979323846;
};

// Data below 420 ends at "ObjectType" 0; from 420 the four check values
// follow, and without them the record reads as truncated. The overall size
// that older data lacks comes from the units placed by their rear coupling
// offsets: X from -12 to 10, Y from -1.5 to 1.25.
TEST_F(PathFrameTest, OldRecordsEndWithTheTrailerFrom420) {
  struct Case {
    const char* name;
    int32_t version;
    bool trailer;
    int32_t last;
    int32_t status;
  };
  const Case cases[] = {
      {"419 without a trailer", 419, false, 0, 1},
      {"420 with its trailer", 420, true, 43210, 1},
      {"420 without a trailer", 420, false, 0, -1},
      {"420 with a wrong check value", 420, true, 43211, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldPathForm form(c.version, -5);
    form.End(c.trailer, c.last);
    testing_support::EventLogCapture log;
    PathHeader* path = NewPath();
    ByteReader in(form.raw.bytes, 0);
    EXPECT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), c.status);
    EXPECT_EQ(log.Text().find("Data is truncated") != std::string::npos, c.status != 1);
    // A beta build's path keeps the magnitude of its ID.
    EXPECT_EQ(path->HostData.ID, 5);
    if (c.status == 1 && c.version < 420) {
      EXPECT_EQ(path->SpineVehicle->OverallLength, 22);
      EXPECT_EQ(path->SpineVehicle->OverallWidth, 2.75);
    }
  }
}

// The old head of a path made by a beta build files a negative ID: a
// release build says so on the command line (message 10003) and keeps the
// ID's magnitude; a beta build reads it silently. Only data of exactly 88000
// files the draftsman and the status text after the comment, and the surface
// flags with the old head. From 88001 the head is the host data record, which
// holds the texts and, below 89501, no surface flags.
TEST_F(PathFrameTest, OldHeadsOfBetaPathsAndTheirTexts) {
  struct Case {
    const char* name;
    int32_t version;
    int32_t id;
    int32_t beta;  // of the running build
    bool message;
    const char* draftsman;  // as read
    const char* status;
    int32_t surfaceFlags;
  };
  const Case cases[] = {
      {"beta path in a release build", 420, -5, 0, true, "", "", 0},
      {"beta path in a beta build", 420, -5, 1, false, "", "", 0},
      {"release path", 420, 5, 0, false, "", "", 0},
      {"beta path of 88000 with its texts", 88000, -7, 0, true, "J. Drew", "Checked", 6},
      {"87999 files no texts", 87999, 7, 0, false, "", "", 0},
      {"88001 files the host data head", 88001, 7, 0, false, "J. Drew", "Checked", 0},
  };
  const std::u16string message =
      u"Attempting to load and re-calculate a path generated on a beta version of the software.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldPathForm form(c.version, c.id, "J. Drew", "Checked");
    form.End(c.version >= 420);
    ::Settings->Beta = c.beta;
    testing_support::CommandLineCapture().clear();
    PathHeader* path = NewPath();
    ByteReader in(form.raw.bytes, 0);
    const int32_t status = ReadPathDetailsFromStream(&in.reader, u"Path", path);
    ::Settings->Beta = 0;
    ASSERT_EQ(status, 1);
    EXPECT_EQ(testing_support::CommandLineCapture().find(message) != std::u16string::npos, c.message);
    EXPECT_EQ(path->HostData.ID, c.id < 0 ? -c.id : c.id);
    EXPECT_EQ(sCharString(path->HostData.Draftsman), std::u16string(c.draftsman, c.draftsman + std::strlen(c.draftsman)));
    EXPECT_EQ(sCharString(path->HostData.StatusText), std::u16string(c.status, c.status + std::strlen(c.status)));
    EXPECT_EQ(path->HostData.LayeringConvention, 3);
    EXPECT_EQ(path->HostData.SurfaceFlags, c.surfaceFlags);
  }
}

// An audit result of older data (record 340) is marked justified (bit 0x1
// added to its filed flags 0x4) when it holds a justification, who gave it
// and when, in data below 89501; from 89501 the flags are taken as filed, and
// a missing date leaves the bit off.
TEST_F(PathFrameTest, OldAuditResultsAreMarkedJustified) {
  struct Case {
    const char* name;
    int32_t version;
    const char* date;
    int32_t flags;
  };
  const Case cases[] = {
      {"88000 justified", 88000, "1998-03-02", 0x5},
      {"88000 without a date", 88000, "", 0x4},
      {"current data", 190010, "1998-03-02", 0x4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldForm audit(c.version);
    audit.Long(340).Long(1).Long(31).Long(12).Long(0x4).Long(0);  // obsolete, reference, test, flags, date
    audit.Text("0.5").Text("Kerb moved").Text("A. Smith").Text(c.date);
    audit.Text("").Text("").Text("").Text("");
    std::vector<uint8_t> bytes;
    if (c.version < 88001) {
      OldPathForm form(c.version, 1);
      form.raw.bytes.insert(form.raw.bytes.end(), audit.raw.bytes.begin(), audit.raw.bytes.end());
      form.End(true);
      bytes = form.raw.bytes;
    } else {
      bytes = Written();
      bytes.insert(bytes.end() - 20, audit.raw.bytes.begin(), audit.raw.bytes.end());
    }
    PathHeader* path = NewPath();
    ByteReader in(bytes, 0);
    ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), 1);
    ASSERT_EQ(Count(path->HostData.AuditResults), 1);
    const auto* a = static_cast<const AuditException*>(path->HostData.AuditResults.Head);
    EXPECT_EQ(a->AuditRef, 31);
    EXPECT_EQ(a->AuditTestNo, 12);
    EXPECT_EQ(a->Flags, c.flags);
  }
}

// Below 410 every point files its two locations and one unit entry more
// than the vehicle has units, each with its position; they are taken as
// filed.
TEST_F(PathFrameTest, PointsBelow410CarryAnEntryMoreAndTheirLocations) {
  OldPathForm form(409, 1);
  form.Point(true, {0, 0, 0}, 0).Point(true, {10, 20, 0}, 0).End(false);
  PathHeader* path = NewPath();
  ByteReader in(form.raw.bytes, 0);
  ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), 1);
  ASSERT_EQ(Count(path->Points), 2);
  const PathPoint* second = NextPoint(FirstPoint(path));
  EXPECT_EQ(second->Location[1].x, 3);
  EXPECT_EQ(second->Location[1].y, 4);
  EXPECT_EQ(UnitLocationsOf(second)[1].Point.x, 11);
  EXPECT_EQ(UnitLocationsOf(second)[2].Point.x, 12);  // the extra entry
  EXPECT_EQ(UnitLocationsOf(second)[2].Point.y, 20);
}

// From 87500 a point files its secondary steering angle after the other two
// steering angles; an older point holds none and reads it as 0. What follows
// is read in step either way: the distance from the start and each unit's
// bogie angle (unit 0's front, unit 1's rear).
TEST_F(PathFrameTest, PointsFileTheirSecondarySteeringAngleFrom87500) {
  struct Case {
    int32_t version;
    double secondary;  // as read
  };
  const Case cases[] = {{87499, 0}, {87500, 0.125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OldPathForm form(c.version, 1);
    form.Point(true, {10, 20, 0}, 0.5, 0.125).End(true);
    PathHeader* path = NewPath();
    ByteReader in(form.raw.bytes, 0);
    ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), 1);
    ASSERT_EQ(Count(path->Points), 1);
    const PathPoint* point = FirstPoint(path);
    EXPECT_EQ(point->VirtualSecondarySteeringAngle, c.secondary);
    EXPECT_EQ(point->DistanceFromStartofPathInDU, 1.5);
    EXPECT_EQ(UnitLocationsOf(point)[0].FrontBogieAngle, 0.5);
    EXPECT_EQ(UnitLocationsOf(point)[1].RearBogieAngle, 1.5);
  }
}

// From 410 only the path's first point files its locations; every other
// point's are placed from its model: unit 0 at (10, 20) heading 0, forwards
// 2 ahead gives (12, 20), reverse 1 at a quarter turn gives (10, 21). Data
// from 420 to 600 files two bogie angles per unit, kept only for a bogie
// group (classification -1): unit 0's front and unit 1's rear.
TEST_F(PathFrameTest, LaterPointsTakeTheirLocationsFromTheirModel) {
  OldPathForm form(500, 1);
  form.Point(true, {0, 0, 0}, 0).Model().Point(false, {10, 20, 0}, 0.5).End(true);
  PathHeader* path = NewPath();
  ByteReader in(form.raw.bytes, 0);
  ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), 1);
  ASSERT_EQ(Count(path->Points), 2);
  const PathPoint* first = FirstPoint(path);
  EXPECT_EQ(first->Location[1].x, 3);  // filed
  EXPECT_EQ(first->Model, FirstModel(path));
  const PathPoint* second = NextPoint(first);
  EXPECT_NEAR(second->Location[0].x, 12, 1e-12);
  EXPECT_NEAR(second->Location[0].y, 20, 1e-12);
  EXPECT_NEAR(second->Location[1].x, 10, 1e-12);
  EXPECT_NEAR(second->Location[1].y, 21, 1e-12);
  const UnitLocation* units = UnitLocationsOf(second);
  EXPECT_EQ(units[0].FrontBogieAngle, 0.5);
  EXPECT_EQ(units[0].RearBogieAngle, 0);
  EXPECT_EQ(units[1].FrontBogieAngle, 0);
  EXPECT_EQ(units[1].RearBogieAngle, 2.0);
}

// Records inserted before the end of a written path: a guided-track vertex
// joins the controlling polyline of the section read last and is passed over
// without one; a clearance unit body or face without its clearance results
// is passed over; the single-record report of old data becomes one more main
// report. Each is consumed whole, or the trailer after it would not match.
TEST_F(PathFrameTest, RecordsAreConsumedWhetherOrNotTheyFindTheirParent) {
  struct Case {
    const char* name;
    bool section;  // the path has a driven section
    int32_t kind;
    int32_t vertices;  // of the last section's controlling polyline after reading
    int32_t reports;   // more than written
  };
  const Case cases[] = {
      {"vertex without a section", false, 604, -1, 0}, {"vertex after a section", true, 604, 1, 0},
      {"unit body without results", false, 221, -1, 0}, {"face without a unit body", false, 222, -1, 0},
      {"old report", false, 501, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    if (c.section) {
      PathSection* section = CreatePathSection(path, nullptr, nullptr);
      section->Command = kCommandSteered;
      section->RequestedLengthInDU = 1;
      ASSERT_EQ(RecalculatePath(path, nullptr, 0, 0, 0, 0), 1);
    }
    BufferWriter out;
    ASSERT_EQ(WritePathDetailsToStream(&out.writer, u"Path", path), 1);
    std::vector<uint8_t> bytes = out.Finish();
    OldForm record(kCurrentDataVersion);
    record.Long(c.kind);
    switch (c.kind) {
      case 604:
        record.Double(7).Double(8).Double(9);
        break;
      case 221:
        record.raw.Short(1);
        record.Doubles(3);
        break;
      case 222:
        record.raw.Short(1).Short(1);
        record.Doubles(12);
        break;
      default:  // 501: number, flags, three texts and three lists with their attributes
        record.Long(4).Long(1).Text("").Text("Old").Text("");
        for (int32_t list = 0; list < 3; ++list) {
          record.Long(0).Long(0).Long(0).Long(0).Text("");  // ids, two flags, offsets and their text
          record.ReportAttributes().Long(0).ReportAttributes();
          // The chassis and body lists go on with their tracks or loci and
          // their envelope with its two offsets.
          if (list < 2) record.ReportAttributes().Long(0).ReportAttributes().Longs(2).ReportAttributes().Longs(2).ReportAttributes();
        }
        break;
    }
    // Before the end mark and the four check values.
    bytes.insert(bytes.end() - 20, record.raw.bytes.begin(), record.raw.bytes.end());
    PathHeader* copy = NewPath();
    ByteReader in(bytes, 0);
    ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", copy), 1);
    EXPECT_EQ(copy->ClearanceData, nullptr);
    EXPECT_EQ(Count(copy->MainReports), Count(path->MainReports) + c.reports);
    if (c.vertices >= 0) {
      ASSERT_NE(LastSection(copy), nullptr);
      const sPLineVertex* vertex = LastSection(copy)->ControllingPLine.FirstVertex;
      ASSERT_NE(vertex, nullptr);
      EXPECT_EQ(vertex->Point.x, 7);
      EXPECT_EQ(vertex->Next, nullptr);
    }
  }
}

// A vertical-clearance path of data up to 180137 gets the warning test 23 on
// every warning symbol; later data, and any other path, keeps its own.
TEST_F(PathFrameTest, OldVerticalClearanceWarningsTakeTheirTest) {
  struct Case {
    int32_t version;
    bool vertical;
    int32_t testID;
  };
  const Case cases[] = {{180136, true, 23}, {180137, true, 23}, {180138, true, 5}, {180137, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SCOPED_TRACE(c.vertical);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    path->VerticalClearance = c.vertical ? 1 : 0;
    auto* warning = AllocateRecord<WarningSymbol>(kStructIdWarningSymbol, "test", __LINE__);
    warning->TestID = 5;
    AddToLList(warning, &path->HostData.WarningSymbols);
    BufferWriter out;
    ASSERT_EQ(WritePathDetailsToStream(&out.writer, u"Path", path), 1);
    std::vector<uint8_t> bytes = out.Finish();
    int32_t filed = 0;
    std::memcpy(&filed, bytes.data(), 4);
    ASSERT_EQ(filed, kCurrentDataVersion);
    // Nothing of this record changes its form between these versions.
    Put(bytes, 0, c.version);
    PathHeader* copy = NewPath();
    ByteReader in(bytes, 0);
    ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", copy), 1);
    ASSERT_EQ(Count(copy->HostData.WarningSymbols), 1);
    EXPECT_EQ(static_cast<const WarningSymbol*>(copy->HostData.WarningSymbols.Head)->TestID, c.testID);
  }
}

// A section of data below 703 files one value that is its drive flags only
// when it is 1 or 2; from 703 the flags follow with their overturn values
// (bit 0x4 or 0x8), and data up to 750 with bit 0x2 as well gains 0x20.
TEST_F(PathFrameTest, OldSectionsDriveFlags) {
  struct Case {
    int32_t version;
    int32_t filed;
    int32_t flags;
  };
  const Case cases[] = {{702, 1, 1},     {702, 2, 2},     {702, 3, 0},     {702, 6, 0},
                        {703, 6, 0x26},  {703, 2, 2},     {703, 4, 4},     {703, 0xA, 0x2A},
                        {750, 6, 0x26},  {751, 6, 6},     {751, 0xA, 0xA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SCOPED_TRACE(c.filed);
    OldPathForm form(c.version, 1);
    form.Long(205).Long(1).Long(0).Long(1).Longs(3).Double(0).Long(0).Doubles(3);  // up to the radius
    form.Long(c.filed);
    if (c.version >= 703 && (c.filed & 0xC)) form.Doubles(10);  // the two overturn values, angles and points
    form.Double(0).Long(0).Long(0).Double(0).Doubles(3);            // length, units, angle, point
    form.Text("").Text("").Long(0);                                  // title, comment, end
    form.End(true);
    PathHeader* path = NewPath();
    ByteReader in(form.raw.bytes, 0);
    ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), 1);
    ASSERT_NE(FirstSection(path), nullptr);
    EXPECT_EQ(FirstSection(path)->RequestedDriveFlags, c.flags);
  }
}

// A vertical-clearance path files three axle height adjustments per unit
// entry from 675 (the fourth and fifth read as 0), none before; before 601
// no path is filed as one.
TEST_F(PathFrameTest, OldAxleHeightAdjustments) {
  struct Case {
    int32_t version;
    bool vertical;
    double first;
  };
  const Case cases[] = {{600, false, 0}, {674, true, 0}, {675, true, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OldForm f(c.version);
    f.Long(c.version).Long(1);
    f.Long(c.version).Text("").Text("").Text("Host");
    f.Unit().Double(0.000001).Double(1).Long(3).Long(0);
    if (c.version >= 601) f.Long(c.vertical ? 1 : 0);
    f.Long(1).Text("").ReportAttributes().ReportAttributes();
    for (int32_t i = 0; i < 4; ++i) f.ReportAttributes();
    f.Text("").Text("");
    f.SpineHeader(1);
    f.classificationRear = -2;  // a front bogie angle only
    f.Unit(-1, c.vertical);
    for (int32_t k = 0; k < 2; ++k) {
      f.Long(206).Long(0).Double(0.25).Doubles(2).Double(1.5).Double(0).Long(0);
      if (k == 0) f.Doubles(6);  // the first point's two locations
      f.Doubles(2);              // heading, cut-in offset
      f.Doubles(c.version >= 601 ? 1 : 2, 0.5);
      if (c.vertical && c.version >= 675) f.Double(0.1).Double(0.2).Double(0.3);
      f.Double(k).Doubles(2);
    }
    f.Long(0).Long(12345).Long(67890).Long(98765).Long(43210);
    PathHeader* path = NewPath();
    ByteReader in(f.raw.bytes, 0);
    ASSERT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), 1);
    EXPECT_EQ(path->VerticalClearance, c.vertical ? 1 : 0);
    ASSERT_EQ(Count(path->Points), 2);
    const UnitLocation& lead = UnitLocationsOf(LastPoint(path))[0];
    EXPECT_EQ(lead.FrontBogieAngle, 0.5);
    EXPECT_EQ(lead.AxleHeightAdjustment[0], c.first);
    EXPECT_EQ(lead.AxleHeightAdjustment[2], c.first == 0 ? 0 : 0.3);
    EXPECT_EQ(lead.AxleHeightAdjustment[3], 0);
    EXPECT_EQ(lead.AxleHeightAdjustment[4], 0);
  }
}

// A record that cannot be read (newer data, data older than 300, a stream
// already failed) is refused before anything of the path changes.
TEST_F(PathFrameTest, AnUnreadableRecordLeavesThePathAsItWas) {
  const std::vector<uint8_t> good = Written();
  struct Case {
    const char* name;
    int32_t version;  // 0: the stream has failed before
    int32_t status;
  };
  const Case cases[] = {{"newer data", kCurrentDataVersion + 1, -16}, {"older than 300", 299, -1}, {"failed", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->RequestedLengthInDU = 1;
    ASSERT_EQ(RecalculatePath(path, nullptr, 0, 0, 0, 0), 1);
    const int32_t points = Count(path->Points);
    ASSERT_GT(points, 1);
    std::vector<uint8_t> bytes = good;
    if (c.version != 0) Put(bytes, 0, c.version);
    ByteReader in(bytes, 0);
    if (c.version == 0) in.reader.Status = -1;
    EXPECT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", path), c.status);
    EXPECT_EQ(Count(path->Points), points);
    EXPECT_EQ(Count(path->Sections), 1);
    EXPECT_EQ(Count(path->Models), 1);
    if (DrawingSettings* settings = path->HostData.DrawingSettings) {
      settings->IncompatibleData = 0;
      settings->BetaDataFlag = 0;
    }
  }
}
}  // namespace
