// The drive command's host services that the follow drive rests on: the
// line drive's refusal of a line it cannot follow, the document lock of a
// drawing's settings, and command lines sent to the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "FollowPts.h"
#include "host/krx/KRX_Input.h"
#include "kovex/host.h"
#include "kovex/kved.h"

namespace {

using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

// A pick that gives one point only (a line of one vertex).
int32_t OnePointPick(int32_t, int32_t, const char16_t*, int32_t, int32_t, int32_t*, LinkedList* points, sPoint*,
                     PathHeader**, CADObjectIdentifier*, char16_t*) {
  auto* node = static_cast<FollowPts*>(AllocateMemory(kStructIdFollowPts, sizeof(FollowPts), __FILE__, __LINE__));
  points->Head = points->Tail = node;
  node->Header.Owner = points;
  return 1;
}

int32_t FollowDouble(PathHeader**, void*, FollowPts*, FollowPts*, sPoint*) {
  Calls().push_back("FollowPointList");
  return 1;
}

using DriveLoopTest = ExtensionTest;

TEST_F(DriveLoopTest, ALineOfOnePointIsNoLineToFollow) {
  OpenExampleDrawing("road.dxf");
  SlotDouble pick(slot::UserSelectObjectToFollow, OnePointPick);
  SlotDouble follow(slot::FollowPointList, FollowDouble);
  Answer({u"Rigid truck"});
  ASSERT_TRUE(kovex::RunCommand(u"DriveFollow"));
  EXPECT_EQ(Settings->LastCommandResult, -1);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(CurrentDrawingSettingsPtr()->Objects.Head, nullptr);
}

TEST_F(DriveLoopTest, TheDrawingsDocumentIsLockedAndUnlocked) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  KvApDocument* document = kvDocManagerPtr()->document(Drawing());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(LockDrawingSettingsDocument(settings, true), 1);
  EXPECT_EQ(document->lockMode(), KvApDocument::kWrite);
  EXPECT_EQ(UnlockDrawingSettingsDocument(settings), 1);
  // The host refuses to unlock a document that holds no lock.
  EXPECT_EQ(UnlockDrawingSettingsDocument(settings), -1);
  EXPECT_EQ(LockDrawingSettingsDocument(settings, false), 1);
  EXPECT_EQ(document->lockMode(), KvApDocument::kRead);
  EXPECT_EQ(UnlockDrawingSettingsDocument(settings), 1);
}

std::vector<std::u16string>& Echoed() {
  static std::vector<std::u16string> echoed;
  return echoed;
}

// A host command that takes text answers until Enter.
void EchoCommand() {
  for (std::u16string text; kvedGetString(1, u"Text: ", text) == kKvNormal && !text.empty();)
    Echoed().push_back(text);
}

TEST_F(DriveLoopTest, CommandLinesGoToTheHostWordByWord) {
  ASSERT_TRUE(kvedAddCommand(u"TESTS", u"tstEcho", u"Echo", kKvCmdModal, EchoCommand));
  const struct {
    std::u16string Line;
    std::vector<std::u16string> Answers;  // empty with a refused line
    int32_t Result;
  } cases[] = {
      {u"tstEcho \"a b\" c", {u"\"a b\"", u"c"}, kKvNormal},
      {u"tstEcho   one  \"two\" \"three", {u"one", u"\"two\"", u"\"three"}, kKvNormal},
      {u"tstEcho 1 2 3 4 5 6 7 8 9 10 11", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}, kKvNormal},
      {u"tstEcho " + std::u16string(250, u'x'), {}, -1},
      {u"tstEcho \"" + std::u16string(200, u'x') + u" " + std::u16string(60, u'y') + u"\"", {}, -1},
      {u"   ", {}, -1},
  };
  for (const auto& c : cases) {
    Echoed().clear();
    Answer({u""});
    EXPECT_EQ(ExecuteCommandInHost(c.Line.c_str()), c.Result) << testing_support::U8(c.Line);
    EXPECT_EQ(Echoed(), c.Answers) << testing_support::U8(c.Line);
  }
  kvedRemoveGroup(u"TESTS");
}

}  // namespace
