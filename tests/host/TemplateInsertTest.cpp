// Turning-template insertion: a page block of the internal drawing dragged
// into the host drawing as a block of its own, with its entities converted
// and coloured; and the scrambled block files of the 3D vehicle model.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ExtensionFixture.h"
#include "dwg/DWG_Drawing.h"
#include "host/krx/KRX_TemplateBlocks.h"
#include "host/krx/KRX_TemplateInsert.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"

using namespace extension_test;
namespace fs = std::filesystem;
using testing_support::U16;

namespace {

// An internal drawing with one block "TT" at the origin holding a line, a
// circle, an empty text, an ellipse and a block insert; dropped with the
// fixture.
class TemplatePage {
 public:
  // Fills the page with two entities that have a host counterpart and three that give none, so one
  // insertion shows both outcomes. The text is given a height but no characters.
  TemplatePage() {
    drawing_ = NewDwgDrawing(1);
    block_ = NewDwgBlock(drawing_);
    CopyTosChar("test", __LINE__, &block_->BlockName, u"TT");
    auto* line = NewDwgLine(block_);
    line->StartPt = {0, 0, 0};
    line->EndPt = {40, 0, 0};
    // The colour holds red in its lowest byte, then green, then blue, so 0x0000FF is pure red.
    line->Attribs.RGB = 0x0000FF;
    auto* circle = NewDwgCircle(block_);
    circle->Center = {10, 20, 0};
    circle->Radius = 5;
    circle->Attribs.RGB = 0x336699;
    auto* text = NewDwgText(block_);
    text->Height = 2;
    NewDwgEllipse(block_);
    NewDwgBlockInsert(block_);
  }
  // Only the drawing is dropped: the block and its entities were made inside it, so the pointer
  // from Block() must not be used after the page has gone.
  ~TemplatePage() { DropDwgDrawing(&drawing_); }
  // A copy would hold the same drawing pointer, and the two destructors would drop it twice.
  TemplatePage(const TemplatePage&) = delete;
  TemplatePage& operator=(const TemplatePage&) = delete;
  DwgEntityBlock* Block() const { return block_; }

 private:
  DwgEntityDrawing* drawing_ = nullptr;
  DwgEntityBlock* block_ = nullptr;
};

class TemplateInsertTest : public ExtensionTest {
 protected:
  std::vector<std::u16string> BlockNames() const {
    KvDbBlockTable* table = nullptr;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can stand only in a function
    // returning void.
    EXPECT_EQ(Drawing()->getBlockTable(table, Kv::kForRead), Kv::eOk);
    std::vector<std::u16string> names = table->names();
    table->close();
    return names;
  }
  bool HasBlock(const std::u16string& name) const {
    for (const std::u16string& n : BlockNames())
      if (n == name) return true;
    return false;
  }
  // The block references of model space.
  std::vector<KvDbObjectId> References() const {
    std::vector<KvDbObjectId> found;
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, Drawing()->modelSpaceId(), Kv::kForRead), Kv::eOk);
    for (const KvDbObjectId& id : model->entityIds()) {
      KvDbBlockReference* reference = nullptr;
      // Opening through a block reference pointer fails for an entity of another class, which is
      // how lines, circles and the like are passed over. Only an entity that did open has to be
      // closed.
      if (kvdbOpenObject(reference, id, Kv::kForRead) != Kv::eOk) continue;
      found.push_back(id);
      reference->close();
    }
    model->close();
    return found;
  }
};

