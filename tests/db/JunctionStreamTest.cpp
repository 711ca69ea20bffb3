// Junctions through the typed streams: a furnished roundabout written, read
// back and written again is the same in binary and JSON, with both arm
// orders; intersections file no roundabout body; versions and the check
// values refuse what they must with the event-log lines; counts beyond the
// record's slots are read past without storing anything; older data is
// completed by its version; the drawing-opened handler runs once per
// drawing where the host asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EngineRun.h"
#include "EntityFunctions.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_FileReadJunctions.h"
#include "tests/db/StreamTestSupport.h"

namespace {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using testing_support::ArmAt;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::EventLogCapture;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kMetre = 1000000.0;

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Count inflation: the writer's callbacks file a chosen value in place of
// the n-th value of a key, followed by extra values the test writes.
struct Inflation {
  std::u16string key;
  int32_t occurrence = 1;
  int32_t value = 0;
  std::function<void(WriteStreamDetails*)> extra;
  int32_t seen = 0;
};
Inflation* gInflation = nullptr;
std::u16string gLongText;

int32_t InflatingLong(WriteStreamDetails* w, const char16_t* key, int32_t value) {
  w->LongCallback = nullptr;
  Inflation* i = gInflation;
  if (i && key && i->key == key && ++i->seen == i->occurrence) {
    WriteLongToStream(w, key, i->value);
    if (i->extra) i->extra(w);
  } else {
    WriteLongToStream(w, key, value);
  }
  w->LongCallback = InflatingLong;
  return w->Status;
}

int32_t LongText(WriteStreamDetails* w, const char16_t* key, const char16_t* text) {
  w->StringCallback = nullptr;
  WriteStringToStream(w, key, std::u16string(key) == u"DisplayText" ? gLongText.c_str() : text);
  w->StringCallback = LongText;
  return w->Status;
}

class JunctionStreamTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    gInflation = nullptr;
    drawing_.reset();
    EngineTest::TearDown();
  }

  // Three arms A, B, C at 0, 120 and 240 degrees in table order C, A, B, a
  // slip lane on B, and everything furnished; a second sign location with
  // a sign and a second sight line.
  OwnedJunction Furnished() {
    OwnedJunction j = JunctionBuilder(drawing_->Settings())
                          .Arms({0, 120, 240})
                          .TableOrder({2, 0, 1})
                          .SlipLane(1, 0)
                          .Furnished()
                          .Build();
    if (!j) return j;
    JunctionSignageLocation* location = nullptr;
    NewSignageLocation(&location, kStructIdJunctionSignageLocation, nullptr, "test", __LINE__);
    CopyTosChar("test", __LINE__, &location->Name, u"Second location");
    location->Location = sPoint{3 * kMetre, 4 * kMetre, 0};
    Signage* sign = nullptr;
    NewSignage(&sign, kStructIdSignage, nullptr, "test", __LINE__);
    CopyTosChar("test", __LINE__, &sign->Name, u"Keep left");
    sign->Width = 0.75 * kMetre;
    AddToLList(sign, &location->Signs);
    AddToLList(location, &j->Signage.Locations);
    CorvaldVisibility* sight = nullptr;
    NewVisibility(&sight, kStructIdJunctionVisibility, nullptr, "test", __LINE__);
    CopyTosChar("test", __LINE__, &sight->Name, u"Sight B");
    sight->Subject.Point = sPoint{1, 2, 3};
    AddToLList(sight, &j->HostData.Visibilities);
    JunctionArm* a = ArmAt(j.get(), 0);
    a->HUDValues.Paths[2].Radius = 12 * kMetre;
    CopyText16(a->HUDValues.LOS.DisplayText, u"A");
    a->RumbleStrip.StripeDisabledMap0 = 0x55;
    // Every read asks for the display table to be rebuilt, and names the
    // first table arm the base arm when none is.
    j->HUD.Display.HudFlags |= 0x2;
    j->BaseArmIndex = 3;
    if (auto* marking = static_cast<Linage*>(j->Linage.Lines.Head)) marking->LateralOffset = 0.4 * kMetre;
    return j;
  }
  // A read relinks the junction's marking lines to the junction read into,
  // which takes its own identifier: a round trip is byte for byte only
  // between junctions of one identifier, as a drawing read back has.
  static void TakeIdentifierOf(Junction* j, const Junction* into) {
    j->HostData.ID = into->HostData.ID;
    for (void* item = j->Linage.Lines.Head; item; item = HeaderOf(item)->Next)
      static_cast<Linage*>(item)->EntityID = into->HostData.ID;
  }
  static void CopyText16(char16_t* target, const std::u16string& text) {
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = 0;
  }

  OwnedJunction Empty(int32_t kind = kJunctionKindRoundabout) {
    CorvaldCadEntity* record = nullptr;
    if (CreateJunction(0, drawing_->Settings(), &record, kind, nullptr) != 1) return nullptr;
    return OwnedJunction(static_cast<Junction*>(record));
  }

  static std::vector<uint8_t> Binary(Junction* j, int32_t version = kCurrentDataVersion) {
    BufferWriter w;
    if (version == kCurrentDataVersion)
      WriteJunctionDetailsToStream(&w.writer, u"Junction", j);
    else
      WriteJunctionDetailsAsVersion(&w.writer, j, version);
    EXPECT_EQ(w.writer.Status, 1);
    return w.Finish();
  }
  // Written with a count inflated (and optional long display texts).
  static std::vector<uint8_t> Inflated(Junction* j, Inflation& inflation, bool longTexts = false) {
    BufferWriter w;
    gInflation = &inflation;
    w.writer.LongCallback = InflatingLong;
    if (longTexts) w.writer.StringCallback = LongText;
    WriteJunctionDetailsToStream(&w.writer, u"Junction", j);
    gInflation = nullptr;
    EXPECT_EQ(inflation.seen >= inflation.occurrence || inflation.key.empty(), true);
    return w.Finish();
  }
  static int32_t Read(const std::vector<uint8_t>& bytes, Junction* into) {
    ByteReader r(bytes, 0);
    return ReadJunctionDetailsFromStream(&r.reader, u"Junction", into);
  }

  std::unique_ptr<PathDrawing> drawing_;
};

TEST_F(JunctionStreamTest, AFurnishedRoundaboutReadsBackWholeInBinary) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  OwnedJunction back = Empty();
  TakeIdentifierOf(j.get(), back.get());
  const std::vector<uint8_t> first = Binary(j.get());
  ASSERT_EQ(Read(first, back.get()), 1);
  EXPECT_EQ(Binary(back.get()), first);

  // List order A, B, C; table order C, A, B bound to the read arms.
  ASSERT_EQ(CountLListElements(&back->Arms), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ArmAt(back.get(), i)->ArmIndex, i + 1);
  const int32_t table[] = {3, 1, 2};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back->ArmTable[i].Index, table[i]);
    ASSERT_NE(back->ArmTable[i].Arm, nullptr);
    EXPECT_EQ(back->ArmTable[i].Arm->ArmIndex, table[i]);
    EXPECT_EQ(back->ArmTable[i].Arm, ArmAt(back.get(), table[i] - 1));
  }
  EXPECT_EQ(back->ArmTable[3].Arm, nullptr);
  EXPECT_EQ(CountLListElements(&back->Signage.Locations), 2);
  EXPECT_EQ(CountLListElements(&back->HostData.Visibilities), 2);
  EXPECT_EQ(CountLListElements(&back->HostData.VisibilityOptions), 1);
  EXPECT_EQ(CountLListElements(&back->Linage.Lines), 1);
  EXPECT_EQ(back->HostData.BeingRead, 0);
  EXPECT_EQ(back->HUD.Display.HudFlags & 0x2, 0x2);
  // The fastest paths of slots 0 and 15 come back in slots 0 and 1.
  const JunctionArm* a = ArmAt(back.get(), 0);
  EXPECT_NE(a->FastestLines[0].Path.FirstVertex, nullptr);
  EXPECT_NE(a->FastestLines[1].Path.FirstVertex, nullptr);
  EXPECT_EQ(a->FastestLines[15].Path.FirstVertex, nullptr);
  EXPECT_EQ(a->HUDValues.Paths[2].Radius, 12 * kMetre);
  EXPECT_EQ(std::u16string(a->HUDValues.LOS.DisplayText), u"A");
}

