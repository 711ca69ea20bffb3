// Creating, copying and freeing junctions and their arms: a copy owns its
// own instance of everything (dropping the source leaves it whole, which the
// sanitizers check), points into itself, and nothing is ever freed through
// it; a refused copy changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_JunctionRecords.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Junction.h"

namespace {
namespace jtn_junction_lifecycle_test {

namespace {

using testing_support::ArmAt;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;
using testing_support::U8;

// Exercises creating, cloning, emptying and dropping junction records and their arms. Fingerprint
// flattens what a junction holds into strings, so a test can compare source and copy even after
// the source is gone, while pointer checks cover what strings cannot show: that links inside the
// copy lead back to the copy. Tests declare the drawing before the junctions, so the junctions are
// destroyed first, while the settings that count their uses still exist. The test of an arm being
// freed shares namespace-level variables with its release callback and sets them before installing
// the hook.
constexpr char kFile[] = "JunctionLifecycleTest";

// Writes "x,y,bulge;" for each vertex, with "closed:" in front of a closed line; an open line
// without vertices gives an empty string. std::to_string prints six decimals, so coordinates
// closer than about a millionth can read the same.
std::string Line(const sPLine& line) {
  std::string text = line.Closed ? "closed:" : "";
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
    text += std::to_string(v->x) + "," + std::to_string(v->y) + "," + std::to_string(v->Bulge) + ";";
  return text;
}

std::string Text(const sChar* text) { return U8(sCharString(text)); }

// The label and count go in ahead of the items, so an empty list still leaves an entry and an item
// that moved to the neighbouring list changes the result. Entries are cast without a check, so the
// list must hold DwgEntityPLine records.
void Items(std::vector<std::string>& out, const char* what, const LinkedList& list) {
  out.push_back(std::string(what) + " " + std::to_string(CountLListElements(&list)));
  for (const void* item = list.Head; item; item = HeaderOf(item)->Next)
    out.push_back(Line(static_cast<const DwgEntityPLine*>(item)->PLine));
}

// Cells without text are skipped, and the index is written beside each text, so the same text in
// another cell counts as a difference.
void HudTexts(std::vector<std::string>& out, const cHeadUpDisplay& hud) {
  for (int32_t i = 0; i < kHudCells; ++i)
    if (hud.Cells[i].Text) out.push_back("cell " + std::to_string(i) + " " + Text(hud.Cells[i].Text));
}

// Everything a junction owns, written out: two junctions with the same
// fingerprint hold the same texts, polylines and list entries. Reading a
// freed record here is what the sanitizers report.
std::vector<std::string> Fingerprint(const Junction* j) {
  std::vector<std::string> out;
  out.push_back("title " + Text(j->HostData.Title));
  for (const void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    out.push_back("arm " + std::to_string(arm->ArmIndex) + " " + Text(arm->Name) + "|" + Text(arm->Description) +
                  "|" + Text(arm->Notes) + "|" + Text(arm->GUID));
    // The lines go in unlabelled, in the order they are visited, so a line swapped with another
    // one shows up as a difference in order.
    ForEachArmPolyline([&](const sPLine& line) { out.push_back(Line(line)); }, *arm);
    HudTexts(out, arm->HeadUpDisplay);
  }
  HudTexts(out, j->HUD.Display);
  for (const sPLine& line : j->DiagnosticLines) out.push_back(Line(line));
  for (const CorvaldDimension& d : j->DragDimensions) out.push_back(Line(d.Polyline));
  Items(out, "conflict paths", j->VehicleConflictPathList);
  Items(out, "conflict tangents", j->VehicleConflictTangentList);
  for (const void* item = j->DesignVehicles.Head; item; item = HeaderOf(item)->Next)
    out.push_back("vehicle " + Text(static_cast<const JunctionDesignVehicle*>(item)->Name));
  for (const void* item = j->Warnings.Head; item; item = HeaderOf(item)->Next)
    out.push_back("warning " + Text(static_cast<const WarningSymbol*>(item)->EntityName));
  for (const void* item = j->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    const auto* location = static_cast<const JunctionSignageLocation*>(item);
    out.push_back("location " + Text(location->Name));
    for (const void* sign = location->Signs.Head; sign; sign = HeaderOf(sign)->Next)
      out.push_back("sign " + Text(static_cast<const Signage*>(sign)->Name) + " " +
                    Text(static_cast<const Signage*>(sign)->BlockName));
  }
  for (const void* item = j->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    const auto* marking = static_cast<const Linage*>(item);
    out.push_back("marking " + Text(marking->Name));
    for (const void* piece = marking->Polylines.Head; piece; piece = HeaderOf(piece)->Next)
      out.push_back(Line(static_cast<const LinagePolyline*>(piece)->PLine));
  }
  for (const void* item = j->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    const auto* sight = static_cast<const CorvaldVisibility*>(item);
    out.push_back("sight " + Text(sight->Name));
    Items(out, "splay", sight->SplayLineList);
    Items(out, "area", sight->VisibilityAreaList);
  }
  // Only the number of options is recorded; a change inside one of them does not alter the
  // fingerprint.
  out.push_back("options " + std::to_string(CountLListElements(&j->HostData.VisibilityOptions)));
  return out;
}

// Compares addresses and never reads through arm, so it may be asked about a pointer that belongs
// to another junction. A null arm gives false.
bool InArmList(const Junction* junction, const JunctionArm* arm) {
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
    if (item == arm) return true;
  return false;
}

// A junction with no arms and no furnishing asked for, used mainly as the target of a clone. The
// builder's result is passed on unchecked, so callers assert it.
OwnedJunction Empty(DrawingSettings* settings, int32_t kind) {
  return JunctionBuilder(settings, kind).Build();
}

class JunctionLifecycleTest : public EngineTest {};

TEST_F(JunctionLifecycleTest, ACopiedRoundaboutOwnsEverythingAndOutlivesItsSource) {
  PathDrawing drawing;
  // List order A, B, C, D; table order C, A, B, D.
  OwnedJunction source = JunctionBuilder(drawing.Settings())
                             .Arms({0, 90, 180, 270})
                             .TableOrder({2, 0, 1, 3})
                             .SlipLane(1, 1)
                             .Furnished()
                             .Build();
  ASSERT_TRUE(source);
  // The target has to be of the source's kind, because CloneJunction refuses a copy between kinds.
  OwnedJunction copy = Empty(drawing.Settings(), kJunctionKindRoundabout);
  ASSERT_TRUE(copy);
  // Held as separate strings, so it stays valid for the comparison made after the source has been
  // destroyed.
  const std::vector<std::string> expected = Fingerprint(source.get());
  // A crown line's crossing of the outside edge names a vertex of the
  // source's own lines.
  for (JunctionArm* arm = ArmAt(source.get(), 0); arm; arm = static_cast<JunctionArm*>(arm->Header.Next))
    arm->SurfaceConstruction.CrownEtwVertex[0] = arm->SurfaceConstruction.ConstructionElevatedOuterKerb.FirstVertex;

  ASSERT_EQ(CloneJunction(copy.get(), source.get(), 1, 1, 0), 1);
  EXPECT_EQ(Fingerprint(copy.get()), expected);
  // The comparison before this line shows that the copy is complete; the one after it shows that
  // nothing was borrowed, since any record still shared with the source would now be read after
  // its release.
  source.reset();
  EXPECT_EQ(Fingerprint(copy.get()), expected);

  ASSERT_EQ(CountLListElements(&copy->Arms), 4);
  // Each used entry must name an arm in the copy's own list, and its Index must agree with that
  // arm's ArmIndex; an entry still aimed at a source arm fails the address search.
  for (int32_t i = 0; i < 4; ++i) {
    const JunctionArmTableEntry& entry = copy->ArmTable[i];
    ASSERT_TRUE(InArmList(copy.get(), entry.Arm)) << "entry " << i;
    EXPECT_EQ(entry.Arm->ArmIndex, entry.Index) << "entry " << i;
  }
  // TableOrder({2, 0, 1, 3}) puts the third listed arm in entry 0. A copy that rebuilt its table
  // from list order would have the first arm here.
  EXPECT_EQ(copy->ArmTable[0].Index, ArmAt(copy.get(), 2)->ArmIndex);
  // With four arms, entry 4 is the first unused one; index 0 with a null arm marks it as empty.
  EXPECT_EQ(copy->ArmTable[4].Index, 0);
  EXPECT_EQ(copy->ArmTable[4].Arm, nullptr);
  for (JunctionArm* arm = ArmAt(copy.get(), 0); arm; arm = static_cast<JunctionArm*>(arm->Header.Next)) {
    EXPECT_EQ(arm->Header.Parent, copy.get());
    EXPECT_EQ(arm->Junction, copy.get());
    EXPECT_EQ(arm->Self, arm);
    // The copy's level points name the copy, and no crown-line vertex of
    // the source's lines comes with it.
    EXPECT_EQ(arm->LevelPoints.Junction, copy.get());
    EXPECT_EQ(arm->LevelPoints.Arm, arm);
    EXPECT_EQ(arm->SurfaceConstruction.CrownEtwVertex[0], nullptr);
    EXPECT_EQ(arm->SurfaceConstruction.CrownEtwVertex[1], nullptr);
  }
  const auto* location = static_cast<const JunctionSignageLocation*>(copy->Signage.Locations.Head);
  ASSERT_NE(location, nullptr);
  EXPECT_EQ(location->Junction, copy.get());
  // The location has to be tied to the arm at the same list position in the copy, not to the
  // source's arm, which is already gone.
  EXPECT_EQ(location->Arm, ArmAt(copy.get(), 0));
  EXPECT_EQ(static_cast<const Signage*>(location->Signs.Head)->SignLocation, location);
}

TEST_F(JunctionLifecycleTest, ARenumberedCopyKeepsItsOwnDrawingAndTakesAFreeNumber) {
  PathDrawing drawing;
  OwnedJunction source = JunctionBuilder(drawing.Settings()).Arms({0}).Build();
  OwnedJunction copy = Empty(drawing.Settings(), kJunctionKindRoundabout);
  ASSERT_TRUE(source && copy);
  ASSERT_EQ(source->HostData.ID, 1);
  // Read after both junctions exist, so it already includes their uses; the clone itself must
  // leave the count where it was.
  const int32_t uses = drawing.Settings()->UsedCounter;
  ASSERT_EQ(CloneJunction(copy.get(), source.get(), 1, 0, 1), 1);
  // The source holds number 1, so the renumbered copy takes 2.
  EXPECT_EQ(copy->HostData.ID, 2);
  EXPECT_EQ(copy->HostData.DrawingSettings, drawing.Settings());
  EXPECT_EQ(drawing.Settings()->UsedCounter, uses);
  // The title comes over from the source unchanged and does not follow the new number: ID 2 goes
  // with "Roundabout 1".
  EXPECT_EQ(Text(copy->HostData.Title), "Roundabout 1");
}

TEST_F(JunctionLifecycleTest, ACopyBetweenKindsIsRefusedAndChangesNothing) {
  PathDrawing drawing;
  OwnedJunction roundabout = JunctionBuilder(drawing.Settings()).Arms({0, 120}).Furnished().Build();
  OwnedJunction intersection = JunctionBuilder(drawing.Settings(), kJunctionKindIntersection).Furnished().Build();
  ASSERT_TRUE(roundabout && intersection);
  // Sized by the concrete kind, not by the Junction base, so the comparison also covers the fields
  // that only an intersection has. It compares the record's own bytes, not the records its
  // pointers lead to.
  std::vector<unsigned char> before(sizeof(JunctionIntersection));
  std::memcpy(before.data(), static_cast<const void*>(intersection.get()), before.size());
  EXPECT_EQ(CloneJunction(intersection.get(), roundabout.get(), 1, 1, 0), -1);
  EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(intersection.get()), before.size()), 0);
  EXPECT_EQ(CloneJunction(roundabout.get(), intersection.get(), 1, 1, 0), -1);
  EXPECT_EQ(CloneJunction(roundabout.get(), nullptr, 1, 1, 0), -1);
  // The roundabout-only copy also checks the kind of its target and gives the same -1 as
  // CloneJunction.
  EXPECT_EQ(CloneRoundaboutData(intersection.get(), roundabout.get(), 1, 1), -1);
}

TEST_F(JunctionLifecycleTest, AnIntersectionCopiesItsWarningsSignsMarkingsAndArms) {
  PathDrawing drawing;
  OwnedJunction source = JunctionBuilder(drawing.Settings(), kJunctionKindIntersection)
                             .Arms({0, 90, 180})
                             .Furnished()
                             .Build();
  OwnedJunction copy = Empty(drawing.Settings(), kJunctionKindIntersection);
  ASSERT_TRUE(source && copy);
  const std::vector<std::string> expected = Fingerprint(source.get());
  ASSERT_EQ(CloneJunction(copy.get(), source.get(), 1, 0, 0), 1);
  source.reset();
  EXPECT_EQ(Fingerprint(copy.get()), expected);
  // Equal fingerprints would also result from two junctions that hold nothing, so the counts show
  // that there was something to copy.
  EXPECT_EQ(CountLListElements(&copy->Warnings), 1);
  EXPECT_EQ(CountLListElements(&copy->Signage.Locations), 1);
  EXPECT_EQ(CountLListElements(&copy->Linage.Lines), 1);
  EXPECT_EQ(CountLListElements(&copy->Arms), 3);
  EXPECT_TRUE(InArmList(copy.get(), copy->ArmTable[2].Arm));
}

TEST_F(JunctionLifecycleTest, DroppingTheDataOfAJunctionLeavesAnEmptyRecord) {
  PathDrawing drawing;
  OwnedJunction intersection =
      JunctionBuilder(drawing.Settings(), kJunctionKindIntersection).Arms({0, 90}).Furnished().Build();
  ASSERT_TRUE(intersection);
  // Only the contents go: the record stays allocated, which is why it can still be read below and
  // is freed later by its handle.
  EXPECT_EQ(DropJunctionData(intersection.get()), 1);
  EXPECT_EQ(intersection->Warnings.Head, nullptr);
  EXPECT_EQ(intersection->Signage.Locations.Head, nullptr);
  EXPECT_EQ(intersection->Linage.Lines.Head, nullptr);
  EXPECT_EQ(intersection->Arms.Head, nullptr);
  EXPECT_EQ(intersection->ArmTable[0].Arm, nullptr);
  EXPECT_EQ(intersection->HostData.Visibilities.Head, nullptr);
  EXPECT_EQ(DropJunctionData(nullptr), -1);

  OwnedJunction roundabout = JunctionBuilder(drawing.Settings()).Arms({0, 90}).Furnished().Build();
  ASSERT_TRUE(roundabout);
  // Two marked values tell kept settings from cleared ones: CurbOffset must still be 1.5
  // afterwards, while Tension must fall from 3 to 0.
  roundabout->CurbOffset = 1.5;
  roundabout->FastestPathSettings.Tension = 3;
  EXPECT_EQ(ClearRoundaboutData(roundabout.get()), 1);
  EXPECT_EQ(roundabout->HostData.ID, -99);
  EXPECT_EQ(roundabout->CurbOffset, 1.5);
  EXPECT_EQ(roundabout->FastestPathSettings.Tension, 0);
  EXPECT_EQ(roundabout->Arms.Head, nullptr);
  EXPECT_EQ(roundabout->ArmTable[0].Index, 0);
  EXPECT_EQ(roundabout->DesignVehicles.Head, nullptr);
  EXPECT_EQ(roundabout->HUD.Display.Cells[0].Text, nullptr);
  EXPECT_EQ(roundabout->DragDimensions[0].Polyline.FirstVertex, nullptr);
  // The kind is checked even though this intersection was already emptied above.
  EXPECT_EQ(ClearRoundaboutData(intersection.get()), -1);
}

TEST_F(JunctionLifecycleTest, DropJunctionClearsThePointerAndGivesBackItsUseOfTheSettings) {
  PathDrawing drawing;
  const int32_t uses = drawing.Settings()->UsedCounter;
  CorvaldCadEntity* record = nullptr;
  // A null record and a null address for it are both refused with -1, so a caller can tell them
  // from a real drop.
  EXPECT_EQ(DropJunction(&record), -1);
  EXPECT_EQ(DropJunction(nullptr), -1);
  // Made directly and not through the builder, so that no owning handle frees the record a second
  // time after DropJunction.
  ASSERT_EQ(CreateJunction(0, drawing.Settings(), &record, kJunctionKindRoundabout, nullptr), 1);
  EXPECT_EQ(drawing.Settings()->UsedCounter, uses + 1);
  // A new junction is linked at the end of the settings' object list; dropping it must unlink it
  // again, which leaves this list empty.
  EXPECT_EQ(drawing.Settings()->Objects.Tail, record);
  EXPECT_EQ(DropJunction(&record), 1);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(drawing.Settings()->UsedCounter, uses);
  EXPECT_EQ(drawing.Settings()->Objects.Head, nullptr);
}

TEST_F(JunctionLifecycleTest, CreateJunctionNamesAndNumbersAndNeverOverwritesARecord) {
  PathDrawing drawing;
  OwnedJunction first = Empty(drawing.Settings(), kJunctionKindRoundabout);
  OwnedJunction second = Empty(drawing.Settings(), kJunctionKindIntersection);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Text(first->HostData.Title), "Roundabout 1");
  EXPECT_EQ(second->HostData.ID, 1);  // numbered among its own kind
  EXPECT_EQ(first->Signage.Header.StructID, kStructIdJunctionSignage);
  EXPECT_EQ(first->Linage.Flags & kLinageSimplify, kLinageSimplify);
  // CellTable points into the record itself, so it must be set for each record; a value carried
  // over from another record would lead to that record's cells.
  EXPECT_EQ(first->HUD.Display.CellTable, first->HUD.Display.Cells);

