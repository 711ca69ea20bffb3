// The memory services of sight-line records and visibility standards.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// Tests that the memory services for sight-line records and visibility standards make, copy, name,
// tidy and release them with the right ownership. Small builders below supply records with
// recognisable values, so that a test can tell from an x coordinate or a name which record
// survived and in what order. The copy tests release the source before reading the copy's texts,
// so a shared pointer would show up as lost content. Records built by hand are released by the
// test itself, either singly or through the list they were added to.
constexpr char kFile[] = "VisibilityRecordsTest";

// Kept at file scope because the hook is a plain function with no argument for caller data; a test
// sets it to zero before counting.
int allocations = 0;
bool CountAllocations(int32_t, int32_t) {
  ++allocations;
  return false;
}

// Builds a two-vertex vertical line at the given x, which serves as the item's tag when a copied
// list is checked for order. The caller owns the item until it is added to a list.
DwgEntityPLine* Item(double x) {
  auto* item = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
  item->PLine.Add(x, 0.0);
  item->PLine.Add(x, 10.0);
  return item;
}

// Builds a standard whose name ends in its id, so id 2 gives "Standard 2". The digit comes from
// adding the id to the character '0', so ids must stay within 0 to 9.
DesignStandard_Visibility* Standard(int32_t structId, int32_t id, int32_t flags) {
  DesignStandard_Visibility* standard = nullptr;
  NewVisibilityStandard(&standard, structId, nullptr, kFile, __LINE__);
  standard->ID = id;
  standard->Flags = flags;
  CopyTosChar(kFile, __LINE__, &standard->Name, (u"Standard " + std::u16string(1, char16_t(u'0' + id))).c_str());
  return standard;
}

std::u16string Name(const void* record) {
  return sCharString(static_cast<const DesignStandard_Visibility*>(record)->Name);
}

class VisibilityRecordsTest : public EngineTest {};

// Each maker is offered a struct id that belongs to the other, and one a null destination. The
// zero count shows that the refusal comes before memory is allocated, and the pointers must stay
// null.
TEST_F(VisibilityRecordsTest, OnlyTheTwoSightLineKindsAreMade) {
  CorvaldVisibility* record = nullptr;
  SetAllocationFailureHook(CountAllocations);
  allocations = 0;
  EXPECT_EQ(NewVisibility(&record, kStructIdDesignStandardVisibility, nullptr, kFile, __LINE__), -1);
  EXPECT_EQ(NewVisibility(nullptr, kStructIdVisibility, nullptr, kFile, __LINE__), -1);
  DesignStandard_Visibility* standard = nullptr;
  EXPECT_EQ(NewVisibilityStandard(&standard, kStructIdJunctionVisibility, nullptr, kFile, __LINE__), -1);
  EXPECT_EQ(allocations, 0);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(standard, nullptr);

  ASSERT_EQ(NewVisibility(&record, kStructIdVisibility, nullptr, nullptr, 0), 1);
  EXPECT_EQ(record->Header.Size, static_cast<int32_t>(sizeof(CorvaldVisibility)));
  // ReleaseVisibility leaves the record's own memory in place, so ReleaseMemory has to follow it,
  // in that order.
  EXPECT_EQ(ReleaseVisibility(record), 1);
  ReleaseMemory(record, kFile, __LINE__);
  EXPECT_EQ(ReleaseVisibility(nullptr), -1);
}