TEST_F(JunctionStreamTest, AFurnishedRoundaboutReadsBackWholeInJson) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  OwnedJunction back = Empty();
  TakeIdentifierOf(j.get(), back.get());
  JsonWriter first;
  ASSERT_EQ(WriteJunctionDetailsToStream(&first.writer, u"Junction", j.get()), 1);
  JsonReader reader(first.writer.Document, 0);
  ASSERT_EQ(ReadJunctionDetailsFromStream(&reader.reader, u"Junction", back.get()), 1);
  JsonWriter second;
  ASSERT_EQ(WriteJunctionDetailsToStream(&second.writer, u"Junction", back.get()), 1);
  const std::string a = first.Text(), b = second.Text();
  size_t d = 0;
  while (d < a.size() && d < b.size() && a[d] == b[d]) ++d;
  EXPECT_EQ(d, a.size()) << a.substr(d > 300 ? d - 300 : 0, 400) << "\n----\n" << b.substr(d > 300 ? d - 300 : 0, 400);
  EXPECT_EQ(back->ArmTable[0].Arm->ArmIndex, 3);
}

// A stored arm keeps its five lane-arrow types under the keys
// "FiveLaneArrowType0" to "FiveLaneArrowType4": read from such a document
// (a written one whose arrow members are replaced by these, one value an
// arm in the arms' order), every arm has its stored types.
TEST_F(JunctionStreamTest, AStoredArmsLaneArrowTypesReadFromTheirNumberedKeys) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  for (int32_t i = 0; i < 3; ++i)
    for (uint8_t& type : ArmAt(j.get(), i)->LaneTurnArrows.ArrowTypes) type = 6;
  JsonWriter out;
  ASSERT_EQ(WriteJunctionDetailsToStream(&out.writer, u"Junction", j.get()), 1);
  orv::Dom document = out.writer.Document;
  // The values of a key repeat in the order written: one an arm, next to
  // the arms' first lane-arrow value.
  ASSERT_TRUE(document.isObject());
  const orv::Dom* offsets = document.find("OffsetFromIntersect");
  ASSERT_TRUE(offsets && offsets->isArray());
  ASSERT_EQ(offsets->size(), 3u);
  std::erase_if(document.objects(),
                [](const orv::Dom::Member& m) { return m.first.starts_with("FiveLaneArrowType"); });
  for (int32_t k = 0; k < 5; ++k) {
    orv::Dom& types = document["FiveLaneArrowType" + std::to_string(k)];
    for (int32_t arm = 0; arm < 3; ++arm) types.append(orv::Dom(10 * (arm + 1) + k));
  }
  OwnedJunction back = Empty();
  JsonReader reader(document, 0);
  ASSERT_EQ(ReadJunctionDetailsFromStream(&reader.reader, u"Junction", back.get()), 1);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const JunctionArm* arm = ArmAt(back.get(), i);
    ASSERT_NE(arm, nullptr);
    const int base = 10 * (i + 1);
    EXPECT_EQ(std::vector<int>(arm->LaneTurnArrows.ArrowTypes, arm->LaneTurnArrows.ArrowTypes + 5),
              (std::vector<int>{base, base + 1, base + 2, base + 3, base + 4}));
  }
}

TEST_F(JunctionStreamTest, RepeatedOpenAndSaveKeepsEveryAlignment) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  std::vector<double> lengths;
  for (int32_t i = 0; i < 3; ++i) lengths.push_back(sPLineLength(&ArmAt(j.get(), i)->Alignment, nullptr));
  std::vector<uint8_t> bytes = Binary(j.get());
  for (int32_t cycle = 0; cycle < 3; ++cycle) {
    OwnedJunction back = Empty();
    ASSERT_EQ(Read(bytes, back.get()), 1);
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(sPLineLength(&ArmAt(back.get(), i)->Alignment, nullptr), lengths[i]) << cycle;
    bytes = Binary(back.get());
  }
}

TEST_F(JunctionStreamTest, AnEmptyTableSlotIsNotFiledAndAnEmptyFirstStripeEndsTheStripes) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  j->ArmTable[1] = JunctionArmTableEntry{};
  JunctionArm* a = ArmAt(j.get(), 0);
  DropsPLineVertexList(&a->RumbleStrip.Stripes[0]);  // stripes 1 and 2 stay
  OwnedJunction back = Empty();
  ASSERT_EQ(Read(Binary(j.get()), back.get()), 1);
  EXPECT_EQ(GetArmCount(back.get()), 2);
  EXPECT_EQ(back->ArmTable[0].Arm->ArmIndex, 3);
  EXPECT_EQ(back->ArmTable[1].Arm->ArmIndex, 2);
  const JunctionArm* b = ArmAt(back.get(), 0);
  for (const sPLine& stripe : b->RumbleStrip.Stripes) EXPECT_EQ(stripe.FirstVertex, nullptr);
  EXPECT_EQ(b->RumbleStrip.StripeDisabledMap0, 0x55);
}

TEST_F(JunctionStreamTest, AnIntersectionFilesNoRoundaboutBody) {
  OwnedJunction j = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build();
  ASSERT_TRUE(j);
  JsonWriter w;
  ASSERT_EQ(WriteJunctionDetailsToStream(&w.writer, u"Junction", j.get()), 1);
  const std::string text = w.Text();
  EXPECT_NE(text.find("\"Type\""), std::string::npos);
  EXPECT_EQ(text.find("CirculatoryLanes"), std::string::npos);
  EXPECT_EQ(text.find("\"Arms\""), std::string::npos);
  // Only a roundabout passes the validation after a read: an intersection
  // reads whole, and the event log says it failed the validation.
  EventLogCapture log;
  OwnedJunction back = Empty(kJunctionKindIntersection);
  EXPECT_EQ(Read(Binary(j.get()), back.get()), 1);
  EXPECT_NE(log.Text().find("Data validation failed"), std::string::npos) << log.Text();
  EXPECT_EQ(log.Text().find("Data is corrupt"), std::string::npos) << log.Text();
}

TEST_F(JunctionStreamTest, AReadRoundaboutIsValidated) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  j->BaseArmIndex = 0;
  EventLogCapture log;
  OwnedJunction back = Empty();
  ASSERT_EQ(Read(Binary(j.get()), back.get()), 1);
  EXPECT_EQ(log.Text().find("Data validation failed"), std::string::npos) << log.Text();
  EXPECT_EQ(back->BaseArmIndex, 3);
  const JunctionArm* b = back->ArmTable[2].Arm;  // B, at 120 degrees
  EXPECT_NEAR(b->ArmAngle, 2 * std::acos(-1.0) / 3, 1e-9);
}