  // A record already in the caller's hands is kept and reported as there.
  CorvaldCadEntity* held = first.get();
  // The returned 1 alone does not say that something was made; the unchanged pointer shows that
  // the record was kept.
  EXPECT_EQ(CreateJunction(0, drawing.Settings(), &held, kJunctionKindRoundabout, nullptr), 1);
  EXPECT_EQ(held, first.get());
  // Another kind makes nothing; the answer is 1 and the empty pointer
  // tells.
  CorvaldCadEntity* none = nullptr;
  EXPECT_EQ(CreateJunction(0, drawing.Settings(), &none, 22, nullptr), 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(CreateJunction(0, nullptr, &none, kJunctionKindRoundabout, nullptr), -1);
  // A number of 0 lets the function choose, while 7 is used as given, although no junction has 2
  // to 6.
  EXPECT_EQ(CreateJunction(7, drawing.Settings(), &none, kJunctionKindRoundabout, nullptr), 1);
  // Hands the raw record to an owning handle, so that it is freed before the drawing.
  OwnedJunction numbered(static_cast<Junction*>(none));
  EXPECT_EQ(Text(numbered->HostData.Title), "Roundabout 7");
}

TEST_F(JunctionLifecycleTest, NextJunctionArmGoesRoundTheTable) {
  PathDrawing drawing;
  // The table reads c, a, b, unlike the list order a, b, c, so a walk along the list would give
  // different answers below.
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, 90, 180}).TableOrder({2, 0, 1}).Build();
  ASSERT_TRUE(junction);
  JunctionArm* a = ArmAt(junction.get(), 0);
  JunctionArm* b = ArmAt(junction.get(), 1);
  JunctionArm* c = ArmAt(junction.get(), 2);
  EXPECT_EQ(NextJunctionArm(junction.get(), c), a);
  EXPECT_EQ(NextJunctionArm(junction.get(), b), c);  // after the last used entry: the first entry's
  auto* loose = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kFile, __LINE__);
  // An arm that is not in the table has no place to go on from, and the answer is the first
  // entry's arm, c.
  EXPECT_EQ(NextJunctionArm(junction.get(), loose), c);
  // Without a junction there is nothing to search and the arm comes back itself; without an arm
  // the answer is null.
  EXPECT_EQ(NextJunctionArm(nullptr, loose), loose);
  EXPECT_EQ(NextJunctionArm(junction.get(), nullptr), nullptr);
  // The loose arm was never linked to a junction, so the test has to free it.
  DropJunctionArm(&loose);
  EXPECT_EQ(loose, nullptr);
}

