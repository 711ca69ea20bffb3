// What the host keeps of drawings it does not model, and what it draws of
// them: the kept groups of its own objects through edits, undo and both
// drawing formats; the proxy graphics of modules' entities and of kept
// entities; the kinds the plot draws; refused files; the bounded work of
// blocks within blocks; line-type files and saves through symbolic links.
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "KovexTestSupport.h"
#include "kovex/girecording.h"
#include "platform/text.h"

namespace {

using namespace kovex_test;
using kovex::GiKind;
using kovex::GiRecording;
using testing_support::TempDir;
using testing_support::U16;

std::u16string PathOf(const TempDir& dir, const char* name) { return U16((dir.path() / name).string()); }

std::unique_ptr<KvDbDatabase> ReadDrawing(const TempDir& dir, const std::string& text, std::u16string* error = nullptr) {
  WriteText(dir.path() / "in.dxf", text);
  auto database = std::make_unique<KvDbDatabase>(false);
  const Kv::ErrorStatus status = database->readDwgFile(PathOf(dir, "in.dxf"));
  if (error) *error = database->lastFileError();
  if (status != Kv::eOk) return nullptr;
  return database;
}

std::vector<KvDbObjectId> ModelSpace(const KvDbDatabase& database) {
  KvDbBlockTableRecord* model = nullptr;
  EXPECT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead), Kv::eOk);
  if (!model) return {};
  std::vector<KvDbObjectId> ids = model->entityIds();
  model->close();
  return ids;
}

// Draws model space as the plot does.
void DrawModelSpace(const KvDbDatabase& database, GiRecording& recording) {
  for (const KvDbObjectId& id : ModelSpace(database)) {
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
    recording.drawEntity(*entity);
    entity->close();
  }
}

// ---------------------------------------------------------------------------
// Kept groups

