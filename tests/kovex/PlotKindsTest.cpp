// What the plot draws of other programs' drawings: every copy of an insert
// with rows and columns, the signs texts and dimensions name by control
// codes, and a bound on the vertices drawn that says so when met.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KovexTestSupport.h"
#include "TestSupport.h"
#include "kovex/girecording.h"
#include "platform/text.h"

namespace {

using kovex::GiRecording;
using kovex_test::ReadText;
using kovex_test::WriteText;
using testing_support::TempDir;
using testing_support::U16;

// Checks what a drawing shows by recording it instead of making a picture, so that positions,
// strings and vertex counts can be compared directly. Small DXF texts built in the tests go
// through ReadDrawing into a database, and DrawModelSpace hands the entities of its model space to
// a GiRecording. The tests then look at the recording's primitives, points and texts. Each case
// has its own directory, database and recording, but the transcript is shared, so the test of the
// vertex bound clears it before drawing.
std::unique_ptr<KvDbDatabase> ReadDrawing(const TempDir& dir, const std::string& text) {
  WriteText(dir.path() / "in.dxf", text);
  auto database = std::make_unique<KvDbDatabase>(false);
  // A fatal assertion cannot be used in a function that returns a value, so a failed read is
  // reported with the reader's message and the database is returned all the same.
  EXPECT_EQ(database->readDwgFile(U16((dir.path() / "in.dxf").string())), Kv::eOk)
      << platform::Utf16ToUtf8(database->lastFileError());
  return database;
}

// Returns nothing because ASSERT_EQ needs that. A failed assertion leaves only this function, and
// the calling test goes on with what was recorded so far.
void DrawModelSpace(const KvDbDatabase& database, GiRecording& recording) {
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead), Kv::eOk);
  // The ids are copied out so that the block record can be closed before its entities are opened
  // and drawn.
  const std::vector<KvDbObjectId> ids = model->entityIds();
  model->close();
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
    recording.drawEntity(*entity);
    entity->close();
  }
}