TEST_F(JunctionLifecycleTest, ARelinkedTableBindsByArmIndexAndLeavesIndexZeroEmpty) {
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, 90, 180}).Build();
  ASSERT_TRUE(junction);
  // Entry 0 asks for index 3, which the third arm has; entry 1 holds 0, which means no arm; entry
  // 2 matches nothing and ends up null. A missing match is not an error, so the result is still 1.
  junction->ArmTable[0].Index = 3;
  junction->ArmTable[1].Index = 0;
  junction->ArmTable[2].Index = 9;  // no arm has it
  EXPECT_EQ(RelinkJunctionArmTable(junction.get()), 1);
  EXPECT_EQ(junction->ArmTable[0].Arm, ArmAt(junction.get(), 2));
  EXPECT_EQ(junction->ArmTable[1].Arm, nullptr);
  EXPECT_EQ(junction->ArmTable[2].Arm, nullptr);
}

// The arm being dropped and the arm before it in the table, seen by the
// release observer while the arm's records go.
JunctionArm* dropping = nullptr;
const Junction* droppingFrom = nullptr;
int lookupsThatFoundIt = 0;
// Counts the lookups made during the drop. The test requires more than zero, since no hits out of
// no lookups would prove nothing.
int lookups = 0;
// Called for releases while the hook is installed, and does nothing unless an arm is being
// watched. The search starts from entry 0, whose arm stands just before the dropped one, so b
// would be the natural answer if the mask did not exclude it.
void LookUpWhileFreeing(const void*) {
  if (!dropping) return;
  ++lookups;
  if (GetNextArm(const_cast<Junction*>(droppingFrom), droppingFrom->ArmTable[0].Arm, kArmBeingFreed) == dropping)
    ++lookupsThatFoundIt;
}

