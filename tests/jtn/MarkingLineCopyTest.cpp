// A junction's marking lines copied with the junction, relinked after
// reading, and named for display: a copied line belongs to the copy (its
// junction, its identifier and the copy's own arm), keeps its polylines with
// their hatching and leaves the overrides and the host's handle behind; a
// relinked line finds its standard entry by identifier, kind and sub-kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_Transform.h"

namespace {

using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// Gives the lines in list order, which the tests rely on when they take the first copied line for
// the first one created. The pointers are borrowed from the junction and end with it.
std::vector<Linage*> Lines(const Junction* junction) {
  std::vector<Linage*> out;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next)
    out.push_back(static_cast<Linage*>(item));
  return out;
}

// The successor is read from the header belonging to each item, not from the item itself, so a
// piece must still be allocated when the walk steps past it.
std::vector<const LinagePolyline*> Pieces(const Linage* line) {
  std::vector<const LinagePolyline*> out;
  for (const void* p = line->Polylines.Head; p; p = HeaderOf(p)->Next)
    out.push_back(static_cast<const LinagePolyline*>(p));
  return out;
}

// Holds two junctions built by the same fixture call, so that an arm of the source has a
// counterpart with the same ArmIndex in the copy. Only the source gets a marking standard, and the
// tests fill it through Entry.
class MarkingLineCopyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    source_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
    copy_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(source_);
    ASSERT_TRUE(copy_);
    source_->HostData.DrawingSettings = copy_->HostData.DrawingSettings = drawing_->Settings();
    // The two identifiers differ so that a line's EntityID tells which junction it belongs to.
    source_->HostData.ID = 7001;
    copy_->HostData.ID = 7002;
    standard_ = roundabout_steps::AttachBlankStandard(source_.get());
  }
  void TearDown() override {
    // The order matters: lines point to entries of the standard and the junctions hold the
    // drawing's settings, so the junctions go first, then the entries, the standard and the
    // drawing.
    source_.reset();
    copy_.reset();
    // TearDown also runs after a failed assertion in SetUp, when no standard may have been
    // attached yet. The entries are freed separately, before the object whose list holds them.
    if (standard_) DropLinageStandardList(&standard_->JunctionLinageStandard.Entries, "MarkingLineCopyTest", __LINE__);
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // Adds a visible entry at the tail of the source's standard and returns a borrowed pointer that
  // is good until TearDown. The type, sub-type and identifier are the three values by which a line
  // finds its entry again.
  DesignStandard_Linage* Entry(int32_t type, int32_t subType, int32_t id) {
    DesignStandard_Linage* entry = nullptr;
    EXPECT_EQ(NewLinageStandard(&entry, nullptr, "MarkingLineCopyTest", __LINE__), 1);
    entry->Type = type;
    entry->SubType = subType;
    entry->ID = id;
    entry->Flags = kLinageEntryVisible;
    CopyTosChar("MarkingLineCopyTest", __LINE__, &entry->Name, u"Marking");
    AddToLList(entry, &standard_->JunctionLinageStandard.Entries);
    return entry;
  }
  JunctionArm* SourceArm(int32_t i) const { return source_->ArmTable[i].Arm; }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction source_;
  OwnedJunction copy_;
  roundabout_steps::OwnedStandard standard_;
};

