// Documents (current and active, locks, the working database following
// them), editor reactors over opening, saving and quitting, host variables
// and temporary vectors.
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "EditorTestSupport.h"

namespace {

using kovex_test::EditorTest;

// Records editor events.
class Recorder : public KvEditorReactor {
 public:
  // Filled in the order the callbacks arrive, so comparing the whole vector checks the order of
  // events as well as their content.
  std::vector<std::u16string> events;
  // Not owned. When set, each commandWillStart takes this reactor off the editor from inside the
  // notification; null leaves the registered reactors alone.
  KvEditorReactor* removeOnStart = nullptr;
  void dwgFileOpened(KvDbDatabase*, const std::u16string& name) override { events.push_back(u"opened " + Name(name)); }
  void databaseToBeDestroyed(KvDbDatabase*) override { events.push_back(u"destroyed"); }
  void saveComplete(KvDbDatabase*, const std::u16string& name) override { events.push_back(u"saved " + Name(name)); }
  void commandWillStart(const std::u16string& command) override {
    events.push_back(u"start " + command);
    if (removeOnStart) kvedEditor()->removeReactor(removeOnStart);
  }
  void commandEnded(const std::u16string& command) override { events.push_back(u"ended " + command); }
  void beginDwgOpen(const std::u16string& name) override { events.push_back(u"begin open " + Name(name)); }
  void endDwgOpen(const std::u16string& name, KvDbDatabase*) override { events.push_back(u"end open " + Name(name)); }
  void beginQuit() override { events.push_back(u"begin quit"); }
  void quitWillStart() override { events.push_back(u"quit"); }