TEST_F(JunctionLifecycleTest, AnArmBeingFreedIsPassedOverByMaskedLookups) {
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, 90, 180}).Furnished().Build();
  ASSERT_TRUE(junction);
  JunctionArm* b = ArmAt(junction.get(), 1);
  // The same lookup finds b while it is whole, so the misses counted during the drop come from b's
  // state and not from its place in the table.
  ASSERT_EQ(GetNextArm(junction.get(), ArmAt(junction.get(), 0), kArmBeingFreed), b);
  dropping = b;
  droppingFrom = junction.get();
  SetReleaseObserverHook(LookUpWhileFreeing);
  // DropJunctionArm clears the pointer it is given, so it gets a separate variable.
  JunctionArm* held = b;
  EXPECT_EQ(DropJunctionArm(&held), 1);
  // Taken out before the junction is destroyed, because releasing its remaining records would call
  // the observer too.
  SetReleaseObserverHook(nullptr);
  dropping = nullptr;
  EXPECT_EQ(held, nullptr);
  EXPECT_GT(lookups, 0);
  EXPECT_EQ(lookupsThatFoundIt, 0);
  EXPECT_EQ(CountLListElements(&junction->Arms), 2);
  // Entry 1 still refers to the freed arm, so the last entry is moved down over it and its old
  // place emptied before anything walks the table again.
  junction->ArmTable[1] = junction->ArmTable[2];  // as removing an arm does
  junction->ArmTable[2] = JunctionArmTableEntry{};
}

