// The command stack: names and their prefixes, groups, the system registry,
// demand loading by command, transparent commands at prompts, nesting,
// synchronous commands with their first answers, queued expressions and
// text sent to the command line; undo groups per command.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "platform/registry.h"

namespace {

using kovex_test::EditorTest;

// Every command a test adds through Add goes into the one group TESTS, so teardown can drop them
// together. Many bodies capture locals of their test by reference and must not be run once that
// test has returned.
class CommandTest : public EditorTest {
 protected:
  // gtest calls this even after an ASSERT has ended the test early. The result of the removal is
  // ignored, because a test may have added no command or removed the group itself, and then
  // kvedRemoveGroup returns false.
  void TearDown() override {
    kvedRemoveGroup(u"TESTS");
    EditorTest::TearDown();
  }
  // Registers a command of the group "TESTS".
  static bool Add(const std::u16string& global, const std::u16string& local, int32_t flags, KvEdCommandFn body) {
    return kvedAddCommand(u"TESTS", global, local, flags, std::move(body));
  }
};

TEST_F(CommandTest, ARegisteredNameRunsWithItsPrefixesInAnyCase) {
  int32_t runs = 0;
  ASSERT_TRUE(Add(u"lndcX", u"X", kKvCmdModal, [&] { ++runs; }));
  // Either name known already refuses the command; the first one stays.
  EXPECT_FALSE(Add(u"lndcX", u"Y", kKvCmdModal, [] {}));
  // Here the global name is new and only the local one clashes, in another case. One taken name is
  // enough to refuse the pair.
  EXPECT_FALSE(Add(u"lndcZ", u"x", kKvCmdModal, [] {}));
  EXPECT_FALSE(Add(u"LNDCX", u"", kKvCmdModal, [] {}));
  // ERASE is taken although this test never added it, so names are compared across groups and not
  // just within TESTS.
  EXPECT_FALSE(Add(u"ERASE", u"E2", kKvCmdModal, [] {}));
  EXPECT_FALSE(Add(u"", u"Empty", kKvCmdModal, [] {}));
  // Six tokens give six runs: the prefixes alone or combined as in "._", the local name, and the
  // apostrophe on a command that is only modal.
  EXPECT_EQ(Run({u"_lndcX", u".LNDCX", u"x", u"-X", u"._lndcx", u"'x"}), 0);
  EXPECT_EQ(runs, 6);
  // The refused pair lndcZ and x must leave nothing behind, not even its unused global name.
  EXPECT_FALSE(kvedHasCommand(u"lndcZ"));
}

TEST_F(CommandTest, RemovingTheGroupRemovesAllItsCommands) {
  ASSERT_TRUE(Add(u"lndcA", u"A", kKvCmdModal, [] {}));
  ASSERT_TRUE(Add(u"lndcB", u"B", kKvCmdModal, [] {}));
  // TearDown removes only TESTS, so this second group has to be removed by the test itself.
  ASSERT_TRUE(kvedAddCommand(u"OTHER", u"lndcC", u"C", kKvCmdModal, [] {}));
  EXPECT_TRUE(kvedRemoveGroup(u"tests"));
  EXPECT_FALSE(kvedHasCommand(u"lndcA"));
  EXPECT_FALSE(kvedHasCommand(u"B"));
  EXPECT_TRUE(kvedHasCommand(u"C"));
  EXPECT_FALSE(kvedRemoveGroup(u"TESTS"));
  EXPECT_TRUE(kvedRemoveGroup(u"OTHER"));
  // A name that is no longer known fails the whole script, not just its own line.
  EXPECT_EQ(Run({u"A"}), kovex::kExitScriptFailed);
}

TEST_F(CommandTest, TheSystemRegistryHoldsTheCommandStack) {
  KvRxObject* held = kvrxSysRegistry()->at(kKovexRegisteredCommands);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(KvEdCommandStack::cast(held), kvedRegCmds());
  ASSERT_TRUE(Add(u"lndcA", u"LocalA", kKvCmdTransparent, [] {}));
  // The lookup goes by the local name in another case, yet the command found reports its global
  // name as it was spelled when added.
  const KvEdCommand* command = kvedRegCmds()->lookupCmd(u"locala");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->globalName(), u"lndcA");
  EXPECT_EQ(command->groupName(), u"TESTS");
  EXPECT_EQ(command->commandFlags(), kKvCmdTransparent);
  EXPECT_EQ(kvedRegCmds()->removeCmd(u"TESTS", u"LNDCA"), Kv::eOk);
  EXPECT_EQ(kvedRegCmds()->lookupCmd(u"lndcA"), nullptr);
}