TEST_F(MarkingLineCopyTest, ACopiedLineBelongsToTheCopyAndKeepsItsHatchedPolylines) {
  Linage* armLine = FindOrCreateArmLinage(source_.get(), SourceArm(1), Entry(104, 0, 11), true, "T", __LINE__);
  // Passing no arm makes a line of the whole junction, which is marked by a SubEntityID of -1.
  Linage* wideLine = FindOrCreateArmLinage(source_.get(), nullptr, Entry(201, 0, 12), true, "T", __LINE__);
  ASSERT_TRUE(armLine && wideLine);
  ASSERT_EQ(armLine->EntityID, 7001);
  ASSERT_EQ(wideLine->SubEntityID, -1);
  LinagePolyline* piece = AddLinagePolyline(armLine);
  ASSERT_TRUE(piece);
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{4 * kMetre, 0, 0}, sPoint{4 * kMetre, 3 * kMetre, 0}})
    sPLine::Add(&piece->PLine, &p);
  // Both override bits are set here, but only the type override gets a value. This lets the checks
  // below tell the bits, which the copy keeps, from the values, which it resets to 0.
  piece->Flags = kLinagePieceHatched | kLinagePieceTypeOverride | kLinagePieceSubTypeOverride;
  piece->HatchStyle = 20053;
  piece->HatchShadeFactor = 0.5;
  piece->HatchOffsetAngle = 0.25;
  piece->TypeOverride = 103;
  piece->SegmentCode = 9;
  piece->HostHandle[0] = u'h';

  ASSERT_EQ(CloneJunctionLinage(copy_.get(), source_.get(), "T", __LINE__), 1);
  const std::vector<Linage*> copied = Lines(copy_.get());
  ASSERT_EQ(copied.size(), 2u);
  for (const Linage* line : copied) {
    EXPECT_NE(line, armLine);
    EXPECT_NE(line, wideLine);
    EXPECT_EQ(line->Junction, copy_.get());
    EXPECT_EQ(line->EntityID, 7002) << line->Type;
  }
  // The copy keeps the order of the source, so the arm's line of type 104 comes first and the
  // junction-wide line second.
  const Linage* a = copied[0];
  ASSERT_EQ(a->Type, 104);
  // The arm is looked up in the copy by the source arm's ArmIndex. The pointer must differ from
  // the source's arm, or the copied line would still hang on the other junction.
  const JunctionArm* expectedArm = FindArmById(copy_.get(), SourceArm(1)->ArmIndex);
  ASSERT_TRUE(expectedArm);
  EXPECT_NE(expectedArm, SourceArm(1));
  EXPECT_EQ(a->Arm, expectedArm);
  EXPECT_EQ(copied[1]->Arm, nullptr);
  EXPECT_EQ(sCharString(a->Name), u"Marking");
  EXPECT_NE(a->Name, armLine->Name);  // its own text

  const std::vector<const LinagePolyline*> pieces = Pieces(a);
  ASSERT_EQ(pieces.size(), 1u);
  const LinagePolyline* c = pieces[0];
  EXPECT_EQ(c->Flags, kLinagePieceHatched | kLinagePieceTypeOverride | kLinagePieceSubTypeOverride);
  EXPECT_EQ(c->HatchStyle, 20053);
  EXPECT_EQ(c->HatchShadeFactor, 0.5);
  EXPECT_EQ(c->HatchOffsetAngle, 0.25);
  EXPECT_EQ(c->TypeOverride, 0);
  EXPECT_EQ(c->SegmentCode, 0);
  EXPECT_EQ(c->HostHandle[0], u'\0');
  ASSERT_EQ(sPLine::Vertexes(&c->PLine), 3);
  EXPECT_EQ(c->PLine.LastVertex->x, 4 * kMetre);
  EXPECT_EQ(c->PLine.LastVertex->y, 3 * kMetre);
  // The vertices must be the copy's own as well. With a shared list, moving or freeing the
  // markings of one junction would reach into the other.
  EXPECT_NE(c->PLine.FirstVertex, piece->PLine.FirstVertex);
}