TEST(KeptDrawingTest, ExtendedDataAndUnreadGroupsOutliveEditsUndoAndBothFormats) {
  TempDir dir;
  // A line with another application's group, a group its class does not
  // read, and extended data.
  const std::string line =
      "  0\r\nLINE\r\n  5\r\nA0\r\n102\r\n{OTHER_APP\r\n  1\r\nkept\r\n102\r\n}\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
      "100\r\nAcDbLine\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 11\r\n1\r\n 21\r\n0\r\n 31\r\n0\r\n"
      "999\r\na comment\r\n 95\r\n17\r\n1001\r\nSITE\r\n1000\r\nsurvey point\r\n1040\r\n2.5\r\n";
  auto drawing = ReadDrawing(dir, DxfWithEntities(line));
  ASSERT_TRUE(drawing);
  const KvDbObjectId id = ModelSpace(*drawing).at(0);
  // Moved in an undo group and undone, then moved again.
  drawing->startUndoGroup();
  KvDbLine* opened = nullptr;
  ASSERT_EQ(kvdbOpenObject(opened, id, Kv::kForWrite), Kv::eOk);
  opened->transformBy(KvGeMatrix3d::translation({5, 0, 0}));
  opened->close();
  drawing->endUndoGroup();
  ASSERT_TRUE(drawing->undo());
  ASSERT_EQ(kvdbOpenObject(opened, id, Kv::kForWrite), Kv::eOk);
  opened->transformBy(KvGeMatrix3d::translation({0, 3, 0}));
  opened->close();
  ASSERT_EQ(drawing->saveAs(PathOf(dir, "a.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  ASSERT_EQ(drawing->saveAs(PathOf(dir, "b.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  KvDbDatabase binary(false);
  ASSERT_EQ(binary.readDwgFile(PathOf(dir, "b.kvxd")), Kv::eOk);
  ASSERT_EQ(binary.saveAs(PathOf(dir, "c.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::string saved = ReadText(dir.path() / "a.dxf");
  EXPECT_EQ(saved, ReadText(dir.path() / "c.dxf"));
  const size_t at = saved.find("LINE\r\n  5\r\nA0\r\n");
  ASSERT_NE(at, std::string::npos);
  const std::string record = saved.substr(at, saved.find("  0\r\n", at) - at);
  EXPECT_NE(record.find("102\r\n{OTHER_APP\r\n  1\r\nkept\r\n102\r\n}\r\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" 95\r\n17\r\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" 20\r\n3\r\n"), std::string::npos) << record;  // the move that stayed
  // The extended data last, its application listed.
  EXPECT_NE(record.find("1001\r\nSITE\r\n1000\r\nsurvey point\r\n1040\r\n2.5\r\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("1040\r\n2.5\r\n") + 11, record.size()) << record;
  EXPECT_NE(saved.find("APPID\r\n  5\r\n"), std::string::npos);
  EXPECT_NE(saved.find("  2\r\nSITE\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Proxy graphics

class ProxyGraphicsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadKvtest()); }
  void TearDown() override {
    kovex::SetWorkingDatabase(nullptr);
    drawing_.reset();
    UnloadKvtest();
    KvEdValue on = int16_t{1};
    kvedSetVar(u"PROXYGRAPHICS", on);
  }

  // The test module's drawing, saved as a.dxf; the recording of its custom
  // entity's world draw for proxy graphics.
  void MakeDrawing(GiRecording& own) {
    drawing_ = std::make_unique<KvDbDatabase>();
    kovex::SetWorkingDatabase(drawing_.get());
    ASSERT_TRUE(kovex::RunCommand(u"KVTESTFILL"));
    kovex::SetWorkingDatabase(nullptr);
    for (const KvDbObjectId& id : ModelSpace(*drawing_)) {
      KvDbEntity* entity = nullptr;
      ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
      if (entity->isA()->name() == u"KvTestEntity") own.drawEntity(*entity);
      entity->close();
    }
    ASSERT_EQ(drawing_->saveAs(PathOf(dir_, "a.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  }

  TempDir dir_;
  std::unique_ptr<KvDbDatabase> drawing_;
};

TEST_F(ProxyGraphicsTest, ACustomEntityIsSavedWithItsWorldDrawWhichAReaderWithoutItsModuleDraws) {
  kovex::GiOptions options;
  options.regenType = kKvGiSaveWorldDrawForProxy;
  GiRecording own(options);
  MakeDrawing(own);
  ASSERT_EQ(own.primitives().size(), 3u);
  const std::string text = ReadText(dir_.path() / "a.dxf");
  const size_t custom = text.find("  0\r\nKVTESTENTITY\r\n");
  ASSERT_NE(custom, std::string::npos);
  const std::string record = text.substr(custom, text.find("  0\r\n", custom + 5) - custom);
  ASSERT_NE(record.find(" 92\r\n"), std::string::npos) << record;
  ASSERT_NE(record.find("310\r\n"), std::string::npos) << record;
  // The graphics come in the entity's common groups, before its own data.
  EXPECT_LT(record.find(" 92\r\n"), record.find("100\r\nKvTestEntity"));

  // Without the module the entity is kept, and draws its graphics: the
  // magenta filled square, where the module draws it.
  drawing_.reset();
  UnloadKvtest();
  KvDbDatabase kept(false);
  ASSERT_EQ(kept.readDwgFile(PathOf(dir_, "a.dxf")), Kv::eOk);
  GiRecording shown;
  for (const KvDbObjectId& id : ModelSpace(kept)) {
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
    if (KvDbProxyEntity::cast(entity) && KvDbProxyEntity::cast(entity)->proxyData().dxfName == u"KVTESTENTITY")
      shown.drawEntity(*entity);
    entity->close();
  }
  ASSERT_EQ(shown.primitives().size(), 3u);
  const kovex::GiPrimitive& square = shown.primitives()[0];
  EXPECT_EQ(square.kind, GiKind::kPolygon);
  EXPECT_EQ(shown.traitsOf(square).color, KvCmColor::fromRgb(255, 0, 255));
  EXPECT_EQ(shown.traitsOf(square).fill, kKvGiFillAlways);
  const kovex::GiPrimitive& drawn = own.primitives()[0];
  ASSERT_EQ(square.count, drawn.count);
  for (uint32_t i = 0; i < square.count; ++i)
    EXPECT_EQ(shown.points()[square.first + i], own.points()[drawn.first + i]) << i;
  // The shapes of three points that fix no circle come back where they were
  // drawn: the point as a circle of no radius, the straight arc as the
  // polyline through its points.
  const kovex::GiPrimitive& point = shown.primitives()[1];
  EXPECT_EQ(point.kind, GiKind::kCircle);
  const KvGePoint3d centre{110, 0, 0}, end{120, 0, 0};
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(shown.points()[point.first + i], centre) << i;
  const kovex::GiPrimitive& straight = shown.primitives()[2];
  ASSERT_EQ(straight.kind, GiKind::kPolyline);
  ASSERT_EQ(straight.count, 3u);
  EXPECT_EQ(shown.points()[straight.first + 2], end);
  ASSERT_TRUE(LoadKvtest());
}

// The commands of an entity's proxy graphics as a DXF holds them: the types
// in order, read from the binary chunks that follow the byte count.
std::vector<uint32_t> ProxyCommandTypes(const std::string& record) {
  std::string hex;
  for (size_t at = record.find("310\r\n"); at != std::string::npos; at = record.find("310\r\n", at + 1)) {
    const size_t from = at + 5;
    hex += record.substr(from, record.find("\r\n", from) - from);
  }
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  std::vector<uint32_t> types;
  auto word = [&](size_t at) {
    uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
  };
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t size = word(at);
    types.push_back(word(at + 4));
    if (size < 8) break;
    at += size;
  }
  return types;
}

TEST_F(ProxyGraphicsTest, ShapesOfThreePointsThatFixNoCircleAreWrittenAsOtherReadersReadThem) {
  GiRecording own;
  MakeDrawing(own);
  const std::string text = ReadText(dir_.path() / "a.dxf");
  const size_t custom = text.find("  0\r\nKVTESTENTITY\r\n");
  ASSERT_NE(custom, std::string::npos);
  const std::string record = text.substr(custom, text.find("  0\r\n", custom + 5) - custom);
  const std::vector<uint32_t> types = ProxyCommandTypes(record.substr(0, record.find("100\r\nKvTestEntity")));
  // After the square (a polygon, 7): the point as a circle by centre and
  // radius (2), the straight arc as a polyline (6); no circle or arc by
  // three points (3, 5), which other readers fail to construct.
  std::vector<uint32_t> shapes;
  for (uint32_t t : types)
    if (t == 2 || t == 3 || t == 5 || t == 6 || t == 7) shapes.push_back(t);
  EXPECT_EQ(shapes, (std::vector<uint32_t>{7, 2, 6}));
}

TEST_F(ProxyGraphicsTest, PROXYGRAPHICSZeroSavesNone) {
  KvEdValue off = int16_t{0};
  ASSERT_EQ(kvedSetVar(u"PROXYGRAPHICS", off), kKvNormal);
  GiRecording own;
  MakeDrawing(own);
  const std::string text = ReadText(dir_.path() / "a.dxf");
  const size_t custom = text.find("  0\r\nKVTESTENTITY\r\n");
  ASSERT_NE(custom, std::string::npos);
  const std::string record = text.substr(custom, text.find("  0\r\n", custom + 5) - custom);
  // No graphics among its common groups (its own data may hold binary).
  EXPECT_EQ(record.substr(0, record.find("100\r\nKvTestEntity")).find("310\r\n"), std::string::npos) << record;
}

TEST(KeptDrawingTest, ProxyGraphicsWhoseCountIsNotTheirChunksAreRefusedWithTheLine) {
  TempDir dir;
  const std::string kept =
      "  0\r\nOTHERTHING\r\n  5\r\nA0\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n 92\r\n12\r\n310\r\n0102030405060708\r\n"
      "100\r\nAcDbOtherThing\r\n";
  std::u16string error;
  EXPECT_FALSE(ReadDrawing(dir, DxfWithEntities(kept), &error));
  EXPECT_NE(error.find(u"proxy graphics of 12 bytes whose chunks hold 8"), std::u16string::npos)
      << platform::Utf16ToUtf8(error);
  EXPECT_NE(error.find(u"in.dxf: line "), std::u16string::npos);
}

// ---------------------------------------------------------------------------
// What the plot draws

TEST(KeptDrawingTest, KindsTheHostModelsOrKeepsDrawAsTheyShow) {
  const double kRoot = std::sqrt(0.5);
  struct Case {
    const char* name;
    std::string entities;
    std::function<void(const GiRecording&)> check;
  } cases[] = {
      {"an elliptical arc from the end of its major axis to its minor one",
       "  0\r\nELLIPSE\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbEllipse\r\n 10\r\n1\r\n 20\r\n1\r\n 30\r\n0\r\n"
       " 11\r\n4\r\n 21\r\n0\r\n 31\r\n0\r\n 40\r\n0.5\r\n 41\r\n0\r\n 42\r\n1.5707963267948966\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         const auto& p = r.primitives()[0];
         EXPECT_EQ(p.kind, GiKind::kPolyline);
         EXPECT_EQ(r.points()[p.first], (KvGePoint3d{5, 1, 0}));
         const KvGePoint3d end = r.points()[p.first + p.count - 1];
         EXPECT_NEAR(end.x, 1, 1e-12);
         EXPECT_NEAR(end.y, 3, 1e-12);
       }},
      {"an elliptical arc whose start parameter is past its end runs on counter-clockwise through zero",
       "  0\r\nELLIPSE\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbEllipse\r\n 10\r\n1\r\n 20\r\n1\r\n 30\r\n0\r\n"
       " 11\r\n4\r\n 21\r\n0\r\n 31\r\n0\r\n 40\r\n0.5\r\n 41\r\n4.71238898038469\r\n 42\r\n1.5707963267948966\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         const auto& p = r.primitives()[0];
         EXPECT_EQ(p.kind, GiKind::kPolyline);
         // From the bottom of the minor axis, through the far end of the major
         // axis, to the top of the minor axis: the east half only.
         const KvGePoint3d start = r.points()[p.first];
         const KvGePoint3d end = r.points()[p.first + p.count - 1];
         EXPECT_NEAR(start.x, 1, 1e-12);
         EXPECT_NEAR(start.y, -1, 1e-12);
         EXPECT_NEAR(end.x, 1, 1e-12);
         EXPECT_NEAR(end.y, 3, 1e-12);
         double west = 5, east = 1;
         for (uint32_t i = 0; i < p.count; ++i) {
           west = std::min(west, r.points()[p.first + i].x);
           east = std::max(east, r.points()[p.first + i].x);
         }
         EXPECT_GT(west, 1 - 1e-12);
         EXPECT_NEAR(east, 5, 1e-2);
       }},
      {"a solid filled, its corners 0 1 3 2",
       "  0\r\nSOLID\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbTrace\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n"
       " 11\r\n2\r\n 21\r\n0\r\n 31\r\n0\r\n 12\r\n0\r\n 22\r\n2\r\n 32\r\n0\r\n 13\r\n2\r\n 23\r\n2\r\n 33\r\n0\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         const auto& p = r.primitives()[0];
         EXPECT_EQ(p.kind, GiKind::kPolygon);
         EXPECT_EQ(r.traitsOf(p).fill, kKvGiFillAlways);
         ASSERT_EQ(p.count, 4u);
         EXPECT_EQ(r.points()[p.first + 2], (KvGePoint3d{2, 2, 0}));
       }},
      {"an R12 trace (no markers) as a solid",
       "  0\r\nTRACE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n2\r\n 21\r\n0\r\n 12\r\n0\r\n 22\r\n1\r\n 13\r\n2\r\n 23\r\n1\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         EXPECT_EQ(r.primitives()[0].kind, GiKind::kPolygon);
       }},
      {"a polyface mesh: its faces' visible edges",
       "  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n1\r\n 70\r\n64\r\n 71\r\n4\r\n 72\r\n1\r\n"
       "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n192\r\n"
       "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n1\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n192\r\n"
       "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n1\r\n 20\r\n1\r\n 30\r\n0\r\n 70\r\n192\r\n"
       "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n1\r\n 30\r\n0\r\n 70\r\n192\r\n"
       "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n128\r\n 71\r\n1\r\n 72\r\n2\r\n 73\r\n-3\r\n 74\r\n4\r\n"
       "  0\r\nSEQEND\r\n  8\r\n0\r\n",
       [](const GiRecording& r) {
         // The edge from vertex 3 is hidden.
         ASSERT_EQ(r.primitives().size(), 3u);
         for (const auto& p : r.primitives()) EXPECT_EQ(p.count, 2u);
       }},
      {"a reference's attribute beside its block's line",
       "  0\r\nINSERT\r\n  8\r\n0\r\n 66\r\n1\r\n  2\r\nMARK\r\n 10\r\n10\r\n 20\r\n0\r\n 30\r\n0\r\n"
       "  0\r\nATTRIB\r\n  8\r\n0\r\n 10\r\n10\r\n 20\r\n2\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\nvalue\r\n  2\r\nTAG\r\n 70\r\n0\r\n"
       "  0\r\nSEQEND\r\n  8\r\n0\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 2u);
         EXPECT_EQ(r.primitives()[0].kind, GiKind::kPolyline);
         ASSERT_EQ(r.primitives()[1].kind, GiKind::kText);
         EXPECT_EQ(r.texts()[r.primitives()[1].extra].string, u"value");
         EXPECT_EQ(r.points()[r.primitives()[1].first], (KvGePoint3d{10, 2, 0}));
       }},
      {"a fitted text from its first point to its second",
       "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 40\r\n1\r\n  1\r\nFIT\r\n 72\r\n5\r\n 11\r\n10\r\n 21\r\n10\r\n",
       [&](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         const kovex::GiText& t = r.texts()[r.primitives()[0].extra];
         EXPECT_EQ(r.points()[r.primitives()[0].first], (KvGePoint3d{0, 0, 0}));
         EXPECT_NEAR(t.direction.x, kRoot, 1e-12);
         EXPECT_NEAR(t.direction.y, kRoot, 1e-12);
         EXPECT_EQ(t.height, 1);
         EXPECT_GT(t.widthFactor, 1);  // stretched over its span
       }},
      {"a centred text ends as far right of its alignment point as it starts left",
       "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 40\r\n1\r\n  1\r\nMID\r\n 72\r\n1\r\n 11\r\n10\r\n 21\r\n5\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         const KvGePoint3d at = r.points()[r.primitives()[0].first];
         EXPECT_LT(at.x, 10);
         EXPECT_EQ(at.y, 5);
       }},
      {"a multi-line text broken at \\P and \\N and wrapped at its width, turned",
       "  0\r\nMTEXT\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbMText\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n"
       " 40\r\n1\r\n 41\r\n3\r\n 71\r\n1\r\n  1\r\nA\\PB\\Nwords that wrap\r\n 50\r\n90\r\n",
       [](const GiRecording& r) {
         ASSERT_GE(r.primitives().size(), 5u);  // A, B, and the wrapped words
         EXPECT_EQ(r.texts()[r.primitives()[0].extra].string, u"A");
         EXPECT_EQ(r.texts()[r.primitives()[1].extra].string, u"B");
         const kovex::GiText& t = r.texts()[r.primitives()[0].extra];
         EXPECT_NEAR(t.direction.x, 0, 1e-12);
         EXPECT_NEAR(t.direction.y, 1, 1e-12);
       }},
      {"a kept dimension as its block",
       "  0\r\nDIMENSION\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbDimension\r\n  2\r\nMARK\r\n 10\r\n0\r\n 20\r\n0\r\n"
       " 30\r\n0\r\n 70\r\n0\r\n100\r\nAcDbAlignedDimension\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         EXPECT_EQ(r.points()[r.primitives()[0].first + 1], (KvGePoint3d{1, 1, 0}));
       }},
      {"a kept hatch of edges, filled",
       "  0\r\nHATCH\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbHatch\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n"
       "210\r\n0\r\n220\r\n0\r\n230\r\n1\r\n  2\r\nSOLID\r\n 70\r\n1\r\n 71\r\n0\r\n 91\r\n1\r\n 92\r\n1\r\n 93\r\n3\r\n"
       " 72\r\n1\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n4\r\n 21\r\n0\r\n"
       " 72\r\n2\r\n 10\r\n4\r\n 20\r\n2\r\n 40\r\n2\r\n 50\r\n270\r\n 51\r\n90\r\n 73\r\n1\r\n"
       " 72\r\n1\r\n 10\r\n4\r\n 20\r\n4\r\n 11\r\n0\r\n 21\r\n0\r\n 97\r\n0\r\n 75\r\n0\r\n 76\r\n1\r\n 98\r\n0\r\n",
       [](const GiRecording& r) {
         ASSERT_EQ(r.primitives().size(), 1u);
         const auto& p = r.primitives()[0];
         EXPECT_EQ(p.kind, GiKind::kPolyPolygon);
         EXPECT_EQ(r.traitsOf(p).fill, kKvGiFillAlways);
         double east = 0;
         for (uint32_t i = 0; i < p.count; ++i) east = std::max(east, r.points()[p.first + i].x);
         EXPECT_NEAR(east, 6, 1e-9);  // the arc bulges two east of its chord
       }},
  };
  const std::string block =
      "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\nMARK\r\n 70\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n"
      " 30\r\n0\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 11\r\n1\r\n 21\r\n1\r\n 31\r\n0\r\n"
      "  0\r\nENDBLK\r\n  8\r\n0\r\n  0\r\nENDSEC\r\n";
  for (const Case& c : cases) {
    TempDir dir;
    auto drawing = ReadDrawing(dir, block + "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + c.entities + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    ASSERT_TRUE(drawing) << c.name;
    GiRecording recording;
    DrawModelSpace(*drawing, recording);
    SCOPED_TRACE(c.name);
    c.check(recording);
  }
}

// ---------------------------------------------------------------------------
// Bounded work

TEST(KeptDrawingTest, BlocksWithinBlocksDrawAtMostTheCapAndSaySoOnce) {
  // Each block inserts the next twice, 24 deep: 2^24 lines, beyond the cap.
  std::string blocks = "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n";
  for (int32_t i = 0; i < 24; ++i) {
    const std::string next = "B" + std::to_string(i + 1);
    blocks += "  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\nB" + std::to_string(i) + "\r\n 70\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n";
    for (const char* x : {"0", "1"})
      blocks += "  0\r\nINSERT\r\n  8\r\n0\r\n  2\r\n" + next + "\r\n 10\r\n" + x + "\r\n 20\r\n0\r\n";
    blocks += "  0\r\nENDBLK\r\n  8\r\n0\r\n";
  }
  blocks += "  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\nB24\r\n 70\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n"
            "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n1\r\n 21\r\n1\r\n  0\r\nENDBLK\r\n  8\r\n0\r\n  0\r\nENDSEC\r\n";
  TempDir dir;
  auto drawing = ReadDrawing(dir, blocks + "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nINSERT\r\n  8\r\n0\r\n  2\r\nB0\r\n"
                                        " 10\r\n0\r\n 20\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  ASSERT_TRUE(drawing);
  kovex::ClearTranscript();
  kovex::GiOptions options;
  options.mostCalls = 5000;
  options.mostDrawables = 20000;
  GiRecording recording(options);
  DrawModelSpace(*drawing, recording);
  EXPECT_TRUE(recording.capped());
  EXPECT_LE(recording.primitives().size(), 5000u);
  EXPECT_GT(recording.primitives().size(), 1000u);  // what fits is drawn
  const std::u16string transcript = kovex::Transcript();
  const size_t said = transcript.find(u"what fits is drawn");
  EXPECT_NE(said, std::u16string::npos);
  EXPECT_EQ(transcript.find(u"what fits is drawn", said + 1), std::u16string::npos);
}

TEST(KeptDrawingTest, RecordsThatWouldTakeMoreThanSixteenTimesTheFileAreRefusedButLongPolylinesRead) {
  TempDir dir;
  // 100,000 records of one letter each: an object each would take far more
  // than sixteen times their 400 kB (or the 4 MiB the smallest files get).
  std::string letters = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int32_t i = 0; i < 100000; ++i) letters += "0\nX\n";
  std::u16string error;
  EXPECT_FALSE(ReadDrawing(dir, letters + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n", &error));
  EXPECT_NE(error.find(u"the drawing would take more memory than sixteen times its file"), std::u16string::npos)
      << platform::Utf16ToUtf8(error);
  // A polyline of 60,000 vertices reads whole.
  std::string polyline = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n0\nLWPOLYLINE\n8\n0\n90\n60000\n70\n0\n";
  for (int32_t i = 0; i < 60000; ++i) polyline += "10\n" + std::to_string(i % 10) + "\n20\n1\n";
  auto drawing = ReadDrawing(dir, polyline + "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(drawing);
  KvDbPolyline* read = nullptr;
  ASSERT_EQ(kvdbOpenObject(read, ModelSpace(*drawing).at(0), Kv::kForRead), Kv::eOk);
  EXPECT_EQ(read->numVerts(), 60000u);
  KvGePoint2d last;
  read->getPointAt(59999, last);
  EXPECT_EQ(last.x, 9);
  EXPECT_EQ(last.y, 1);
  read->close();
}

TEST(KeptDrawingTest, DenseDrawingsOfTheHostsEntitiesReadWhileRecordsOfNextToNothingAreRefused) {
  // 12,000 records each, enough to pass the 4 MiB the smallest files get:
  // an R12 file of the host's own entities at their tersest reads whole
  // (the points would take some fourteen times their file), while records
  // that make an object out of next to nothing are refused.
  struct Case {
    const char* name;
    std::string record;
    bool reads;
  } cases[] = {
      {"points with a layer and three coordinates", "0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n0\n", true},
      {"circles of a survey export", "  0\r\nCIRCLE\r\n  8\r\nTREES\r\n 10\r\n512345.5\r\n 20\r\n6123456.25\r\n 40\r\n1.5\r\n", true},
      {"points without coordinates", "0\nPOINT\n8\n0\n", false},
      {"points of one coordinate", "0\nPOINT\n10\n1\n", false},
  };
  constexpr int32_t kRecords = 12000;
  for (const Case& c : cases) {
    TempDir dir;
    std::string file = "0\nSECTION\n2\nENTITIES\n";
    for (int32_t i = 0; i < kRecords; ++i) file += c.record;
    std::u16string error;
    auto drawing = ReadDrawing(dir, file + "0\nENDSEC\n0\nEOF\n", &error);
    if (!c.reads) {
      EXPECT_FALSE(drawing) << c.name;
      EXPECT_NE(error.find(u"the drawing would take more memory than sixteen times its file"), std::u16string::npos)
          << c.name << ": " << platform::Utf16ToUtf8(error);
      continue;
    }
    ASSERT_TRUE(drawing) << c.name << ": " << platform::Utf16ToUtf8(error);
    EXPECT_EQ(ModelSpace(*drawing).size(), static_cast<size_t>(kRecords)) << c.name;
  }
}

TEST(KeptDrawingTest, KeptTextsOfUpToSevenLettersCostNoMoreThanOneLetterAtTheEdgeOfTheBudget) {
  // Points that keep 1,200 extended-data texts, then bare points (each
  // takes more than its share) until the file just fits. The same file
  // with seven-letter texts instead of one-letter ones (the group codes
  // padded, so that bytes and groups stay the same) still reads: a kept
  // text that short is held in its item. Eight letters are held apart and
  // count, and so tip the file over.
  const auto file = [](int32_t letters, int32_t bare) {
    const std::string text = std::string(static_cast<size_t>(letters), 'T');
    const std::string pad(static_cast<size_t>(8 - letters), ' ');
    std::string out = "0\nSECTION\n2\nENTITIES\n";
    for (int32_t i = 0; i < 100; ++i) {
      out += "0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n0\n1001\nACAD\n";
      for (int32_t k = 0; k < 12; ++k) out += pad + "1000\n" + text + "\n";
    }
    for (int32_t i = 0; i < bare; ++i) out += "0\nPOINT\n8\n0\n";
    return out + "0\nENDSEC\n0\nEOF\n";
  };
  TempDir dir;
  const auto reads = [&](int32_t letters, int32_t bare) { return ReadDrawing(dir, file(letters, bare)) != nullptr; };
  ASSERT_EQ(file(1, 10).size(), file(8, 10).size());
  // The most bare points that fit beside one-letter texts.
  int32_t fits = 0, over = 1 << 16;
  ASSERT_TRUE(reads(1, fits));
  ASSERT_FALSE(reads(1, over));
  while (over - fits > 1) {
    const int32_t middle = (fits + over) / 2;
    (reads(1, middle) ? fits : over) = middle;
  }
  EXPECT_TRUE(reads(7, fits));
  std::u16string error;
  EXPECT_FALSE(ReadDrawing(dir, file(8, fits), &error));
  EXPECT_NE(error.find(u"the drawing would take more memory than sixteen times its file"), std::u16string::npos)
      << platform::Utf16ToUtf8(error);
}

TEST(KeptDrawingTest, AProxyOfAClassTheHostDoesNotKnowKeepsItsTypeThroughADxfSave) {
  // A binary drawing whose hatch names a class no one registered, beside a
  // file's list of classes: saved as DXF, the proxy must name its own class
  // in that list, not another's.
  TempDir dir;
  auto typesIn = [](const KvDbDatabase& database) {
    std::map<std::u16string, int32_t> types;
    for (const KvDbObjectId& id : ModelSpace(database)) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      const auto* proxy = KvDbProxyEntity::cast(entity);
      ++types[proxy ? proxy->proxyData().dxfName : entity->isA()->dxfName()];
      entity->close();
    }
    return types;
  };
  KvDbDatabase read(false);
  ASSERT_EQ(read.readDwgFile(U16(KOVEX_TEST_DATA "/kvxd-class-unknown-to-the-host.kvxd")), Kv::eOk);
  ASSERT_EQ(read.saveAs(PathOf(dir, "saved.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  KvDbDatabase again(false);
  ASSERT_EQ(again.readDwgFile(PathOf(dir, "saved.dxf")), Kv::eOk);
  EXPECT_EQ(typesIn(again), typesIn(read));
  EXPECT_EQ(typesIn(read).at(u"HATCH"), 2);
}

TEST(KeptDrawingTest, AnEntityWhoseReactorGroupsDoNotReadIsKeptWholeThroughBothFormats) {
  // A line whose extension dictionary group is damaged: its class cannot
  // read it, nor can the proxy read its owner and reactors. The proxy must
  // still keep every group, so that DXF and KVXD saves bring the line back
  // as it came (it once came back as a proxy of no type and no data).
  TempDir dir;
  const std::string line =
      "  0\r\nLINE\r\n  5\r\nA0\r\n102\r\n{ACAD_XDICTIONARY\r\n360\r\n32\r\n102\r\n\xff\xff\xff}\r\n"
      "100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbLine\r\n 10\r\n0\r\n 20\r\n1\r\n 30\r\n0\r\n"
      " 11\r\n7.5\r\n 21\r\n1\r\n 31\r\n0\r\n";
  auto typesIn = [](const KvDbDatabase& database) {
    std::vector<std::string> types;
    for (const KvDbObjectId& id : ModelSpace(database)) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      const auto* proxy = KvDbProxyEntity::cast(entity);
      types.push_back(platform::Utf16ToUtf8(proxy ? u"proxy " + proxy->proxyData().dxfName : entity->isA()->dxfName()));
      entity->close();
    }
    return types;
  };
  auto drawing = ReadDrawing(dir, DxfWithEntities(line));
  ASSERT_TRUE(drawing);
  const std::vector<std::string> expected{"proxy LINE"};
  ASSERT_EQ(typesIn(*drawing), expected);
  ASSERT_EQ(drawing->saveAs(PathOf(dir, "a.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  ASSERT_EQ(drawing->saveAs(PathOf(dir, "a.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  for (const char* saved : {"a.dxf", "a.kvxd"}) {
    KvDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(PathOf(dir, saved)), Kv::eOk) << saved;
    EXPECT_EQ(typesIn(again), expected) << saved;
    ASSERT_EQ(again.saveAs(PathOf(dir, "b.dxf"), KvDbSaveFormat::kDxf), Kv::eOk) << saved;
    const std::string text = ReadText(dir.path() / "b.dxf");
    EXPECT_NE(text.find("{ACAD_XDICTIONARY"), std::string::npos) << saved;
    EXPECT_NE(text.find("7.5"), std::string::npos) << saved;
  }
}

TEST(KeptDrawingTest, ARecordOfAnUnknownTypeInsidePaperSpaceStaysThereThroughADxfSave) {
  // Read inside the paper-space block, the record names no owner; saved
  // among the entities it must still name paper space (it once came back in
  // model space).
  TempDir dir;
  std::string text = DxfWithEntities("");
  const size_t blocks = text.find("BLOCKS\r\n");
  const size_t paper = text.find("*Paper_Space", blocks);
  ASSERT_NE(paper, std::string::npos);
  text.insert(text.find("  0\r\nENDBLK", paper), "  0\r\nSURVEYMARK\r\n  5\r\nFF1\r\n  8\r\n0\r\n 10\r\n4.5\r\n");
  auto countIn = [](const KvDbDatabase& database, const KvDbObjectId& space) {
    KvDbBlockTableRecord* block = nullptr;
    EXPECT_EQ(kvdbOpenObject(block, space, Kv::kForRead), Kv::eOk);
    if (!block) return size_t{0};
    const size_t count = block->entityIds().size();
    block->close();
    return count;
  };
  auto drawing = ReadDrawing(dir, text);
  ASSERT_TRUE(drawing);
  ASSERT_EQ(countIn(*drawing, drawing->paperSpaceId()), 1u);
  ASSERT_EQ(countIn(*drawing, drawing->modelSpaceId()), 0u);
  ASSERT_EQ(drawing->saveAs(PathOf(dir, "a.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  KvDbDatabase again(false);
  ASSERT_EQ(again.readDwgFile(PathOf(dir, "a.dxf")), Kv::eOk);
  EXPECT_EQ(countIn(again, again.paperSpaceId()), 1u);
  EXPECT_EQ(countIn(again, again.modelSpaceId()), 0u);
}

TEST(KeptDrawingTest, AViewOfABinaryDrawingOfTheFirstFormatKeepsItsGroupsThroughEverySave) {
  // The first binary format filed a named view by its name, its other
  // groups kept as read (FRONT: height 10, centre 5,6, width 20, target
  // 1,2,0, lens 50). It must open, and its view must come out of a DXF save
  // with every group it went in with, whether saved from the old file or
  // after a trip through the new format.
  TempDir dir;
  // The VIEW record's groups in a DXF file, a "code value" string each.
  auto viewIn = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      lines.push_back(line.substr(line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ')));
    }
    std::vector<std::string> groups;
    bool inTable = false, inView = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
      const std::string& code = lines[i];
      const std::string& value = lines[i + 1];
      if (code == "0") {
        if (inView) break;
        inView = inTable && value == "VIEW";
        continue;
      }
      if (code == "2" && value == "VIEW") inTable = true;
      if (inView) groups.push_back(code + " " + value);
    }
    return groups;
  };
  KvDbDatabase old(false);
  ASSERT_EQ(old.readDwgFile(U16(KOVEX_TEST_DATA "/view-format1.kvxd")), Kv::eOk);
  ASSERT_EQ(old.saveAs(PathOf(dir, "old.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  ASSERT_EQ(old.saveAs(PathOf(dir, "new.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  KvDbDatabase renewed(false);
  ASSERT_EQ(renewed.readDwgFile(PathOf(dir, "new.kvxd")), Kv::eOk);
  ASSERT_EQ(renewed.saveAs(PathOf(dir, "renewed.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::vector<std::string> view = viewIn(dir.path() / "old.dxf");
  for (const char* group : {"2 FRONT", "40 10", "10 5", "20 6", "41 20", "31 1", "12 1", "22 2", "42 50"})
    EXPECT_NE(std::find(view.begin(), view.end(), group), view.end()) << group;
  EXPECT_EQ(viewIn(dir.path() / "renewed.dxf"), view);
}

// ---------------------------------------------------------------------------
// Files around the drawing

TEST(KeptDrawingTest, ALineTypeFileWhoseLastNameLineHasNoLineFeedIsRead) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string file;
    Kv::ErrorStatus status;
  } cases[] = {
      {"a name line at the very end", "*DASHED", Kv::eBadFileFormat},
      {"a name line and a comma", "*DASHED,", Kv::eBadFileFormat},
      {"its pattern without a line feed", "*DASHED,__ __\nA,.5,-.25", Kv::eOk},
  };
  for (const Case& c : cases) {
    KvDbDatabase database;
    WriteText(dir.path() / "t.lin", c.file);
    EXPECT_EQ(database.loadLineTypeFile(u"DASHED", PathOf(dir, "t.lin")), c.status) << c.name;
  }
}

TEST(KeptDrawingTest, SavingThroughASymbolicLinkWritesItsTarget) {
  TempDir dir;
  KvDbDatabase database;
  AddLine(database, {0, 0, 0}, {1, 1, 0});
  std::filesystem::create_directory(dir.path() / "real");
  WriteText(dir.path() / "real" / "site.dxf", "old");
  std::filesystem::create_symlink("real/site.dxf", dir.path() / "link.dxf");
  for (const KvDbSaveFormat format : {KvDbSaveFormat::kDxf, KvDbSaveFormat::kKvxd}) {
    ASSERT_EQ(database.saveAs(PathOf(dir, "link.dxf"), format), Kv::eOk);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.dxf"));
    KvDbDatabase back(false);
    EXPECT_EQ(back.readDwgFile(U16((dir.path() / "real" / "site.dxf").string())), Kv::eOk);
    EXPECT_EQ(ModelSpace(back).size(), 1u);
  }
  // Nothing is left beside the target.
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "real")) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
