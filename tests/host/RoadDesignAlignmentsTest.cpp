// Road-design alignments seen from the extension: their points, lists and
// lookups, unique names, their profiles, and exceptions on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FollowPts.h"
#include "NamedCadObject.h"
#include "RoadDesignFixture.h"
#include "TestSupport.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "platform/text.h"

namespace {
namespace host_road_design_alignments_test {

namespace {

using extension_test::SlotDouble;
using road_design_test::RoadDesignTest;
using testing_support::U16;
using testing_support::U8;

// The names of a list of named objects, in order.
std::vector<std::u16string> Names(const LinkedList& list) {
  // The names are copied, so the result stays valid after the list is dropped. Every node is cast
  // to NamedCadObject, so no other kind of list may be passed in.
  std::vector<std::u16string> names;
  for (const void* at = list.Head; at; at = HeaderOf(at)->Next)
    names.emplace_back(sCharPtr(static_cast<const NamedCadObject*>(at)->Name));
  return names;
}

// This test runs without the fixture, so it registers the road-design classes itself and
// unregisters them at the end.
TEST(AlignmentPoints, EveryQuarterUnitThenTheEndOnce) {
  landrix::RegisterClasses();
  // A length of 10 gives 40 steps of 0.25 and so 41 points, the end not doubled. At 10.1 the end
  // is an extra 42nd point, 0.1 after the last full step. The count stops at 100,001: 25,000 just
  // fits, while 5,000,000 is divided by 100,000 into steps of 50.
  const struct {
    const char* Name;
    double Length;
    size_t Count;
    double LastStep;  // the distance from the last sample to the end
  } cases[] = {
      {"a whole multiple of the step", 10.0, 41, 0.25},
      {"a little more", 10.1, 42, 0.1},
      {"shorter than a step", 0.1, 2, 0.1},
      {"25 km in metres: the plain step still", 25000.0, 100001, 0.25},
      {"5 km in millimetres: the step widens", 5.0e6, 100001, 50.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    landrix::LndcAlignment alignment;
    alignment.addFixedLine({0, 0, 0}, {c.Length, 0, 0});
    const std::vector<KvGePoint3d> points = AlignmentPoints(alignment);
    // This has to stop the test on a mismatch, because the lines below index the last and the
    // second to last point.
    ASSERT_EQ(points.size(), c.Count);
    EXPECT_EQ(points.front().x, 0);
    EXPECT_DOUBLE_EQ(points.back().x, c.Length);
    EXPECT_NEAR(points.back().x - points[points.size() - 2].x, c.LastStep, 1e-6);
  }
  landrix::UnregisterClasses();
}

TEST_F(RoadDesignTest, ListsRunLastToFirstAndLookupsIgnoreCase) {
  const KvDbObjectId a = AddAlignment(u"Road A", 10);
  AddAlignment(u"Road B", 10, u"Site 1");
  AddAlignment(u"Road C", 10);
  LinkedList list;
  ASSERT_EQ(ListOfAlignmentsLandrixInternal(settings_, &list), 1);
  // The alignments were added as A, B, C and come back in reverse.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Road C", u"Road B", u"Road A"}));
  // Appended, not emptied first.
  ASSERT_EQ(ListOfSitelessAlignmentsLandrixInternal(settings_, &list), 1);
  // Three entries were there, and the siteless list adds Road C and Road A but not Road B, which
  // belongs to a site. That makes five, with Road A last.
  EXPECT_EQ(Names(list).size(), 5u);
  EXPECT_EQ(Names(list)[4], u"Road A");
  // Each entry names its alignment by a plain host id: no kind word (only a
  // surface's id carries one).
  for (const void* at = list.Head; at; at = HeaderOf(at)->Next) {
    const CADObjectIdentifier& entry = static_cast<const NamedCadObject*>(at)->CADObjectID;
    EXPECT_EQ(entry.ObjectType, 0) << platform::Utf16ToUtf8(sCharPtr(static_cast<const NamedCadObject*>(at)->Name));
  }
  // The tail is Road A from the second call, and its stored identifier has to lead back to the id
  // the drawing gave when the alignment was added.
  EXPECT_EQ(IdOfIdentifier(&static_cast<const NamedCadObject*>(list.Tail)->CADObjectID), a);
  DropNamedCadObjectLList(&list);

  CADObjectIdentifier id{};
  ASSERT_EQ(GetNamedAlignmentObjectId(settings_, u"road a", &id), 1);
  EXPECT_EQ(IdOfIdentifier(&id), a);
  // Road B exists, but on a site, so the siteless lookup must miss it. The identifier still holds
  // Road A from the lookup before, and a miss has to clear it.
  EXPECT_EQ(GetNamedSitelessAlignmentObjectId(settings_, u"ROAD B", &id), -1);
  EXPECT_FALSE(id.Present);
  EXPECT_EQ(GetNamedAlignmentObjectId(settings_, u"Road D", &id), -1);
}

TEST_F(RoadDesignTest, DrawingWithoutRootListsNothing) {
  AddAlignment(u"Road A", 10);
  KvDbDictionary* names = nullptr;
  ASSERT_EQ(Drawing()->getNamedObjectsDictionary(names, Kv::kForWrite), Kv::eOk);
  // The alignment itself is still in the drawing. Without "Root" the list and the lookup must both
  // refuse before they get to it.
  ASSERT_EQ(names->remove(u"Root"), Kv::eOk);
  names->close();
  LinkedList list;
  EXPECT_EQ(ListOfAlignmentsLandrixInternal(settings_, &list), -1);
  EXPECT_EQ(list.Head, nullptr);
  CADObjectIdentifier id{};
  EXPECT_EQ(GetNamedAlignmentObjectId(settings_, u"Road A", &id), -1);
}

std::vector<std::u16string> logged;
// Each call adds five entries: the file without its line, then the four texts, with a null text
// stored as an empty string to keep the positions fixed.
int32_t LogDouble(const char* file, int32_t line, const char16_t* text0, const char16_t* text1,
                  const char16_t* text2, const char16_t* text3) {
  logged.push_back(U16(file));
  for (const char16_t* text : {text0, text1, text2, text3}) logged.push_back(text ? text : u"");
  return 1;
}

TEST_F(RoadDesignTest, AnExceptionInAListIsLoggedAndLeavesTheListAlone) {
  AddAlignment(u"Road A", 10);
  AddAlignment(u"Road B", 10);
  logged.clear();
  SlotDouble log(slot::EventLog, LogDouble);
  LinkedList list;
  // The throw is armed after both alignments are added, so that listing meets it and not the
  // preparation.
  landrix::ThrowOnNext(u"name");
  const size_t boxes = services_->boxes.size();
  EXPECT_EQ(ListOfAlignmentsLandrixInternal(settings_, &list), -1);
  // Two alignments exist, yet none may appear: a list that fails partway must not hand over the
  // part it has already read.
  EXPECT_EQ(list.Head, nullptr);
  ASSERT_EQ(logged.size(), 5u);
  EXPECT_EQ(logged[0], u"HOST\\LANDRIX\\net\\AlignmentList");
  EXPECT_EQ(logged[1], u".Net Exception called");
  EXPECT_NE(logged[2].find(logged[3]), std::u16string::npos);
  EXPECT_FALSE(logged[4].empty());
  EXPECT_EQ(services_->boxes.size(), boxes);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
}

TEST_F(RoadDesignTest, UniqueNamesTakeTheFirstFreeNumber) {
  AddAlignment(u"Road A", 10);
  AddAlignment(u"Road A (1)", 10);
  std::u16string name = u"Road A";
  const size_t boxes = services_->boxes.size();
  // The name is passed by pointer and overwritten with the free one. The last argument decides
  // whether the user is told about the change.
  ASSERT_EQ(EnsureAlignmentNameIsUnique(Drawing(), &name, true), 1);
  EXPECT_EQ(name, u"Road A (2)");
  ASSERT_EQ(services_->boxes.size(), boxes + 1);
  EXPECT_NE(services_->boxes.back().Text.find(u"Road A (2)"), std::u16string::npos) << U8(services_->boxes.back().Text);
  // The mask keeps only the icon bits of the message box type, so the choice of buttons does not
  // matter here.
  EXPECT_EQ(services_->boxes.back().Type & 0xF0, 0x30u);  // a warning
  // Without prompting nothing is shown.
  name = u"Road A";
  ASSERT_EQ(EnsureAlignmentNameIsUnique(Drawing(), &name, false), 1);
  EXPECT_EQ(services_->boxes.size(), boxes + 1);
  // The base and all sixteen numbered forms taken: refused, and said so.
  for (int i = 2; i <= 16; ++i) AddAlignment(u"Road A (" + U16(std::to_string(i)) + u")", 10);
  name = u"Road A";
  EXPECT_EQ(EnsureAlignmentNameIsUnique(Drawing(), &name, true), -1);
  ASSERT_EQ(services_->boxes.size(), boxes + 2);
  EXPECT_NE(services_->boxes.back().Text.find(u"No unique name"), std::u16string::npos) << U8(services_->boxes.back().Text);
}

// A comparison that fails is logged and counts as no clash: the wanted name
// is kept, even when an alignment of that name exists, and nothing is shown.
TEST_F(RoadDesignTest, ANameThatCouldNotBeComparedCountsAsFree) {
  AddAlignment(u"Road A", 10);
  AddAlignment(u"Road B", 10);
  logged.clear();
  SlotDouble log(slot::EventLog, LogDouble);
  const size_t boxes = services_->boxes.size();
  std::u16string name = u"Road A";
  // One failing comparison is enough. Without it, this call would find the clash and change the
  // name to "Road A (1)".
  landrix::ThrowOnNext(u"name");
  ASSERT_EQ(EnsureAlignmentNameIsUnique(Drawing(), &name, true), 1);
  EXPECT_EQ(name, u"Road A");
  EXPECT_EQ(services_->boxes.size(), boxes);
  ASSERT_EQ(logged.size(), 5u);
  EXPECT_EQ(logged[0], u"HOST\\LANDRIX\\net\\AlignmentList");
  EXPECT_EQ(logged[1], u".Net Exception called");
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
}

TEST_F(RoadDesignTest, ProfilesOfAnAlignmentWithSurfaceProfilesLast) {
  const KvDbObjectId roadId = AddAlignment(u"Road A", 10);
  const KvDbObjectId groundId = AddSquareSurface(u"Ground");
  landrix::LndcAlignment* road = nullptr;
  landrix::LndcSurface* ground = nullptr;
  ASSERT_EQ(kvdbOpenObject(road, roadId, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(kvdbOpenObject(ground, groundId, Kv::kForRead), Kv::eOk);
  // Both the alignment and the surface must be open while the profile is created from them. The
  // alignment stays open for writing until its two profiles are attached.
  const KvDbObjectId surfaceProfile = Add(landrix::LndcProfile::createFromSurface(u"Road A Ground", *road, *ground));
  ground->close();
  const KvDbObjectId design = Add(landrix::LndcProfile::createByLayout(u"Road A Design", *road));
  // The surface profile is attached first on purpose, so that the stored order differs from the
  // order with surface profiles last.
  road->addProfile(surfaceProfile);
  road->addProfile(design);
  road->close();
  CADObjectIdentifier id{};
  SetIdentifier(&id, roadId, 0);
  LinkedList list;
  ASSERT_EQ(ListOfAlignmentsProfiles(settings_, &id, 0, &list), 1);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Road A Ground", u"Road A Design"}));
  // The list still holds the two names from the first call and ends up with two, not four: unlike
  // the alignment lists, this call replaces what it is given.
  ASSERT_EQ(ListOfAlignmentsProfiles(settings_, &id, 1, &list), 1);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Road A Design", u"Road A Ground"}));
  DropNamedCadObjectLList(&list);
  // An identifier that was never set names no alignment and is refused.
  CADObjectIdentifier none{};
  EXPECT_EQ(ListOfAlignmentsProfiles(settings_, &none, 0, &list), -1);
}

TEST_F(RoadDesignTest, FollowPointsOfAnAlignment) {
  const KvDbObjectId roadId = AddAlignment(u"Road A", 10);
  CADObjectIdentifier id{};
  SetIdentifier(&id, roadId, 0);
  LinkedList points;
  // Five characters hold four letters and the terminator, so "Road A" has to be cut to "Road".
  char16_t name[5] = {};
  ASSERT_EQ(ExtractAlignmentData(settings_, &id, &points, name, 5), 1);
  EXPECT_EQ(std::u16string(name), u"Road");  // cut to the buffer
  int count = 0;
  const FollowPts* last = nullptr;
  for (auto* node = static_cast<const FollowPts*>(points.Head); node; node = NextFollowPts(node), ++count)
    last = node;
  // Ten units at a quarter unit each are 40 steps, hence 41 points including both ends.
  EXPECT_EQ(count, 41);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Point.x, 10);
  // These nodes are FollowPts, so they are released as plain list memory and not with the function
  // for named objects.
  ReleaseListMemory(points.Head, nullptr, "test", __LINE__);
  // Without the road-design services nothing is read.
  const int32_t flags = Settings->HostFlags;
  // Clearing the single bit 0x400 is enough to switch the reading off, although the same alignment
  // was read successfully just above. The old flags are put back afterwards, because Settings is
  // shared beyond this test body.
  Settings->HostFlags &= ~0x400;
  LinkedList none;
  EXPECT_EQ(ExtractAlignmentData(settings_, &id, &none, nullptr, 0), -1);
  EXPECT_EQ(none.Head, nullptr);
  Settings->HostFlags = flags;
}

}  // namespace

}  // namespace host_road_design_alignments_test
}  // namespace
