// Jigs: the drag cycle over cursor moves and answers, the samplers' statuses,
// the drawing of the dragged entity, keywords, typed angles, text sent from
// an update, and appending the entity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "EditorTestSupport.h"

namespace {

using kovex_test::EditorTest;

// Drags the end of a line, as the engine's jigs do: a sample that lies
// where the last one did is no change (unless forced).
class LineJig : public KvEdJig {
 public:
  explicit LineJig(bool angles = false) : angles_(angles) {
    line->setStartPoint({0, 0, 0});
    line->setEndPoint({1, 0, 0});
  }
  // The line belongs to the jig until append puts it in a database and gives it an id. Deleting it
  // after that would destroy an object the database owns.
  ~LineJig() override {
    if (line->objectId().isNull()) delete line;
  }
  // Asks for a point or an angle and reports whether it changed. A status other than kNormal goes
  // back untouched, which is how keywords, Enter and cancel reach the caller of drag().
  DragStatus sampler() override {
    ++samples;
    // Answers without asking for input, though the sample is still counted, so a test can end the
    // drag from inside the sampler.
    if (samplerAnswer) return *samplerAnswer;
    if (angles_) {
      double angle = 0;
      const DragStatus status = acquireAngle(angle, {0, 0, 0});
      if (status != kNormal) return status;
      if (!force && angle == this->angle) return kNoChange;
      force = false;
      this->angle = angle;
      return kNormal;
    }
    KvGePoint3d point;
    const DragStatus status = acquirePoint(point, {0, 0, 0});
    if (status != kNormal) return status;
    // Only x and y are compared, because z is set to 0 when the point is kept.
    if (!force && point.x == sampled.x && point.y == sampled.y) return kNoChange;
    force = false;
    sampled = {point.x, point.y, 0};
    return kNormal;
  }
  bool update() override {
    ++updates;
    // In angle mode the end lies on the unit circle about the origin.
    line->setEndPoint(angles_ ? KvGePoint3d{std::cos(angle), std::sin(angle), 0} : sampled);
    // Called once the count and the line are up to date, so a callback can pick out one update by
    // testing updates.
    if (onUpdate) onUpdate();
    return true;
  }
  KvDbEntity* entity() const override { return line; }

  KvDbLine* line = new KvDbLine();
  KvGePoint3d sampled;
  double angle = -1;
  // Makes the first sample count as a change even if it equals the starting value; the first
  // sample accepted clears it.
  bool force = true;
  int32_t samples = 0, updates = 0;
  std::optional<DragStatus> samplerAnswer;
  std::function<void()> onUpdate;

 private:
  bool angles_;
};

class JigTest : public EditorTest {
 protected:
  static void Lines(std::initializer_list<std::u16string> lines) {
    for (const std::u16string& line : lines) kovex::ScriptLines().push_back(line);
  }
};

TEST_F(JigTest, CursorMovesSampleAndAClickEndsTheDrag) {
  LineJig jig;
  jig.setDispPrompt(u"\nEnd point: ");
  jig.setKeywordList(u"First Second");
  jig.setUserInputControls(138);
  jig.setSpecialCursorType(KvEdJig::kCrosshair);
  // The first move is a change and gives update 1, the second lies at the same point and gives
  // none, and the typed point gives update 2 and ends the drag: three samples, two updates.
  Lines({u":move 10,0", u":move 10,0", u"30,0"});
  EXPECT_EQ(jig.drag(), KvEdJig::kNormal);
  EXPECT_EQ(jig.samples, 3);
  EXPECT_EQ(jig.updates, 2);  // the repeated point changed nothing
  EXPECT_EQ(jig.sampled, (KvGePoint3d{30, 0, 0}));
  // The entity was drawn after each update, as it lay then.
  const kovex::GiRecording& capture = kovex::LastCapture();
  ASSERT_EQ(capture.primitives().size(), 1u);
  // The primitive holds the index of its first point, so the next one is the line's end.
  EXPECT_EQ(capture.points()[capture.primitives()[0].first + 1], (KvGePoint3d{30, 0, 0}));
  EXPECT_TRUE(capture.options().dragging);
  const kovex::DragRecord& record = kovex::LastDrag();
  EXPECT_EQ(record.prompt, u"\nEnd point: ");
  EXPECT_EQ(record.keywords, u"First Second");
  EXPECT_EQ(record.controls, 138);
  EXPECT_EQ(record.cursor, KvEdJig::kCrosshair);
  EXPECT_EQ(record.samples, 3);
  EXPECT_EQ(record.updates, 2);
  EXPECT_TRUE(kovex::ScriptLines().empty());
}

struct EndCase {
  const char* name;
  std::u16string answer;
  // For a keyword, its place in the list counted from 1; the other ends have named statuses.
  int32_t status;
};

class JigEndTest : public JigTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JigEndTest, EndsTheDragWith) {
  LineJig jig;
  // The words after the underscore are the global ones, in the same order as the local ones, so
  // "SECOND" and "_Second" both give 2.
  jig.setKeywordList(u"First Second _First Second");
  // "left" must still be there afterwards, which shows that the drag took one answer and no more.
  Lines({u":move 5,5", GetParam().answer, u"left"});
  EXPECT_EQ(jig.drag(), GetParam().status);
  EXPECT_EQ(kovex::ScriptLines().front(), u"left");
  EXPECT_FALSE(kovex::ScriptFailed());
}