TEST_F(JunctionStreamTest, AStreamOfAnotherKindIsRefusedBeforeItsBody) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  OwnedJunction intersection = Empty(kJunctionKindIntersection);
  EXPECT_EQ(Read(Binary(j.get()), intersection.get()), -1);
  EXPECT_EQ(intersection->Arms.Head, nullptr);
  EXPECT_EQ(intersection->Signage.Locations.Head, nullptr);
}

TEST_F(JunctionStreamTest, VersionsAndCheckValuesRefuseWithTheirMessages) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  const std::vector<uint8_t> good = Binary(j.get());
  auto withLong = [&](size_t at, int32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  {
    OwnedJunction back = Empty();
    CopyTosChar("test", __LINE__, &back->HostData.Title, u"Untouched");
    EXPECT_EQ(Read(withLong(0, 0), back.get()), -1);
    EXPECT_EQ(sCharString(back->HostData.Title), u"Untouched");
  }
  {
    CommandLineCapture().clear();
    OwnedJunction back = Empty();
    EXPECT_EQ(Read(withLong(0, 190011), back.get()), -16);
    EXPECT_NE(Narrow(CommandLineCapture()).find("newer version"), std::string::npos) << Narrow(CommandLineCapture());
    // The drawing refuses every later object now; the cases below need it open.
    drawing_->Settings()->IncompatibleData = 0;
  }
  {
    EventLogCapture log;
    OwnedJunction back = Empty();
    EXPECT_EQ(Read(withLong(good.size() - 16, 11236), back.get()), -1);
    const std::string text = log.Text();
    const size_t truncated = text.find("Data is truncated");
    const size_t corrupt = text.find("Data is corrupt");
    ASSERT_NE(truncated, std::string::npos) << text;
    ASSERT_NE(corrupt, std::string::npos) << text;
    EXPECT_LT(truncated, corrupt);
    EXPECT_NE(text.find("DB_FileReadJunctions"), std::string::npos) << text;
    EXPECT_EQ(back->HostData.BeingRead, 0);
  }
  {
    EventLogCapture log;
    OwnedJunction back = Empty();
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    EXPECT_EQ(Read(cut, back.get()), -1);
    EXPECT_EQ(log.Text().find("Data is truncated"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos) << log.Text();
    EXPECT_EQ(back->HostData.BeingRead, 0);
  }
}

TEST_F(JunctionStreamTest, AWrongRecordKindInAListMakesTheJunctionCorrupt) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  JsonWriter w;
  ASSERT_EQ(WriteJunctionDetailsToStream(&w.writer, u"Junction", j.get()), 1);
  const std::string text = w.Text();
  struct Case {
    const char* name;
    const char* from;
    const char* to;
  } cases[] = {
      {"sign location as a sign", "1702", "1700"},
      {"sign as a location", "1700", "1702"},
      {"marking as its list", "1800", "1801"},
  };
  for (const Case& c : cases) {
    // Repeated keys are gathered into one array: the first value of the kind
    // in it is changed.
    const size_t list = text.find("\"structID\": [");
    ASSERT_NE(list, std::string::npos) << c.name;
    const size_t at = text.find(c.from, list);
    ASSERT_NE(at, std::string::npos) << c.name;
    std::string changed = text;
    changed.replace(at, 4, c.to);
    EventLogCapture log;
    OwnedJunction back = Empty();
    JsonReader reader(JsonReader::Parse(changed), 0);
    EXPECT_EQ(ReadJunctionDetailsFromStream(&reader.reader, u"Junction", back.get()), -1) << c.name;
    EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos) << c.name;
  }
}

// The keys of the integer and double values a writer files, in order.
std::vector<std::u16string> gFiledKeys;
int32_t RecordLongKey(WriteStreamDetails* w, const char16_t* key, int32_t value) {
  gFiledKeys.emplace_back(key);
  w->LongCallback = nullptr;
  WriteLongToStream(w, key, value);
  w->LongCallback = RecordLongKey;
  return w->Status;
}
int32_t RecordDoubleKey(WriteStreamDetails* w, const char16_t* key, double value) {
  gFiledKeys.emplace_back(key);
  w->DoubleCallback = nullptr;
  WriteDoubleToStream(w, key, value);
  w->DoubleCallback = RecordDoubleKey;
  return w->Status;
}

// A sign location files its placement values as the sign-location standards
// file theirs: the height follows the viewpoint offset, before the posts.
TEST_F(JunctionStreamTest, ASignLocationFilesItsPlacementInTheStandardsOrder) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  auto* location = static_cast<JunctionSignageLocation*>(j->Signage.Locations.Head);
  ASSERT_NE(location, nullptr);
  SignageConfig& c = location->SignageConfig;
  c.ViewpointOffset = 1.5 * kMetre;
  c.Height = 2.5 * kMetre;
  c.NumberOfPosts = 2;
  c.PostSeparation = 1.2 * kMetre;
  c.PostRadius = 0.05 * kMetre;
  gFiledKeys.clear();
  BufferWriter w;
  w.writer.LongCallback = RecordLongKey;
  w.writer.DoubleCallback = RecordDoubleKey;
  ASSERT_EQ(WriteJunctionDetailsToStream(&w.writer, u"Junction", j.get()), 1);
  const std::vector<std::u16string> expected = {u"PositionMethod", u"LateralMethod",  u"LongitudalMethod",
                                                u"HeightMethod",   u"LateralOffset",  u"LongitudalOffset",
                                                u"ViewpointOffset", u"Height",        u"NumberOfPosts",
                                                u"PostSeparation", u"PostRadius"};
  const auto first = std::find(gFiledKeys.begin(), gFiledKeys.end(), u"PositionMethod");
  ASSERT_GE(gFiledKeys.end() - first, static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_EQ(std::vector<std::u16string>(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);
  OwnedJunction back = Empty();
  ASSERT_EQ(Read(w.Finish(), back.get()), 1);
  const auto* read = static_cast<const JunctionSignageLocation*>(back->Signage.Locations.Head);
  ASSERT_NE(read, nullptr);
  EXPECT_DOUBLE_EQ(read->SignageConfig.Height, 2.5 * kMetre);
  EXPECT_EQ(read->SignageConfig.NumberOfPosts, 2);
  EXPECT_DOUBLE_EQ(read->SignageConfig.PostSeparation, 1.2 * kMetre);
  EXPECT_DOUBLE_EQ(read->SignageConfig.PostRadius, 0.05 * kMetre);
}

// Writers of the surplus records each count names.
void StripeLines(WriteStreamDetails* w, int32_t n) {
  sPLine line;
  line.Add(0.0, 0.0, 0.0);
  line.Add(kMetre, 0.0, 0.0);
  for (int32_t i = 0; i < n; ++i) WritePLineToStream(w, u"StripeAlignment", &line, false);
  DropsPLineVertexList(&line);
}
void FastestLineRecords(WriteStreamDetails* w, int32_t n) {
  sPLine line;
  line.Add(0.0, 0.0, 0.0);
  line.Add(kMetre, 0.0, 0.0);
  const sPoint p{};
  for (int32_t i = 0; i < n; ++i) {
    WriteLongToStream(w, u"ExitArm", 1);
    WriteDoubleToStream(w, u"MaxSpeedAtMinRadius", 1);
    WriteDistanceToStream(w, u"MinRadius", 1);
    WritePointToStream(w, u"MinRadiusPoint", &p);
    WritePointToStream(w, u"MinRadiusCentre", &p);
    WritePLineToStream(w, u"Path", &line, false);
  }
  DropsPLineVertexList(&line);
}
void PathRecords(WriteStreamDetails* w, int32_t n) {
  const sPoint p{};
  for (int32_t i = 0; i < n; ++i) {
    WriteBoolToStream(w, u"Active", true);
    WriteDistanceToStream(w, u"Radius", 99 * kMetre);
    WriteDoubleToStream(w, u"Speed", 1);
    WritePointToStream(w, u"Centre", &p);
    WritePointToStream(w, u"Point", &p);
    WriteBoolToStream(w, u"CalcCentre", false);
    WritePointToStream(w, u"DisplayCentre", &p);
  }
}
void TableEntries(WriteStreamDetails* w, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    WriteLongToStream(w, u"Index", 1);
    WriteDoubleToStream(w, u"OrdinalAngle", 0);
    WriteDoubleToStream(w, u"RotationAngle", 0);
  }
}
void PercentagePairs(WriteStreamDetails* w, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    WriteDoubleToStream(w, u"RadiusWarningPercentage", 77);
    WriteDoubleToStream(w, u"SpeedWarningPercentage", 77);
  }
}