 private:
  // Keeps what follows the last slash or backslash, so the expected events do not depend on the
  // temporary folder: "/tmp/x/a.dxf" gives "a.dxf". With no separator find_last_of returns npos,
  // npos + 1 wraps to 0 and the whole name stays.
  static std::u16string Name(const std::u16string& path) { return path.substr(path.find_last_of(u"/\\") + 1); }
};

TEST_F(EditorTest, ReactorsHearOpeningCommandsSavingAndQuitting) {
  testing_support::TempDir dir;
  const std::u16string a = testing_support::U16((dir.path() / "a.dxf").string());
  const std::u16string c = testing_support::U16((dir.path() / "c.dxf").string());
  // Saved before the reactors are added, or a "saved a.dxf" event would head the expected list.
  ASSERT_EQ(db_.saveAs(a, KvDbSaveFormat::kDxf), Kv::eOk);
  Recorder recorder, removed;
  // The order matters: recorder must hear commandWillStart before removed does, since its callback
  // is what keeps "start ADD2" out of the other's list. Both live on the stack, so neither may
  // stay registered past the end of the test.
  kvedEditor()->addReactor(&recorder);
  kvedEditor()->addReactor(&removed);
  // A reactor removed during an event is not told of it any more.
  recorder.removeOnStart = &removed;
  KvDbDatabase* opened = kovex::OpenDocument(a, nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(kvdbWorkingDatabase(), opened);
  EXPECT_EQ(Run({u"ADD2", u"U"}), 0);
  ASSERT_EQ(kovex::SaveDocument(opened, c, KvDbSaveFormat::kDxf), Kv::eOk);
  // Quitting destroys the opened drawing, as the closing "destroyed" event shows, so the pointer
  // must not be used from here on.
  kovex::Quit();
  kvedEditor()->removeReactor(&recorder);
  EXPECT_EQ(recorder.events,
            (std::vector<std::u16string>{u"begin open a.dxf", u"opened a.dxf", u"end open a.dxf", u"start ADD2",
                                         u"ended ADD2", u"start U", u"ended U", u"saved c.dxf", u"begin quit",
                                         u"quit", u"destroyed"}));
  // The list stops after the opening: removal during ADD2's start already spares the reactor that
  // same event, not just the later ones.
  EXPECT_EQ(removed.events, (std::vector<std::u16string>{u"begin open a.dxf", u"opened a.dxf", u"end open a.dxf"}));
  EXPECT_EQ(kvdbWorkingDatabase(), nullptr);
  EXPECT_EQ(kvDocManagerPtr()->curDocument(), nullptr);
}

TEST_F(EditorTest, ADrawingThatCannotBeReadIsNoDocument) {
  std::u16string error;
  const int32_t before = kvDocManagerPtr()->documentCount();
  EXPECT_EQ(kovex::OpenDocument(u"/no/such/drawing.dxf", &error), nullptr);
  EXPECT_NE(error.find(u"drawing.dxf"), std::u16string::npos);
  // A failed opening leaves no document behind, and the fixture's drawing remains the working one.
  EXPECT_EQ(kvDocManagerPtr()->documentCount(), before);
  EXPECT_EQ(kvdbWorkingDatabase(), &db_);
}

TEST_F(EditorTest, TheWorkingDatabaseFollowsTheCurrentDocument) {
  KvApDocManager* manager = kvDocManagerPtr();
  KvApDocument* mine = manager->curDocument();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->database(), &db_);
  EXPECT_EQ(manager->document(&db_), mine);
  {
    // Lives in a block of its own so that it is destroyed while it is still the current drawing,
    // which the checks after the block rely on.
    KvDbDatabase other;
    // A database by itself has no document; it gets one when it is made the working database on
    // the next line.
    EXPECT_EQ(manager->document(&other), nullptr);
    kovex::SetWorkingDatabase(&other);
    KvApDocument* second = manager->curDocument();
    ASSERT_NE(second, mine);
    // Current and active are separate. With false as the last argument the current document, and
    // with it the working database, goes back to the first drawing while the active document stays
    // the second.
    EXPECT_EQ(manager->setCurDocument(mine, KvApDocument::kNone, false), Kv::eOk);
    EXPECT_EQ(kvdbWorkingDatabase(), &db_);
    EXPECT_EQ(manager->mdiActiveDocument(), second);  // not activated
    // Locks for writing and activates in one call. The lock is the caller's to give back, hence
    // the unlockDocument below.
    EXPECT_EQ(manager->setCurDocument(second, KvApDocument::kWrite, true), Kv::eOk);
    EXPECT_EQ(second->lockMode(), KvApDocument::kWrite);
    EXPECT_EQ(manager->unlockDocument(second), Kv::eOk);
    EXPECT_EQ(kvdbWorkingDatabase(), &other);
  }
  // The current drawing went: no working database, no document.
  EXPECT_EQ(kvdbWorkingDatabase(), nullptr);
  EXPECT_EQ(manager->curDocument(), nullptr);
  // Puts the fixture's drawing back as the working one, since the destruction above left none.
  kovex::SetWorkingDatabase(&db_);
}

TEST_F(EditorTest, LocksNestAndUnlockingWithoutOneIsRefused) {
  KvApDocManager* manager = kvDocManagerPtr();
  KvApDocument* document = manager->curDocument();
  EXPECT_EQ(document->lockMode(), KvApDocument::kNotLocked);
  // Locks stack up and the mode reported is that of the latest: read then write gives write, one
  // unlock gives read again, a second releases that, and a third finds nothing to release.
  EXPECT_EQ(manager->lockDocument(document, KvApDocument::kRead), Kv::eOk);
  EXPECT_EQ(manager->lockDocument(document, KvApDocument::kWrite), Kv::eOk);
  EXPECT_EQ(document->lockMode(), KvApDocument::kWrite);
  EXPECT_EQ(manager->unlockDocument(document), Kv::eOk);
  EXPECT_EQ(document->lockMode(), KvApDocument::kRead);
  EXPECT_EQ(manager->unlockDocument(document), Kv::eOk);
  EXPECT_EQ(manager->unlockDocument(document), Kv::eNotApplicable);
  // kAutoWrite is not a mode a caller may ask for here.
  EXPECT_EQ(manager->lockDocument(document, KvApDocument::kAutoWrite), Kv::eInvalidInput);
  EXPECT_EQ(manager->lockDocument(nullptr), Kv::eInvalidInput);
}

// ---------------------------------------------------------------------------
// Host variables

struct VariableCase {
  // Looked up without regard to case, as "angdir" shows.
  const char16_t* name;
  // Comparing two of these compares the type held as well as the number, so int16_t{3} differs
  // from int32_t{3}.
  KvEdValue value;  // what it holds in the test's drawing
};

TEST_F(EditorTest, HostVariablesAreTyped) {
  // Set to something unlike CELTSCALE's 1.0, so that reading 2.5 shows the value comes from the
  // drawing.
  db_.setLtscale(2.5);
  const VariableCase cases[] = {
      {u"ANGBASE", 0.0},
      {u"angdir", int16_t{0}},
      {u"LTSCALE", 2.5},
      {u"CELTSCALE", 1.0},
      {u"TILEMODE", int16_t{1}},
      {u"ORTHOMODE", int16_t{0}},
      {u"PICKBOX", int16_t{3}},
      {u"GRIPSIZE", int16_t{5}},
      {u"SCREENSIZE", KvGePoint2d{1600, 1000}},
      {u"VIEWSIZE", 100.0},
      {u"VIEWCTR", KvGePoint3d{0, 0, 0}},
      {u"VIEWDIR", KvGePoint3d{0, 0, 1}},
      {u"VIEWTWIST", 0.0},
      {u"CMDECHO", int16_t{1}},
      {u"FILEDIA", int16_t{1}},
      {u"PROXYGRAPHICS", int16_t{1}},
      {u"PROXYSHOW", int16_t{1}},
      {u"INDEXCTL", int16_t{0}},
      {u"DEMANDLOAD", int16_t{3}},
      {u"DWGNAME", std::u16string(u"Drawing1.dwg")},
  };
  for (const VariableCase& c : cases) {
    KvEdValue value;
    ASSERT_EQ(kvedGetVar(c.name, value), kKvNormal) << platform::Utf16ToUtf8(c.name);
    EXPECT_EQ(value, c.value) << platform::Utf16ToUtf8(c.name);
  }
  KvEdValue value;
  EXPECT_EQ(kvedGetVar(u"NOSUCHVAR", value), kKvError);
}

struct SetCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique.
  const char* name;
  const char16_t* variable;
  KvEdValue value;
  // What kvedSetVar is to return; it also decides which value is expected afterwards.
  int32_t result;
};