TEST_F(CommandTest, ACommandThatRemovesItsOwnGroupFinishes) {
  // The body removes its own registration while it is running, then still prompts and prints. The
  // body and the name reported at the end must therefore outlive the entry in the stack.
  ASSERT_TRUE(Add(u"lndcGone", u"Gone", kKvCmdModal, [] {
    kvedRemoveGroup(u"TESTS");
    KvGePoint3d point;
    kvedGetPoint(nullptr, u"Still here: ", point);
    kvutPrintf(u"finished\n");
  }));
  EXPECT_EQ(Run({u"GONE", u"1,1"}), 0);
  EXPECT_TRUE(PrintedInOrder({u"finished", u"commandEnded LNDCGONE"}));
  EXPECT_FALSE(kvedHasCommand(u"Gone"));
}

TEST_F(CommandTest, ATransparentCommandRunsAtAPromptWhichThenAsksAgain) {
  ASSERT_TRUE(Add(u"lndcPeek", u"Peek", kKvCmdTransparent, [] { kvutPrintf(u"peeked\n"); }));
  // Both tokens reach the open point prompt as commands, the first without an apostrophe. Neither
  // counts as the answer, so 2,3 is still taken as the point.
  EXPECT_EQ(Run({u"ASKPOINT", u"peek", u"'lndcPeek", u"2,3"}), 0);
  EXPECT_TRUE(PrintedInOrder({u"peeked", u"peeked", u"Point: 2,3", u"point (2,3,0) 5100"}));
}

TEST_F(CommandTest, NestingStopsAtSixteen) {
  std::vector<int32_t> results;
  int32_t depth = 0, deepest = 0;
  ASSERT_TRUE(Add(u"lndcNest", u"Nest", kKvCmdModal, [&] {
    deepest = std::max(deepest, ++depth);
    // The result is stored only after the inner call returns, so results fill from the innermost
    // level outwards. The body at depth 16 tries a seventeenth, which is refused before its body
    // starts, and stores kKvError first. The fifteen levels above it then store kKvNormal, since
    // the command they called ended normally.
    results.push_back(kvedCommandS({u"Nest"}));
    --depth;
  }));
  // The refusal goes back only to the caller of kvedCommandS, so the script itself still succeeds.
  EXPECT_EQ(Run({u"NEST"}), 0);
  EXPECT_EQ(deepest, 16);
  ASSERT_EQ(results.size(), 16u);
  EXPECT_EQ(results.front(), kKvError);  // the innermost call, refused
  EXPECT_EQ(results.back(), kKvNormal);
  EXPECT_TRUE(Printed(u"nested more than 16 deep"));
}

TEST_F(CommandTest, ASynchronousCommandTakesItsTokensAsItsFirstAnswers) {
  std::vector<int32_t> results;
  ASSERT_TRUE(Add(u"lndcCall", u"Call", kKvCmdModal, [&] {
    results.push_back(kvedCommandS({u"ASKPOINT", u"4,4"}));
    results.push_back(kvedCommandS({u"_ADD2"}));
    // A cancelled inner command returns kKvCancel to the caller and does not cancel the calling
    // command.
    results.push_back(kvedCommandS({u"ASKPOINT", u"^C"}));
    results.push_back(kvedCommandS({u"NOSUCH"}));
    // A name and ten answers, eleven strings in all, are too many for one call. The next call is
    // refused for the length of a single string.
    std::vector<std::u16string> eleven(11, u"1,1");
    eleven[0] = u"ASKPOINT";
    results.push_back(kvedCommandS(eleven));
    results.push_back(kvedCommandS({u"ASKPOINT", std::u16string(250, u'1')}));
    // ASKPOINT takes 5,5 and ends, which leaves 6,6 over. It is reported and dropped, so the
    // script's later ASKPOINT gets 9,9 and not the leftover.
    results.push_back(kvedCommandS({u"ASKPOINT", u"5,5", u"6,6"}));
  }));
  EXPECT_EQ(Run({u"CALL", u"ASKPOINT", u"9,9"}), 0);
  EXPECT_EQ(results, (std::vector<int32_t>{kKvNormal, kKvNormal, kKvCancel, kKvError, kKvError, kKvError, kKvNormal}));
  EXPECT_TRUE(PrintedInOrder({u"point (4,4,0) 5100", u"point (5,5,0) 5100", u"1 answers given to ASKPOINT were not used",
                              u"point (9,9,0) 5100"}));
  // The nested ADD2 joined the command's undo group.
  EXPECT_EQ(ModelEntities().size(), 4u);
  // One U is enough: the ASKPOINT that ran last changed nothing and left no group, so the step
  // undone is CALL with the two entities of its nested ADD2.
  EXPECT_EQ(Run({u"U"}), 0);
  EXPECT_EQ(ModelEntities().size(), 2u);
}

