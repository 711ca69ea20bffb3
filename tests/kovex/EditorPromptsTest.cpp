// Prompts answered by script lines through kvtest's prompt commands, snaps,
// the user coordinate system and the entity systems of normals, and the
// script's failures and bounds.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "EditorTestSupport.h"

// Present in builds with AddressSanitizer, whose heap mallinfo2 does not see.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// The bytes the heap has handed out and not taken back.
size_t HeapInUse() {
  // The weak symbol has a null address when the sanitizer is not linked in, so this tests for the
  // function before calling it.
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
  const struct mallinfo2 info = mallinfo2();
  // Large blocks are mapped on their own and counted in hblkhd, not in uordblks. Without the
  // second term a script's text of many megabytes could be missed.
  return info.uordblks + info.hblkhd;
}

using kovex_test::EditorTest;

struct PromptCase {
  const char* name;
  std::vector<std::u16string> lines;
  // Expected after "kvtest: ". The number that ends it is the prompt's status: 5100 with a value,
  // 5000 for an empty line, -5002 for ^C, -5005 for a keyword and -5001 when the answer cannot be
  // used.
  std::u16string printed;
};

// The cases whose answer the command cannot use: the command gives up, which
// ends the script (exit 3) with this line.
const struct {
  // Must equal the name of a PromptCase, for that is how AnswersThePrompt finds the line. A name
  // that matches none would go unnoticed here, and the case would then expect exit 0.
  const char* name;
  // The pick cases follow from the variables' starting values: VIEWSIZE 100 over a screen 1000
  // high is 0.1 a pixel, and a PICKBOX of 3 reaches 0.3. A pick 0.25 off the line finds it, one
  // 0.35 off does not.
  std::u16string line;
} kFailures[] = {
    {"String1025IsRefused", u"ASKSTRING failed: the answer (line 2) has more than 1,024 characters."},
    {"PickOnNothing", u"ASKENTITY failed: \"50,50\" (line 2) picks nothing."},
    {"PickOutsideThePickBox", u"ASKENTITY failed: \"5,0.35\" (line 2) picks nothing."},
    {"SnapMissing", u"ASKPOINT failed: \"END 50,50\" (line 2) finds no snap point."},
};

class PromptTest : public EditorTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, AnswersThePrompt) {
  // Stays null for a case that is not in kFailures, and then decides both the exit code expected
  // and whether a failure line is looked for.
  const std::u16string* failure = nullptr;
  for (const auto& f : kFailures)
    if (std::string_view(f.name) == GetParam().name) failure = &f.line;
  for (const std::u16string& line : GetParam().lines) kovex::ScriptLines().push_back(line);
  EXPECT_EQ(kovex::RunScript(), failure ? 3 : 0) << platform::Utf16ToUtf8(kovex::Transcript());
  EXPECT_TRUE(Printed(u"kvtest: " + GetParam().printed)) << platform::Utf16ToUtf8(kovex::Transcript());
  if (failure) {
    // The line breaks on both sides make sure that the message stands as a whole line and not as
    // part of a longer one.
    EXPECT_TRUE(Printed(u"\n" + *failure + u"\n")) << platform::Utf16ToUtf8(kovex::Transcript());
  }
}

// The longest string a prompt takes, and one character more.
const std::u16string kLong1024(1024, u'x');
const std::u16string kLong1025(1025, u'x');