class SetVariableTest : public EditorTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetVariableTest, Sets) {
  KvEdValue before, after;
  // An unknown name cannot be read, so there is nothing to compare after the attempt and only the
  // refusal itself is checked.
  const bool known = kvedGetVar(GetParam().variable, before) == kKvNormal;
  EXPECT_EQ(kvedSetVar(GetParam().variable, GetParam().value), GetParam().result);
  if (!known) return;
  ASSERT_EQ(kvedGetVar(GetParam().variable, after), kKvNormal);
  // A refused value must leave the old one in place: int16_t 51 for PICKBOX is refused and the
  // variable reads as before, while int16_t 7 is taken and reads back as 7.
  EXPECT_EQ(after, GetParam().result == kKvNormal ? GetParam().value : before);
}

// The value must have the variable's exact type: 7 as int16_t suits PICKBOX, 7 as int32_t does
// not. NaN fits this table only because it is refused, for a NaN stored and read back would not
// compare equal to itself.
INSTANTIATE_TEST_SUITE_P(
    Values, SetVariableTest,
    ::testing::Values(SetCase{"Int16", u"PICKBOX", int16_t{7}, kKvNormal},
                      SetCase{"Int32ForAnInt16", u"PICKBOX", int32_t{7}, kKvError},
                      SetCase{"OutOfRange", u"PICKBOX", int16_t{51}, kKvError},
                      SetCase{"DrawingFlag", u"ANGDIR", int16_t{1}, kKvNormal},
                      SetCase{"DrawingReal", u"ANGBASE", 1.5, kKvNormal},
                      SetCase{"NotANumber", u"LTSCALE", std::numeric_limits<double>::quiet_NaN(), kKvError},
                      SetCase{"NotPositive", u"LTSCALE", 0.0, kKvError},
                      SetCase{"Point", u"LASTPOINT", KvGePoint3d{1, 2, 3}, kKvNormal},
                      SetCase{"ReadOnlyName", u"DWGNAME", std::u16string(u"x.dwg"), kKvError},
                      SetCase{"ReadOnlyView", u"VIEWSIZE", 50.0, kKvError},
                      SetCase{"ReadOnlyCamera", u"CAMERA", KvGePoint3d{1, 2, 3}, kKvError},
                      SetCase{"Unknown", u"NOSUCHVAR", int16_t{1}, kKvError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, DrawingNameAndFolderFollowTheCurrentDocumentsFile) {
  testing_support::TempDir dir;
  const std::u16string path = testing_support::U16((dir.path() / "site plan.dxf").string());
  ASSERT_EQ(db_.saveAs(path, KvDbSaveFormat::kDxf), Kv::eOk);
  KvEdValue name, prefix;
  ASSERT_EQ(kvedGetVar(u"DWGNAME", name), kKvNormal);
  ASSERT_EQ(kvedGetVar(u"DWGPREFIX", prefix), kKvNormal);
  EXPECT_EQ(std::get<std::u16string>(name), u"site plan.dxf");
  // The folder keeps its closing separator, so prefix and name simply joined give the full path
  // again.
  EXPECT_EQ(std::get<std::u16string>(prefix) + u"site plan.dxf", path);
  // With no working database, a variable kept in the drawing can be neither read nor set.
  kovex::SetWorkingDatabase(nullptr);
  EXPECT_EQ(kvedGetVar(u"DWGNAME", name), kKvError);
  EXPECT_EQ(kvedGetVar(u"ANGBASE", name), kKvError);
  EXPECT_EQ(kvedSetVar(u"ANGBASE", 1.0), kKvError);
  kovex::SetWorkingDatabase(&db_);
}

TEST_F(EditorTest, SetvarTakesAnglesInDegrees) {
  EXPECT_EQ(Run({u"SETVAR", u"ANGBASE", u"450", u"SETVAR", u"VIEWSIZE", u"SETVAR", u"NOSUCHVAR"}), 0);
  EXPECT_NEAR(db_.angbase(), std::numbers::pi / 2, 1e-12);
  EXPECT_TRUE(PrintedInOrder({u"VIEWSIZE = 100 (read only)", u"Unknown variable name \"NOSUCHVAR\" (line 7)."}));
  EXPECT_EQ(Run({u"SETVAR", u"PICKBOX", u"99"}), 0);
  EXPECT_TRUE(Printed(u"PICKBOX does not take 99 (line 10)."));
  EXPECT_EQ(Run({u"SETVAR", u"PICKBOX", u"big"}), kovex::kExitScriptFailed);
}

TEST_F(EditorTest, TheViewFitsTheStoredExtents) {
  // The extents are 160 wide and 50 high. The width decides the view, since 160 / 1.6 = 100
  // exceeds 50, and the centre is (-10 + 150) / 2 = 70 by (0 + 50) / 2 = 25.
  db_.setExtmin({-10, 0, 0});
  db_.setExtmax({150, 50, 0});
  kovex::FitView(&db_);
  KvEdValue size, centre;
  ASSERT_EQ(kvedGetVar(u"VIEWSIZE", size), kKvNormal);
  ASSERT_EQ(kvedGetVar(u"VIEWCTR", centre), kKvNormal);
  // 160 wide at 1.6 to 1 is 100 high; and a tenth more.
  EXPECT_NEAR(std::get<double>(size), 110, 1e-9);
  EXPECT_EQ(std::get<KvGePoint3d>(centre), (KvGePoint3d{70, 25, 0}));
  // A drawing whose extents were not set gets a height of 100 with no margin. It is destroyed at
  // the end of the test, so the fixture's drawing is made the working one before that.
  KvDbDatabase fresh;
  kovex::SetWorkingDatabase(&fresh);
  kovex::FitView(&fresh);
  ASSERT_EQ(kvedGetVar(u"VIEWSIZE", size), kKvNormal);
  EXPECT_EQ(std::get<double>(size), 100);
  kovex::SetWorkingDatabase(&db_);
}

// ---------------------------------------------------------------------------
// Temporary vectors

TEST_F(EditorTest, ComplementVectorsDrawnTwiceGoAwayAndFullRedrawsDropTheRest) {
  // Vectors are given in this system, whose x axis is the world's y, so the end (1,0,0) is stored
  // as (100,1,0).
  kovex::SetUcs({100, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  const int64_t redraws = kovex::FullRedrawCount();
  // The third argument is the colour, -1 for a complement vector, and the fourth the highlight.
  // Colour 256 is refused and stores nothing, which leaves three vectors.
  EXPECT_EQ(kvedGrDraw({0, 0, 0}, {1, 0, 0}, 1, 0), kKvNormal);
  EXPECT_EQ(kvedGrDraw({0, 0, 0}, {0, 1, 0}, -1, 0), kKvNormal);
  EXPECT_EQ(kvedGrDraw({0, 0, 0}, {2, 0, 0}, -1, 1), kKvNormal);
  EXPECT_EQ(kvedGrDraw({0, 0, 0}, {1, 0, 0}, 256, 0), kKvError);
  ASSERT_EQ(kovex::TemporaryVectors().size(), 3u);
  EXPECT_EQ(kovex::TemporaryVectors()[0].to, (KvGePoint3d{100, 1, 0}));  // in world coordinates
  EXPECT_TRUE(kovex::TemporaryVectors()[2].highlight);
  // The same complement vector again (either way round) takes it away.
  EXPECT_EQ(kvedGrDraw({0, 1, 0}, {0, 0, 0}, -1, 0), kKvNormal);
  // The plain complement vector went, so the highlighted one moved up to index 1.
  ASSERT_EQ(kovex::TemporaryVectors().size(), 2u);
  EXPECT_EQ(kovex::TemporaryVectors()[1].color, -1);
  // A vector of a colour drawn twice stays twice.
  EXPECT_EQ(kvedGrDraw({0, 0, 0}, {1, 0, 0}, 1, 0), kKvNormal);
  EXPECT_EQ(kovex::TemporaryVectors().size(), 3u);
  // A redraw with no entity named clears the temporary vectors and counts as one full redraw.
  EXPECT_EQ(kvedRedraw(nullptr, 0), kKvNormal);
  EXPECT_TRUE(kovex::TemporaryVectors().empty());
  EXPECT_EQ(kovex::FullRedrawCount(), redraws + 1);
}

}  // namespace