TEST_F(JunctionLifecycleTest, AddingArmsRefusesASeventeenthAndAZeroLengthAlignment) {
  PathDrawing drawing;
  std::vector<double> sixteen;
  // Sixteen arms at 22.5 degree steps run from 0 to 337.5 and fill the table.
  for (int32_t i = 0; i < 16; ++i) sixteen.push_back(22.5 * i);
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms(sixteen).Build();
  ASSERT_TRUE(junction);
  ASSERT_EQ(CountLListElements(&junction->Arms), 16);

  JunctionArm* arm = nullptr;
  // The limit applies when an arm is added, not when it is created, so this succeeds on a full
  // junction.
  ASSERT_EQ(CreateJunctionArm(junction.get(), &arm, nullptr, nullptr), 1);
  // Gives the arm an alignment beforehand, so that the check after the refusal can show it was
  // emptied.
  testing_support::AddLine(&arm->Alignment, 1, 0, 0, 10, 0);
  CommandLineCapture().clear();
  EXPECT_EQ(AddJunctionArm(junction.get(), arm, 0, nullptr, nullptr, 0), -1);
  EXPECT_EQ(CommandLineCapture(), u"Cannot add new roundabout arm - maximum arm count reached");
  EXPECT_EQ(arm->Alignment.FirstVertex, nullptr);
  EXPECT_EQ(CountLListElements(&junction->Arms), 16);

  OwnedJunction other = Empty(drawing.Settings(), kJunctionKindRoundabout);
  sPLine point;
  // Two vertices on one spot make a line that is not empty but has no length.
  point.Add(5.0, 5.0);
  point.Add(5.0, 5.0);
  CommandLineCapture().clear();
  // The arm refused above is used again here: a refusal leaves it with the caller, who drops it at
  // the end.
  EXPECT_EQ(AddJunctionArm(other.get(), arm, 0, nullptr, &point, 0), -1);
  EXPECT_EQ(CommandLineCapture(), u"Cannot add roundabout arm: Zero Length or Invalid Alignment");
  EXPECT_EQ(arm->Alignment.FirstVertex, nullptr);
  EXPECT_EQ(other->Arms.Head, nullptr);
  DropsPLineVertexList(&point);
  DropJunctionArm(&arm);
}