TEST_F(TemplateInsertTest, ThePageBecomesAHostBlockReferencedAtTheChosenPoint) {
  TemplatePage page;
  // Seeded with 7 so that a write of 0 or 1 by the insertion would show; the flag has to come back
  // untouched.
  int32_t dontDelete = 7;
  // The first answer only moves the cursor during the drag, the second picks the point. The
  // reference must end at 100,50 and not at the last dragged position 90,40.
  Answer({u":move 90,40", u"100,50"});
  EXPECT_EQ(InsertTemplateDwgBlockIntoDrawing(page.Block(), &dontDelete), 1);
  EXPECT_EQ(dontDelete, 7);
  ASSERT_TRUE(HasBlock(u"TT"));

  KvDbBlockTable* table = nullptr;
  ASSERT_EQ(Drawing()->getBlockTable(table, Kv::kForRead), Kv::eOk);
  KvDbObjectId blockId;
  ASSERT_EQ(table->getAt(u"TT", blockId), Kv::eOk);
  table->close();
  KvDbBlockTableRecord* block = nullptr;
  ASSERT_EQ(kvdbOpenObject(block, blockId, Kv::kForRead), Kv::eOk);
  // The ids are copied out so that the block can be closed before its entities are opened one by
  // one. They keep the order of creation: the line first, then the circle.
  const std::vector<KvDbObjectId> ids = block->entityIds();
  block->close();
  // Only the line and the circle have host counterparts.
  ASSERT_EQ(ids.size(), 2u);
  KvDbLine* line = nullptr;
  ASSERT_EQ(kvdbOpenObject(line, ids[0], Kv::kForRead), Kv::eOk);
  EXPECT_EQ(line->endPoint(), (KvGePoint3d{40, 0, 0}));
  EXPECT_EQ(line->color(), KvCmColor::fromIndex(1));
  line->close();
  KvDbCircle* circle = nullptr;
  ASSERT_EQ(kvdbOpenObject(circle, ids[1], Kv::kForRead), Kv::eOk);
  EXPECT_EQ(circle->radius(), 5);
  // 0x336699 splits into red 0x99, green 0x66 and blue 0x33. No pen has exactly this colour, so it
  // stays a true colour, while the line's pure red became pen 1.
  EXPECT_EQ(circle->color(), KvCmColor::fromRgb(0x99, 0x66, 0x33));
  circle->close();

  const std::vector<KvDbObjectId> references = References();
  ASSERT_EQ(references.size(), 1u);
  KvDbBlockReference* reference = nullptr;
  ASSERT_EQ(kvdbOpenObject(reference, references[0], Kv::kForRead), Kv::eOk);
  EXPECT_EQ(reference->position(), (KvGePoint3d{100, 50, 0}));
  EXPECT_EQ(reference->blockTableRecord(), blockId);
  reference->close();
}

