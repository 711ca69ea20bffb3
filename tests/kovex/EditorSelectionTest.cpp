// Selection sets (picks, windows, crossings, the last entity, all), the
// pick-first and gripped sets, the built-in commands over them, grip edits
// and regeneration.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "EditorTestSupport.h"

namespace {

using kovex_test::EditorTest;

// The entities of a selection set.
std::vector<KvDbObjectId> Members(const kv_name set) {
  std::vector<KvDbObjectId> ids;
  int32_t length = 0;
  // A name that holds no set fails here and reads as empty, so an expected empty list is met both
  // by a missing set and by a set without members.
  if (kvedSSLength(set, length) != kKvNormal) return ids;
  for (int32_t i = 0; i < length; ++i) {
    kv_name member;
    KvDbObjectId id;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a vector cannot do.
    EXPECT_EQ(kvedSSName(set, i, member), kKvNormal);
    EXPECT_EQ(kvdbGetObjectId(id, member), Kv::eOk);
    ids.push_back(id);
  }
  return ids;
}

// The pick-first set the host holds now.
std::vector<KvDbObjectId> PickFirst() {
  kv_name gripped, pickFirst;
  kvedSSGetFirst(gripped, pickFirst);
  std::vector<KvDbObjectId> ids = Members(pickFirst);
  // The names are the caller's own to free; the ids were copied out before this.
  kvedSSFree(gripped);
  kvedSSFree(pickFirst);
  return ids;
}

struct SelectCase {
  const char* name;
  // One script line for each answer; the test itself adds the empty line that ends the selection.
  std::vector<std::u16string> answers;
  std::vector<int> expected;  // 0 the line, 1 the circle, 2 the point
};

class SelectTest : public EditorTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectTest, SelectsByItsAnswers) {
  // Appended after the fixture's line and circle, so the point is what "L" finds.
  const KvDbObjectId point = Append(new KvDbPoint({40, 40, 0}));
  const KvDbObjectId entities[] = {line_, circle_, point};
  kovex::ScriptLines().push_back(u"SELECT");
  for (const std::u16string& answer : GetParam().answers) kovex::ScriptLines().push_back(answer);
  kovex::ScriptLines().push_back(u"");
  kovex::RunScript();
  std::vector<KvDbObjectId> expected;
  for (int index : GetParam().expected) expected.push_back(entities[index]);
  // Vectors compare in order, so a case fixes the sequence of the members and not just which they
  // are.
  EXPECT_EQ(PickFirst(), expected) << platform::Utf16ToUtf8(kovex::Transcript());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SelectTest,
    ::testing::Values(SelectCase{"Pick", {u"5,0"}, {0}}, SelectCase{"PickOnNothing", {u"50,50"}, {}},
                      SelectCase{"Last", {u"L"}, {2}}, SelectCase{"All", {u"all"}, {0, 1, 2}},
                      SelectCase{"WindowHoldsOnlyWhatLiesInside", {u"W 17,-3 23,3"}, {1}},
                      SelectCase{"WindowCornersInAnyOrder", {u"W 23,3 -1,-3"}, {0, 1}},
                      SelectCase{"WindowTooSmall", {u"W 18.5,-3 23,3"}, {}},
                      SelectCase{"CrossingTakesWhatItTouches", {u"C 9,-1 19,1"}, {0, 1}},
                      SelectCase{"SeveralAnswersWithoutDuplicates", {u"5,0", u"C 9,-1 11,1", u"L"}, {0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without asking, a set of everything drawn within the pick box (0.3 units
// here) of a point, the topmost (last drawn) first.
TEST_F(EditorTest, ASetAtAPointHoldsEverythingUnderItTheTopmostFirst) {
  // Drawn after the fixture's line and crossing it at (5,0). The point (5,0.2) is on this line and
  // 0.2 from the other, so both are within the box; (5,3) and (2,0) are each 3 units from the
  // other line.
  const KvDbObjectId across = Append(new KvDbLine({5, -5, 0}, {5, 5, 0}));
  const struct {
    const char* Case;
    KvGePoint3d Point;
    std::vector<KvDbObjectId> Expected;
  } cases[] = {
      {"where the lines cross", {5, 0.2, 0}, {across, line_}},
      {"on the later line alone", {5, 3, 0}, {across}},
      {"on the first line alone", {2, 0, 0}, {line_}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    kv_name set = {0, 0};
    ASSERT_EQ(kvedSSGetAtPoint(c.Point, set), kKvNormal);
    EXPECT_EQ(Members(set), c.Expected);
    EXPECT_EQ(kvedSSFree(set), kKvNormal);
  }
  kv_name set = {0, 0};
  // A point with nothing under it gives an error, not an empty set.
  EXPECT_EQ(kvedSSGetAtPoint({50, 50, 0}, set), kKvError);
  // None of the calls above asked or printed anything.
  EXPECT_EQ(kovex::Transcript(), u"");
}

TEST_F(EditorTest, ASelectionAnswerOfTheWrongKindFailsTheScript) {
  EXPECT_EQ(Run({u"SELECT", u"W 1,1"}), kovex::kExitScriptFailed);
  EXPECT_TRUE(Printed(u"\"W 1,1\" is not a window of two points (line 2)."));
  // The script runs out while SELECT still waits for an answer, which fails it too.
  EXPECT_EQ(Run({u"SELECT"}), kovex::kExitScriptFailed);
}

TEST_F(EditorTest, BuiltInsUseThePickFirstSetWithoutAsking) {
  // ERASE gets no answers: had it asked for a selection, the script would have run out and failed.
  EXPECT_EQ(Run({u"SELECT", u"5,0", u"", u"ERASE"}), 0);
  EXPECT_TRUE(line_.isErased());
  EXPECT_FALSE(circle_.isErased());
  EXPECT_TRUE(PickFirst().empty());  // used up
}

TEST_F(EditorTest, ACommandThatDoesNotUseThePickFirstSetClearsIt) {
  // ASKPOINT is registered without the pick-first flag: ERASE asks then.
  EXPECT_EQ(Run({u"SELECT", u"5,0", u"", u"ASKPOINT", u"1,1", u"ERASE", u"20,2", u""}), 0);
  // The line picked by SELECT survives, because ERASE took only its own answer: (20,2) is the top
  // of the circle.
  EXPECT_FALSE(line_.isErased());
  EXPECT_TRUE(circle_.isErased());
}

// A command of the extension's kind (it keeps the pick-first set): it may
// read the sets as its implied selection and then select an object of its
// own as the gripped set, as a drive selects the path it drove.
struct OwnSelectionCase {
  const char* Name;
  const char16_t* Preselect;  // a pick for SELECT; null: nothing selected
  // Whether the command calls kvedSSGetFirst before it sets its own selection.
  bool Reads;
  int Selects;                // 0 the line, 1 the circle
  std::vector<int> Kept;      // the gripped set after the command
};

class OwnSelectionTest : public EditorTest, public ::testing::WithParamInterface<OwnSelectionCase> {
 protected:
  // The command's lambda refers to locals of the test body, so it must not stay registered once
  // that body has returned.
  void TearDown() override {
    kvedRemoveGroup(u"TESTS");
    EditorTest::TearDown();
  }
};

TEST_P(OwnSelectionTest, OutlivesTheCommandOnlyWhenItWasSelectedBefore) {
  const OwnSelectionCase& c = GetParam();
  const KvDbObjectId entities[] = {line_, circle_};
  ASSERT_TRUE(kvedAddCommand(u"TESTS", u"lndcOwn", u"OWN", kKvCmdUsePickSet | kKvCmdRedraw, [&] {
    if (c.Reads) {
      kv_name gripped, pickFirst;
      kvedSSGetFirst(gripped, pickFirst);
      // A first element of 0 means that there is no such set, and so nothing to free.
      if (gripped[0]) kvedSSFree(gripped);
      if (pickFirst[0]) kvedSSFree(pickFirst);
    }
    kv_name entity, set;
    kvdbGetEntityName(entity, entities[c.Selects]);
    // With no set to add to, this makes a new one that holds the entity.
    kvedSSAdd(entity, nullptr, set);
    kvedSSSetFirst(set, nullptr);
    // The host keeps its own copy of the gripped set, so the command frees its name at once.
    kvedSSFree(set);
  }));
  if (c.Preselect) {
    ASSERT_EQ(Run({u"SELECT", c.Preselect, u""}), 0);
  }
  ASSERT_EQ(Run({u"OWN"}), 0);
  kv_name gripped, pickFirst;
  ASSERT_EQ(kvedSSGetFirst(gripped, pickFirst), kKvNormal);
  std::vector<KvDbObjectId> expected;
  for (int index : c.Kept) expected.push_back(entities[index]);
  EXPECT_EQ(Members(gripped), expected);
  EXPECT_EQ(pickFirst[0], 0);
  if (gripped[0]) kvedSSFree(gripped);
  if (pickFirst[0]) kvedSSFree(pickFirst);
}

// Once a command has read the sets, its own selection lasts only if it was selected before: with
// the line picked, gripping the line keeps it, while gripping the circle leaves nothing. A command
// that did not read them keeps its circle although nothing was picked.
INSTANTIATE_TEST_SUITE_P(
    Commands, OwnSelectionTest,
    ::testing::Values(OwnSelectionCase{"AReaderSelectsWhatNothingSelected", nullptr, true, 1, {}},
                      OwnSelectionCase{"AReaderKeepsWhatItWasGiven", u"5,0", true, 0, {0}},
                      OwnSelectionCase{"AReaderReplacesWhatItWasGiven", u"5,0", true, 1, {}},
                      OwnSelectionCase{"ACommandThatDoesNotReadKeepsItsSelection", nullptr, false, 1, {1}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorTest, TheHostsSetsAreCopiesForTheCaller) {
  kv_name set;
  // Two null arguments make an empty set to add to.
  ASSERT_EQ(kvedSSAdd(nullptr, nullptr, set), kKvNormal);
  kv_name entity;
  kvdbGetEntityName(entity, circle_);
  ASSERT_EQ(kvedSSAdd(entity, set, set), kKvNormal);
  // Adding the same entity again succeeds but leaves one member.
  ASSERT_EQ(kvedSSAdd(entity, set, set), kKvNormal);
  EXPECT_EQ(Members(set), std::vector<KvDbObjectId>{circle_});
  // Added to through another name, the set is handed back under that name.
  kv_name named = {};
  ASSERT_EQ(kvedSSAdd(entity, set, named), kKvNormal);
  EXPECT_EQ(Members(named), std::vector<KvDbObjectId>{circle_});
  ASSERT_EQ(kvedSSSetFirst(set, nullptr), kKvNormal);
  // Freed before the gripped set is read back, which shows that the host does not depend on the
  // caller's set.
  kvedSSFree(set);
  kv_name gripped, pickFirst;
  ASSERT_EQ(kvedSSGetFirst(gripped, pickFirst), kKvNormal);
  EXPECT_EQ(Members(gripped), std::vector<KvDbObjectId>{circle_});
  EXPECT_EQ(pickFirst[0], 0);  // no pick-first set
  EXPECT_EQ(kvedSSFree(gripped), kKvNormal);
  // A freed name is refused, by a second free as by kvedSSLength below.
  EXPECT_EQ(kvedSSFree(gripped), kKvError);
  int32_t length = -1;
  EXPECT_EQ(kvedSSLength(gripped, length), kKvError);
  // An entity's name is no set.
  EXPECT_EQ(kvedSSLength(entity, length), kKvError);
}

// ---------------------------------------------------------------------------
// Built-in commands

TEST_F(EditorTest, MoveRotateAndScaleTransformTheSelection) {
  // The window takes the circle alone and moves its centre from (20,0) to (30,0).
  EXPECT_EQ(Run({u"MOVE", u"W 17,-3 23,3", u"", u"0,0", u"10,0"}), 0);
  EXPECT_EQ(Run({u"ROTATE", u"5,0", u"", u"0,0", u"90"}), 0);
  // "L" is the circle, the last entity appended, although the line was changed after it. Scaling
  // by 2 about its own centre keeps the centre and turns radius 2 into 4.
  EXPECT_EQ(Run({u"SCALE", u"L", u"", u"30,0", u"2"}), 0);
  KvDbLine* line = nullptr;
  ASSERT_EQ(kvdbOpenObject(line, line_, Kv::kForRead), Kv::eOk);
  // The quarter turn takes (10,0) to (0,10) with rounding, hence a tolerance here and exact values
  // for the circle.
  EXPECT_LT(line->endPoint().distanceTo({0, 10, 0}), 1e-12);
  line->close();
  KvDbCircle* circle = nullptr;
  ASSERT_EQ(kvdbOpenObject(circle, circle_, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(circle->center(), (KvGePoint3d{30, 0, 0}));
  EXPECT_EQ(circle->radius(), 4);
  circle->close();
  // Each picks what the display shows now: the line is drawn where it went.
  EXPECT_EQ(Run({u"ERASE", u"0,5", u""}), 0);
  EXPECT_TRUE(line_.isErased());
}

TEST_F(EditorTest, AnEntityThatRefusesATransformStaysAndTheScriptGoesOn) {
  EXPECT_EQ(Run({u"ADDCUSTOM", u"60,0", u"SCALE", u"60,0", u"", u"0,0", u"3", u"ASKPOINT", u"1,1"}), 0);
  // A refusal is only printed: the script still returns 0 and reaches ASKPOINT.
  EXPECT_TRUE(Printed(u"refused (136)."));
  EXPECT_TRUE(Printed(u"point (1,1,0) 5100"));
  // The entity is still picked at (60,0), where the refused SCALE left it, and it accepts a plain
  // move.
  EXPECT_EQ(Run({u"MOVE", u"60,0", u"", u"0,0", u"0,5", u"ASKENTITY", u"60,14"}), 0);
  EXPECT_TRUE(Printed(u"entity KvTestEntity 5100"));
}

TEST_F(EditorTest, ExplodeAppendsThePiecesAndErasesTheOriginal) {
  KvDbBlockTable* blocks = nullptr;
  ASSERT_EQ(db_.getBlockTable(blocks, Kv::kForWrite), Kv::eOk);
  auto* block = new KvDbBlockTableRecord();
  block->setName(u"PAIR");
  KvDbObjectId blockId;
  ASSERT_EQ(blocks->add(blockId, block), Kv::eOk);
  for (KvDbLine* line : {new KvDbLine({0, 0, 0}, {1, 0, 0}), new KvDbLine({0, 1, 0}, {1, 1, 0})}) {
    KvDbObjectId id;
    ASSERT_EQ(block->appendKvDbEntity(id, line), Kv::eOk);
    // Appending leaves the entity open, so each is closed here, then the block and its table,
    // before commands use them.
    line->close();
  }
  block->close();
  blocks->close();
  const KvDbObjectId insert = Append(new KvDbBlockReference({50, 0, 0}, blockId));
  // "L" is the insert and (5,0) the line. The line cannot be exploded, which is reported without
  // stopping the insert's explosion.
  EXPECT_EQ(Run({u"EXPLODE", u"L", u"5,0", u""}), 0);
  EXPECT_TRUE(insert.isErased());
  EXPECT_TRUE(Printed(u"cannot be exploded (2)."));
  EXPECT_EQ(ModelEntities().size(), 4u);  // the line, the circle and two pieces
  KvDbLine* piece = nullptr;
  ASSERT_EQ(kvdbOpenObject(piece, ModelEntities().back(), Kv::kForRead), Kv::eOk);
  // The last piece is the block's second line, from (0,1), shifted by the insert's position
  // (50,0).
  EXPECT_EQ(piece->startPoint(), (KvGePoint3d{50, 1, 0}));
  piece->close();
  // One U takes back the whole command: both pieces go and the insert returns, leaving three
  // entities.
  EXPECT_EQ(Run({u"U"}), 0);
  EXPECT_FALSE(insert.isErased());
  EXPECT_EQ(ModelEntities().size(), 3u);
}

TEST_F(EditorTest, ListPrintsEachSelectedEntity) {
  EXPECT_EQ(Run({u"LIST", u"C -1,-3 23,3", u""}), 0);
  EXPECT_TRUE(PrintedInOrder({u"KvDbLine  Layer: \"0\"", u"KvDbCircle  Layer: \"0\""}));
}

TEST_F(EditorTest, RegenRegeneratesTheDisplayOncePerCommand) {
  for (const char16_t* regen : {u"REGEN", u"._REGEN"}) {
    // These counters run on from command to command, so each pass compares with the values before
    // it. EntityDrawCount is 1 after both passes, so it starts again with each regeneration.
    const kovex::DisplayCounters before = kovex::DisplayCounts();
    EXPECT_EQ(Run({regen}), 0);
    EXPECT_EQ(kovex::DisplayCounts().regenerations, before.regenerations + 1);
    EXPECT_EQ(kovex::DisplayCounts().entityDraws, before.entityDraws + 2);
    EXPECT_EQ(kovex::EntityDrawCount(line_), 1);
    EXPECT_EQ(kovex::EntityDrawCount(circle_), 1);
  }
}

// ---------------------------------------------------------------------------
// Grip edits

TEST_F(EditorTest, GripMoveStretchesAHostEntity) {
  // The view shows 100 units on 1000 pixels, so a pixel is 0.1 units and this pick is 3 and 2
  // pixels off the line's end.
  EXPECT_EQ(Run({u"GRIPMOVE", u"10.3,0.2", u"10,5"}), 0);
  KvDbLine* line = nullptr;
  ASSERT_EQ(kvdbOpenObject(line, line_, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(line->endPoint(), (KvGePoint3d{10, 5, 0}));
  EXPECT_EQ(line->startPoint(), (KvGePoint3d{0, 0, 0}));
  line->close();
  // Beyond GRIPSIZE pixels there is no grip: the command gives up, and the
  // script with it.
  EXPECT_EQ(Run({u"GRIPMOVE", u"0.6,0"}), 3);
  // The point (0.6,0) is on the line, but 6 pixels from the grip at its start.
  EXPECT_TRUE(Printed(u"No grip is there."));
  EXPECT_TRUE(Printed(u"GRIPMOVE failed: the point of line 5 picks no grip."));
}

TEST_F(EditorTest, GripMoveOnACustomEntityCallsItsGripsInOrder) {
  EXPECT_EQ(Run({u"ADDCUSTOM", u"60,0", u"SETVAR", u"GRIPSIZE", u"7", u"GRIPMOVE", u"60,0.5", u"65,0"}), 0);
  // The offset is (5,0,0) and not (5,-0.5,0): it is measured from the grip at (60,0), not from the
  // point that picked it.
  EXPECT_TRUE(PrintedInOrder({u"kvtest: grips unit 0.1 size 7", u"kvtest: grip status 0",
                              u"kvtest: move grips 1 by (5,0,0)", u"kvtest: grip status 1",
                              u"kvtest: grips status 0", u"kvtest: grips status 1"}))
      << platform::Utf16ToUtf8(kovex::Transcript());
  // Without this the "move grips" of the first edit would still be found by the last check.
  kovex::ClearTranscript();
  // ^C in place of the target point cancels the edit but not the script. The grip then gets status
  // 2 where the finished move gave 1, and the entity is still found at its old place.
  EXPECT_EQ(Run({u"GRIPMOVE", u"65,0", u"^C", u"ASKENTITY", u"65,10"}), 0);
  EXPECT_TRUE(PrintedInOrder({u"kvtest: grip status 0", u"kvtest: grip status 2", u"kvtest: grips status 0",
                              u"kvtest: grips status 1", u"entity KvTestEntity 5100"}));
  EXPECT_FALSE(Printed(u"move grips"));
}

}  // namespace