TEST_F(JunctionStreamTest, CountsBeyondTheSlotsAreReadPastWithoutStoringAnything) {
  struct Case {
    const char* name;
    const char16_t* key;
    int32_t filed;  // the count written
    int32_t extra;  // surplus records that follow
    void (*records)(WriteStreamDetails*, int32_t);
  } cases[] = {
      {"70 stripes", u"Stripes", 70, 6, StripeLines},
      {"20 fastest lines", u"FastestLines", 20, 4, FastestLineRecords},
      {"9 paths", u"Paths", 9, 3, PathRecords},
      {"11 percentages", u"Percentages", 11, 1, PercentagePairs},
  };
  for (const Case& c : cases) {
    OwnedJunction j = Furnished();
    ASSERT_TRUE(j);
    JunctionArm* a = ArmAt(j.get(), 0);
    // Every slot in use, so that the surplus is beyond the record's slots.
    for (sPLine& stripe : a->RumbleStrip.Stripes)
      if (!stripe.FirstVertex) testing_support::AddLine(&stripe, 1, 50, 0, 50, 6);
    for (JunctionArmFastestLineMinRadius& f : a->FastestLines)
      if (!f.Path.FirstVertex) testing_support::AddLine(&f.Path, 1, 60, 0, 0, 3);
    Inflation inflation{c.key, 1, c.filed, [&](WriteStreamDetails* w) { c.records(w, c.extra); }};
    OwnedJunction back = Empty();
    ASSERT_EQ(Read(Inflated(j.get(), inflation), back.get()), 1) << c.name;
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_EQ(JunctionArmStripeSet::UsedStripes(&b->RumbleStrip), kArmStripes) << c.name;
    EXPECT_EQ(b->RumbleStrip.StripeDisabledMap0, 0x55) << c.name;
    EXPECT_EQ(back->ArmTable[kJunctionMaxArms].Arm, nullptr) << c.name;
    EXPECT_EQ(back->ArmTable[kJunctionMaxArms].Index, 0) << c.name;
    EXPECT_EQ(CountLListElements(&back->Linage.Lines), 1) << c.name;  // the lists after the body still read
  }
}

// An arm's capacity values always file six paths; the count before them
// reads six records whenever it is six or less, also below zero.
TEST_F(JunctionStreamTest, APathCountOfSixOrLessStillReadsTheSixPaths) {
  for (int32_t filed : {6, 4, 0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(filed);
    OwnedJunction j = Furnished();
    ASSERT_TRUE(j);
    Inflation inflation{u"Paths", 1, filed, nullptr};
    OwnedJunction back = Empty();
    ASSERT_EQ(Read(Inflated(j.get(), inflation), back.get()), 1);
    const JunctionArm* b = ArmAt(back.get(), 0);
    EXPECT_EQ(b->HUDValues.Paths[2].Radius, 12 * kMetre);
    EXPECT_EQ(CountLListElements(&back->Linage.Lines), 1);  // the lists after the body still read
  }
}

// The arm table binds to the arms by ArmIndex. Furnished() files arms A, B, C
// with ArmIndex 1, 2, 3 and the table entries 3, 1, 2. A filed arm index
// below 1 is numbered afresh as the arm is added (one more than the largest
// so far), which gives the first arm 1 again; every other disagreement
// between the arms and the table refuses the junction.
TEST_F(JunctionStreamTest, ATableThatDoesNotBindToTheArmsRefusesTheJunction) {
  struct Case {
    const char* name;
    const char16_t* key;
    int32_t occurrence;
    int32_t value;
    int32_t status;
  } cases[] = {
      {"first arm 2: two arms carry 2 and no arm 1", u"ArmIndex", 1, 2, -1},
      {"first arm 3: no arm 1", u"ArmIndex", 1, 3, -1},
      {"first arm 17", u"ArmIndex", 1, 17, -1},
      {"first arm 2147483647", u"ArmIndex", 1, 2147483647, -1},
      {"first arm 0, numbered 1 again", u"ArmIndex", 1, 0, 1},
      {"first arm -1, numbered 1 again", u"ArmIndex", 1, -1, 1},
      {"entry repeats 1", u"Index", 1, 1, -1},
      {"entry repeats 3", u"Index", 3, 3, -1},
      {"entry 0", u"Index", 2, 0, -1},
      {"entry -1", u"Index", 1, -1, -1},
      {"entry 17", u"Index", 3, 17, -1},
      {"entry 2147483647", u"Index", 1, 2147483647, -1},
  };
  for (const Case& c : cases) {
    OwnedJunction j = Furnished();
    ASSERT_TRUE(j);
    Inflation inflation{c.key, c.occurrence, c.value, nullptr};
    EventLogCapture log;
    OwnedJunction back = Empty();
    EXPECT_EQ(Read(Inflated(j.get(), inflation), back.get()), c.status) << c.name;
    const bool corrupt = log.Text().find("Data is corrupt") != std::string::npos;
    EXPECT_EQ(corrupt, c.status == -1) << c.name << "\n" << log.Text();
    // What was read stays usable: the table's first entries hold arms, as
    // many as it holds at all.
    const int32_t used = GetArmCount(back.get());
    for (int32_t i = 0; i < used; ++i) EXPECT_NE(back->ArmTable[i].Arm, nullptr) << c.name << " slot " << i;
    if (c.status == 1) {
      const int32_t table[] = {3, 1, 2};
      ASSERT_EQ(used, 3) << c.name;
      for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(back->ArmTable[i].Arm, ArmAt(back.get(), table[i] - 1)) << c.name;
      EXPECT_EQ(ArmAt(back.get(), 0)->ArmIndex, 1) << c.name;
    }
  }
  // One table entry more than the file has arms.
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  Inflation more{u"ArmsInArray", 1, 4, [](WriteStreamDetails* w) { TableEntries(w, 1); }};
  EventLogCapture log;
  OwnedJunction back = Empty();
  EXPECT_EQ(Read(Inflated(j.get(), more), back.get()), -1);
  EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos) << log.Text();
}