TEST_F(CommandTest, AQueuedCommandRunsWhenTheCurrentCommandEnds) {
  ASSERT_TRUE(Add(u"lndcQueue", u"Queue", kKvCmdModal, [] {
    // The blank after the closing bracket is accepted. The two calls below are refused, one for a
    // function other than command, the other for a missing bracket.
    EXPECT_EQ(kvedQueueExpr(u"(command \"_ASKPOINT\" \"5,6\") "), kKvNormal);
    EXPECT_EQ(kvedQueueExpr(u"(princ \"x\")"), kKvError);
    EXPECT_EQ(kvedQueueExpr(u"(command \"A\" \"B\""), kKvError);
    kvutPrintf(u"queued\n");
  }));
  // The queued ASKPOINT brings its own answer 5,6 and runs before the script's next line, so 1,1
  // stays with the script's ASKPOINT.
  EXPECT_EQ(Run({u"QUEUE", u"ASKPOINT", u"1,1"}), 0);
  EXPECT_TRUE(PrintedInOrder({u"queued", u"commandEnded LNDCQUEUE", u"commandWillStart ASKPOINT",
                              u"point (5,6,0) 5100", u"point (1,1,0) 5100"}));
}

TEST_F(CommandTest, AnExpressionQueuedOutsideACommandRunsWhenAModuleLoadEnds) {
  ASSERT_EQ(kvedQueueExpr(u"(command \"ASKPOINT\" \"3,3\")"), kKvNormal);
  EXPECT_FALSE(Printed(u"point (3,3,0)"));
  ASSERT_TRUE(kovex_test::LoadKvtest());  // a further load of the loaded module
  EXPECT_TRUE(Printed(u"point (3,3,0) 5100"));
  kvrxDynamicLinker()->unloadModule(u"kvtest.dbx", false);
}

TEST_F(CommandTest, ACommandThatQueuesItselfForeverIsStopped) {
  int32_t runs = 0;
  ASSERT_TRUE(Add(u"lndcAgain", u"Again", kKvCmdModal, [&] {
    ++runs;
    kvedQueueExpr(u"(command \"AGAIN\")");
  }));
  EXPECT_EQ(Run({u"AGAIN", u"ASKPOINT", u"1,1"}), 0);
  // One run comes from the script and 1000 from the queue. The expression queued by the last run
  // is not carried out, and the script goes on to its ASKPOINT.
  EXPECT_EQ(runs, 1001);
  EXPECT_TRUE(PrintedInOrder({u"1000 queued commands ran in a row", u"point (1,1,0) 5100"}));
}

TEST_F(CommandTest, SentTextRunsBeforeTheScriptsNextLine) {
  ASSERT_TRUE(Add(u"lndcSend", u"Send", kKvCmdModal, [] {
    KvApDocument* document = kvDocManagerPtr()->curDocument();
    EXPECT_EQ(kvDocManagerPtr()->sendStringToExecute(document, u"ASKPOINT\n7,8\n"), Kv::eOk);
    // The blank ends the name as a line end would. No answer was sent with it, so this ASKPOINT
    // takes the script's next line, 1,1.
    EXPECT_EQ(kvDocManagerPtr()->sendStringToExecute(document, u"_askpoint "), Kv::eOk);
    EXPECT_EQ(kvDocManagerPtr()->sendStringToExecute(nullptr, u"ASKPOINT\n"), Kv::eInvalidInput);
    kvutPrintf(u"sent\n");
  }));
  // A command sending an answer to its own next prompt.
  ASSERT_TRUE(Add(u"lndcAnswer", u"Answer", kKvCmdModal, [] {
    kvDocManagerPtr()->sendStringToExecute(kvDocManagerPtr()->curDocument(), u"2,3\n");
    KvGePoint3d point;
    // The text sent just before is read ahead of the script's remaining lines, so the point is 2,3
    // and the script's ASKPOINT still finds its 9,9.
    kvedGetPoint(nullptr, u"Sent: ", point);
    kvutPrintf(u"answered " + platform::Utf8ToUtf16(std::to_string(point.x)) + u"\n");
  }));
  EXPECT_EQ(Run({u"SEND", u"1,1", u"ANSWER", u"ASKPOINT", u"9,9"}), 0);
  EXPECT_TRUE(PrintedInOrder({u"sent", u"point (7,8,0) 5100", u"point (1,1,0) 5100", u"answered 2.0",
                              u"point (9,9,0) 5100"}));
}