TEST_F(JunctionLifecycleTest, AnAddedArmRunsOnBeyondBothEndsAndTakesTheNextArmIndex) {
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, 90}).Build();
  ASSERT_TRUE(junction);
  // The next index is one above the highest in use, here 6; counting arms would give 3.
  ArmAt(junction.get(), 1)->ArmIndex = 5;
  junction->FastestPathSettings.OuterRadius = 50;
  // A non-zero state, so that its reset to 0 by the added arm can be seen.
  junction->RecalculationState = 7;
  JunctionArm* arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(junction.get(), &arm, nullptr, nullptr), 1);
  // Names are numbered by the names in use, not by ArmIndex, so this arm is "Arm 3" and yet gets
  // index 6.
  EXPECT_EQ(Text(arm->Name), "Arm 3");
  sPLine line;
  line.Add(0.0, -100.0);
  line.Add(0.0, -20.0);
  ASSERT_EQ(AddJunctionArm(junction.get(), arm, 0, nullptr, &line, 0), 1);
  // Freed before the alignment is checked, so the arm must hold vertices of its own.
  DropsPLineVertexList(&line);
  // The two given points become four: the line now starts at y = -100 - 1050 = -1150 and ends at y
  // = -20 + 1050 = 1030.
  const double extension = 1000 + 50;  // 1 km in metres plus the outer radius
  ASSERT_EQ(sPLine::Vertexes(&arm->Alignment), 4);
  EXPECT_NEAR(arm->Alignment.FirstVertex->y, -100 - extension, 1e-9);
  EXPECT_NEAR(arm->Alignment.LastVertex->y, -20 + extension, 1e-9);
  // A bulge belongs to the segment that starts at its vertex, so 0 here means the added end piece
  // is straight.
  EXPECT_EQ(arm->Alignment.LastVertex->Previous->Bulge, 0);
  EXPECT_EQ(arm->ArmIndex, 6);
  EXPECT_EQ(junction->Arms.Tail, arm);
  EXPECT_EQ(arm->Junction, junction.get());
  EXPECT_EQ(junction->HostData.VisibilityOptionFlags & kVisibilityOptionsArmAdded, kVisibilityOptionsArmAdded);
  EXPECT_EQ(junction->RecalculationState, 0);
  // Table entries run from 0 to 15, so 16 stands for an arm that is in none of them.
  EXPECT_EQ(JunctionArm::JunctionArmOrderActualIndex(arm, junction.get()), 16);  // not in the table yet
}