// A seventeenth arm is refused as it is added and the read goes on; the
// table entry that names it is passed over and the entries after it move
// up, so that the table still starts with its arms.
TEST_F(JunctionStreamTest, AnEntryOfARefusedArmIsPassedOver) {
  std::vector<double> degrees;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) degrees.push_back(i * 22.5);
  OwnedJunction j = JunctionBuilder(drawing_->Settings()).Arms(degrees).Build();
  ASSERT_TRUE(j);
  ASSERT_EQ(CountLListElements(&j->Arms), kJunctionMaxArms);
  JunctionArm* extra = nullptr;
  ASSERT_EQ(CreateJunctionArm(j.get(), &extra, nullptr, nullptr), 1);
  testing_support::AddLine(&extra->Alignment, 1, 200, 1, 60, 1);
  extra->ArmIndex = kJunctionMaxArms + 1;
  AddToLList(extra, &j->Arms);
  // The table: the seventeenth arm, then arms 1 to 15; arm 16 in no slot.
  j->ArmTable[0] = JunctionArmTableEntry{};
  j->ArmTable[0].Arm = extra;
  j->ArmTable[0].Index = extra->ArmIndex;
  for (int32_t i = 1; i < kJunctionMaxArms; ++i) {
    j->ArmTable[i] = JunctionArmTableEntry{};
    j->ArmTable[i].Arm = ArmAt(j.get(), i - 1);
    j->ArmTable[i].Index = i;
  }
  CommandLineCapture().clear();
  OwnedJunction back = Empty();
  ASSERT_EQ(Read(Binary(j.get()), back.get()), 1);
  EXPECT_NE(Narrow(CommandLineCapture()).find("maximum arm count reached"), std::string::npos)
      << Narrow(CommandLineCapture());
  ASSERT_EQ(CountLListElements(&back->Arms), kJunctionMaxArms);
  EXPECT_EQ(GetArmCount(back.get()), kJunctionMaxArms - 1);
  for (int32_t i = 0; i < kJunctionMaxArms - 1; ++i) {
    ASSERT_NE(back->ArmTable[i].Arm, nullptr) << i;
    EXPECT_EQ(back->ArmTable[i].Arm->ArmIndex, i + 1);
  }
  EXPECT_EQ(back->ArmTable[kJunctionMaxArms - 1].Arm, nullptr);
}

TEST_F(JunctionStreamTest, HugeCountsStopAtTheFirstFailedRead) {
  struct Case {
    const char* name;
    const char16_t* key;
    int32_t occurrence;
    int32_t value;
  } cases[] = {
      {"arms", u"Arms", 1, 1000000000},
      {"design vehicles", u"VehicleCount", 1, 1000000000},
      {"sign locations", u"count", 1, 1000000000},
      {"stripes beyond any sane surplus", u"Stripes", 1, 1001},
      {"paths beyond any sane surplus", u"Paths", 1, 1001},
  };
  for (const Case& c : cases) {
    OwnedJunction j = Furnished();
    ASSERT_TRUE(j);
    Inflation inflation{c.key, c.occurrence, c.value, nullptr};
    OwnedJunction back = Empty();
    EXPECT_EQ(Read(Inflated(j.get(), inflation), back.get()), -1) << c.name;
    EXPECT_LE(CountLListElements(&back->Arms), kJunctionMaxArms) << c.name;
    EXPECT_EQ(back->HostData.BeingRead, 0) << c.name;
  }
}

TEST_F(JunctionStreamTest, ALongDisplayTextKeepsItsFirst32Characters) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  gLongText = std::u16string(40, u'x');
  gLongText[31] = u'y';
  Inflation none{};
  OwnedJunction back = Empty();
  ASSERT_EQ(Read(Inflated(j.get(), none, true), back.get()), 1);
  const std::u16string text = ArmAt(back.get(), 0)->HUDValues.LOS.DisplayText;
  EXPECT_EQ(text.size(), 32u);
  EXPECT_EQ(text.back(), u'y');
}

// Capacity results filed with a drawing show again when it is read: a read
// arm counts its results as present, while a new arm has none until the
// capacity program reports.
TEST_F(JunctionStreamTest, FiledCapacityResultsCountAsPresentWhenRead) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  ASSERT_EQ(ArmAt(j.get(), 0)->HUDValues.ResultsPresent, 0);
  for (int32_t version : {kCurrentDataVersion, 92200}) {
    SCOPED_TRACE(version);
    OwnedJunction back = Empty();
    ASSERT_EQ(ArmAt(back.get(), 0), nullptr);
    ASSERT_EQ(Read(Binary(j.get(), version), back.get()), 1);
    ASSERT_NE(ArmAt(back.get(), 0), nullptr);
    EXPECT_EQ(ArmAt(back.get(), 0)->HUDValues.ResultsPresent, 1);
  }
}

TEST_F(JunctionStreamTest, WrittenValuesAreMaskedAndReadValuesCompleted) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  JunctionRoundabout* r = AsRoundabout(j.get());
  r->ArcadyFlags = static_cast<int32_t>(0xF0000001);
  r->HUD.Display.HudFlags = 0x401 | 0x800 | 0x10;
  r->Flags |= 0x200000;
  r->ApronWidth = -2 * kMetre;
  r->CentreIslandDiameter = 30 * kMetre;
  JunctionArm* a = ArmAt(j.get(), 0);
  a->HeadUpDisplay.HudFlags = 0xC00 | 0x1;
  OwnedJunction back = Empty();
  ASSERT_EQ(Read(Binary(j.get()), back.get()), 1);
  EXPECT_EQ(r->Flags & 0x200000, 0);
  const JunctionRoundabout* b = AsRoundabout(back.get());
  EXPECT_EQ(b->ArcadyFlags, 0x1);
  EXPECT_EQ(b->HUD.Display.HudFlags, 0x400 | 0x800 | 0x2);
  EXPECT_EQ(ArmAt(back.get(), 0)->HeadUpDisplay.HudFlags, 0xC00 | 0x2);
  EXPECT_DOUBLE_EQ(b->ApronWidth, 2 * kMetre);
  EXPECT_DOUBLE_EQ(b->CentreIslandDiameter, 26 * kMetre);
}

// The option tree's flags word is 8 after a read; a read that fails before
// it only adds bit 0x8 to what the word holds. Here the record held 0x10,
// and each of the three arms read set bit 0x2 as it was added.
TEST_F(JunctionStreamTest, TheOptionTreeFlagsWordIsEightAfterAReadAndGainsBit8AfterAFailedOne) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  struct Case {
    const char* name;
    int32_t locationStructId;
    int32_t status;
    int32_t flags;
  } cases[] = {
      {"read", 1702, 1, 0x8},
      {"a sign location filed as a sign", 1700, -1, 0x10 | 0x2 | 0x8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inflation inflation{u"structID", 1, c.locationStructId, nullptr};
    OwnedJunction back = Empty();
    back->HostData.VisibilityOptionFlags = 0x10;
    EXPECT_EQ(Read(Inflated(j.get(), inflation), back.get()), c.status);
    EXPECT_EQ(back->HostData.VisibilityOptionFlags, c.flags);
  }
}