TEST_F(CommandTest, EndlessSentTextStopsTheRun) {
  ASSERT_TRUE(Add(u"lndcAgain", u"Again", kKvCmdModal, [] {
    kvDocManagerPtr()->sendStringToExecute(kvDocManagerPtr()->curDocument(), u"AGAIN\n");
  }));
  // Unlike endless queued expressions, endless sent text fails the run. ADD2 is never reached, and
  // the model keeps its two entities.
  EXPECT_EQ(Run({u"AGAIN", u"ADD2"}), kovex::kExitScriptFailed);
  EXPECT_TRUE(Printed(u"1000 lines were sent to the command line without a script line between"));
  EXPECT_EQ(ModelEntities().size(), 2u);
}

TEST_F(CommandTest, AnUnknownCommandLoadsTheModuleItsDemandLoadEntryNames) {
  // kvtest stands in for a module loaded on command: unloaded here, and
  // its entry lists one of its commands.
  kovex_test::UnloadKvtest();
  ASSERT_FALSE(kvedHasCommand(u"ASKPOINT"));
  KvRxAppInfo info;
  info.setAppName(u"KVTEST_OnCommand");
  info.setModuleName(testing_support::U16((kovex_test::BinFolder() / "kvtest.dbx").string()));
  info.setAppDesc(u"kvtest");
  info.setLoadReason(kKvLoadOnCommandInvocation | kKvLoadOnLoadRequest);
  ASSERT_TRUE(info.writeToRegistry());
  ASSERT_TRUE(info.writeGroupNameToRegistry(u"KVTEST"));
  ASSERT_TRUE(info.writeCommandNameToRegistry(u"kvtAskPoint", u"ASKPOINT"));
  kovex::ForgetDemandLoads();
  // The name is unknown at first, the entry leads to the module, and the command then runs in the
  // same line with 1,2 as its answer.
  EXPECT_EQ(Run({u"_ASKPOINT", u"1,2"}), 0);
  EXPECT_TRUE(Printed(u"point (1,2,0) 5100"));
  EXPECT_NE(kvrxDynamicLinker()->getModuleHandle(u"kvtest.dbx"), nullptr);
  // The entry is not a command of TESTS, so removing that group in TearDown would not take it
  // away.
  platform::RegistryDeleteTree(platform::RegistryRoot::kLocalMachine,
                               kvrxProductKey() + u"\\Applications\\KVTEST_OnCommand");
}