TEST_F(VisibilityRecordsTest, ACopyOwnsItsTextsAndLinesAndBelongsToNobodyYet) {
  auto* shared = Standard(kStructIdDesignStandardJunctionVisibility, 1, 0);
  CorvaldVisibility* source = nullptr;
  ASSERT_EQ(NewVisibility(&source, kStructIdJunctionVisibility, nullptr, kFile, __LINE__), 1);
  CopyTosChar(kFile, __LINE__, &source->Name, u"Sight A");
  CopyTosChar(kFile, __LINE__, &source->Notes, u"notes");
  AddToLList(Item(1), &source->SplayLineList);
  AddToLList(Item(2), &source->SplayLineList);
  AddToLList(Item(3), &source->VisibilityAreaList);
  // Standard is a reference that the copy keeps, whereas OwnStandard, Arm and OwnerObject tie the
  // record to its holder and must come out null in the copy.
  source->Standard = shared;
  source->OwnStandard = Standard(kStructIdDesignStandardVisibility, 2, 0);
  source->Arm = reinterpret_cast<JunctionArm*>(source);  // any non-null value
  source->OwnerObject = reinterpret_cast<CorvaldCadEntity*>(source);
  source->GapTime = 4.5;

  CorvaldVisibility* copy = nullptr;
  ASSERT_EQ(NewVisibility(&copy, kStructIdJunctionVisibility, source, kFile, __LINE__), 1);
  // Dropping the source first makes the checks below read only what the copy holds itself.
  LinkedList sources;
  AddToLList(source, &sources);
  EXPECT_EQ(DropVisibilityList(&sources), 1);

  EXPECT_EQ(sCharString(copy->Name), u"Sight A");
  EXPECT_EQ(sCharString(copy->Notes), u"notes");
  EXPECT_EQ(copy->GapTime, 4.5);
  ASSERT_EQ(CountLListElements(&copy->SplayLineList), 2);
  ASSERT_EQ(CountLListElements(&copy->VisibilityAreaList), 1);
  // The tail must be the item with x = 2, which shows that the copy keeps the list order as well
  // as the count.
  const auto* second = static_cast<const DwgEntityPLine*>(copy->SplayLineList.Tail);
  EXPECT_EQ(second->PLine.FirstVertex->x, 2);
  EXPECT_EQ(sPLine::Vertexes(&second->PLine), 2);
  EXPECT_EQ(copy->OwnerObject, nullptr);
  EXPECT_EQ(copy->Arm, nullptr);
  EXPECT_EQ(copy->OwnStandard, nullptr);
  EXPECT_EQ(copy->Standard, shared);
  LinkedList copies;
  AddToLList(copy, &copies);
  DropVisibilityList(&copies);
  // The shared standard outlives both record lists, so the test drops it separately, after the
  // last record that refers to it.
  DropVisibilityStandard(shared);
}

TEST_F(VisibilityRecordsTest, TheNameJoinsTitleAndNameAndAlwaysEndsInTheBuffer) {
  PathDrawing drawing;
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Furnished().Build();
  ASSERT_TRUE(junction);
  const auto* sight = static_cast<const CorvaldVisibility*>(junction->HostData.Visibilities.Head);
  char16_t text[64];
  ASSERT_EQ(GetVisibilityName(junction.get(), sight, text, 64), 1);
  EXPECT_EQ(std::u16string(text), u"Roundabout 1-Sight A");
  // A capacity of 5 leaves room for four characters and the terminator, giving "Roun"; cutting the
  // name short still counts as success.
  ASSERT_EQ(GetVisibilityName(junction.get(), sight, text, 5), 1);
  EXPECT_EQ(std::u16string(text), u"Roun");
  // The marker character shows that a refused call leaves the buffer untouched, without even
  // writing a terminator.
  text[0] = u'x';
  EXPECT_EQ(GetVisibilityName(junction.get(), sight, text, 0), -1);
  EXPECT_EQ(GetVisibilityName(nullptr, sight, text, 64), -1);
  EXPECT_EQ(text[0], u'x');
}

TEST_F(VisibilityRecordsTest, TidyingClearsMarksOrRemovesTheMarkedStandards) {
  // The same bit serves as a mark on a standard and as the option to remove marked ones. With 0
  // all three standards stay and lose their marks; with the bit set, 1 and 3 go and only 2
  // remains. Standard 3 also carries 0x1, which does not save it.
  for (int32_t flags : {0, kVisibilityStandardMarked}) {
    LinkedList list;
    AddToLList(Standard(kStructIdDesignStandardVisibility, 1, kVisibilityStandardMarked), &list);
    AddToLList(Standard(kStructIdDesignStandardJunctionVisibility, 2, 0x1), &list);
    AddToLList(Standard(kStructIdDesignStandardVisibility, 3, kVisibilityStandardMarked | 0x1), &list);
    EXPECT_EQ(TidyUpVisibilityStandardList(&list, flags), 1);
    std::u16string names;
    for (const void* item = list.Head; item; item = HeaderOf(item)->Next) {
      names += Name(item) + u";";
      EXPECT_EQ(static_cast<const DesignStandard_Visibility*>(item)->Flags & kVisibilityStandardMarked, 0);
    }
    EXPECT_EQ(names, flags ? u"Standard 2;" : u"Standard 1;Standard 2;Standard 3;") << flags;
    DropVisibilityStandardList(&list);
    EXPECT_EQ(list.Head, nullptr);
  }
  EXPECT_EQ(TidyUpVisibilityStandardList(nullptr, 0), -1);
}