// Services that record what the reader asks of the junction geometry.
struct Recorded {
  int32_t slipLaneCalls = 0;
  int32_t alignmentCalls = 0;
  // Slip-lane calls whose point is not the asked side's of the arm asked.
  int32_t slipLanePointsElsewhere = 0;
} gRecorded;
bool RecordSlipLane(Junction*, JunctionArm* arm, int32_t side, sPoint* point) {
  ++gRecorded.slipLaneCalls;
  const JunctionArmSideValues& asked = side == 1 ? arm->Entry : arm->Exit;
  if (point != &asked.CalculatedLines.SLMiddleArcStart) ++gRecorded.slipLanePointsElsewhere;
  *point = sPoint{side == 1 ? 11.0 : 22.0, 0, 0};
  return false;
}
bool RecordAlignment(Junction*, JunctionArm*, double, double, double* deflection) {
  ++gRecorded.alignmentCalls;
  *deflection = 1.5 * kMetre;
  return true;
}

class LegacyJunctionTest : public JunctionStreamTest {
 protected:
  void SetUp() override {
    JunctionStreamTest::SetUp();
    saved_ = GetJunctionStreamServices();
    gRecorded = Recorded{};
  }
  void TearDown() override {
    RegisterJunctionStreamServices(&saved_);
    JunctionStreamTest::TearDown();
  }
  void Record() {
    JunctionStreamServices services = saved_;
    services.RebuildSlipLaneAfterRead = RecordSlipLane;
    services.RebuildArmAlignmentAfterRead = RecordAlignment;
    RegisterJunctionStreamServices(&services);
  }
  OwnedJunction ReadAs(Junction* j, int32_t version) {
    OwnedJunction back = Empty();
    EXPECT_EQ(Read(Binary(j, version), back.get()), 1) << version;
    return back;
  }
  JunctionStreamServices saved_{};
};

TEST_F(LegacyJunctionTest, EveryOlderVersionReadsBackWithoutLosingStep) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  for (int32_t version : {90500, 92200, 92500, 103000, 150052, 160001, 160002, 160008, 160019, 180139, 180205, 180209, 190005}) {
    OwnedJunction back = ReadAs(j.get(), version);
    EXPECT_EQ(CountLListElements(&back->Arms), 3) << version;
    EXPECT_EQ(GetArmCount(back.get()), 3) << version;
  }
}

TEST_F(LegacyJunctionTest, ArmsOfOlderDataAreCompleted) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  j->CurbOffset = 0.5 * kMetre;
  JunctionArm* a = ArmAt(j.get(), 0);
  a->Entry.CurbOffset = 3 * kMetre;
  a->Entry.CurbTaperLengthRatio = 4;
  {
    OwnedJunction back = ReadAs(j.get(), 160008);
    const JunctionArm* b = ArmAt(back.get(), 0);
    for (const JunctionArmSideValues* side : {&b->Entry, &b->Exit}) {
      EXPECT_DOUBLE_EQ(side->CurbOffset, 0.5 * kMetre);
      EXPECT_DOUBLE_EQ(side->CurbTaperOffset, 5 * CorvaldCadEntity::_1m(back.get()));
      EXPECT_DOUBLE_EQ(side->CurbTaperLengthRatio, 10);
    }
  }
  Record();
  a->Deflection = 0.25 * kMetre;
  a->Flags2 &= ~0x80;
  ArmAt(j.get(), 1)->Flags2 |= 0x80;
  {
    OwnedJunction back = ReadAs(j.get(), 160001);
    EXPECT_EQ(gRecorded.alignmentCalls, 2);
    EXPECT_DOUBLE_EQ(ArmAt(back.get(), 0)->Deflection, 1.5 * kMetre);
  }
  j->HostData.DrivingConvention = 2;
  {
    OwnedJunction back = ReadAs(j.get(), 160001);
    EXPECT_DOUBLE_EQ(ArmAt(back.get(), 0)->Deflection, -1.5 * kMetre);
  }
}

TEST_F(LegacyJunctionTest, AnOldZoomBecomesTheDisplayZoomWithinItsRange) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  j->HUD.Display.ZoomLevel = 5;
  OwnedJunction back = ReadAs(j.get(), 90500);
  EXPECT_EQ(back->HUD.Display.ZoomLevel, 10);
  j->HUD.Display.ZoomLevel = 900;
  back = ReadAs(j.get(), 90500);
  EXPECT_EQ(back->HUD.Display.ZoomLevel, 500);
}

// Below 160021 a sign location carries three grips (60 bytes each: int32
// "Active", two points, a double) and each sign a legacy callout: three
// int32, three empty texts of one byte, five points, three grips, two
// doubles, two lengths, a point, a length, a double and an int32, 391 bytes.
// No other layout changes between 160020 and 160021.
TEST_F(LegacyJunctionTest, SignsBefore160021CarryTheirCalloutAndGrips) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  int32_t locations = 0;
  int32_t signs = 0;
  for (void* item = j->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    ++locations;
    signs += CountLListElements(&static_cast<JunctionSignageLocation*>(item)->Signs);
  }
  ASSERT_GE(signs, 1);
  const size_t older = Binary(j.get(), 160020).size();
  const size_t newer = Binary(j.get(), 160021).size();
  EXPECT_EQ(older - newer, size_t(180 * locations + 391 * signs));
  OwnedJunction back = ReadAs(j.get(), 160020);
  EXPECT_EQ(CountLListElements(&back->Signage.Locations), locations);
}

// Before 190004 an arm's intersect points filed their outer arc points as
// two pairs, each after a discarded inner point: both outer points of the
// older layout come back as they were written.
TEST_F(LegacyJunctionTest, OlderDataKeepsTheTwoOuterArcPointsOfItsPairs) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  JunctionArm* a = ArmAt(j.get(), 0);
  a->Entry.IntersectPoints.OuterArcPoints[0] = sPoint{1 * kMetre, 2 * kMetre, 0};
  a->Entry.IntersectPoints.OuterArcPoints[1] = sPoint{3 * kMetre, 4 * kMetre, 0};
  for (int32_t version : {90500, 190003}) {
    SCOPED_TRACE(version);
    OwnedJunction back = ReadAs(j.get(), version);
    const JunctionArmIntersectPoints& p = ArmAt(back.get(), 0)->Entry.IntersectPoints;
    EXPECT_EQ(p.OuterArcPoints[0].x, 1 * kMetre);
    EXPECT_EQ(p.OuterArcPoints[0].y, 2 * kMetre);
    EXPECT_EQ(p.OuterArcPoints[1].x, 3 * kMetre);
    EXPECT_EQ(p.OuterArcPoints[1].y, 4 * kMetre);
  }
}

TEST_F(LegacyJunctionTest, MarkingsOfOlderDataGainTheirSlipLaneCopies) {
  OwnedJunction j = JunctionBuilder(drawing_->Settings()).Arms({0, 120, 240}).SlipLane(0, 0).Furnished().Build();
  ASSERT_TRUE(j);
  auto* marking = static_cast<Linage*>(j->Linage.Lines.Head);
  ASSERT_NE(marking, nullptr);
  ASSERT_EQ(marking->Type, 100);
  marking->LateralOffset = 0.4 * kMetre;
  marking->LongitudinalOffset = 2 * kMetre;
  OwnedJunction back = ReadAs(j.get(), 180139);
  ASSERT_EQ(CountLListElements(&back->Linage.Lines), 2);
  const auto* added = static_cast<const Linage*>(back->Linage.Lines.Tail);
  EXPECT_EQ(added->Type, 230);
  EXPECT_EQ(sCharString(added->Name), u"Slip Lane Entry Marking (Nearside)");
  EXPECT_EQ(added->LateralOffset, 0.4 * kMetre);
  EXPECT_EQ(added->LongitudinalOffset, 2 * kMetre);
  EXPECT_EQ(added->SubEntityID, marking->SubEntityID);
  EXPECT_EQ(added->Polylines.Head, nullptr);
  back = ReadAs(j.get(), 180140);
  EXPECT_EQ(CountLListElements(&back->Linage.Lines), 1);
}