// The arc, the point, the polyline (bulges and closure) and a text with
// its height, turn and width factor each become their host counterpart.
TEST_F(TemplateInsertTest, TheOtherEntitiesBecomeTheirHostCounterparts) {
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  DwgEntityBlock* block = NewDwgBlock(drawing);
  DwgEntityArc* arc = NewDwgArc(block);
  arc->Center = {1, 2, 0};
  arc->Radius = 3;
  arc->StartAngle = 0.5;
  arc->EndAngle = 2.5;
  DwgEntityPoint* point = NewDwgPoint(block);
  point->Center = {4, 5, 0};
  DwgEntityPLine* pline = NewDwgPLine(block);
  pline->PLine.Add(0.0, 0.0, 0.0, 0.0);
  // The last argument is the bulge of the segment that starts at this vertex, the tangent of a
  // quarter of its angle: 1 makes a half circle from (10, 0) to (10, 10).
  pline->PLine.Add(10.0, 0.0, 0.0, 1.0);
  pline->PLine.Add(10.0, 10.0, 0.0, 0.0);
  pline->PLine.Closed = 1;
  DwgEntityText* text = NewDwgText(block);
  CopyTosChar(__FILE__, __LINE__, &text->Text, u"Bus 12");
  text->InsertPoint = {6, 7, 0};
  text->Height = 2.5;
  text->Angle = 0.25;
  text->WidthFactor = 0.8;

  // HostEntityOf hands over a new entity that is never added to a drawing here, so the test has to
  // delete it. Each later reset deletes the one before, and the typed pointer taken from it, such
  // as hostArc, is then no longer valid.
  std::unique_ptr<KvDbEntity> host(HostEntityOf(arc));
  const auto* hostArc = KvDbArc::cast(host.get());
  ASSERT_NE(hostArc, nullptr);
  EXPECT_EQ(hostArc->center(), (KvGePoint3d{1, 2, 0}));
  EXPECT_EQ(hostArc->radius(), 3);
  EXPECT_EQ(hostArc->startAngle(), 0.5);
  EXPECT_EQ(hostArc->endAngle(), 2.5);

  host.reset(HostEntityOf(point));
  const auto* hostPoint = KvDbPoint::cast(host.get());
  ASSERT_NE(hostPoint, nullptr);
  EXPECT_EQ(hostPoint->position(), (KvGePoint3d{4, 5, 0}));

  host.reset(HostEntityOf(pline));
  auto* polyline = KvDbPolyline::cast(host.get());
  ASSERT_NE(polyline, nullptr);
  ASSERT_EQ(polyline->numVerts(), 3u);
  EXPECT_TRUE(polyline->isClosed());
  const double bulges[] = {0.0, 1.0, 0.0};
  const KvGePoint2d corners[] = {{0, 0}, {10, 0}, {10, 10}};
  for (uint32_t i = 0; i < 3; ++i) {
    KvGePoint2d p;
    // Starts at a value no vertex has, so a bulge that was never written cannot pass for the
    // expected 0.
    double bulge = -9;
    ASSERT_EQ(polyline->getPointAt(i, p), Kv::eOk);
    ASSERT_EQ(polyline->getBulgeAt(i, bulge), Kv::eOk);
    EXPECT_EQ(p.x, corners[i].x) << i;
    EXPECT_EQ(p.y, corners[i].y) << i;
    EXPECT_EQ(bulge, bulges[i]) << i;
  }

  host.reset(HostEntityOf(text));
  const auto* hostText = KvDbText::cast(host.get());
  ASSERT_NE(hostText, nullptr);
  EXPECT_EQ(hostText->textString(), u"Bus 12");
  EXPECT_EQ(hostText->position(), (KvGePoint3d{6, 7, 0}));
  EXPECT_EQ(hostText->height(), 2.5);
  EXPECT_EQ(hostText->rotation(), 0.25);
  EXPECT_EQ(hostText->widthFactor(), 0.8);
  host.reset();
  DropDwgDrawing(&drawing);
}

TEST_F(TemplateInsertTest, ColoursTakeAnExactPenElseATrueColour) {
  // Rgb has red in the low byte: 0x030201 is red 1, green 2, blue 3. The uneven bytes would reveal
  // red and blue being swapped, which pure green or an even grey could not.
  const struct {
    const char* Name;
    int32_t Rgb;
    KvCmColor Expected;
  } cases[] = {
      {"pure red is pen 1", 0x0000FF, KvCmColor::fromIndex(1)},
      {"no pen has it", 0x336699, KvCmColor::fromRgb(0x99, 0x66, 0x33)},
      {"pure green is pen 3", 0x00FF00, KvCmColor::fromIndex(3)},
      {"a dark odd grey", 0x030201, KvCmColor::fromRgb(0x01, 0x02, 0x03)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HostColourOfRgb(c.Rgb), c.Expected);
  }
}

TEST_F(TemplateInsertTest, ASecondInsertionTakesTheNextFreeName) {
  TemplatePage page;
  Answer({u"10,10"});
  ASSERT_EQ(InsertTemplateDwgBlockIntoDrawing(page.Block(), nullptr), 1);
  Answer({u"20,10"});
  // The same page again: "TT" is taken by now, so the block goes in as "TT1" instead of reusing or
  // replacing the first one.
  ASSERT_EQ(InsertTemplateDwgBlockIntoDrawing(page.Block(), nullptr), 1);
  EXPECT_TRUE(HasBlock(u"TT1"));
  EXPECT_EQ(References().size(), 2u);
}