TEST_F(VisibilityRecordsTest, AStandardListCopyIsWholeOrNothing) {
  LinkedList source;
  AddToLList(Standard(kStructIdDesignStandardVisibility, 1, 0), &source);
  AddToLList(Standard(kStructIdDesignStandardJunctionVisibility, 2, 0), &source);
  LinkedList copy;
  ASSERT_EQ(CopyVisibilityStandardList(&copy, &source), 1);
  ASSERT_EQ(CountLListElements(&copy), 2);
  // The two standards have different struct ids, so this shows that each copy takes its kind from
  // its source record.
  EXPECT_EQ(HeaderOf(copy.Tail)->StructID, kStructIdDesignStandardJunctionVisibility);
  EXPECT_NE(static_cast<DesignStandard_Visibility*>(copy.Head)->Name,
            static_cast<DesignStandard_Visibility*>(source.Head)->Name);
  DropVisibilityStandardList(&source);
  EXPECT_EQ(Name(copy.Head), u"Standard 1");

  // A sight-line record among the standards stops the copy, and the
  // destination is left empty.
  LinkedList mixed;
  AddToLList(Standard(kStructIdDesignStandardVisibility, 1, 0), &mixed);
  CorvaldVisibility* record = nullptr;
  NewVisibility(&record, kStructIdVisibility, nullptr, kFile, __LINE__);
  AddToLList(record, &mixed);
  // The destination still holds the two standards of the first copy here, so the null head also
  // shows that earlier contents do not stay in the list after a failure.
  EXPECT_EQ(CopyVisibilityStandardList(&copy, &mixed), -1);
  EXPECT_EQ(copy.Head, nullptr);
  // The sight-line record is taken out first, because the list is then dropped as a list of
  // standards.
  RemoveFromList(record);
  ReleaseMemory(record, kFile, __LINE__);
  DropVisibilityStandardList(&mixed);
}

int32_t AlwaysErased(CorvaldCadEntity*, int32_t) { return 1; }

TEST_F(VisibilityRecordsTest, SightLinesCopyOntoALiveObjectOnly) {
  PathDrawing drawing;
  OwnedJunction source = JunctionBuilder(drawing.Settings()).Furnished().Build();
  OwnedJunction destination = JunctionBuilder(drawing.Settings()).Build();
  ASSERT_TRUE(source && destination);
  ASSERT_EQ(CloneVisibility(destination.get(), source.get()), 1);
  ASSERT_EQ(CountLListElements(&destination->HostData.Visibilities), 1);
  const auto* copy = static_cast<const CorvaldVisibility*>(destination->HostData.Visibilities.Head);
  EXPECT_EQ(sCharString(copy->Name), u"Sight A");
  EXPECT_EQ(HeaderOf(copy)->StructID, kStructIdJunctionVisibility);

  // The slot's previous function is saved and put back afterwards; with the erased answer still in
  // place, the final DropVisibility would leave the list as it is.
  SlotFn kept = *SlotCell(Settings, slot::IsCorvaldCadEntityErased);
  StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, AlwaysErased);
  EXPECT_EQ(CloneVisibility(destination.get(), source.get()), -1);
  EXPECT_EQ(DropVisibility(destination.get()), 1);  // nothing done for an erased object
  *SlotCell(Settings, slot::IsCorvaldCadEntityErased) = kept;
  // Still one record: the refused clone neither added to nor emptied the list, and the drop that
  // answered 1 removed nothing.
  EXPECT_EQ(CountLListElements(&destination->HostData.Visibilities), 1);
  EXPECT_EQ(CloneVisibility(nullptr, source.get()), -1);
  EXPECT_EQ(CloneVisibility(destination.get(), nullptr), -1);

  EXPECT_EQ(DropVisibility(destination.get()), 1);
  EXPECT_EQ(destination->HostData.Visibilities.Head, nullptr);
}

}  // namespace