// The copies follow the arm-table slots and, within one, the markings they
// are made from: each marking gains its entry copy where its arm has slip
// lanes and its exit copy where the arm's preceding entry arm has them.
TEST_F(LegacyJunctionTest, SlipLaneCopiesFollowTheMarkingsTheyAreMadeFrom) {
  struct Case {
    const char* name;
    bool everyArmHasSlipLanes;  // else only the marked arm
    std::vector<int32_t> types;  // of the marked arm's markings, in list order
    std::vector<std::pair<int32_t, double>> added;  // type, lateral offset in metres
  };
  // The n-th marking lies n x 0.1 m aside (counted from 1).
  const Case cases[] = {
      {"offside before nearside", false, {106, 100}, {{234, 0.1}, {230, 0.2}}},
      {"exit before entry", true, {101, 100}, {{231, 0.1}, {230, 0.2}}},
      {"an exit whose preceding entry arm has none", false, {101, 100}, {{230, 0.2}}},
      {"kinds without a slip-lane copy", true, {102, 111, 107}, {{232, 0.2}, {235, 0.3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = JunctionBuilder(drawing_->Settings()).Arms({0, 120, 240}).SlipLane(0, 0).Build();
    ASSERT_TRUE(j);
    if (c.everyArmHasSlipLanes)
      for (int32_t position = 0; position < 3; ++position) ArmAt(j.get(), position)->Flags |= kArmHasSlipLanes;
    const int32_t marked = ArmAt(j.get(), 0)->ArmIndex;
    double offset = 0;
    for (int32_t type : c.types) {
      Linage* m = nullptr;
      ASSERT_EQ(NewLinage(&m, nullptr, "test", __LINE__), 1);
      m->Type = type;
      m->SubEntityID = marked;
      m->LateralOffset = (offset += 0.1) * kMetre;
      AddToLList(m, &j->Linage.Lines);
    }
    OwnedJunction back = ReadAs(j.get(), 180139);
    std::vector<std::pair<int32_t, double>> added;
    int32_t index = 0;
    for (void* item = back->Linage.Lines.Head; item; item = HeaderOf(item)->Next, ++index) {
      const auto* m = static_cast<const Linage*>(item);
      if (index < static_cast<int32_t>(c.types.size())) continue;
      EXPECT_EQ(m->SubEntityID, marked);
      added.emplace_back(m->Type, std::round(m->LateralOffset / kMetre * 10) / 10);
    }
    EXPECT_EQ(added, c.added);
  }
}

void LegacyFastestLines(WriteStreamDetails* w, int32_t n) {
  sPLine line;
  line.Add(0.0, 0.0, 0.0);
  line.Add(kMetre, 0.0, 0.0);
  const sPoint p{};
  for (int32_t i = 0; i < n; ++i) {
    WriteLongToStream(w, u"EnableDisplay", 1);
    WriteLongToStream(w, u"EntryArm", i % 3);
    WriteLongToStream(w, u"EntryLane", 0);
    WriteLongToStream(w, u"ExitArm", (i + 1) % 3);
    WriteLongToStream(w, u"ExitLane", 0);
    WriteLongToStream(w, u"CirculatoryLane", 0);
    WriteDoubleToStream(w, u"MaxSpeedAtMinRadius", 1);
    WriteDistanceToStream(w, u"MinRadius", 1);
    WritePointToStream(w, u"MinRadiusPoint", &p);
    WritePLineToStream(w, u"Path", &line, false);
  }
  DropsPLineVertexList(&line);
}

TEST_F(LegacyJunctionTest, JunctionLevelFastestLinesFillTheirEntryArmsUpTo32) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  BufferWriter w;
  Inflation inflation{u"Lines", 1, 40, [](WriteStreamDetails* writer) { LegacyFastestLines(writer, 40); }};
  gInflation = &inflation;
  w.writer.LongCallback = InflatingLong;
  ASSERT_EQ(WriteJunctionDetailsAsVersion(&w.writer, j.get(), 180205), 1);
  gInflation = nullptr;
  OwnedJunction back = Empty();
  ASSERT_EQ(Read(w.Finish(), back.get()), 1);
  int32_t filled = 0;
  for (int32_t slot = 0; slot < 3; ++slot) {
    const JunctionArm* arm = back->ArmTable[slot].Arm;
    ASSERT_NE(arm, nullptr);
    int32_t mine = 0;
    for (const JunctionArmFastestLineMinRadius& f : arm->FastestLines)
      if (f.Path.FirstVertex) ++mine;
    EXPECT_EQ(mine, slot == 2 ? 10 : 11) << slot;
    EXPECT_NE(arm->FastestLines[0].Path.FirstVertex, nullptr);
    filled += mine;
  }
  EXPECT_EQ(filled, 32);
}

TEST_F(LegacyJunctionTest, TheSlipLaneMiddleArcStartIsRebuiltForOlderData) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  Record();
  OwnedJunction back = ReadAs(j.get(), 180209);
  EXPECT_EQ(gRecorded.slipLaneCalls, 6);
  // Each arm's entry half and exit half, each point its own.
  EXPECT_EQ(gRecorded.slipLanePointsElsewhere, 0);
  for (int32_t slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(back->ArmTable[slot].Arm->Entry.CalculatedLines.SLMiddleArcStart.x, 11.0) << slot;
    EXPECT_EQ(back->ArmTable[slot].Arm->Exit.CalculatedLines.SLMiddleArcStart.x, 22.0) << slot;
  }
  gRecorded = Recorded{};
  back = ReadAs(j.get(), kCurrentDataVersion);
  EXPECT_EQ(gRecorded.slipLaneCalls, 0);
}

// The legacy construction block of data below 180207, for arm slot 0: each
// line in its filed order with the versions that file it (from, below), as
// two vertices at x metres; then the splitter-island kerb and crown pairs
// after their count and, from 160031, the slip-lane island pairs likewise.
// The lines with a place in the arm have x 1 to 10, the others 51 on.
struct LegacyLine {
  const char16_t* key;
  int32_t from, below;
  double x;
};
constexpr LegacyLine kLegacyLines[] = {
    {u"ArmConstructionAlignment", 0, 180207, 1},
    {u"ArmConstructionAlignmentElevation", 92500, 180204, 51},
    {u"ArmConstructionDiroraduvCrownLine", 0, 180207, 2},
    {u"ArmConstructionEntryDiroraduvCrownLine", 0, 180207, 3},
    {u"ArmConstructionExitDiroraduvCrownLine", 0, 180207, 4},
    {u"ArmConstructionOuterETWLine", 0, 180205, 52},
    {u"ArmConstructionInnerLine", 0, 180201, 53},
    {u"ArmConstructionElevatedAlignment", 160001, 180207, 5},
    {u"ArmConstructionElevatedOuterETW", 160001, 180207, 6},
    {u"ArmConstructionElevatedCrownline", 160001, 180207, 7},
    {u"ArmConstructionEntryElevatedAlignment", 160001, 180205, 54},
    {u"ArmConstructionOuterKerbLine", 160031, 180205, 55},
    {u"ArmConstructionElevatedSlipLaneOuterLine", 160031, 180207, 8},
    {u"ArmConstructionElevatedSlipLaneInnerLine", 160031, 180207, 9},
    {u"ArmConstructionElevatedSlipLaneNearside", 160031, 180138, 56},
    {u"ArmConstructionElevatedSlipLaneOffside", 160031, 180138, 57},
    {u"ArmConstructionElevatedOuterKerb", 160031, 180207, 10},
    {u"ArmConstructionOffsideEntryLine", 0, 160000, 58},
    {u"ArmConstructionOffsideExitLine", 0, 160000, 59},
    {u"ArmConstructionSplitterLine", 0, 160000, 60},
};
int32_t gLegacyVersion = 0;
void LegacyConstructionBlock(WriteStreamDetails* w) {
  auto line = [&](const char16_t* key, double x) {
    sPLine p;
    p.Add(x * kMetre, 0.0, 0.0);
    p.Add(x * kMetre, kMetre, 0.0);
    WritePLineToStream(w, key, &p, false);
    DropsPLineVertexList(&p);
  };
  for (const LegacyLine& l : kLegacyLines)
    if (gLegacyVersion >= l.from && gLegacyVersion < l.below) line(l.key, l.x);
  WriteLongToStream(w, u"ArmConstructionSplitterIslandKerbLines", 2);
  for (int32_t i = 0; i < 2; ++i) {
    line(u"ArmConstructionSplitterIslandKerbLine", 61 + i);
    line(u"ArmConstructionSplitterIslandCrownLine", 63 + i);
  }
  if (gLegacyVersion < 160031) return;
  WriteLongToStream(w, u"ArmConstructionSlipLaneIslandKerbLines", 1);
  line(u"ArmConstructionSlipLaneIslandKerbLine", 65);
  line(u"ArmConstructionSlipLaneIslandCrownLine", 66);
}

// Each version files the lines of its gates (data of exactly 160000 has
// neither the offside lines, below 160000, nor the elevated ones, from
// 160001). The alignment, the three crown lines, the three elevated lines,
// the two elevated slip-lane lines and the elevated outer kerb stay with
// the arm; the others are read past, and the junction reads to its end.
TEST_F(LegacyJunctionTest, TheLegacyConstructionBlockKeepsTheArmsLinesOfItsVersion) {
  const std::vector<double> plain{1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
  const std::vector<double> elevated{1, 2, 3, 4, 5, 6, 7, 0, 0, 0};
  const std::vector<double> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    int32_t version;
    // The x (metres) of the first vertex of the arm's alignment, crown,
    // entry crown, exit crown, elevated alignment, elevated outer edge,
    // elevated crown, elevated slip-lane outer and inner lines and elevated
    // outer kerb; 0 for an empty line.
    std::vector<double> kept;
  };
  const Case cases[] = {
      {92499, plain},     {92500, plain},     {159999, plain},    {160000, plain},  {160001, elevated},
      {160030, elevated}, {160031, all},      {180137, all},      {180138, all},    {180200, all},
      {180201, all},      {180203, all},      {180204, all},      {180205, all},    {180206, all},
  };
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    gLegacyVersion = c.version;
    BufferWriter w;
    Inflation inflation{u"armCount", 1, 1, LegacyConstructionBlock};
    gInflation = &inflation;
    w.writer.LongCallback = InflatingLong;
    ASSERT_EQ(WriteJunctionDetailsAsVersion(&w.writer, j.get(), c.version), 1);
    gInflation = nullptr;
    ASSERT_EQ(inflation.seen, 1);
    OwnedJunction back = Empty();
    ASSERT_EQ(Read(w.Finish(), back.get()), 1);
    ASSERT_NE(back->ArmTable[0].Arm, nullptr);
    const JunctionArmSurfaceConstruction& k = back->ArmTable[0].Arm->SurfaceConstruction;
    std::vector<double> kept;
    for (const sPLine* line :
         {&k.ConstructionAlignment, &k.ConstructionDiroraduvCrownLine, &k.ConstructionEntryDiroraduvCrownLine,
          &k.ConstructionExitDiroraduvCrownLine, &k.ConstructionElevatedAlignment, &k.ConstructionElevatedOuterETW,
          &k.ConstructionElevatedDiroraduvCrownline, &k.ConstructionElevatedSlipLaneOuterLine,
          &k.ConstructionElevatedSlipLaneInnerLine, &k.ConstructionElevatedOuterKerb})
      kept.push_back(line->FirstVertex ? std::round(line->FirstVertex->x / kMetre * 1000) / 1000 : 0.0);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(GetArmCount(back.get()), 3);
  }
}