TEST_F(TemplateInsertTest, WithEveryNameTakenNothingIsAdded) {
  KvDbBlockTable* table = nullptr;
  ASSERT_EQ(Drawing()->getBlockTable(table, Kv::kForWrite), Kv::eOk);
  ASSERT_TRUE(table->add(u"TT"));
  // Together with "TT" itself this takes 1000 names, the plain one and the suffixes 1 to 999,
  // after which the search for a free name gives up with -1.
  for (int i = 1; i <= 999; ++i) ASSERT_TRUE(table->add(u"TT" + U16(std::to_string(i))));
  table->close();
  // Counted after the names were filled in, so that the comparison below sees only what the
  // insertion adds.
  const size_t before = BlockNames().size();
  TemplatePage page;
  Answer({u"10,10"});
  EXPECT_EQ(InsertTemplateDwgBlockIntoDrawing(page.Block(), nullptr), -1);
  EXPECT_EQ(BlockNames().size(), before);
  EXPECT_TRUE(References().empty());
}

TEST_F(TemplateInsertTest, ACancelledDragInsertsNothing) {
  TemplatePage page;
  const size_t before = BlockNames().size();
  Answer({u":move 5,5", u"^C"});
  // 0 stands for a cancelled drag, apart from 1 for an inserted block and -1 for a failure.
  EXPECT_EQ(InsertTemplateDwgBlockIntoDrawing(page.Block(), nullptr), 0);
  EXPECT_EQ(BlockNames().size(), before);
  EXPECT_TRUE(References().empty());
}

TEST_F(TemplateInsertTest, ThePreviewOutlinesTheExtentsAndFollowsTheCursor) {
  TemplatePage page;
  swpaTemplateInsertJig jig;
  ASSERT_TRUE(jig.Prepare(page.Block()));
  ASSERT_NE(jig.Preview, nullptr);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  CalcBlockExtents(page.Block(), &minX, &minY, &maxX, &maxY);
  // One open run of seven vertices: round the extents from the lower left corner and back to it,
  // then to the insertion point at the origin and on to the lower right corner, which ties the box
  // to the cursor.
  const std::vector<KvGePoint2d> outline = {{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY},
                                            {minX, minY}, {0, 0},       {maxX, minY}};
  ASSERT_EQ(jig.Preview->numVerts(), outline.size());
  // Cancelling leaves the preview where the last sample put it, so its vertices can still be read:
  // each is its starting place shifted by 90,40.
  Answer({u":move 90,40", u"^C"});
  EXPECT_EQ(jig.drag(), KvEdJig::kCancel);
  for (uint32_t i = 0; i < outline.size(); ++i) {
    KvGePoint2d p;
    ASSERT_EQ(jig.Preview->getPointAt(i, p), Kv::eOk);
    EXPECT_NEAR(p.x, outline[i].x + 90, 1e-9) << i;
    EXPECT_NEAR(p.y, outline[i].y + 40, 1e-9) << i;
  }
}

TEST_F(TemplateInsertTest, ASampleAtTheSamePointIsNoChangeUnlessARedrawIsAsked) {
  TemplatePage page;
  swpaTemplateInsertJig jig;
  ASSERT_TRUE(jig.Prepare(page.Block()));
  // Cleared first, since a request left pending would turn the repeated point into a second
  // update.
  Settings->RedrawRequest = 0;
  Answer({u":move 3,4", u":move 3,4", u"^C"});
  jig.drag();
  EXPECT_EQ(kovex::LastDrag().samples, 2);
  EXPECT_EQ(kovex::LastDrag().updates, 1);
  // A pending redraw makes the same point a change, and is cleared.
  Settings->RedrawRequest = 1;
  // The jig still stands at 3,4 from the drag before, so without the request this move would give
  // no update at all.
  Answer({u":move 3,4", u"^C"});
  jig.drag();
  EXPECT_EQ(kovex::LastDrag().updates, 1);
  EXPECT_EQ(Settings->RedrawRequest, 0);
}