INSTANTIATE_TEST_SUITE_P(
    Answers, PromptTest,
    ::testing::Values(
        PromptCase{"Point", {u"ASKPOINT", u"3,4"}, u"point (3,4,0) 5100"},
        PromptCase{"PointWithZ", {u"ASKPOINT", u"3,4,-2.5"}, u"point (3,4,-2.5) 5100"},
        PromptCase{"RelativeToTheLastPoint", {u"ASKPOINT", u"3,4", u"ASKPOINT", u"@1,1"}, u"point (4,5,0) 5100"},
        PromptCase{"Enter", {u"ASKPOINT", u""}, u"point (0,0,0) 5000"},
        PromptCase{"Cancel", {u"ASKPOINT", u"^C"}, u"point (0,0,0) -5002"},
        PromptCase{"KeywordReadsBackTheGlobalEntry", {u"ASKPOINT", u"beta"}, u"point (0,0,0) -5005 \"Beta\""},
        PromptCase{"UnderscoreMatchesTheGlobalList", {u"ASKPOINT", u"_ALPHA"}, u"point (0,0,0) -5005 \"Alpha\""},
        PromptCase{"KeywordPrompt", {u"ASKKWORD", u"BETA"}, u"keyword \"Beta\" 5100"},
        PromptCase{"ALocalKeywordReadsBackItsGlobalName", {u"ASKKWORDNAMED", u"zwei"}, u"keyword \"Two\" 5100"},
        PromptCase{"AnUnderscoreNamesTheGlobalWord", {u"ASKKWORDNAMED", u"_one"}, u"keyword \"One\" 5100"},
        PromptCase{"DistanceTyped", {u"ASKDIST", u"5"}, u"distance 5 5100"},
        PromptCase{"DistanceToAPoint", {u"ASKDIST", u"3,4"}, u"distance 5 5100"},
        PromptCase{"AngleTyped", {u"ASKANGLE", u"30"}, u"angle 0.523598775598 5100"},
        PromptCase{"AngleClockwise", {u"SETVAR", u"ANGDIR", u"1", u"ASKANGLE", u"30"}, u"angle 5.75958653158 5100"},
        PromptCase{"AngleOfAPointFromAngbase",
                   {u"SETVAR", u"ANGBASE", u"90", u"ASKANGLE", u"0,-1"},
                   u"angle 3.14159265359 5100"},
        PromptCase{"OrientationFromTheXAxis",
                   {u"SETVAR", u"ANGBASE", u"90", u"ASKORIENT", u"30"},
                   u"orientation 2.09439510239 5100"},
        PromptCase{"StringKeepsBlanks", {u"ASKSTRING", u"a  b "}, u"string \"a  b \" 5 5100"},
        PromptCase{"String1024", {u"ASKSTRING", kLong1024}, u"string \"" + kLong1024 + u"\" 1024 5100"},
        PromptCase{"String1025IsRefused", {u"ASKSTRING", kLong1025}, u"string \"\" 0 -5001"},
        PromptCase{"PickOnNothing", {u"ASKENTITY", u"50,50"}, u"entity none -5001"},
        PromptCase{"PickWithinThePickBox", {u"ASKENTITY", u"5,0.25"}, u"entity KvDbLine 5100"},
        PromptCase{"PickOutsideThePickBox", {u"ASKENTITY", u"5,0.35"}, u"entity none -5001"},
        PromptCase{"LastEntity", {u"ASKENTITY", u"L"}, u"entity KvDbCircle 5100"},
        PromptCase{"SnapEnd", {u"ASKPOINT", u"END 9,0"}, u"point (10,0,0) 5100"},
        PromptCase{"SnapMid", {u"ASKPOINT", u"MID 2,0"}, u"point (5,0,0) 5100"},
        PromptCase{"SnapCentre", {u"ASKPOINT", u"cen 22,0"}, u"point (20,0,0) 5100"},
        PromptCase{"SnapNearest", {u"ASKPOINT", u"NEA 3,0.02"}, u"point (3,0,0) 5100"},
        PromptCase{"SnapMissing", {u"ASKPOINT", u"END 50,50"}, u"point (0,0,0) -5001"},
        PromptCase{"TransparentSetvarThenAskAgain",
                   {u"ASKPOINT", u"'SETVAR", u"PICKBOX", u"4", u"1,2"},
                   u"point (1,2,0) 5100"},
        PromptCase{"CursorMovesAreForDragsOnly", {u"ASKPOINT", u":move 9,9", u"1,2"}, u"point (1,2,0) 5100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, ASnapAsksTheEntitiesInThePickBoxWithThePickAndTheLastPoint) {
  // The perpendicular snap finds nothing: the last command gives up.
  EXPECT_EQ(Run({u"ADDCUSTOM", u"60,0", u"ASKPOINT", u"1,2", u"ASKPOINT", u"CEN 61,1", u"ASKPOINT", u"PER 61,1"}), 3);
  // The last point handed to the entity is that of the prompt before: (1,2,0) was typed, and
  // (60,0,0) is what the centre snap found, not the pick (61,1,0).
  EXPECT_TRUE(PrintedInOrder({u"kvtest: snap mode 3 pick (61,1,0) last (1,2,0)", u"kvtest: point (60,0,0) 5100",
                              u"kvtest: snap mode 8 pick (61,1,0) last (60,0,0)", u"kvtest: point (0,0,0) -5001"}))
      << platform::Utf16ToUtf8(kovex::Transcript());
}

TEST_F(EditorTest, TransparentSetvarChangesTheVariableWhileThePromptWaits) {
  // The quoted SETVAR takes the two lines after it, and then the waiting ASKPOINT takes "1,2".
  EXPECT_EQ(Run({u"ASKPOINT", u"'SETVAR", u"PICKBOX", u"4", u"1,2"}), 0);
  KvEdValue value;
  ASSERT_EQ(kvedGetVar(u"PICKBOX", value), kKvNormal);
  EXPECT_EQ(std::get<int16_t>(value), 4);
}

TEST_F(EditorTest, PointsAreTypedInTheUserCoordinateSystem) {
  // Origin at (100,0), turned a quarter: the UCS's x axis is the world's y.
  kovex::SetUcs({100, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  // (1,0) is the origin plus one along the world's y, (100,1,0). The relative (0,1) is one along
  // this system's y, the world's -x, and gives (99,1,0).
  EXPECT_EQ(Run({u"ASKPOINT", u"1,0", u"ASKPOINT", u"@0,1"}), 0);
  EXPECT_TRUE(PrintedInOrder({u"point (100,1,0) 5100", u"point (99,1,0) 5100"}));
}

// ---------------------------------------------------------------------------
// Coordinate systems

struct Ucs {
  KvGePoint3d origin;
  // Need not be unit vectors, as (1,1,0) below shows, but are perpendicular. There is no field for
  // z, which follows from the two.
  KvGeVector3d x, y;
};

TEST_F(EditorTest, UcsAndEntitySystemsRoundTrip) {
  // The cases cover the world itself, a turn with an offset, axes longer than 1, a system standing
  // upright and an origin far enough out for rounding to show.
  const Ucs systems[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {{100, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
      {{-3, 7.5, 2}, {1, 1, 0}, {-1, 1, 0}},
      {{5, 5, 5}, {0, 0, 1}, {1, 0, 0}},
      {{1e6, -2e6, 3}, {0.6, 0, 0.8}, {0, 1, 0}},
  };
  const KvGePoint3d points[] = {{0, 0, 0}, {1, 2, 3}, {-1e5, 4e4, -7}, {0.125, -0.5, 1e-3}};
  for (const Ucs& ucs : systems) {
    kovex::SetUcs(ucs.origin, ucs.x, ucs.y);
    for (const KvGePoint3d& p : points) {
      // A point is turned and moved by the origin, a vector only turned, so both kinds have to
      // come back to the same coordinates.
      for (bool vector : {false, true}) {
        KvGePoint3d world, back;
        ASSERT_TRUE(kvdbUcs2Wcs(p, world, vector));
        ASSERT_TRUE(kvdbWcs2Ucs(world, back, vector));
        // The tolerance grows with the coordinates, because rounding does: about 1e-9 for the
        // origin and 1.4e-4 for (-1e5, 4e4, -7).
        EXPECT_LT(back.distanceTo(p), 1e-9 * (1 + std::abs(p.x) + std::abs(p.y) + std::abs(p.z)));
        // Lengths are kept, and a vector does not move with the origin.
        const double length = KvGePoint3d{}.distanceTo(p);
        // Checked for vectors only. A point's distance from the world's origin changes when the
        // system's origin lies elsewhere.
        if (vector) {
          EXPECT_NEAR(KvGePoint3d{}.distanceTo(world), length, 1e-9 * (1 + length));
        }
      }
    }
  }
  kovex::SetUcs({100, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  KvGePoint3d world;
  // The same numbers as a point and as a vector: with the origin added they give (100,1,0),
  // without it (0,1,0).
  kvdbUcs2Wcs({1, 0, 0}, world, false);
  EXPECT_LT(world.distanceTo({100, 1, 0}), 1e-12);
  kvdbUcs2Wcs({1, 0, 0}, world, true);
  EXPECT_LT(world.distanceTo({0, 1, 0}), 1e-12);

  // Includes the world's z both ways, a direction close to it, the other axes and normals that are
  // not of unit length, such as (3,-4,12) of length 13.
  const KvGeVector3d normals[] = {{0, 0, 1}, {0, 0, -1}, {0.01, 0, 1}, {1, 0, 0}, {0, 1, 0}, {3, -4, 12}};
  for (const KvGeVector3d& normal : normals) {
    for (const KvGePoint3d& p : points) {
      KvGePoint3d entity, back;
      ASSERT_TRUE(kvdbWcs2Ecs(p, entity, normal, false));
      ASSERT_TRUE(kvdbEcs2Wcs(entity, back, normal, false));
      EXPECT_LT(back.distanceTo(p), 1e-9 * (1 + std::abs(p.x) + std::abs(p.y) + std::abs(p.z)));
      // The entity system's z is the height along the normal.
      const double height = KvGeVector3d{p.x, p.y, p.z}.dot(normal.normal());
      EXPECT_NEAR(entity.z, height, 1e-9 * (1 + std::abs(p.x) + std::abs(p.y) + std::abs(p.z)));
    }
  }
  // The world's own normal is the world system itself.
  KvGePoint3d same;
  kvdbWcs2Ecs({1, 2, 3}, same, {0, 0, 1}, false);
  EXPECT_EQ(same, (KvGePoint3d{1, 2, 3}));
  // A zero normal has no direction, so the conversion reports failure.
  EXPECT_FALSE(kvdbWcs2Ecs({1, 2, 3}, same, {0, 0, 0}, false));
}

TEST_F(EditorTest, ACoordinateSystemMustBeSquareAndOfUnitAxes) {
  // A new matrix is the identity, so each of the three below departs from a valid system in one
  // entry only.
  KvGeMatrix3d skewed;
  skewed.entry[0][1] = 0.5;
  EXPECT_EQ(kvedSetCurrentUCS(skewed), Kv::eInvalidInput);
  KvGeMatrix3d stretched;
  // The axes are still perpendicular, but one has length 2. SetUcs accepts longer axes, this call
  // does not.
  stretched.entry[0][0] = 2;
  EXPECT_EQ(kvedSetCurrentUCS(stretched), Kv::eInvalidInput);
  KvGeMatrix3d mirrored;  // left-handed: z is not x cross y
  mirrored.entry[2][2] = -1;
  EXPECT_EQ(kvedSetCurrentUCS(mirrored), Kv::eInvalidInput);
  KvGeMatrix3d current;
  kvedGetCurrentUCS(current);
  // The refused matrices left the current system alone: the 0.5 of the skewed one is not in it.
  EXPECT_EQ(current.entry[0][1], 0);
  // A moved origin alone is valid, since the axes are untouched.
  EXPECT_EQ(kvedSetCurrentUCS(KvGeMatrix3d::translation({1, 2, 3})), Kv::eOk);
}

// ---------------------------------------------------------------------------
// Failures of the script

struct FailureCase {
  const char* name;
  std::vector<std::u16string> lines;
  std::u16string printed;
};

class ScriptFailureTest : public EditorTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs the case's lines with one more command behind them and checks that the run ends with the
// failure, that the command behind it did not run and that no undo group stays open.
TEST_P(ScriptFailureTest, StopsTheScriptThere) {
  for (const std::u16string& line : GetParam().lines) kovex::ScriptLines().push_back(line);
  // A line after the failure would add two lines.
  kovex::ScriptLines().push_back(u"ADD2");
  EXPECT_EQ(kovex::RunScript(), kovex::kExitScriptFailed);
  EXPECT_TRUE(kovex::ScriptFailed());
  EXPECT_TRUE(Printed(GetParam().printed)) << platform::Utf16ToUtf8(kovex::Transcript());
  // The two entities that were there before the run.
  EXPECT_EQ(ModelEntities().size(), 2u);
  // Matters for a command that throws as well: the group opened for it has to be closed on the way
  // out.
  EXPECT_FALSE(db_.undoGroupOpen());
}

// The number in the message is the line of the answer or command at fault, not of the command that
// asked. In the last case "ADD2" is a command's name, but at a prompt it is read as an answer.
INSTANTIATE_TEST_SUITE_P(
    Failures, ScriptFailureTest,
    ::testing::Values(
        FailureCase{"UnknownCommand", {u"ASKPOINT", u"1,1", u"NOSUCH"}, u"Unknown command \"NOSUCH\" (line 3)."},
        FailureCase{"WrongKindOfAnswer", {u"ASKPOINT", u"abc"}, u"\"abc\" is not a point (line 2)."},
        FailureCase{"NumberForAPoint", {u"ASKPOINT", u"7"}, u"\"7\" is not a point (line 2)."},
        FailureCase{"WrongKeyword", {u"ASKKWORD", u"gamma"}, u"\"gamma\" is not a keyword of the list (line 2)."},
        FailureCase{"AThrowingCommand", {u"THROWS"}, u"THROWS failed: kvtest threw"},
        FailureCase{"CommandAtAPrompt", {u"ASKPOINT", u"ADD2"}, u"\"ADD2\" is not a point (line 2)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, AScriptThatEndsWhileAPromptWaitsAnswersCancelAndFails) {
  EXPECT_EQ(Run({u"ASKPOINT"}), kovex::kExitScriptFailed);
  EXPECT_TRUE(PrintedInOrder({u"script ended while ASKPOINT waited for a point (line 1)",
                              u"kvtest: point (0,0,0) -5002", u"commandCancelled ASKPOINT"}));
}

TEST_F(EditorTest, TheScriptsFirstFailureIsKeptAsItWasPrinted) {
  EXPECT_EQ(kovex::ScriptFailure(), u"");
  EXPECT_EQ(Run({u"ASKPOINT"}), kovex::kExitScriptFailed);
  // Without the line break that ends the prompt's line.
  EXPECT_EQ(kovex::ScriptFailure(), u"script ended while ASKPOINT waited for a point (line 1)");
  kovex::ResetEditor();
  EXPECT_EQ(kovex::ScriptFailure(), u"");
  EXPECT_EQ(Run({u"ASKENTITY", u"50,50"}), kovex::kExitScriptFailed);
  EXPECT_EQ(kovex::ScriptFailure(), u"ASKENTITY failed: \"50,50\" (line 2) picks nothing.");
}

// A dialog as the user-interface module shows one: it takes the next line
// when it is "OK"; with no line left it asks whether the script ended before
// its command was given any answer.
void ShowDialog() {
  kvutPrintf(u"[Dialog]\n");
  kovex::ScriptQueue& script = kovex::ScriptLines();
  // Has to come before front(), which needs a line to look at.
  if (script.empty()) {
    kovex::ScriptEndsAtDialog();
    return;
  }
  // A line other than "OK" stays in the queue for whatever reads next, so the dialog goes on with
  // its default.
  if (script.front() == u"OK") script.pop_front();
}

// DIALOGFIRST shows its dialog before its prompt for a point, DIALOGONLY
// shows its dialog alone; DIALOGAFTER asks for a point first.
class DialogEndTest : public EditorTest {
 protected:
  void SetUp() override {
    // The fixture's own setup comes first and its teardown last, so the commands exist only while
    // the editor is set up.
    EditorTest::SetUp();
    ASSERT_TRUE(kvedAddCommand(u"DIALOGTESTS", u"DIALOGFIRST", u"", kKvCmdModal, [] {
      ShowDialog();
      KvGePoint3d point;
      // Once the script failed at the dialog, the prompt is left out.
      if (!kovex::ScriptFailed()) kvedGetPoint(nullptr, u"Point after the dialog: ", point);
    }));
    ASSERT_TRUE(kvedAddCommand(u"DIALOGTESTS", u"DIALOGONLY", u"", kKvCmdModal, ShowDialog));
    ASSERT_TRUE(kvedAddCommand(u"DIALOGTESTS", u"DIALOGAFTER", u"", kKvCmdModal, [] {
      KvGePoint3d point;
      // With ^C the prompt does not return kKvNormal, so no dialog is shown and the run ends with
      // 0.
      if (kvedGetPoint(nullptr, u"Point before the dialog: ", point) == kKvNormal) ShowDialog();
    }));
  }
  void TearDown() override {
    // Removes all three commands at once, as they share the group.
    kvedRemoveGroup(u"DIALOGTESTS");
    EditorTest::TearDown();
  }
};

TEST_F(DialogEndTest, AScriptThatEndsAtItsLastCommandsFirstDialogFailsThere) {
  const struct {
    const char* name;
    std::vector<std::u16string> lines;
    int32_t exitCode;
    // Empty for a script that is to succeed.
    std::u16string failure;
  } cases[] = {
      {"the command alone", {u"DIALOGFIRST"}, 3,
       u"script ended while DIALOGFIRST waited for the answer of its dialog (line 1)"},
      {"after other commands", {u"DIALOGAFTER", u"1,1", u"", u"; done", u"DIALOGFIRST"}, 3,
       u"script ended while DIALOGFIRST waited for the answer of its dialog (line 5)"},
      // The same end at the command's prompt fails alike.
      {"its answer, then its prompt", {u"DIALOGFIRST", u"OK"}, 3,
       u"script ended while DIALOGFIRST waited for a point (line 2)"},
      {"complete", {u"DIALOGFIRST", u"OK", u"2,2"}, 0, u""},
      {"a dialog alone", {u"DIALOGONLY"}, 3, u"script ended while DIALOGONLY waited for the answer of its dialog (line 1)"},
      {"a dialog alone, answered", {u"DIALOGONLY", u"OK"}, 0, u""},
      // Once the command took a line, a dialog with nothing left answers its
      // default, as for a line that is not its answer.
      {"a dialog after an answer", {u"DIALOGAFTER", u"1,1"}, 0, u""},
      {"a dialog after the answer on the command's line", {u"DIALOGAFTER 1,1"}, 0, u""},
      {"cancelled at the prompt before it", {u"DIALOGAFTER", u"^C"}, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kovex::ResetEditor();
    kovex::ClearTranscript();
    for (const std::u16string& line : c.lines) kovex::ScriptLines().push_back(line);
    EXPECT_EQ(kovex::RunScript(), c.exitCode) << platform::Utf16ToUtf8(kovex::Transcript());
    EXPECT_EQ(kovex::ScriptFailure(), c.failure);
    if (!c.failure.empty()) {
      EXPECT_TRUE(Printed(u"\n" + c.failure + u"\n")) << platform::Utf16ToUtf8(kovex::Transcript());
    }
  }
}

TEST_F(DialogEndTest, ADialogOfACommandTheScriptDidNotStartNeverFails) {
  // The command run by a module (or a test) with no script line: the dialog
  // answers its default.
  EXPECT_TRUE(kovex::RunCommand(u"DIALOGONLY"));
  EXPECT_TRUE(Printed(u"[Dialog]"));
  EXPECT_FALSE(kovex::ScriptFailed());
  EXPECT_EQ(kovex::ScriptFailure(), u"");
  // And a dialog shown outside any command.
  EXPECT_FALSE(kovex::ScriptEndsAtDialog());
  EXPECT_FALSE(kovex::ScriptFailed());
}

TEST_F(EditorTest, EmptyAndCommentLinesAreSkippedBetweenCommands) {
  // Between commands an empty line is skipped, also after the last one, whereas at a prompt it
  // would be the answer Enter.
  EXPECT_EQ(Run({u"", u"; a comment", u"  ", u"ASKPOINT", u"1,1", u""}), 0);
  EXPECT_TRUE(Printed(u"point (1,1,0) 5100"));
}

TEST(ScriptFileTest, ScriptsAreBoundedAndNamedByLine) {
  testing_support::TempDir dir;
  kovex::ResetEditor();
  const auto path = dir.path() / "s.scr";
  const std::u16string name = testing_support::U16(path.string());
  std::u16string error;

  // The byte order mark is a literal of its own because "\xBF" followed by E would be read as one
  // longer hexadecimal escape. The mark and the carriage returns must not show up in the lines,
  // 4096 characters are just allowed, and the last line needs no line break.
  kovex_test::WriteText(path, "\xEF\xBB\xBF" "ERASE\r\n" + std::string(4096, 'x') + "\r\nlast");
  ASSERT_TRUE(kovex::LoadScript(name, &error));
  ASSERT_EQ(kovex::ScriptLines().size(), 3u);
  EXPECT_EQ(kovex::ScriptLines().front(), u"ERASE");
  kovex::ScriptLines().pop_front();
  EXPECT_EQ(kovex::ScriptLines().front().size(), 4096u);
  // Taking a line records its number, so after one pop_front the last number is 1.
  EXPECT_EQ(kovex::ScriptLines().lastNumber(), 1);
  kovex::ScriptLines().clear();

  // One character over the limit. The valid first line is not kept either: a script loads whole or
  // not at all.
  kovex_test::WriteText(path, "ERASE\n" + std::string(4097, 'x') + "\n");
  EXPECT_FALSE(kovex::LoadScript(name, &error));
  EXPECT_NE(error.find(u"line 2 has more than 4,096 characters"), std::u16string::npos);
  EXPECT_TRUE(kovex::ScriptLines().empty());

  // One byte over the limit and made of line feeds alone, so no line is too long and only the size
  // can be the reason.
  kovex_test::WriteText(path, std::string(kovex::kMaxScriptBytes + 1, '\n'));
  EXPECT_FALSE(kovex::LoadScript(name, &error));
  EXPECT_NE(error.find(u"larger than 16 MiB"), std::u16string::npos);
  EXPECT_TRUE(kovex::ScriptLines().empty());
}

// "-" reads the script from standard input, whole, with the bounds of a
// file.
TEST(ScriptFileTest, DashReadsStandardInputWithTheBoundsOfAFile) {
  testing_support::TempDir dir;
  const auto path = dir.path() / "stdin.scr";
  std::u16string error;
  const struct {
    const char* name;
    std::string text;
    bool loads;
    // The whole message. With standard input it holds no path that changes from run to run, so it
    // can be compared exactly.
    std::u16string says;
  } cases[] = {
      {"two lines", "ERASE\r\nlast", true, u""},
      {"empty", "", true, u""},
      {"a line too long", "ERASE\n" + std::string(4097, 'x') + "\n", false,
       u"standard input: line 2 has more than 4,096 characters"},
      {"too large", std::string(kovex::kMaxScriptBytes + 1, '\n'), false, u"standard input is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kovex::ResetEditor();
    kovex_test::WriteText(path, c.text);
    // LoadScript reads the process's own stdin, so that stream is pointed at the file. Binary mode
    // hands over the bytes as written.
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    // Emptied so that a message from the case before is not taken for this one's.
    error.clear();
    EXPECT_EQ(kovex::LoadScript(u"-", &error), c.loads) << testing_support::U8(error);
    EXPECT_EQ(error, c.says);
    // An empty script loads too but has no lines, so it is checked together with the refused ones.
    if (c.loads && !c.text.empty()) {
      ASSERT_EQ(kovex::ScriptLines().size(), 2u);
      EXPECT_EQ(kovex::ScriptLines().take().text, u"ERASE");
      EXPECT_EQ(kovex::ScriptLines().take().text, u"last");
    } else {
      EXPECT_TRUE(kovex::ScriptLines().empty());
    }
  }
  // Takes stdin off the file in the temporary folder, so later tests do not read from it.
  ASSERT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
  kovex::ResetEditor();
}

TEST(ScriptFileTest, AScriptOfShortLinesAtTheLimitTakesLittleMoreThanItsSize) {
  testing_support::TempDir dir;
  kovex::ResetEditor();
  const auto path = dir.path() / "s.scr";
  const std::u16string name = testing_support::U16(path.string());
  std::u16string error;
  // Empty lines and one-letter lines, ending without a line feed.
  std::string text;
  // The loop stops while there is still room for "END". With a limit of 16 MiB the text ends up at
  // 16,777,215 bytes, one below it.
  text.reserve(kovex::kMaxScriptBytes);
  while (text.size() + 4 + 3 <= kovex::kMaxScriptBytes) text += "\nA\r\n";
  // Each block of four bytes holds two lines, an empty one and "A", and "END" adds one more: 2 *
  // 4,194,303 + 1 = 8,388,607 lines.
  const size_t lines = 2 * (text.size() / 4) + 1;
  text += "END";
  kovex_test::WriteText(path, text);
  text = std::string();
  // Only the growth from here on counts, so what earlier code still holds does not matter.
  const size_t before = HeapInUse();
  ASSERT_TRUE(kovex::LoadScript(name, &error)) << testing_support::U8(error);
  // The 64 KiB allowed beyond the text are far less than one byte for each of the eight million
  // lines, so a separate string or record for every line would go over the bound.
  const size_t kept = HeapInUse() - before;
  // The text as UTF-16 (twice its bytes) and the queue's own small records.
  EXPECT_LE(kept, 2 * kovex::kMaxScriptBytes + 64 * 1024);
  kovex::ScriptQueue& script = kovex::ScriptLines();
  // Counts the lines still to be taken, including the final one without a line feed.
  ASSERT_EQ(script.size(), lines);
  // The lines come in order with their numbers, sent text and answers
  // still going in front of them.
  EXPECT_EQ(script.take().text, u"");
  // Sent text goes before the script's remaining lines, and answers pushed later go before the
  // sent text, which gives the order ANSWER, SENT, A.
  script.pushSent(u"SENT");
  script.pushAnswers({u"ANSWER"}, 7);
  // One line was taken and two were put in front: lines - 1 + 2.
  EXPECT_EQ(script.size(), lines + 1);
  for (const char16_t* expected : {u"ANSWER", u"SENT", u"A", u""}) EXPECT_EQ(script.take().text, expected);
  EXPECT_EQ(script.lastNumber(), 3);
  EXPECT_EQ(script.frontLine().number, 4);
  // Drops what is left even when the queue is only partly read.
  script.clear();
  EXPECT_TRUE(script.empty());
  EXPECT_EQ(script.size(), 0u);
}

}  // namespace