// The drawing-opened handler of the junction kind, recorded.
struct Opened {
  int32_t calls = 0;
  std::u16string name;
  int32_t preCommandChecks = 0;
} gOpened;
int32_t RecordOpened(DrawingSettings*, const char16_t* name) {
  ++gOpened.calls;
  gOpened.name = name ? name : u"";
  return 1;
}
int32_t RecordPreCommand() {
  if (gOpened.calls == 0) ++gOpened.preCommandChecks;
  return 1;
}

TEST_F(JunctionStreamTest, TheDrawingOpenedHandlerRunsOncePerDrawingWhereTheHostAsksForIt) {
  OwnedJunction j = Furnished();
  ASSERT_TRUE(j);
  const std::vector<uint8_t> bytes = Binary(j.get());
  DwgExternalEntityFunctions* functions = FindExternalFuncFromID(904);
  ASSERT_NE(functions, nullptr);
  const EntityHandlerFn savedHandler = functions->DrawingOpenedFunc;
  SlotFn* check = SlotCell(Settings, slot::PreCommandHostEnviromentCheck);
  const SlotFn savedCheck = *check;
  const int32_t savedProduct = Settings->HostProductCode;
  functions->DrawingOpenedFunc = reinterpret_cast<EntityHandlerFn>(RecordOpened);
  StoreSlot<slot::PreCommandHostEnviromentCheck>(Settings, RecordPreCommand);
  DrawingSettings* drawing = drawing_->Settings();
  struct Case {
    const char* name;
    int32_t product;
    uint8_t suppressed;
    const char16_t* file;
    int32_t calls;
    int32_t checks;
  } cases[] = {
      {"product 5, named drawing", 5, 0, u"site.dwg", 1, 0},
      {"product 5, unnamed drawing", 5, 0, u"", 1, 1},
      {"product 5, held off", 5, 1, u"site.dwg", 0, 0},
      {"product 1", 1, 0, u"site.dwg", 0, 0},
  };
  for (const Case& c : cases) {
    gOpened = Opened{};
    Settings->HostProductCode = c.product;
    drawing->DrawingOpenedHooksRun = 0;
    drawing->SuppressDrawingOpenedHooks = c.suppressed;
    std::u16string(c.file).copy(drawing->DrawingFileName, std::u16string(c.file).size());
    drawing->DrawingFileName[std::u16string(c.file).size()] = 0;
    for (int32_t read = 0; read < 2; ++read) {
      OwnedJunction back = Empty();
      EXPECT_EQ(Read(bytes, back.get()), 1) << c.name;
    }
    EXPECT_EQ(gOpened.calls, c.calls) << c.name;
    EXPECT_EQ(gOpened.preCommandChecks, c.checks) << c.name;
    if (c.calls) {
      EXPECT_EQ(gOpened.name, std::u16string(c.file)) << c.name;
    }
  }
  drawing->SuppressDrawingOpenedHooks = 0;
  functions->DrawingOpenedFunc = savedHandler;
  *check = savedCheck;
  Settings->HostProductCode = savedProduct;
}

}  // namespace