// Scrambled block files.
class ScrambleTest : public ::testing::Test {
 protected:
  std::u16string Path(const std::string& name) const { return U16((dir_.path() / name).string()); }
  // Binary mode keeps the platform from translating line ends. The stream is a temporary, closed
  // at the end of the statement, so the bytes are on disk before the scrambling starts.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so presence is checked through Files().
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order. Sorting goes by character code, which puts "A.3db"
    // before "A.dwg".
    std::sort(names.begin(), names.end());
    return names;
  }
  testing_support::TempDir dir_;
};

TEST_F(ScrambleTest, ScramblingTwiceRestoresEveryByte) {
  std::string all;
  // All 256 byte values, among them zero and the line end characters, which a text mode copy could
  // alter or stop at.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  Write("all.bin", all);
  ASSERT_EQ(BlockScrambleCopy(Path("all.3db"), Path("all.bin")), 1);
  EXPECT_NE(Read("all.3db"), all);
  EXPECT_EQ(Read("all.3db").size(), all.size());
  ASSERT_EQ(BlockScrambleCopy(Path("back.bin"), Path("all.3db")), 1);
  EXPECT_EQ(Read("back.bin"), all);
}

TEST_F(ScrambleTest, ACopyOntoItsSourceOrFromNothingIsRefused) {
  Write("a.bin", "abc");
  EXPECT_EQ(BlockScrambleCopy(Path("a.bin"), Path("a.bin")), -1);
  // Names differing only in case count as the same file: on a file system that ignores case,
  // opening the target for writing would empty the source before it was read.
  EXPECT_EQ(BlockScrambleCopy(Path("A.BIN"), Path("a.bin")), -1);
  EXPECT_EQ(Read("a.bin"), "abc");
  EXPECT_EQ(BlockScrambleCopy(Path("b.bin"), Path("missing.bin")), -1);
  EXPECT_EQ(BlockScrambleCopy(Path("none/b.bin"), Path("a.bin")), -1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.bin"}));
}

TEST_F(ScrambleTest, AFolderOfDrawingsGetsScrambledCopies) {
  Write("A.dwg", "first drawing");
  Write("B.DWG", "second drawing");
  Write("C.3db", "old");
  Write("D.3dbx", "kept");
  // The final 1 has the old files of that extension removed first, so C.3db disappears. D.3dbx
  // stays because the extension has to match as a whole, and B.DWG is taken although its extension
  // is in capitals.
  ASSERT_EQ(ScrambleBlockDir(U16(dir_.path().string()), u"3db", 1), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.3db", "A.dwg", "B.3db", "B.DWG", "D.3dbx"}));
  EXPECT_EQ(Read("A.dwg"), "first drawing");
  EXPECT_EQ(Read("B.DWG"), "second drawing");
  ASSERT_EQ(BlockScrambleCopy(Path("A.back"), Path("A.3db")), 1);
  EXPECT_EQ(Read("A.back"), "first drawing");
}

TEST_F(ScrambleTest, ExtensionsThatCouldTouchDrawingsAreRefused) {
  Write("A.dwg", "drawing");
  Write("C.3db", "old");
  // Refused are the drawings' own extension in either case, with or without the dot or behind
  // another one, as well as wildcards, path separators and a lone dot.
  for (const char16_t* extension : {u".dwg", u".DWG", u"dwg", u"*.3db", u"x/y", u"x\\y", u".", u".a.dwg", u"?"}) {
    SCOPED_TRACE(testing_support::U8(extension));
    EXPECT_EQ(ScrambleBlockDir(U16(dir_.path().string()), extension, 1), -1);
    // Removal was asked for, yet C.3db is still there: the refusal comes before anything is
    // deleted.
    EXPECT_EQ(Files(), (std::vector<std::string>{"A.dwg", "C.3db"}));
    EXPECT_EQ(Read("A.dwg"), "drawing");
  }
  // Without an extension the copies are ".3db" ones.
  EXPECT_EQ(ScrambleBlockDir(U16(dir_.path().string()), u"", 0), 1);
  // With 0 as the last argument the older C.3db is left beside the new copy.
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.3db", "A.dwg", "C.3db"}));
}

}  // namespace