TEST_F(MarkingLineCopyTest, RelinkingFindsTheEntryByIdentifierKindAndSubKind) {
  DesignStandard_Linage* matching = Entry(204, 102, 21);
  Linage* line = FindOrCreateArmLinage(source_.get(), SourceArm(2), matching, true, "T", __LINE__);
  Linage* wide = FindOrCreateArmLinage(source_.get(), nullptr, Entry(201, 0, 22), true, "T", __LINE__);
  ASSERT_TRUE(line && wide);
  // As read back from a file: no links, the identifier of the drawing it
  // was saved in.
  struct Case {
    const char* Name;
    int32_t StandardID, SubType;
    bool Linked;
  };
  for (const Case& c : {Case{"same entry", 21, 102, true}, Case{"another sub-kind", 21, 103, false},
                        Case{"another identifier", 23, 102, false}}) {
    SCOPED_TRACE(c.Name);
    // The links are cleared before each case, so a pointer found in an earlier round cannot pass
    // for a result of this one. The identifier 99 belongs to neither junction, so 7001 afterwards
    // must come from relinking.
    for (Linage* l : {line, wide}) {
      l->Junction = nullptr;
      l->Arm = nullptr;
      l->Standard = nullptr;
      l->EntityID = 99;
    }
    // Only this line is varied. The junction-wide line keeps its identifier 22 throughout and has
    // to be linked in every case, also when its neighbour finds no entry.
    line->StandardID = c.StandardID;
    line->SubType = c.SubType;
    // A line without a matching entry is not an error: the call still answers 1 and leaves that
    // line's Standard null.
    ASSERT_EQ(RelinkLinageStandards(source_.get()), 1);
    EXPECT_EQ(line->Standard, c.Linked ? matching : nullptr);
    EXPECT_EQ(line->Junction, source_.get());
    // The arm, junction and identifier are restored even in the two cases where no entry matches,
    // so they do not depend on the standard being found.
    EXPECT_EQ(line->Arm, SourceArm(2));
    EXPECT_EQ(line->EntityID, 7001);
    EXPECT_EQ(wide->Arm, nullptr);
    EXPECT_EQ(wide->EntityID, 7001);
    // The entry with identifier 22 was added last and is therefore the tail of the list.
    EXPECT_EQ(wide->Standard, static_cast<DesignStandard_Linage*>(standard_->JunctionLinageStandard.Entries.Tail));
  }
}

TEST_F(MarkingLineCopyTest, AJunctionWideLineIsNamedByJunctionLineAndKind) {
  CopyTosChar("T", __LINE__, &source_->HostData.Title, u"Ring Road");
  Linage* wide = FindOrCreateArmLinage(source_.get(), nullptr, Entry(201, 0, 31), true, "T", __LINE__);
  ASSERT_TRUE(wide);
  // The buffer starts with other text, so the checks also show that it is overwritten and not
  // appended to.
  char16_t text[128] = u"stale";
  GetLinageDisplayName(wide, text, 128);
  EXPECT_EQ(std::u16string(text), u"Ring Road - Marking [Central Roundel]");
  // A kind without a name leaves the brackets empty.
  wide->Type = 2;
  GetLinageDisplayName(wide, text, 128);
  EXPECT_EQ(std::u16string(text), u"Ring Road - Marking []");
  // Cut to the buffer, ended.
  char16_t shortText[5] = u"xxxx";
  // Five characters leave room for four and the terminator, so "Ring Road - ..." is cut to "Ring".
  GetLinageDisplayName(wide, shortText, 5);
  EXPECT_EQ(std::u16string(shortText), u"Ring");
  // A buffer of one character holds the empty text and nothing is written
  // beyond it; without a line the buffer is emptied.
  struct {
    char16_t text[1];
    // Lies directly behind the one-character buffer, so a terminator written one place too far
    // would replace the 'y'. It has its own terminator so that it can be read as a string.
    char16_t after[2];
  } tight = {{u'x'}, {u'y', u'\0'}};
  GetLinageDisplayName(wide, tight.text, 1);
  EXPECT_EQ(tight.text[0], u'\0');
  EXPECT_EQ(std::u16string(tight.after), u"y");
  GetLinageDisplayName(nullptr, text, 128);
  EXPECT_EQ(std::u16string(text), u"");
}

// The second of three polylines cannot be allocated while its line is
// copied: the copy is made all the same and leaves that polyline out (the
// next calculation builds it again), and the junction copy keeps both of its
// lines with the user's settings.
int32_t gPieceAllocations = 0;
// Answers true to refuse an allocation. The counter stands last in the condition, so it moves only
// for polylines of exactly this size; vertices and lines are not counted. Only a count of 2 is
// refused, and the third polyline is allocated again.
bool FailSecondPiece(int32_t structId, int32_t size) {
  return structId == kStructIdLinagePolyline && size == static_cast<int32_t>(sizeof(LinagePolyline)) &&
         ++gPieceAllocations == 2;
}