// A block of one line from (0, 0) to (1, 1), then the entities.
std::string WithBlock(const std::string& blockEntities, const std::string& entities) {
  // The block is named MARK and has its base point at the origin, so an insert places the block's
  // geometry without a further shift. Inserts refer to it by that name in group 2.
  return "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\nMARK\r\n 70\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n"
         " 30\r\n0\r\n" +
         blockEntities + "  0\r\nENDBLK\r\n  8\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + entities +
         "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

// The line starts at the block's origin, so the first point recorded for a copy is the position of
// that copy.
const std::string kMarkLine =
    "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 11\r\n1\r\n 21\r\n1\r\n 31\r\n0\r\n";

TEST(PlotKindsTest, AnInsertWithRowsAndColumnsDrawsEveryCopy) {
  // In the insert's groups, 70 and 71 count columns and rows, 44 and 45 are the distances between
  // them, and 50 is the turn in degrees. A count of 0 draws one copy, just as 1 does.
  const struct {
    const char* name;
    std::string groups;  // of the insert, after its block's name
    // For the quarter turn at (1,2), a column step of (10,0) becomes (0,10) and a row step of
    // (0,5) becomes (-5,0), which gives (1,12), (-4,2) and (-4,12). With the normal (0,0,-1) the
    // insert's x axis points to -x, so the second column lies at -10.
    std::vector<KvGePoint2d> starts;  // of the copies' lines, row by row
  } cases[] = {
      {"3 columns 10 apart, 2 rows 5 apart",
       " 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n3\r\n 71\r\n2\r\n 44\r\n10\r\n 45\r\n5\r\n",
       {{0, 0}, {10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}}},
      // Turned a quarter: the columns run north, the rows west.
      {"turned a quarter", " 10\r\n1\r\n 20\r\n2\r\n 30\r\n0\r\n 50\r\n90\r\n 70\r\n2\r\n 71\r\n2\r\n 44\r\n10\r\n 45\r\n5\r\n",
       {{1, 2}, {1, 12}, {-4, 2}, {-4, 12}}},
      // Facing down, as a mirror writes it: the columns run west.
      {"facing down", " 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n2\r\n 71\r\n1\r\n 44\r\n10\r\n210\r\n0\r\n220\r\n0\r\n230\r\n-1\r\n",
       {{0, 0}, {-10, 0}}},
      {"1 x 1", " 10\r\n3\r\n 20\r\n4\r\n 30\r\n0\r\n 70\r\n1\r\n 71\r\n1\r\n 44\r\n10\r\n 45\r\n5\r\n", {{3, 4}}},
      {"no count", " 10\r\n3\r\n 20\r\n4\r\n 30\r\n0\r\n 70\r\n0\r\n 71\r\n0\r\n", {{3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto drawing = ReadDrawing(dir, WithBlock(kMarkLine, "  0\r\nINSERT\r\n  5\r\nC0\r\n  8\r\n0\r\n  2\r\nMARK\r\n" + c.groups));
    GiRecording recording;
    DrawModelSpace(*drawing, recording);
    // Fatal because the loop below indexes the primitives by the number of expected starts.
    ASSERT_EQ(recording.primitives().size(), c.starts.size());
    for (size_t i = 0; i < c.starts.size(); ++i) {
      // A primitive does not hold its points; its first is an index into the recording's common
      // list of points.
      const KvGePoint3d start = recording.points()[recording.primitives()[i].first];
      EXPECT_NEAR(start.x, c.starts[i].x, 1e-9) << i;
      EXPECT_NEAR(start.y, c.starts[i].y, 1e-9) << i;
    }
  }
  // The array is saved as it came, and through KVXD too.
  TempDir dir;
  // Uses the first case again, from DXF to KVXD and back to DXF, so that counts and distances must
  // survive both formats.
  auto drawing = ReadDrawing(dir, WithBlock(kMarkLine, "  0\r\nINSERT\r\n  5\r\nC0\r\n  8\r\n0\r\n  2\r\nMARK\r\n" +
                                                           cases[0].groups));
  ASSERT_EQ(drawing->saveAs(U16((dir.path() / "saved.kvxd").string()), KvDbSaveFormat::kKvxd), Kv::eOk);
  KvDbDatabase back(false);
  ASSERT_EQ(back.readDwgFile(U16((dir.path() / "saved.kvxd").string())), Kv::eOk);
  ASSERT_EQ(back.saveAs(U16((dir.path() / "saved.dxf").string()), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::string saved = ReadText(dir.path() / "saved.dxf");
  const size_t insert = saved.find("  5\r\nC0\r\n");
  ASSERT_NE(insert, std::string::npos);
  // The search stops at the next record, so that equal groups elsewhere in the file cannot satisfy
  // it. The insert is found by its handle, C0, and the four groups must follow one another in this
  // order.
  EXPECT_NE(saved.substr(insert, saved.find("  0\r\n", insert) - insert).find(" 70\r\n3\r\n 71\r\n2\r\n 44\r\n10\r\n 45\r\n5\r\n"),
            std::string::npos);
}

TEST(PlotKindsTest, ControlCodesDrawAsTheirSigns) {
  // The codes work in either case: %%d is the degree sign, %%c the diameter sign, %%p plus-minus,
  // and %%% a single percent sign, so 100%%% shows as 100%. Percent signs that start no known code
  // are kept.
  const struct {
    const char* name;
    std::string entities;
    std::u16string shown;
  } cases[] = {
      {"text", "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n45%%d %%c10 %%p0.5 100%%% %%D%%C%%P\r\n",
       u"45\u00B0 \u230010 \u00B10.5 100% \u00B0\u2300\u00B1"},
      {"multi-line text", "  0\r\nMTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n%%c20\r\n",
       u"\u230020"},
      {"a code it does not know stays", "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n%%x 50%\r\n",
       u"%%x 50%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto drawing = ReadDrawing(dir, WithBlock(kMarkLine, c.entities));
    GiRecording recording;
    DrawModelSpace(*drawing, recording);
    // The block MARK is defined but not inserted here, so the only thing drawn is the text itself.
    ASSERT_EQ(recording.texts().size(), 1u);
    EXPECT_EQ(recording.texts()[0].string, c.shown);
  }
  // A dimension shows its block: its text's codes are signs too.
  TempDir dir;
  // The dimension names its block *D1 in group 2. Exactly one text is expected, the block's, so
  // the dimension must add none of its own.
  auto drawing = ReadDrawing(
      dir, "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\n*D1\r\n 70\r\n1\r\n 10\r\n0\r\n 20\r\n0\r\n"
           " 30\r\n0\r\n  0\r\nMTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n%%c12\r\n"
           "  0\r\nENDBLK\r\n  8\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nDIMENSION\r\n"
           "  8\r\n0\r\n  2\r\n*D1\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  GiRecording recording;
  DrawModelSpace(*drawing, recording);
  ASSERT_EQ(recording.texts().size(), 1u);
  EXPECT_EQ(recording.texts()[0].string, u"\u230012");
}

// One polyline of many vertices, and blocks within blocks of many lines: the
// bound counts vertices; what passes it is left out and the transcript
// names the bound once.
TEST(PlotKindsTest, TheBoundOnWhatIsDrawnCountsVertices) {
  auto polyline = [](int32_t vertices) {
    std::string text = "  0\r\nLWPOLYLINE\r\n  8\r\n0\r\n 90\r\n" + std::to_string(vertices) + "\r\n 70\r\n0\r\n";
    for (int32_t i = 0; i < vertices; ++i) text += " 10\r\n" + std::to_string(i) + "\r\n 20\r\n0\r\n";
    return text;
  };
  // Each block inserts the next twice, 12 deep: 4,096 lines of 2 vertices.
  std::string blocks;
  // A block refers to the next one before the file has defined it, so the reader must resolve
  // names that come later. Each level doubles the copies: 2 to the power 12 is 4,096.
  for (int32_t i = 0; i < 12; ++i) {
    blocks += "  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\nB" + std::to_string(i) + "\r\n 70\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n";
    for (const char* x : {"0", "1"})
      blocks += "  0\r\nINSERT\r\n  8\r\n0\r\n  2\r\nB" + std::to_string(i + 1) + "\r\n 10\r\n" + x + "\r\n 20\r\n0\r\n";
    blocks += "  0\r\nENDBLK\r\n  8\r\n0\r\n";
  }
  // B12 ends the chain: it holds the line and inserts nothing.
  blocks += "  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\nB12\r\n 70\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n" + kMarkLine +
            "  0\r\nENDBLK\r\n  8\r\n0\r\n";
  const std::string fanOut = "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n" + blocks +
                             "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nINSERT\r\n  8\r\n0\r\n  2\r\nB0\r\n"
                             " 10\r\n0\r\n 20\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  auto entities = [](const std::string& text) {
    return "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + text + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  };
  // The bound itself is still allowed, but one vertex more leaves out the whole polyline instead
  // of cutting it short. After that, even ten vertices that would fit are not drawn. In the nested
  // blocks, 500 lines of 2 vertices fill the bound of 1,000 and the rest is left out.
  const struct {
    const char* name;
    std::string drawing;
    bool capped;
    size_t vertices;  // drawn
  } cases[] = {
      {"a polyline of as many vertices as the bound", entities(polyline(1000)), false, 1000},
      {"a polyline of one vertex more", entities(polyline(1001)), true, 0},
      {"a polyline within the bound after one that is not", entities(polyline(1001) + polyline(10)), true, 0},
      {"blocks within blocks of 8,192 vertices", fanOut, true, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto drawing = ReadDrawing(dir, c.drawing);
    // Cleared after reading, so that the checks below see only what drawing this case reports and
    // no message from the case before.
    kovex::ClearTranscript();
    kovex::GiOptions options;
    options.mostVertices = 1000;
    GiRecording recording(options);
    DrawModelSpace(*drawing, recording);
    EXPECT_EQ(recording.capped(), c.capped);
    EXPECT_EQ(recording.points().size(), c.vertices);
    const std::string transcript = platform::Utf16ToUtf8(kovex::Transcript());
    const std::string said = "more than 1000 vertices); what fits is drawn.";
    EXPECT_EQ(transcript.find(said) != std::string::npos, c.capped) << transcript;
    // The first and last places found agree only when the message stands there once or not at all,
    // so this holds for the cases within the bound too.
    EXPECT_EQ(transcript.find(said), transcript.rfind(said));
    // Passing the bound must not be reported as geometry that is not finite.
    EXPECT_EQ(transcript.find("not finite"), std::string::npos) << transcript;
  }
}

}  // namespace