TEST_F(CommandTest, ALineBetweenCommandsIsPassedOverOrNamesACommand) {
  ASSERT_TRUE(Add(u"lndcX", u"X", kKvCmdModal, [] {}));
  // Only the first word decides, with prefixes and case ignored: "_erase 2" names a command,
  // "Articulated 20 m" does not. A prefix with no name after it is not a command either.
  const struct {
    const char16_t* Line;
    bool Between;
  } cases[] = {
      {u"", true},          {u"  ", true},        {u"; a comment", true}, {u":move 1,2", true},
      {u"ERASE", true},     {u"_erase 2", true},  {u"'SETVAR", true},     {u"lndcx", true},
      {u"-X more", true},   {u"15,0", false},     {u"OK", false},         {u"Articulated 20 m", false},
      {u"^C", false},       {u"_", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kovex::IsLineBetweenCommands(c.Line), c.Between) << platform::Utf16ToUtf8(c.Line);
}

TEST_F(CommandTest, ACommandOfADemandLoadEntryIsACommandLineWithoutLoadingItsModule) {
  kovex_test::UnloadKvtest();
  KvRxAppInfo info;
  info.setAppName(u"KVTEST_Listed");
  info.setModuleName(testing_support::U16((kovex_test::BinFolder() / "kvtest.dbx").string()));
  info.setAppDesc(u"kvtest");
  info.setLoadReason(kKvLoadOnCommandInvocation);
  ASSERT_TRUE(info.writeToRegistry());
  ASSERT_TRUE(info.writeCommandNameToRegistry(u"kvtAskPoint", u"ASKPOINT"));
  kovex::ForgetDemandLoads();
  EXPECT_TRUE(kovex::IsLineBetweenCommands(u"askpoint 1,2"));
  EXPECT_FALSE(kovex::IsLineBetweenCommands(u"ASKPOINTS"));
  // The module is still not loaded, so the answer came from the entry alone.
  EXPECT_EQ(kvrxDynamicLinker()->getModuleHandle(u"kvtest.dbx"), nullptr);
  platform::RegistryDeleteTree(platform::RegistryRoot::kLocalMachine,
                               kvrxProductKey() + u"\\Applications\\KVTEST_Listed");
  // Loads the module again, since this test unloaded it and never ran a command that would bring
  // it back.
  EXPECT_TRUE(kovex_test::LoadKvtest());
}

// ---------------------------------------------------------------------------
// Undo per command

TEST_F(EditorTest, UndoTakesBackOneCommandAtATime) {
  EXPECT_EQ(Run({u"ADD2"}), 0);
  EXPECT_EQ(ModelEntities().size(), 4u);
  EXPECT_EQ(Run({u"U"}), 0);
  EXPECT_EQ(ModelEntities().size(), 2u);
  EXPECT_EQ(Run({u"REDO"}), 0);
  EXPECT_EQ(ModelEntities().size(), 4u);
  // The count goes from 4 to 6 with ADD2, then back to 2 as "UNDO 2" takes two groups in one step.
  EXPECT_EQ(Run({u"ADD2", u"UNDO 2"}), 0);
  EXPECT_EQ(ModelEntities().size(), 2u);
  EXPECT_EQ(Run({u"MREDO", u"2"}), 0);
  EXPECT_EQ(ModelEntities().size(), 6u);
  // An empty answer to UNDO counts as one: 6 becomes 4, and the second UNDO with 1 gives 2.
  EXPECT_EQ(Run({u"UNDO", u"", u"UNDO", u"1"}), 0);
  EXPECT_EQ(ModelEntities().size(), 2u);
}

TEST_F(EditorTest, PicksSeeWhatUndoPutBack) {
  // MOVE picks the line at 5,0, the empty answer ends the selection, and the line goes up by 5.
  // The pick at 5,5 finds it there, and U puts it back, so the next run must find it at 5,0 and
  // nothing at 5,5.
  EXPECT_EQ(Run({u"MOVE", u"5,0", u"", u"0,0", u"0,5", u"ASKENTITY", u"5,5", u"U"}), 0);
  EXPECT_EQ(Run({u"ASKENTITY", u"5,0"}), 0);
  // A pick on nothing is the command's failure.
  EXPECT_EQ(Run({u"ASKENTITY", u"5,5"}), 3);
  EXPECT_TRUE(PrintedInOrder({u"entity KvDbLine 5100", u"entity KvDbLine 5100", u"entity none -5001"}));
}

TEST_F(EditorTest, CommandsThatChangeNothingLeaveNoUndoGroup) {
  EXPECT_EQ(Run({u"ADD2", u"ASKPOINT", u"1,1", u"SETVAR", u"PICKBOX", u"5"}), 0);
  // Three commands ran but only ADD2 changed the drawing, so the single U below reaches it
  // directly.
  EXPECT_EQ(db_.undoGroupCount(), 1);
  EXPECT_EQ(Run({u"U"}), 0);
  EXPECT_EQ(ModelEntities().size(), 2u);
}

TEST_F(EditorTest, ACancelledCommandKeepsWhatItDidForUndo) {
  // ADDASK has added one entity before its prompt is cancelled. The entity stays, the run counts
  // as a success, and U can take the entity back.
  EXPECT_EQ(Run({u"ADDASK", u"^C"}), 0);
  EXPECT_EQ(ModelEntities().size(), 3u);
  EXPECT_TRUE(Printed(u"commandCancelled ADDASK"));
  EXPECT_EQ(Run({u"U"}), 0);
  EXPECT_EQ(ModelEntities().size(), 2u);
}

TEST_F(EditorTest, NothingToUndoIsNoFailure) {
  EXPECT_EQ(Run({u"U", u"REDO", u"UNDO", u"3"}), 0);
  EXPECT_TRUE(PrintedInOrder({u"Nothing to undo", u"Nothing to redo", u"Nothing to undo"}));
  EXPECT_EQ(ModelEntities().size(), 2u);
}

TEST_F(EditorTest, ReactorsHearCommandsByTheirGlobalNamesInCapitals) {
  // Each start is closed by one notice: ended, cancelled or failed. The cancelled ADDASK lets the
  // script go on, while THROWS makes the run fail.
  EXPECT_EQ(Run({u"_add2", u"u", u"ADDASK", u"^C", u"THROWS"}), kovex::kExitScriptFailed);
  EXPECT_TRUE(PrintedInOrder({u"commandWillStart ADD2", u"commandEnded ADD2", u"commandWillStart U",
                              u"commandEnded U", u"commandWillStart ADDASK", u"commandCancelled ADDASK",
                              u"commandWillStart THROWS", u"commandFailed THROWS"}));
}

}  // namespace