// Keywords match without regard to case. "30" is neither a point nor a keyword, so the jig gets
// kOther and the script does not fail.
INSTANTIATE_TEST_SUITE_P(Answers, JigEndTest,
                         ::testing::Values(EndCase{"Enter", u"", KvEdJig::kNull},
                                           EndCase{"Cancel", u"^C", KvEdJig::kCancel},
                                           EndCase{"FirstKeyword", u"first", 1},
                                           EndCase{"SecondKeyword", u"SECOND", 2},
                                           EndCase{"GlobalKeyword", u"_Second", 2},
                                           EndCase{"AnotherWord", u"third", KvEdJig::kOther},
                                           EndCase{"TypedNumberForAPoint", u"30", KvEdJig::kOther},
                                           EndCase{"Point", u"7,7", KvEdJig::kNormal}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JigTest, ASamplerThatCancelsEndsTheDragAtOnce) {
  LineJig jig;
  jig.samplerAnswer = KvEdJig::kCancel;
  Lines({u":move 5,5", u":move 6,6", u"7,7"});
  EXPECT_EQ(jig.drag(), KvEdJig::kCancel);
  EXPECT_EQ(jig.samples, 1);
  EXPECT_EQ(jig.updates, 0);
  // One move was taken to make the single sample, which leaves two of the three lines.
  EXPECT_EQ(kovex::ScriptLines().size(), 2u);
}

TEST_F(JigTest, AnglesComeFromTheCursorOrAreTyped) {
  LineJig jig(true);
  // The move gives the angle of (0,10) seen from the base point, pi / 2. The typed 30 is in
  // degrees and becomes pi / 6, the second update.
  Lines({u":move 0,10", u"30"});
  EXPECT_EQ(jig.drag(), KvEdJig::kNormal);
  EXPECT_EQ(jig.updates, 2);
  EXPECT_NEAR(jig.angle, std::numbers::pi / 6, 1e-12);
  LineJig other(true);
  // The direction of (0,-10) comes back as 3 pi / 2, not -pi / 2: angles lie between 0 and a full
  // turn.
  Lines({u":move 0,10", u"0,-10"});
  EXPECT_EQ(other.drag(), KvEdJig::kNormal);
  EXPECT_NEAR(other.angle, 3 * std::numbers::pi / 2, 1e-12);
}

TEST_F(JigTest, AKeywordSentFromAnUpdateEndsTheDrag) {
  LineJig jig;
  jig.setKeywordList(u"Line Bearing");
  // The text sent goes in front of the lines still waiting, so "Bearing" is read before ":move
  // 3,3". It is the second keyword, hence the status 2.
  jig.onUpdate = [&] {
    if (jig.updates == 2)
      kvDocManagerPtr()->sendStringToExecute(kvDocManagerPtr()->curDocument(), u"Bearing\n");
  };
  Lines({u":move 1,1", u":move 2,2", u":move 3,3", u"4,4"});
  EXPECT_EQ(jig.drag(), 2);
  EXPECT_EQ(jig.updates, 2);
  EXPECT_EQ(kovex::ScriptLines().front(), u":move 3,3");
}

TEST_F(JigTest, EndlessCursorMovesFromUpdatesCancelTheDragAndFailTheRun) {
  LineJig jig;
  int32_t step = 0;
  // Each move sent goes to a new point, so it is a change, causes an update and sends the next
  // move. "5,5" is therefore not reached, and only the editor's own bound ends the drag.
  jig.onUpdate = [&] {
    ++step;
    kvDocManagerPtr()->sendStringToExecute(
        kvDocManagerPtr()->curDocument(), u":move " + platform::Utf8ToUtf16(std::to_string(step)) + u",0\n");
  };
  Lines({u":move 0,1", u"5,5"});
  EXPECT_EQ(jig.drag(), KvEdJig::kCancel);
  EXPECT_TRUE(kovex::ScriptFailed());
  EXPECT_LE(jig.updates, 1001);
}

TEST_F(JigTest, TheScriptEndingWhileADragWaitsCancelsIt) {
  // The script calls the command by its local name, DRAG, while the messages use the global name
  // in capitals.
  ASSERT_TRUE(kvedAddCommand(u"TESTS", u"lndcDrag", u"Drag", kKvCmdModal, [] {
    LineJig jig;
    EXPECT_EQ(jig.drag(), KvEdJig::kCancel);
  }));
  EXPECT_EQ(Run({u"DRAG", u":move 1,1"}), kovex::kExitScriptFailed);
  EXPECT_TRUE(PrintedInOrder({u"script ended while LNDCDRAG waited for a drag (line 2)", u"commandCancelled LNDCDRAG"}));
  // Takes the command out again so that later tests do not find it.
  kvedRemoveGroup(u"TESTS");
}

TEST_F(JigTest, AppendAddsTheEntityToTheCurrentSpace) {
  LineJig jig;
  Lines({u"3,4"});
  ASSERT_EQ(jig.drag(), KvEdJig::kNormal);
  const KvDbObjectId id = jig.append();
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(ModelEntities().back(), id);
  KvDbLine* line = nullptr;
  ASSERT_EQ(kvdbOpenObject(line, id, Kv::kForRead), Kv::eOk);  // append closed it
  EXPECT_EQ(line->endPoint(), (KvGePoint3d{3, 4, 0}));
  line->close();
  // The line now has an object id, so it can neither be appended again nor be deleted by the jig's
  // destructor.
  EXPECT_TRUE(jig.append().isNull());  // once only
}

}  // namespace
