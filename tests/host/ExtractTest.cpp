// Host entities read into records of the internal drawing: texts and their
// line breaks, polylines, splines, circles and arcs, blocks and model space
// of the working drawing, and drawing files with their layers.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ExtensionFixture.h"
#include "dwg/DWG_Drawing.h"
#include "host/krx/KRX_Extract.h"
#include "kovex/kvdbents.h"

using namespace extension_test;
namespace fs = std::filesystem;
using testing_support::U16;

namespace {

// The records of one extraction, freed with the service that frees them.
struct Records {
  // Both ends start null and are handed by address to the extraction calls, which fill them. Pass
  // Records by reference: a copy would hold the same two pointers, and its destructor would
  // release the same list a second time.
  void* First = nullptr;
  void* Last = nullptr;
  // Runs as well for a test that extracted nothing, with both ends still null.
  ~Records() { _impReleaseExtractedData(&First, &Last); }
  // Follows the Next links from First and leaves Last unused. The link is read through the common
  // header, so records of different kinds can stand in one list.
  std::vector<void*> All() const {
    std::vector<void*> all;
    for (void* item = First; item; item = HeaderOf(item)->Next) all.push_back(item);
    return all;
  }
};

// Extracts one entity that is not in any database.
template <typename T>
void Extract(T* entity, Records* records, int32_t* missed = nullptr, double mm = 0.0) {
  // An EXPECT and not an ASSERT, so that a failure still reaches the delete below. The entity is
  // gone when this returns, so whatever a test compares later has to come from the record, and
  // callers must not touch the entity again.
  EXPECT_EQ(ExtractDataFromEntity(entity, missed, &records->First, &records->Last, mm), 1);
  delete entity;
}

// Gives the one text record of the list, still owned by records, or null when the list holds
// another number of records or another kind. A wrong kind is not reported here, which is why
// callers assert on the result before reading it.
const DwgEntityText* TextOf(const Records& records) {
  const std::vector<void*> all = records.All();
  EXPECT_EQ(all.size(), 1u);
  // The list hands out untyped pointers, so the StructID has to be checked before the cast below.
  if (all.size() != 1 || HeaderOf(all[0])->StructID != kStructIdDwgEntityText) return nullptr;
  return static_cast<const DwgEntityText*>(all[0]);
}

// Works as TextOf does, for polyline records. Lines, points and splines are read through it too,
// since they arrive as polylines.
const DwgEntityPLine* PolylineOf(const Records& records) {
  const std::vector<void*> all = records.All();
  EXPECT_EQ(all.size(), 1u);
  if (all.size() != 1 || HeaderOf(all[0])->StructID != kStructIdDwgEntityPLine) return nullptr;
  return static_cast<const DwgEntityPLine*>(all[0]);
}

// Counts by walking the chain, so an empty polyline gives 0.
int32_t Vertices(const sPLine& line) {
  int32_t n = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++n;
  return n;
}

using ExtractTest = ExtensionTest;

// Takes the two steps in turn: the height gives the number of lines, then the text is broken into
// that many. The 23 characters of the six words in three shares put the ideal breaks near 7.7 and
// 15.3. Blanks stand at 7 and 15, and each gives way to a line break.
TEST_F(ExtractTest, MultiLineTextsBreakAtTheBlanksNearestEqualShares) {
  const std::u16string six = u"aaa bbb ccc ddd eee fff";
  const struct {
    const char* Name;
    std::u16string Contents;
    double Heights;  // the text's height in text heights
    std::u16string Expected;
  } cases[] = {
      {"less than two lines tall", six, 2.7, six},
      {"three lines", six, 4.2, u"aaa bbb\r\nccc ddd\r\neee fff"},
      {"three lines without blanks", u"aaaaaaaaaaaaaaaaaaaaa", 4.2, u"aaaaaaaaaaaaaaaaaaaaa"},
      {"more lines than blanks", u"aaa bbb", 14.0, u"aaa\r\nbbb"},
      {"two lines, the blank right of the middle wins", u"ab cd ef", 2.8, u"ab cd\r\nef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The text height is 1.0, so Heights is also the total height: 2.7 stays one line, 2.8 gives
    // two and 4.2 three.
    const int32_t lines = MTextLineCount(c.Contents, 1.0, c.Heights * 1.0);
    EXPECT_EQ(MTextRecordText(c.Contents, lines), c.Expected);
  }
  // A height that is no number gives one line.
  for (double height : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) EXPECT_EQ(MTextLineCount(six, height, 4.2), 1);
  // Here the total height is the bad value, where the loop above varied the text height.
  EXPECT_EQ(MTextLineCount(six, 1.0, std::nan("")), 1);
}

TEST_F(ExtractTest, TheNearestBlankIsFoundFromBothSides) {
  const struct {
    std::u16string Text;
    // Both are character indexes. In "abc de f" the blanks stand at 3 and 6, so an ideal of 5
    // finds 6, one away instead of two. An answer of 0 means that no blank was found, also for an
    // ideal beyond the end of the text.
    size_t Ideal, Expected;
  } cases[] = {
      {u"ab cd", 2, 2}, {u"abc de f", 5, 6}, {u"a bc d", 3, 4}, {u"abcdef", 3, 0}, {u"abc", 7, 0}, {u"", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindClosestSpace(c.Text, c.Ideal), c.Expected) << testing_support::U8(c.Text);
}

TEST_F(ExtractTest, TextsAreCutToWhatARecordKeeps) {
  Records single;
  auto* text = new KvDbText();
  text->setTextString(std::u16string(300, u'x'));
  text->setPosition({1, 2, 3});
  text->setHeight(2.5);
  text->setRotation(0.5);
  Extract(text, &single);
  const DwgEntityText* record = TextOf(single);
  ASSERT_NE(record, nullptr);
  // Of the 300 characters 249 are kept; the rest are dropped without a failure status.
  EXPECT_EQ(std::u16string(sCharPtr(record->Text)), std::u16string(249, u'x'));
  EXPECT_EQ(record->InsertPoint.z, 3.0);
  EXPECT_EQ(record->Height, 2.5);
  EXPECT_EQ(record->Angle, 0.5);

  // An empty text leaves a record without text, and reads no more of the
  // text: no place, height or rotation; an empty multi-line text none at all.
  Records empty;
  auto* blank = new KvDbText();
  // Place, height and rotation are set to values other than zero, so that the zeros expected below
  // show they were not read.
  blank->setPosition({1, 2, 3});
  blank->setHeight(2.5);
  blank->setRotation(0.5);
  Extract(blank, &empty);
  ASSERT_NE(TextOf(empty), nullptr);
  // The record's text pointer itself is null; it does not point to an empty string, so readers
  // must test it first.
  EXPECT_EQ(TextOf(empty)->Text, nullptr);
  EXPECT_EQ(TextOf(empty)->InsertPoint.x, 0.0);
  EXPECT_EQ(TextOf(empty)->InsertPoint.y, 0.0);
  EXPECT_EQ(TextOf(empty)->InsertPoint.z, 0.0);
  EXPECT_EQ(TextOf(empty)->Height, 0.0);
  EXPECT_EQ(TextOf(empty)->Angle, 0.0);
  Records none;
  Extract(new KvDbMText(), &none);
  EXPECT_TRUE(none.All().empty());

  // A multi-line text of three lines through the host's entity.
  Records broken;
  auto* mtext = new KvDbMText();
  mtext->setContents(std::u16string(600, u'a') + u" b");
  mtext->setTextHeight(1.0);
  Extract(mtext, &broken);
  ASSERT_NE(TextOf(broken), nullptr);
  // The 602 characters are cut at the same 249 as a single-line text.
  EXPECT_EQ(sCharLen(TextOf(broken)->Text), 249);
}

TEST_F(ExtractTest, CurvesBecomePolylinesCirclesAndArcs) {
  Records lines;
  Extract(new KvDbLine({0, 0, 0}, {3, 4, 0}), &lines);
  ASSERT_NE(PolylineOf(lines), nullptr);
  EXPECT_EQ(Vertices(PolylineOf(lines)->PLine), 2);

  Records empty;
  auto* closed = new KvDbPolyline();
  // The closed flag is set on a polyline without vertices, and the record is expected to come out
  // open.
  closed->setClosed(true);
  Extract(closed, &empty);
  ASSERT_NE(PolylineOf(empty), nullptr);
  EXPECT_EQ(Vertices(PolylineOf(empty)->PLine), 0);
  EXPECT_EQ(PolylineOf(empty)->PLine.Closed, 0);

  Records bulged;
  auto* polyline = new KvDbPolyline();
  polyline->addVertexAt(0, {0, 0}, 0.5);
  polyline->addVertexAt(1, {10, 0}, 0.0);
  polyline->addVertexAt(2, {10, 10}, 0.0);
  polyline->setClosed(true);
  Extract(polyline, &bulged);
  ASSERT_NE(PolylineOf(bulged), nullptr);
  EXPECT_EQ(Vertices(PolylineOf(bulged)->PLine), 3);
  EXPECT_EQ(PolylineOf(bulged)->PLine.FirstVertex->Bulge, 0.5);
  // Closing is carried by the flag: the three vertices stay three, and the first is not repeated
  // at the end.
  EXPECT_EQ(PolylineOf(bulged)->PLine.Closed, 1);

  Records point;
  // A point has no record kind of its own here: it becomes a polyline with a single vertex.
  Extract(new KvDbPoint({7, 8, 9}), &point);
  ASSERT_NE(PolylineOf(point), nullptr);
  EXPECT_EQ(Vertices(PolylineOf(point)->PLine), 1);

  Records circle;
  Extract(new KvDbCircle({1, 1, 0}, {0, 0, 1}, 5), &circle);
  ASSERT_EQ(circle.All().size(), 1u);
  EXPECT_EQ(HeaderOf(circle.First)->StructID, kStructIdDwgEntityCircle);
  EXPECT_EQ(static_cast<DwgEntityCircle*>(circle.First)->Radius, 5.0);

  Records arc;
  Extract(new KvDbArc({0, 0, 0}, 2, 0.25, 1.5), &arc);
  ASSERT_EQ(arc.All().size(), 1u);
  const auto* record = static_cast<DwgEntityArc*>(arc.First);
  EXPECT_EQ(record->Header.StructID, kStructIdDwgEntityArc);
  // The angles arrive just as the entity was given them, with no conversion.
  EXPECT_EQ(record->StartAngle, 0.25);
  EXPECT_EQ(record->EndAngle, 1.5);
}

// A spline along the x axis whose parameter is its length: the host's
// measuring of a spline's length is left out, so that many points cost
// little.
class StraightSpline : public KvDbSpline {
 public:
  explicit StraightSpline(double length) : length_(length) {}
  Kv::ErrorStatus getStartParam(double& param) const override {
    param = 0;
    return Kv::eOk;
  }
  Kv::ErrorStatus getEndParam(double& param) const override {
    param = length_;
    return Kv::eOk;
  }
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override {
    // Parameters outside 0 to the length are refused, so a sample past the end yields no point.
    if (param < 0 || param > length_) return Kv::eInvalidInput;
    point = {param, 0, 0};
    return Kv::eOk;
  }
  Kv::ErrorStatus getDistAtParam(double param, double& dist) const override {
    dist = param;
    return Kv::eOk;
  }
  Kv::ErrorStatus getParamAtDist(double dist, double& param) const override {
    param = dist;
    // The parameter is written in either case; the status alone tells that the distance lies off
    // the curve.
    return dist < 0 || dist > length_ ? Kv::eInvalidInput : Kv::eOk;
  }

 private:
  double length_;
};

TEST_F(ExtractTest, ASplineIsSampledEveryFifteenMillimetresAtMost502Points) {
  const struct {
    const char* Name;
    // Mm is the length of a millimetre in drawing units, so the step is 15 * Mm. With 1.0, a
    // length of 100 has room for six steps; with 0.001 the step is 0.015, and more than 6600 steps
    // run into the cap of 500.
    double Length, Mm;
    // Written as the two end points plus the points between them.
    int32_t Expected;
  } cases[] = {
      {"short", 100.0, 1.0, 2 + 6},           // 15, 30 ... 90 between the ends
      {"in metres", 100.0, 0.001, 2 + 500},   // a point every 15 mm: capped
      {"a millimetre of 0 counts as a unit", 31.0, 0.0, 2 + 2},
      {"a step on the end adds no point", 30.0, 1.0, 2 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Records records;
    Extract(new StraightSpline(c.Length), &records, nullptr, c.Mm);
    ASSERT_NE(PolylineOf(records), nullptr);
    EXPECT_EQ(Vertices(PolylineOf(records)->PLine), c.Expected);
    // The last vertex lies on the end of the curve even when the cap cuts the inner points short.
    EXPECT_EQ(PolylineOf(records)->PLine.LastVertex->x, c.Length);
  }
  // A spline of the host's own, fitted through three points.
  Records fitted;
  auto* spline = new KvDbSpline();
  ASSERT_EQ(spline->setFitData({{0, 0, 0}, {15, 0, 0}, {31, 0, 0}}, 3), Kv::eOk);
  Extract(spline, &fitted, nullptr, 1.0);
  ASSERT_NE(PolylineOf(fitted), nullptr);
  // The curve is 31 long, so 15 and 30 fall between the ends.
  EXPECT_EQ(Vertices(PolylineOf(fitted)->PLine), 2 + 2);
  // Compared with a tolerance, because this end point comes from the host's own curve and not from
  // the exact arithmetic of StraightSpline.
  EXPECT_NEAR(PolylineOf(fitted)->PLine.LastVertex->x, 31.0, 1e-6);
}

TEST_F(ExtractTest, BlockReferencesAreSkippedAndOtherKindsMissed) {
  Records records;
  int32_t missed = 0;
  // Neither entity leaves a record, and Extract expects 1 for both. The missed counter is what
  // tells a deliberate skip from a kind that cannot be read.
  Extract(new KvDbBlockReference({0, 0, 0}, KvDbObjectId{}), &records, &missed);
  EXPECT_EQ(missed, 0);
  Extract(new KvDbHatch(), &records, &missed);
  EXPECT_EQ(missed, 1);
  EXPECT_TRUE(records.All().empty());
}

// A drawing file with layers "A" (two lines) and "EMPTY".
std::u16string WriteLayeredDrawing(const fs::path& path) {
  KvDbDatabase drawing(true, true);
  KvDbLayerTable* layers = nullptr;
  EXPECT_EQ(drawing.getLayerTable(layers, Kv::kForWrite), Kv::eOk);
  layers->add(u"A");
  layers->add(u"EMPTY");
  KvDbObjectId a;
  // The lines are assigned to their layer by id, so the id is fetched while the table is still
  // open.
  layers->getAt(u"A", a);
  layers->close();
  KvDbBlockTableRecord* model = nullptr;
  EXPECT_EQ(kvdbOpenObject(model, drawing.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  for (double y : {0.0, 5.0}) {
    auto* line = new KvDbLine({0, y, 0}, {10, y, 0});
    line->setLayer(a);
    model->appendKvDbEntity(line);
    // Closed and not deleted, unlike the loose entities given to Extract: this one now belongs to
    // the drawing.
    line->close();
  }
  model->close();
  const std::u16string file = U16(path.string());
  EXPECT_EQ(drawing.saveAs(file, KvDbSaveFormat::kDxf), Kv::eOk);
  return file;
}

TEST_F(ExtractTest, ADrawingFileBecomesAnInternalDrawing) {
  testing_support::TempDir dir;
  const std::u16string file = WriteLayeredDrawing(dir.path() / "layers.dxf");
  DwgEntityDrawing* drawing = ReadDrawingFile(file.c_str(), 1.0);
  ASSERT_NE(drawing, nullptr);
  DwgLayer* a = FindDwgLayer(drawing, u"A");
  ASSERT_NE(a, nullptr);
  // A layer is carried over even when no entity lies on it.
  EXPECT_NE(FindDwgLayer(drawing, u"EMPTY"), nullptr);
  // Layers are compared by pointer: each entity refers to the drawing's own layer object. Whatever
  // is not on "A" goes to the second counter, so a stray entity would show.
  int32_t onA = 0, others = 0;
  for (void* item = WorldViewPtr(drawing)->Entities.Head; item; item = HeaderOf(item)->Next)
    ++(static_cast<DwgEntity*>(item)->Attribs.Layer == a ? onA : others);
  EXPECT_EQ(onA, 2);
  EXPECT_EQ(others, 0);
  DropDwgDrawing(&drawing);

  // The file's layers and one layer's entities through the file services.
  void* opened = OpenDrawingFileForDataExtraction(file.c_str());
  ASSERT_NE(opened, nullptr);
  Records layers;
  EXPECT_EQ(ExtractLayersFromDrawingFile(opened, &layers.First, &layers.Last), 1);
  std::vector<std::u16string> names;
  // Layers come in the same kind of linked list as entities, so Records walks and frees them too.
  for (void* item : layers.All()) names.push_back(sCharPtr(static_cast<DwgLayer*>(item)->LayerName));
  EXPECT_NE(std::find(names.begin(), names.end(), u"EMPTY"), names.end());
  Records empty, onLayerA;
  int32_t missed = 0;
  // An empty layer is a success with an empty list. The unknown layer "B" below answers the same,
  // so the status does not tell the two apart.
  EXPECT_EQ(ExtractDataFromDrawingFile(opened, u"EMPTY", &missed, &empty.First, &empty.Last, 1.0), 1);
  EXPECT_TRUE(empty.All().empty());
  EXPECT_EQ(ExtractDataFromDrawingFile(opened, u"A", &missed, &onLayerA.First, &onLayerA.Last, 1.0), 1);
  EXPECT_EQ(onLayerA.All().size(), 2u);
  // The host knows its layers by name regardless of case.
  Records onLayerALower;
  EXPECT_EQ(ExtractDataFromDrawingFile(opened, u"a", &missed, &onLayerALower.First, &onLayerALower.Last, 1.0), 1);
  EXPECT_EQ(onLayerALower.All().size(), 2u);
  Records noSuchLayer;
  EXPECT_EQ(ExtractDataFromDrawingFile(opened, u"B", &missed, &noSuchLayer.First, &noSuchLayer.Last, 1.0), 1);
  EXPECT_TRUE(noSuchLayer.All().empty());
  // The opened file serves all the extractions above and is closed after the last of them.
  EXPECT_EQ(CloseDrawingFileAfterDataExtraction(opened), 1);
}

TEST_F(ExtractTest, AnUnreadableFileGivesNothing) {
  testing_support::TempDir dir;
  const fs::path bad = dir.path() / "bad.dwg";
  std::FILE* file = std::fopen(bad.string().c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("0\nSECTION\n2\nNOTHING", file);
  // Closing flushes the text to disk before the file is read.
  std::fclose(file);
  EXPECT_EQ(ReadDrawingFile(U16(bad.string()).c_str(), 1.0), nullptr);
  EXPECT_EQ(ReadDrawingFile(U16((dir.path() / "missing.dwg").string()).c_str(), 1.0), nullptr);
  EXPECT_EQ(OpenDrawingFileForDataExtraction(nullptr), nullptr);
}

TEST_F(ExtractTest, ModelSpaceAndBlocksOfTheWorkingDrawing) {
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, Drawing()->modelSpaceId(), Kv::kForWrite), Kv::eOk);
  auto* circle = new KvDbCircle({0, 0, 0}, {0, 0, 1}, 1);
  model->appendKvDbEntity(circle);
  // The circle and the model space are closed before the extraction reads the same model space.
  circle->close();
  model->close();
  Records records;
  EXPECT_EQ(ExtractDataFromDrawing(CurrentDrawingSettingsPtr(), &records.First, &records.Last, 1.0), 1);
  // A count of 1 relies on the fixture's drawing starting with an empty model space.
  ASSERT_EQ(records.All().size(), 1u);
  EXPECT_EQ(HeaderOf(records.First)->StructID, kStructIdDwgEntityCircle);
  Records none;
  // An unknown block name counts as success with no records, like an unknown layer.
  EXPECT_EQ(ExtractDataFromBlock(CurrentDrawingSettingsPtr(), u"NoSuchBlock", &none.First, &none.Last, 1.0), 1);
  EXPECT_TRUE(none.All().empty());
  // Without both list ends nothing is read.
  EXPECT_EQ(ExtractDataFromDrawing(CurrentDrawingSettingsPtr(), &none.First, nullptr, 1.0), 1);
  EXPECT_TRUE(none.All().empty());
}

}  // namespace