TEST_F(MarkingLineCopyTest, APolylineThatCannotBeCopiedIsLeftOutAndTheLineIsCopied) {
  Linage* line = FindOrCreateArmLinage(source_.get(), SourceArm(1), Entry(100, 0, 41), true, "T", __LINE__);
  // This second line follows the one with the failing polyline and shows that the copying carries
  // on after it.
  ASSERT_TRUE(FindOrCreateArmLinage(source_.get(), SourceArm(2), Entry(101, 0, 42), true, "T", __LINE__));
  ASSERT_TRUE(line);
  line->LateralOffset = 0.25 * kMetre;
  // Piece k ends at k metres, so its last vertex tells which piece it is: ends at 1 m and 3 m mean
  // that the second is missing.
  for (int32_t k = 1; k <= 3; ++k) {
    LinagePolyline* piece = AddLinagePolyline(line);
    ASSERT_TRUE(piece);
    sPLine::Add(&piece->PLine, 0, 0);
    sPLine::Add(&piece->PLine, k * kMetre, 0);
  }
  // The count starts after the source's own three pieces have been made, so that the second
  // allocation counted is the second piece of the copy.
  gPieceAllocations = 0;
  SetAllocationFailureHook(FailSecondPiece);
  const int32_t cloned = CloneJunctionLinage(copy_.get(), source_.get(), "T", __LINE__);
  // The hook is removed before anything is checked, because a failed ASSERT leaves the test at
  // once and would otherwise leave the hook in place.
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(cloned, 1);
  const std::vector<Linage*> copied = Lines(copy_.get());
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0]->LateralOffset, 0.25 * kMetre);
  std::vector<double> ends;
  for (const LinagePolyline* piece : Pieces(copied[0])) ends.push_back(piece->PLine.LastVertex->x);
  EXPECT_EQ(ends, (std::vector<double>{1 * kMetre, 3 * kMetre}));
}

// Freeing nothing is not a failure.
TEST_F(MarkingLineCopyTest, FreeingAMissingListOfEntriesAnswersOne) {
  EXPECT_EQ(DropLinageStandardList(nullptr, "T", __LINE__), 1);
  EXPECT_EQ(DropLinageList(nullptr), 1);
}

// A marking line's polylines move with a live junction; an erased junction
// and a missing matrix leave them where they are.
TEST_F(MarkingLineCopyTest, MarkingsMoveOnlyWithALiveJunction) {
  Linage* line = FindOrCreateArmLinage(source_.get(), SourceArm(1), Entry(100, 0, 51), true, "T", __LINE__);
  ASSERT_TRUE(line);
  LinagePolyline* piece = AddLinagePolyline(line);
  ASSERT_TRUE(piece);
  sPLine::Add(&piece->PLine, 0, 0);
  sPLine::Add(&piece->PLine, 1 * kMetre, 0);
  sMatrix m;
  MatrixInit(&m);
  MatrixTranslate(&m, 5 * kMetre, 2 * kMetre, 0);
  // The slot stands in for the host's answer on whether an entity is erased; 1 means erased. It is
  // cleared again before the results are checked.
  StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, [](CorvaldCadEntity*, int32_t) { return 1; });
  const int32_t erased = TransformLinage(source_.get(), &m);
  ClearSlot<slot::IsCorvaldCadEntityErased>(Settings);
  EXPECT_EQ(erased, -1);
  EXPECT_EQ(piece->PLine.FirstVertex->x, 0);
  EXPECT_EQ(piece->PLine.FirstVertex->y, 0);
  StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, [](CorvaldCadEntity*, int32_t) { return 0; });
  // The junction now counts as live, so the -1 can only be due to the missing matrix.
  EXPECT_EQ(TransformLinage(source_.get(), nullptr), -1);
  EXPECT_EQ(piece->PLine.FirstVertex->x, 0);
  EXPECT_EQ(TransformLinage(source_.get(), &m), 1);
  ClearSlot<slot::IsCorvaldCadEntityErased>(Settings);
  EXPECT_EQ(piece->PLine.FirstVertex->x, 5 * kMetre);
  EXPECT_EQ(piece->PLine.FirstVertex->y, 2 * kMetre);
  // Both ends move by the same 5 m: the start from 0 to 5 m and the end from 1 m to 6 m. The
  // refused calls before have added nothing.
  EXPECT_EQ(piece->PLine.LastVertex->x, 6 * kMetre);
}

}  // namespace