// A number is in use when an arm bears "Arm n" alone or before a suffix
// after " - ", whatever the letter case; a new arm takes the first number
// not in use, with its suffix after it.
TEST_F(JunctionLifecycleTest, ArmNamesTakeTheFirstNumberNotInUseWhateverTheCase) {
  // One row gives the names of the two existing arms, the suffix for the new one (null for none)
  // and the name it must get.
  struct Case {
    const char* Name;
    const char16_t* First;
    const char16_t* Second;
    const char16_t* Suffix;
    const char* Expected;
  };
  const Case cases[] = {
      {"numbers 1 and 3 taken", u"ARM 1", u"Arm 3", nullptr, "Arm 2"},
      {"numbers 1 and 3 taken, a suffix", u"ARM 1", u"Arm 3", u"North", "Arm 2 - North"},
      {"arms named after their roads", u"Arm 1 - East Road", u"arm 2 - SOUTH ROAD", u"North Road",
       "Arm 3 - North Road"},
      {"a road-named arm holds its number for a plain one", u"Arm 1 - East Road", u"Arm 2", nullptr, "Arm 3"},
      {"neither Arm 10 nor Arm 1 East holds number 1", u"Arm 10", u"Arm 1 East", u"West", "Arm 1 - West"},
  };
  for (const Case& c : cases) {
    // A fresh drawing for each row keeps names from one case from taking numbers in the next.
    PathDrawing drawing;
    OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, 90}).Build();
    ASSERT_TRUE(junction) << c.Name;
    CopyTosChar(kFile, __LINE__, &ArmAt(junction.get(), 0)->Name, c.First);
    CopyTosChar(kFile, __LINE__, &ArmAt(junction.get(), 1)->Name, c.Second);
    JunctionArm* arm = nullptr;
    ASSERT_EQ(CreateJunctionArm(junction.get(), &arm, nullptr, c.Suffix), 1) << c.Name;
    EXPECT_EQ(Text(arm->Name), c.Expected) << c.Name;
    // The new arm already knows its junction although it has not been added to the arm list, which
    // is why the test drops it itself.
    EXPECT_EQ(arm->Junction, junction.get()) << c.Name;
    DropJunctionArm(&arm);
  }
  // Without an address for the arm, nothing is made, junction or not.
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, 90}).Build();
  ASSERT_TRUE(junction);
  EXPECT_EQ(CreateJunctionArm(junction.get(), nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(CreateJunctionArm(nullptr, nullptr, nullptr, nullptr), -1);
}

}  // namespace

}  // namespace jtn_junction_lifecycle_test
}  // namespace
