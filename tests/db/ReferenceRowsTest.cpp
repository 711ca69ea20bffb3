// Reference rows (types, categories, classifications, features), record
// stamps, header texts and object attributes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "TestSupport.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Reference.h"

using library_builder::Library;
using testing_support::EngineTest;

namespace {

// Goes with __LINE__ into the text and record helpers as the name of the caller.
constexpr char kTest[] = "ReferenceRowsTest";

// Fixture that owns the texts a test makes through Text(). They stay valid for the whole test body
// and are released in TearDown, so a test may put one into a header or attribute but must not let
// a drop call release it as well.
class ReferenceRowsTest : public EngineTest {
 protected:
  // The texts go first and the base fixture is torn down last, so CopyTosChar still runs with the
  // engine fixture in place.
  void TearDown() override {
    // The loop variable is a copy of the pointer, so whatever CopyTosChar writes back through it
    // does not reach texts_. The entries left in the vector must not be read after this.
    for (sChar* text : texts_) CopyTosChar(kTest, __LINE__, &text, nullptr);
    EngineTest::TearDown();
  }
  // Makes an engine text from a literal and records it in texts_, which keeps ownership. The
  // caller gets a borrowed pointer.
  sChar* Text(const char16_t* text) {
    sChar* made = nullptr;
    CopyTosChar(kTest, __LINE__, &made, text);
    texts_.push_back(made);
    return made;
  }
  std::vector<sChar*> texts_;
};

// Builds a category row by value with just an ID, a kind and a text. It belongs to no library and
// sits on no list, so the matching calls can use it purely as a search pattern. The size given to
// CopyText is a number of characters, unlike the byte sizes GetTypeText takes.
ObjectCategory Category(int32_t id, int32_t kind, const char16_t* text) {
  ObjectCategory row{};
  row.General.ID = id;
  row.RelatedStructID = kind;
  CopyText(row.Text, kReferenceTextChars, text);
  return row;
}

TEST_F(ReferenceRowsTest, LookupsTakeTheFirstLiveRowOfTheIDAndKind) {
  Library library;
  // The type list holds ID -1 under several kinds: 101 "(Unspecified)", 103 "Tractor (with driver
  // controlled steering)" and 106 "Generic". The ID alone is therefore ambiguous and the kind
  // picks the row.
  const ObjectType* tractor = FindTypeStruct(library, kStructIdUnit, -1);
  ASSERT_NE(tractor, nullptr);
  EXPECT_EQ(sCharString(tractor->Name), u"Tractor (with driver controlled steering)");
  const ObjectType* group = FindTypeStruct(library, kStructIdVehicleGroup, -1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(sCharString(group->Name), u"(Unspecified)");
  // There are type rows for vehicles, but none with ID -1. The lookup returns null rather than
  // falling back to the -1 row of another kind.
  EXPECT_EQ(FindTypeStruct(library, kStructIdVehicle, -1), nullptr);

  // Categories and classifications are found by ID alone, in list order.
  const ObjectCategory* car = FindCategoryStruct(library, -2);
  // Two category rows carry ID -2: "Passenger Car (Small)" of kind 103 and "Generic tired wheels"
  // of kind 105. The car comes earlier in the list, so it is the one found.
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(std::u16string(car->Text), u"Passenger Car (Small)");
  EXPECT_EQ(car->RelatedStructID, kStructIdUnit);
  EXPECT_EQ(std::u16string(FindClassificationStruct(library, -2)->Text), u"Steered");
  EXPECT_EQ(sCharString(FindFeatureStruct(library, -101)->Name), u"Center of Gravity");

  // A deleted row is skipped.
  FindCategoryStruct(library, -2)->General.Deleted = 1;
  // With the car row marked deleted, the same search runs on to the next row with ID -2, which is
  // the wheel row of kind 105. The row stays on the list; its Deleted flag is what hides it.
  ASSERT_NE(FindCategoryStruct(library, -2), nullptr);
  EXPECT_EQ(std::u16string(FindCategoryStruct(library, -2)->Text), u"Generic tired wheels");
}

// A pair of ID and kind has to be unique within its list, or the later row could not be reached by
// a lookup that takes the first match. Each row's message must also exist, since the row takes its
// name from it.
TEST_F(ReferenceRowsTest, BuiltInRowsAreOnePerIDAndKind) {
  for (const ReferenceRows& rows :
       {BuiltInTypeRows(), BuiltInCategoryRows(), BuiltInClassificationRows(), BuiltInFeatureRows()}) {
    // A new set for each list, because the same pair may occur in two lists: -1 of kind 103 is a
    // tractor among the types and "Front Primary Axle 1" among the features.
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t i = 0; i < rows.Count; ++i) {
      SCOPED_TRACE(rows.Rows[i].ID);
      // insert() gives false in second when the pair is already in the set, so the trace names the
      // ID of the repeated row.
      EXPECT_TRUE(seen.insert({rows.Rows[i].ID, rows.Rows[i].Kind}).second);
      char16_t text[64];
      // The size is in bytes, 128 for the 64 characters of the buffer. A result of 1 means the
      // message was found.
      EXPECT_EQ(GetQZCoreString(rows.Rows[i].MessageID, text, sizeof text, nullptr, nullptr, nullptr, nullptr), 1);
    }
  }
}

// Rows of the built-in lists, each with the ID, kind and message the
// reference lists give it.
TEST_F(ReferenceRowsTest, BuiltInRowsCarryTheirIDKindAndMessage) {
  // One expected row, with the list to search held alongside it so that types and categories share
  // one table.
  struct Case {
    const char* Name;
    ReferenceRows Rows;
    int32_t ID;
    int32_t Kind;
    int32_t Message;
  };
  // IDs and messages do not run in step, so a message cannot be worked out from its neighbour:
  // categories -65, -66, -67 and -68 have messages 10406, 10404, 10405 and 10409. The kind is
  // needed too, as ID -61 is a wing mirror among the types and a light rail unit among the
  // categories.
  const Case cases[] = {
      {"type: stretch line (lower)", BuiltInTypeRows(), -58, 107, 10411},
      {"type: tractor body", BuiltInTypeRows(), -59, 107, 10671},
      {"type: jet blast contour", BuiltInTypeRows(), -60, 107, 10672},
      {"type: wing mirror", BuiltInTypeRows(), -61, 107, 10673},
      {"category: ambulance (US style)", BuiltInCategoryRows(), -73, 103, 10682},
      {"category: school bus", BuiltInCategoryRows(), -74, 103, 10684},
      {"type: legacy servicing vehicles", BuiltInTypeRows(), -24, 108, 10676},
      {"category: refuse / garbage truck (small)", BuiltInCategoryRows(), -10, 103, 10285},
      {"category: skip truck (small)", BuiltInCategoryRows(), -42, 103, 10317},
      {"category: light rail unit front (single front bogie)", BuiltInCategoryRows(), -61, 103, 10400},
      {"category: light rail unit front (front and rear bogies)", BuiltInCategoryRows(), -62, 103, 10401},
      {"category: light rail unit back (single rear bogie)", BuiltInCategoryRows(), -63, 103, 10402},
      {"category: light rail unit back (front and rear bogies)", BuiltInCategoryRows(), -64, 103, 10403},
      {"category: light rail unit intermediate (suspended)", BuiltInCategoryRows(), -65, 103, 10406},
      {"category: light rail unit intermediate (single front bogie)", BuiltInCategoryRows(), -66, 103, 10404},
      {"category: light rail unit intermediate (single rear bogie)", BuiltInCategoryRows(), -67, 103, 10405},
      {"category: light rail unit intermediate (front and rear bogies)", BuiltInCategoryRows(), -68, 103, 10409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const ReferenceRow* found = nullptr;
    // Searches by ID and kind and not by position, so these cases hold even if the rows are put in
    // another order. The order itself is checked by the list test further down.
    for (int32_t i = 0; i < c.Rows.Count && !found; ++i)
      if (c.Rows.Rows[i].ID == c.ID && c.Rows.Rows[i].Kind == c.Kind) found = &c.Rows.Rows[i];
    // A missing row is reported and the loop goes on to the next case. An ASSERT would end the
    // whole test here, and going on without the continue would read through a null pointer.
    if (!found) {
      ADD_FAILURE() << "no row of this ID and kind";
      continue;
    }
    EXPECT_EQ(found->MessageID, c.Message);
  }
}

// Each built-in list as a new library receives it: ID, kind and message in
// the order the rows are appended, and the name each row takes from its
// message.
struct BuiltInRow {
  // Negative for each built-in row. The same number may come back under another kind.
  int32_t ID;
  // Compared with RelatedStructID of the library's row. In the lists below it is 0 for a row tied
  // to no particular kind, such as "(Unspecified)" among the categories.
  int32_t Kind;
  int32_t Message;
  const char16_t* Name;
};

// Checks the static table and the library's linked list against the same expectation in one pass.
// The name callback is there because the row types keep their text differently: some in a
// character array Text, others in an engine text Name. Callers must spell out Row, since it cannot
// be deduced from a lambda; once it is given, a lambda without captures converts to the function
// pointer.
template <typename Row>
void ExpectBuiltInList(const ReferenceRows& rows, const LinkedList& list, const std::vector<BuiltInRow>& expected,
                       std::u16string (*name)(const Row&)) {
  // Both counts must agree with the expectation before the loop starts, because the loop indexes
  // the table and follows the list without checking for their ends. A failed ASSERT leaves just
  // this helper, so the caller still checks its other lists.
  ASSERT_EQ(rows.Count, static_cast<int32_t>(expected.size()));
  ASSERT_EQ(CountLListElements(&list), static_cast<int32_t>(expected.size()));
  const void* item = list.Head;
  // The index and the list item move together, which makes the test one of order and not just of
  // content. The step after the last row reads that row's Next and then the loop ends, so the
  // value is not used.
  for (size_t i = 0; i < expected.size(); ++i, item = HeaderOf(item)->Next) {
    const BuiltInRow& e = expected[i];
    SCOPED_TRACE(std::to_string(i) + ": " + std::to_string(e.ID) + " of kind " + std::to_string(e.Kind));
    EXPECT_EQ(rows.Rows[i].ID, e.ID);
    EXPECT_EQ(rows.Rows[i].Kind, e.Kind);
    EXPECT_EQ(rows.Rows[i].MessageID, e.Message);
    // The list hands out untyped items. The cast is right only if Row is the record type of that
    // list, which the caller has to get right.
    const auto* row = static_cast<const Row*>(item);
    EXPECT_EQ(row->General.ID, e.ID);
    EXPECT_EQ(row->RelatedStructID, e.Kind);
    EXPECT_EQ(name(*row), std::u16string(e.Name));
  }
}

// Order matters here beyond appearance. Lookups by ID alone take the first live row, so moving a
// row ahead of another with the same ID changes what they return.
TEST_F(ReferenceRowsTest, ANewLibraryHoldsEveryBuiltInRowInOrder) {
  // ID -1 stands twice, of kind 0 and of kind 105. As "(Unspecified)" comes first, a search by ID
  // alone gives that row and not "Guided".
  const std::vector<BuiltInRow> classifications = {
      {-1, 0, 10113, u"(Unspecified)"},
      {-1, 105, 10340, u"Guided"},
      {-2, 105, 10341, u"Steered"},
  };
  // The IDs have gaps, such as -3 and the stretch from -6 to -40, so they cannot be used as
  // positions in the list. "Front Coupling" and "Rear Coupling" each appear under two kinds with
  // different IDs and messages.
  const std::vector<BuiltInRow> features = {
      {-1, 103, 10096, u"Front Primary Axle 1"},
      {-2, 103, 10097, u"Front Coupling"},
      {-4, 103, 10099, u"Rear Primary Axle 1"},
      {-5, 103, 10100, u"Rear Coupling"},
      {-41, 104, 10102, u"At ends of axle"},
      {-42, 104, 10103, u"Evenly spaced"},
      {-46, 104, 10393, u"At specified spacing"},
      {-101, 0, 10105, u"Center of Gravity"},
      {-121, 109, 10111, u"Front Axles"},
      {-122, 109, 10108, u"Rear Axles"},
      {-123, 109, 10109, u"Front Coupling"},
      {-124, 109, 10110, u"Rear Coupling"},
  };
  // The rows are grouped by kind but do not follow ID order inside a group: the vehicle types
  // start -4, -7, -8, -2. ID -21 belongs both to "Ackerman" of kind 105 and, further down, to
  // "User Defined 1" of kind 108, and the text lookup test depends on the first of these coming
  // first.
  const std::vector<BuiltInRow> types = {
      {-1, 101, 10092, u"(Unspecified)"},
      {-4, 102, 10116, u"Passenger car"},
      {-7, 102, 10249, u"Car and trailer"},
      {-8, 102, 10250, u"Small van"},
      {-2, 102, 10114, u"Articulated vehicle"},
      {-3, 102, 10115, u"Rigid vehicle"},
      {-5, 102, 10117, u"Aircraft"},
      {-6, 102, 10118, u"Road train"},
      {-11, 102, 10251, u"Fork lift truck"},
      {-9, 102, 10252, u"Bus"},
      {-10, 102, 10253, u"Articulated bus"},
      {-12, 102, 10266, u"Large van"},
      {-13, 102, 10267, u"Mobile crane"},
      {-14, 102, 10268, u"Excavator"},
      {-16, 102, 10269, u"Refuse vehicle"},
      {-17, 102, 10270, u"Tipper"},
      {-18, 102, 10345, u"Tram"},
      {-19, 102, 10767, u"Helicopter"},
      {-1, 103, 10027, u"Tractor (with driver controlled steering)"},
      {-2, 103, 10028, u"Trailer (no driver-controlled steering)"},
      {-4, 103, 10094, u"Tractor used as Trailer"},
      {-3, 103, 10029, u"Suspended unit (no wheels)"},
      {-6, 103, 10334, u"Tram / guided unit (no steering)"},
      {-5, 103, 10107, u"Towbar"},
      {-21, 105, 10030, u"Ackerman (axles fixed, wheels turn)"},
      {-23, 105, 10033, u"Fixed"},
      {-25, 105, 10034, u"Drawbar (common axle pivot)"},
      {-22, 105, 10031, u"Bogie (common axle pivot)"},
      {-30, 105, 10407, u"Tandem bogies (multiple pivots)"},
      {-32, 105, 10418, u"Drawbar (axles fixed, wheels turn)"},
      {-26, 105, 10035, u"Nosewheel (common axle pivot)"},
      {-29, 105, 10392, u"Undercarriage (fixed)"},
      {-33, 105, 10419, u"Undercarriage (Ackerman turning)"},
      {-31, 105, 10408, u"Pendel axles (side-by-side bogies)"},
      {-1, 106, 10087, u"Generic"},
      {-2, 106, 10088, u"Kingpin / 5th Wheel"},
      {-3, 106, 10089, u"Towball / Towhook"},
      {-4, 106, 10337, u"Active steerable coupling"},
      {-2, 108, 10254, u"Body outline (plan)"},
      {-13, 108, 10396, u"Body detail (plan)"},
      {-5, 108, 10255, u"Load outline (plan)"},
      {-11, 108, 10333, u"Pantograph"},
      {-6, 108, 10256, u"Jet exhaust temperature contours"},
      {-7, 108, 10257, u"Jet exhaust velocity contours"},
      {-9, 108, 10259, u"Field of vision"},
      {-8, 108, 10258, u"Noise contour"},
      {-12, 108, 10339, u"Legacy Servicing Points"},
      {-24, 108, 10676, u"Legacy servicing vehicles"},
      {-4, 108, 10264, u"Body outline (side elevation)"},
      {-21, 108, 10261, u"User Defined 1"},
      {-22, 108, 10262, u"User Defined 2"},
      {-23, 108, 10263, u"User Defined 3"},
      {-41, 107, 10090, u"Rectangle"},
      {-42, 107, 10091, u"Line"},
      {-43, 107, 10260, u"Circle"},
      {-44, 107, 10265, u"Circular arc"},
      {-45, 107, 10296, u"Arc Segment (e.g. field of vision)"},
      {-54, 107, 10344, u"Text"},
      {-51, 107, 10271, u"Stretch line (front)"},
      {-52, 107, 10272, u"Stretch line (middle)"},
      {-53, 107, 10273, u"Stretch line (rear)"},
      {-57, 107, 10410, u"Stretch line (upper)"},
      {-58, 107, 10411, u"Stretch line (lower)"},
      {-46, 107, 10394, u"Tram or rail car body"},
      {-55, 107, 10395, u"Aircraft body"},
      {-59, 107, 10671, u"Tractor Body"},
      {-60, 107, 10672, u"Jet blast contour"},
      {-61, 107, 10673, u"Wing mirror"},
  };
  // The wheel rows of kind 105 come last and reuse low IDs. A search by ID alone for -4 gives
  // "Limousine" and not "Car wheels", while -3 gives "Truck wheels" because no row of kind 103 has
  // that ID.
  const std::vector<BuiltInRow> categories = {
      {-1, 0, 10112, u"(Unspecified)"},
      {-2, 103, 10275, u"Passenger Car (Small)"},
      {-21, 103, 10297, u"Passenger Car (Large)"},
      {-4, 103, 10277, u"Limousine"},
      {-5, 103, 10276, u"4x4 Car"},
      {-6, 103, 10278, u"Articulated Vehicle Tractor (Small)"},
      {-16, 103, 10292, u"Articulated Vehicle Tractor (Medium)"},
      {-7, 103, 10279, u"Articulated Vehicle Tractor (Large)"},
      {-30, 103, 10306, u"Articulated Vehicle Tractor (Large Sleeper Cab)"},
      {-9, 103, 10284, u"Articulated Vehicle Semi-Trailer"},
      {-27, 103, 10302, u"Tanker Trailer"},
      {-28, 103, 10303, u"Low Loader Trailer"},
      {-10, 103, 10285, u"Refuse / Garbage Truck (Small)"},
      {-11, 103, 10286, u"Boat Trailer"},
      {-22, 103, 10301, u"Caravan / Camper Trailer (Small)"},
      {-12, 103, 10287, u"Caravan / Camper Trailer (Large)"},
      {-13, 103, 10288, u"Articulated Bus Tractor"},
      {-14, 103, 10289, u"Articulated Bus Trailer"},
      {-23, 103, 10298, u"Bus / Coach (Small)"},
      {-15, 103, 10290, u"Bus / Coach (Medium)"},
      {-24, 103, 10299, u"Bus / Coach (Large)"},
      {-25, 103, 10300, u"Bus (Double Decker)"},
      {-18, 103, 10293, u"Drawbar Trailer"},
      {-19, 103, 10294, u"Motorhome"},
      {-20, 103, 10295, u"Rigid Truck (Small)"},
      {-26, 103, 10304, u"Rigid Truck (Large)"},
      {-29, 103, 10305, u"Removals Van"},
      {-32, 103, 10308, u"Excavator"},
      {-34, 103, 10307, u"Refuse / Garbage Truck (Large)"},
      {-31, 103, 10309, u"Fire Tender"},
      {-33, 103, 10310, u"Mobile Crane (Small)"},
      {-38, 103, 10315, u"Mobile Crane (Medium)"},
      {-39, 103, 10316, u"Mobile Crane (Large)"},
      {-35, 103, 10311, u"Tipper (Large)"},
      {-36, 103, 10312, u"Mixer (Medium)"},
      {-37, 103, 10313, u"Passenger Car (Medium)"},
      {-40, 103, 10314, u"Passenger Car (Estate)"},
      {-42, 103, 10317, u"Skip Truck (Small)"},
      {-43, 103, 10319, u"Inspection Platform"},
      {-44, 103, 10320, u"Aircraft Tug (Type 1)"},
      {-45, 103, 10321, u"Forklift Truck (Small)"},
      {-46, 103, 10322, u"Container Straddle Carrier"},
      {-47, 103, 10323, u"London Taxi (Black Cab)"},
      {-48, 103, 10324, u"Ambulance"},
      {-49, 103, 10325, u"Panel Van (Small)"},
      {-50, 103, 10326, u"Milk Float"},
      {-51, 103, 10327, u"Pickup Truck (Small)"},
      {-52, 103, 10328, u"Micro Van"},
      {-53, 103, 10329, u"Car Derived Van"},
      {-54, 103, 10330, u"Car Transporter (Drawbar Type) Tractor"},
      {-55, 103, 10331, u"Car Transporter (Drawbar Type) Trailer"},
      {-56, 103, 10332, u"Car Transporter Semi-Trailer"},
      {-41, 103, 10318, u"Dumper Truck (Large)"},
      {-80, 103, 10764, u"Dumper Truck (Oversize)"},
      {-58, 103, 10336, u"Flatbed Semi-Trailer"},
      {-57, 103, 10335, u"Wheelchair"},
      {-59, 103, 10398, u"Passenger Aircraft (Medium)"},
      {-60, 103, 10399, u"Passenger Aircraft (Large)"},
      {-61, 103, 10400, u"Light Rail Unit Front (Single Front Bogie)"},
      {-62, 103, 10401, u"Light Rail Unit Front (Front and Rear Bogies)"},
      {-63, 103, 10402, u"Light Rail Unit Back (Single Rear Bogie)"},
      {-64, 103, 10403, u"Light Rail Unit Back (Front and Rear Bogies)"},
      {-65, 103, 10406, u"Light Rail Unit Intermediate (Suspended)"},
      {-66, 103, 10404, u"Light Rail Unit Intermediate (Single Front Bogie)"},
      {-67, 103, 10405, u"Light Rail Unit Intermediate (Single Rear Bogie)"},
      {-68, 103, 10409, u"Light Rail Unit Intermediate (Front and Rear Bogies)"},
      {-69, 103, 10413, u"Rigid Tanker"},
      {-70, 103, 10417, u"Land Rover"},
      {-71, 103, 10675, u"Mobility Scooter"},
      {-72, 103, 10681, u"Farm Tractor"},
      {-73, 103, 10682, u"Ambulance (US Style)"},
      {-74, 103, 10684, u"School Bus"},
      {-76, 103, 10683, u"Tipper (Medium)"},
      {-77, 103, 10761, u"Fire Truck"},
      {-79, 103, 10763, u"People Carrier (MPV)"},
      {-81, 103, 10765, u"Articulated Hauler Tractor"},
      {-83, 103, 10189, u"Wind Farm Tower Trailer"},
      {-82, 103, 10766, u"Articulated Hauler Trailer"},
      {-84, 103, 11126, u"Lowboy Trailer"},
      {-85, 103, 11127, u"Lowboy Dolly"},
      {-86, 103, 10239, u"Flatbed Load Carrier"},
      {-87, 103, 10744, u"Baggage Trailer (Small)"},
      {-88, 103, 10745, u"Baggage Tug (Type 1)"},
      {-89, 103, 10746, u"Aircraft Tug (Type 2)"},
      {-90, 103, 10747, u"Aircraft Fuel Tanker"},
      {-91, 103, 10748, u"Aircraft Ground Power Unit (Small)"},
      {-92, 103, 10749, u"Pallet Dolly"},
      {-93, 103, 10750, u"Aircraft Jet Starter"},
      {-94, 103, 10751, u"Baggage Tug (Type 2)"},
      {-95, 103, 10752, u"Aircraft Tug (Type 3)"},
      {-1, 105, 10342, u"Rail wheels"},
      {-2, 105, 10343, u"Generic tired wheels"},
      {-3, 105, 10679, u"Truck wheels"},
      {-4, 105, 10678, u"Car wheels"},
      {-5, 105, 10677, u"Aircraft wheels"},
      {-6, 105, 10680, u"Go-kart wheels"},
  };
  // A library made without arguments gets the built-in rows. One made with kLibraryBare, as in the
  // test of two libraries, does not serve here.
  Library library;
  {
    // Each trace sits in a block of its own so that it ends with the block. Otherwise a failure in
    // a later list would carry the labels of the earlier ones too.
    SCOPED_TRACE("classifications");
    ExpectBuiltInList<ObjectClassification>(BuiltInClassificationRows(), library->Classifications, classifications,
                                            [](const ObjectClassification& r) { return std::u16string(r.Text); });
  }
  {
    SCOPED_TRACE("features");
    ExpectBuiltInList<Feature>(BuiltInFeatureRows(), library->Features, features,
                               [](const Feature& r) { return sCharString(r.Name); });
  }
  {
    SCOPED_TRACE("types");
    ExpectBuiltInList<ObjectType>(BuiltInTypeRows(), library->Types, types,
                                  [](const ObjectType& r) { return sCharString(r.Name); });
  }
  {
    SCOPED_TRACE("categories");
    ExpectBuiltInList<ObjectCategory>(BuiltInCategoryRows(), library->Categories, categories,
                                      [](const ObjectCategory& r) { return std::u16string(r.Text); });
  }
}

// GetTypeText works from an ID and a kind without a library. It gives back the message number and
// the text separately, and reports 1 for a row found and -1 for none.
TEST_F(ReferenceRowsTest, TypeTextsOfTheBuiltInRows) {
  char16_t buffer[64];
  int32_t message = 0;
  // No type row is of kind 0, so here 0 leaves the kind open and the first row with the ID wins.
  // For -21 that is the steering type of kind 105, message 10030, and not "User Defined 1" of kind
  // 108.
  EXPECT_EQ(GetTypeText(-21, 0, buffer, sizeof buffer, &message), 1);
  EXPECT_EQ(message, 10030);
  EXPECT_EQ(std::u16string(buffer), u"Ackerman (axles fixed, wheels turn)");
  // With a kind given, the -1 row of that kind is taken, although the "(Unspecified)" row of kind
  // 101 stands earlier in the list.
  EXPECT_EQ(GetTypeText(-1, kStructIdUnit, buffer, sizeof buffer, &message), 1);
  EXPECT_EQ(message, 10027);

  // No row of that ID and kind: nothing is touched.
  CopyText(buffer, 64, u"untouched");
  // A value that no message has, so that a write on the failing path would show.
  message = 5;
  EXPECT_EQ(GetTypeText(-21, kStructIdVehicle, buffer, sizeof buffer, &message), -1);
  EXPECT_EQ(std::u16string(buffer), u"untouched");
  EXPECT_EQ(message, 5);
  // The text is cut to the buffer.
  char16_t small[5];
  // The size is in bytes: five char16_t make 10, which leaves room for four characters and the
  // terminator, hence "Acke". The result is still 1 for a cut text, so a caller cannot tell from
  // it that something was lost. The message pointer may be null.
  EXPECT_EQ(GetTypeText(-21, 0, small, sizeof small, nullptr), 1);
  EXPECT_EQ(std::u16string(small), u"Acke");
}

// The Get form returns the ID of a matching row and adds a row when there is none; the Find form
// just looks. Both hand back a negative ID without looking for a row.
TEST_F(ReferenceRowsTest, MatchingCategoriesAndClassifications) {
  Library library;
  // Taken before any matching, so each added row can be checked against an exact ID: the counter
  // is raised first and its new value becomes the ID.
  const int32_t counter = library->CurrentIDCounter;
  const int32_t rows = CountLListElements(&library->Categories);
  struct Case {
    const char* what;
    ObjectCategory category;
    int32_t expected;  // 0: a new row
  };
  // The cases share one library and run in this order. Rows added by earlier cases stay, so a new
  // case must not repeat the kind and text of one of them unless it expects a match. The positive
  // 1234 is not looked up as an ID. ID -77 is "Fire Truck", yet the text "anything" does no harm
  // because a negative ID ends the search at once.
  const Case cases[] = {
      {"a positive ID matches by kind and text, letter case aside", Category(1234, 103, u"boat trailer"), -11},
      {"a negative ID is taken as it is", Category(-77, 103, u"anything"), -77},
      {"the same text of another kind is another row", Category(1234, 105, u"Boat Trailer"), 0},
      {"an unknown text is a new row", Category(1234, 103, u"Hovercraft"), 0},
      {"ID 0 is always a new row", Category(0, 103, u"Boat Trailer"), 0},
  };
  int32_t added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t id = GetMatchingCategoryID(library, &c.category);
    if (c.expected != 0) {
      EXPECT_EQ(id, c.expected);
      continue;
    }
    // Three of the cases add a row, so their IDs are counter + 1, counter + 2 and counter + 3. The
    // matched cases must leave the counter alone or these numbers would be off.
    ++added;
    EXPECT_EQ(id, counter + added);
    EXPECT_EQ(library->CurrentIDCounter, counter + added);
    // A new row is appended, so it is the tail of the list. It copies the kind and text of the
    // pattern but takes an ID of its own instead of 1234.
    const ObjectCategory* made = static_cast<ObjectCategory*>(library->Categories.Tail);
    EXPECT_EQ(made->General.ID, id);
    EXPECT_EQ(made->RelatedStructID, c.category.RelatedStructID);
    EXPECT_EQ(std::u16string(made->Text), std::u16string(c.category.Text));
    // The pattern had no library. The row made from it is tied to the library it was added to.
    EXPECT_EQ(made->General.Library, library.get());
  }
  // Counts the list once more after the loop, which shows that the matched cases appended nothing.
  EXPECT_EQ(CountLListElements(&library->Categories), rows + added);
  EXPECT_EQ(GetMatchingCategoryID(library, nullptr), 0);

  // The finding form adds nothing.
  const ObjectCategory unknown = Category(1234, 103, u"Submarine");
  EXPECT_EQ(FindMatchingCategoryID(library, &unknown), 0);
  EXPECT_EQ(CountLListElements(&library->Categories), rows + added);
  ObjectClassification guided{};
  // No built-in classification has ID -7, and the kind and text are left empty. The ID still comes
  // back unchanged, since a negative one is not checked against the rows.
  guided.General.ID = -7;
  EXPECT_EQ(GetMatchingClassificationID(library, &guided), -7);

  // Without a library to look in, a classification of its own finds no row.
  ObjectClassification floating{};
  // A positive ID forces a comparison by kind and text, which needs a library. With none given,
  // the Get form has nowhere to add a row either, so it answers 0 like the Find form.
  floating.General.ID = 3;
  floating.RelatedStructID = 105;
  CopyText(floating.Text, kReferenceTextChars, u"Floating");
  EXPECT_EQ(FindMatchingClassificationID(nullptr, &floating), 0);
  EXPECT_EQ(GetMatchingClassificationID(nullptr, &floating), 0);

  // A built-in row's negative ID is taken as it is, with or without a library.
  EXPECT_EQ(FindMatchingClassificationID(nullptr, &guided), -7);
  EXPECT_EQ(GetMatchingClassificationID(nullptr, &guided), -7);
  const ObjectCategory boat = Category(-11, 103, u"Boat Trailer");
  EXPECT_EQ(FindMatchingCategoryID(nullptr, &boat), -11);
  EXPECT_EQ(GetMatchingCategoryID(nullptr, &boat), -11);
  ObjectType legacy{};
  // Just the ID is set. The kind stays 0 although the row -24 is of kind 108, which shows that the
  // kind plays no part for a negative ID.
  legacy.General.ID = -24;
  EXPECT_EQ(FindMatchingTypeID(nullptr, &legacy), -24);
  EXPECT_EQ(GetMatchingTypeID(nullptr, &legacy), -24);
}

// Each library numbers its own added rows, so a positive ID means nothing in another library. The
// match functions therefore compare the rows behind such IDs, and equal numbers are enough just
// for built-in IDs and 0.
TEST_F(ReferenceRowsTest, RowsOfTwoLibrariesMatchByKindAndText) {
  Library a;
  Library b(kLibraryBare);
  const ObjectCategory boat = Category(1, 103, u"BOAT TRAILER");
  // The bare library has no boat trailer to match, so this adds one under a positive ID. With a
  // negative ID the comparisons below would not have to look at the rows.
  const int32_t inB = GetMatchingCategoryID(b, &boat);
  ASSERT_GT(inB, 0);
  // Row -11 of the first library reads "Boat Trailer" and the added row "BOAT TRAILER". Same kind
  // and same text apart from letter case, so they match; -12 is a caravan trailer and does not.
  EXPECT_TRUE(CategoriesMatch(a, -11, b, inB));
  EXPECT_FALSE(CategoriesMatch(a, -12, b, inB));
  EXPECT_TRUE(CategoriesMatch(a, -99, b, -99));  // built-in IDs need no row
  EXPECT_TRUE(CategoriesMatch(a, 0, b, 0));      // nor does "none"
  EXPECT_TRUE(ClassificationsMatch(a, 0, b, 0));
  EXPECT_TRUE(TypesMatch(a, 0, b, 0, kStructIdUnit));
  // Neither library has a row 5000. Equal positive IDs without rows behind them do not count as a
  // match.
  EXPECT_FALSE(CategoriesMatch(a, 5000, b, 5000));
  EXPECT_TRUE(TypesMatch(a, -1, b, -1, kStructIdUnit));
  EXPECT_FALSE(TypesMatch(a, -1, a, -2, kStructIdUnit));

  // Copying the general data brings the rows across, matched by text.
  const ObjectCategory hovercraft = Category(1, 103, u"Hovercraft");
  // Gives the second library a row that the first has no counterpart for, next to the boat trailer
  // that it has.
  GetMatchingCategoryID(b, &hovercraft);
  const int32_t categories = CountLListElements(&a->Categories);
  // The destination comes first. Two rows could come across, but the boat trailer matches row -11
  // by text, so the count rises by one and the tail is the hovercraft.
  EXPECT_EQ(CopyLibraryGeneralData(a, b), 1);
  EXPECT_EQ(CountLListElements(&a->Categories), categories + 1);
  EXPECT_EQ(std::u16string(static_cast<ObjectCategory*>(a->Categories.Tail)->Text), u"Hovercraft");
  // Copying again must add nothing, because the hovercraft brought across the first time now
  // matches by kind and text.
  EXPECT_EQ(CopyLibraryGeneralData(a, b), 1);
  EXPECT_EQ(CountLListElements(&a->Categories), categories + 1);

  // Only live rows are brought across.
  const ObjectCategory hydrofoil = Category(1, 103, u"Hydrofoil");
  // The lambda is called on the spot so that the row can be filled in and still be const.
  const ObjectClassification floating = [] {
    ObjectClassification row{};
    row.General.ID = 1;
    row.RelatedStructID = 105;
    CopyText(row.Text, kReferenceTextChars, u"Floating");
    return row;
  }();
  // The row is added first, then found by its new ID and marked deleted. Setting the flag on the
  // pattern would not reach the library's own copy.
  FindCategoryStruct(b, GetMatchingCategoryID(b, &hydrofoil))->General.Deleted = 1;
  FindClassificationStruct(b, GetMatchingClassificationID(b, &floating))->General.Deleted = 1;
  const int32_t classifications = CountLListElements(&a->Classifications);
  EXPECT_EQ(CopyLibraryGeneralData(a, b), 1);
  EXPECT_EQ(CountLListElements(&a->Categories), categories + 1);
  EXPECT_EQ(CountLListElements(&a->Classifications), classifications);
}

// A date stamp is year * 10000 + month * 100 + day. A time stamp is the hour and minute as four
// digits followed by a four-digit sequence number, kept in Settings->TimeStampCounter, so several
// stamps within one minute differ.
TEST_F(ReferenceRowsTest, TimeStampsRunThroughTheSequenceWithinAMinute) {
  services_.now = {2026, 3, 4, 17, 42, 10, 0};
  EXPECT_EQ(GetDateStamp(), 20260304);
  // The counter is used first and raised afterwards: at 17:42 a counter of 17 gives 1742 * 10000 +
  // 17 = 17420017, and the next calls give 18 and 19.
  Settings->TimeStampCounter = 17;
  EXPECT_EQ(GetTimeStamp(), 17420017);
  EXPECT_EQ(GetTimeStamp(), 17420018);
  EXPECT_EQ(GetTimeStamp(), 17420019);

  // The sequence runs up to 9900 and then starts again at 0. Starting from 9899 the three stamps
  // end in 9899, 9900 and 0000, so a later stamp in the same minute can be the smaller number.
  Settings->TimeStampCounter = 9899;
  EXPECT_EQ(GetTimeStamp(), 17429899);
  EXPECT_EQ(GetTimeStamp(), 17429900);
  EXPECT_EQ(GetTimeStamp(), 17420000);

  // A clock that cannot be converted stamps 0 and keeps the sequence.
  services_.now = {2026, 0, 4, 17, 42, 10, 0};
  // Month 0 is what makes this clock unusable, for the date and the time alike.
  EXPECT_EQ(GetDateStamp(), 0);
  EXPECT_EQ(GetTimeStamp(), 0);
  services_.now = {2026, 3, 4, 17, 43, 0, 0};
  // The last good stamp used 0 and left the counter at 1. The failed call did not raise it, and
  // the new minute does not reset it, so the first stamp at 17:43 ends in 0001.
  EXPECT_EQ(GetTimeStamp(), 17430001);
}

// The mode decides what SetRowUpdateStamps does with a record: kStampNew gives an ID if needed and
// ties the record to the library, while kStampDelete counts uses down before it deletes. The
// result is 1 when done and -1 when refused.
TEST_F(ReferenceRowsTest, RowUpdateStampsByMode) {
  services_.now = {2026, 3, 4, 8, 0, 0, 0};
  Library library;
  // A value other than the default, so that the user ID written by the stamp can be recognised.
  library->CurrentUserID = 9;
  auto* axle = CreateAxle(library);
  // Taken after CreateAxle, so that an ID used up by the axle itself does not disturb the
  // comparisons below.
  const int32_t counter = library->CurrentIDCounter;

  // Deleting a record used three times only takes a use.
  axle->General.UseCount = 3;
  // The result is 1 though the record lives on, so a caller has to look at Deleted to learn
  // whether it is gone. The date stays 0 because losing a use is not a change to the record.
  EXPECT_EQ(SetRowUpdateStamps(library, axle, kStampDelete), 1);
  EXPECT_EQ(axle->General.UseCount, 2);
  EXPECT_EQ(axle->General.Deleted, 0);
  EXPECT_EQ(axle->General.DateStamp, 0);
  // Two uses: one is taken, still live and unstamped.
  axle->General.UseCount = 2;
  EXPECT_EQ(SetRowUpdateStamps(library, axle, kStampDelete), 1);
  EXPECT_EQ(axle->General.UseCount, 1);
  EXPECT_EQ(axle->General.Deleted, 0);
  EXPECT_EQ(axle->General.DateStamp, 0);
  // The last use deletes it, stamped.
  axle->General.UseCount = 1;
  // At a use count of 1 the record is flagged as deleted and gets the date and the library's user
  // ID. It is still there to be read afterwards; this call does not free it.
  EXPECT_EQ(SetRowUpdateStamps(library, axle, kStampDelete), 1);
  EXPECT_EQ(axle->General.Deleted, 1);
  EXPECT_EQ(axle->General.DateStamp, 20260304);
  EXPECT_EQ(axle->General.UserID, 9);

  // New: an ID that is set stays, and so does the counter.
  Axle loose{};
  // The records from here on live on the stack and belong to no library until the stamp call sets
  // both General.Library and Header.Parent.
  loose.Header.StructID = kStructIdAxle;
  loose.General.ID = 55;
  EXPECT_EQ(SetRowUpdateStamps(library, &loose, kStampNew), 1);
  EXPECT_EQ(loose.General.ID, 55);
  EXPECT_EQ(library->CurrentIDCounter, counter);
  EXPECT_EQ(loose.General.Library, library.get());
  EXPECT_EQ(loose.Header.Parent, library.get());
  // Dividing by 10000 cuts off the sequence number and leaves the hour and minute: 08:00 gives
  // 800, as a number has no leading zero.
  EXPECT_EQ(loose.General.TimeStamp / 10000, 800);
  // A built-in (negative) ID is an ID too.
  Axle builtIn{};
  builtIn.Header.StructID = kStructIdAxle;
  builtIn.General.ID = -3;
  EXPECT_EQ(SetRowUpdateStamps(library, &builtIn, kStampNew), 1);
  EXPECT_EQ(builtIn.General.ID, -3);
  EXPECT_EQ(library->CurrentIDCounter, counter);
  // Without one it takes the next.
  Axle fresh{};
  EXPECT_EQ(SetRowUpdateStamps(library, &fresh, kStampNew), 1);
  // The two records before this one had IDs and used none up, so the counter still stands where it
  // was and the first new ID is counter + 1.
  EXPECT_EQ(fresh.General.ID, counter + 1);

  // Another library's record, or no library at all: refused, unchanged.
  Library other;
  // The first stamp of this record set the date. It is cleared so that a write by the refused call
  // would show.
  loose.General.DateStamp = 0;
  EXPECT_EQ(SetRowUpdateStamps(other, &loose, kStampChanged), -1);
  EXPECT_EQ(loose.General.DateStamp, 0);
  Axle orphan{};
  // Refused before an ID is given, so the record keeps ID 0.
  EXPECT_EQ(SetRowUpdateStamps(nullptr, &orphan, kStampNew), -1);
  EXPECT_EQ(orphan.General.ID, 0);
}

// Covers who owns the texts of a header: Copy and Clone leave the target with texts of its own,
// and Drop releases them and clears the pointers.
TEST_F(ReferenceRowsTest, HeaderTextsCopiedClonedComparedAndDropped) {
  ComponentHeader a{};
  // These texts belong to the fixture, so header a must not go through DropComponentHeaderText.
  // Headers b and c get their own texts and are dropped.
  a.Name = Text(u"Bus");
  a.WebSite = Text(u"example.org");
  ComponentHeader b{};
  EXPECT_EQ(ComponentHeaderTextEqual(&a, &b), 0);
  // The target comes first. The pointers must differ afterwards, since shared texts would be
  // released twice, once by the drop of b and once by the fixture.
  EXPECT_EQ(CopyComponentHeaderText(&b, &a), 1);
  EXPECT_NE(b.Name, a.Name);
  EXPECT_EQ(ComponentHeaderTextEqual(&a, &b), 1);
  // The name is compared without regard to letter case, so "BUS" still equals "Bus". A different
  // web site below does make the headers unequal.
  CopyTosChar(kTest, __LINE__, &b.Name, u"BUS");
  EXPECT_EQ(ComponentHeaderTextEqual(&a, &b), 1);
  CopyTosChar(kTest, __LINE__, &b.WebSite, u"example.com");
  EXPECT_EQ(ComponentHeaderTextEqual(&a, &b), 0);
  EXPECT_EQ(DropComponentHeaderText(&b), 1);
  EXPECT_EQ(b.Name, nullptr);
  EXPECT_EQ(b.WebSite, nullptr);

  // A byte copy gets texts of its own.
  ComponentHeader c = a;
  // After the plain assignment c and a share the same text pointers. Passing c as both target and
  // source replaces them with new texts without releasing the shared ones, which is why a.Name can
  // still be read after c is dropped.
  EXPECT_EQ(CloneComponentHeaderText(&c, &c), 1);
  EXPECT_NE(c.Name, a.Name);
  EXPECT_EQ(sCharString(c.Name), u"Bus");
  DropComponentHeaderText(&c);
  EXPECT_EQ(sCharString(a.Name), u"Bus");

  // Without a header there is nothing to do, and the result is 1 all the same.
  EXPECT_EQ(CloneComponentHeaderText(nullptr, &a), 1);
  EXPECT_EQ(CopyComponentHeaderText(&c, nullptr), 1);
  EXPECT_EQ(DropComponentHeaderText(nullptr), 1);
}

// The last argument tells a new record (1) from an existing one (0). For an existing one a text is
// replaced just when it differs by more than letter case.
TEST_F(ReferenceRowsTest, HeaderRefreshStoresOnlyRealChangesOfText) {
  Library library;
  ComponentHeader stored{};
  // The stored texts are made directly and not through Text(), because this header owns them and
  // is dropped at the end. The edited header borrows its texts from the fixture and is not
  // dropped.
  CopyTosChar(kTest, __LINE__, &stored.Name, u"Coach");
  CopyTosChar(kTest, __LINE__, &stored.Notes, u"old");
  ComponentHeader edited{};
  edited.Name = Text(u"COACH");
  edited.Notes = Text(u"new");
  edited.WebSite = Text(u"not refreshed");
  edited.TypeID = -9;
  // "COACH" against "Coach" is no real change, so the old spelling stays; "new" against "old" is
  // one and is stored. WebSite is not among the fields refreshed, while the type ID is taken over
  // and the library is set from the first argument.
  EXPECT_EQ(UpdateComponentHeader(library, &edited, &stored, 0), 1);
  EXPECT_EQ(sCharString(stored.Name), u"Coach");
  EXPECT_EQ(sCharString(stored.Notes), u"new");
  EXPECT_EQ(stored.WebSite, nullptr);
  EXPECT_EQ(stored.TypeID, -9);
  EXPECT_EQ(stored.Library, library.get());
  // A new record takes them as they are.
  EXPECT_EQ(UpdateComponentHeader(library, &edited, &stored, 1), 1);
  EXPECT_EQ(sCharString(stored.Name), u"COACH");
  DropComponentHeaderText(&stored);
}

// Adds ownership of whole attribute records to the fixture. A record stays on owned_ unless a test
// moves it to another list or drops it, and a test that moves one has to bring it back or drop it.
class ObjectAttribTest : public ReferenceRowsTest {
 protected:
  // Makes an attribute with a name, one height "Roof" of 3000 and the given x position. Two calls
  // with the same arguments give attributes that compare equal, which the tests use as their
  // starting point.
  ObjectAttrib* Attribute(const char16_t* name, int32_t value) {
    auto* attribute = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kTest, __LINE__);
    CopyTosChar(kTest, __LINE__, &attribute->Data.Name, name);
    CopyTosChar(kTest, __LINE__, &attribute->Data.Heights[0].Name, u"Roof");
    attribute->Data.Heights[0].Value = 3000;
    attribute->Data.NumHeights = 1;
    attribute->Data.x = value;
    AddToLList(attribute, &owned_);
    return attribute;
  }
  // The loop ends because dropping an attribute also takes it off the list, so Head moves on each
  // time. The attributes go before the base class releases the texts it holds.
  void TearDown() override {
    while (owned_.Head) DropObjectAttrib(static_cast<ObjectAttrib*>(owned_.Head));
    ReferenceRowsTest::TearDown();
  }
  LinkedList owned_;
};

// Each case changes one field of an attribute that otherwise equals the base, so a failure points
// to the field that is compared or ignored by mistake.
TEST_F(ObjectAttribTest, AttributesEqualAsideFromFlagsCountAndCase) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(ObjectAttribData*);
    bool equal;
  };
  // NumHeights is ignored but the heights themselves are all compared. The attributes have one
  // height in use, yet a value put into Heights[7] makes them unequal, so entries left over beyond
  // the count do matter.
  const Case cases[] = {
      {"flags", [](ObjectAttribData* d) { d->Flags = 7; }, true},
      {"the number of heights", [](ObjectAttribData* d) { d->NumHeights = 2; }, true},
      {"the name's letter case", [](ObjectAttribData* d) { CopyTosChar(kTest, __LINE__, &d->Name, u"MIRROR"); }, true},
      {"the position", [](ObjectAttribData* d) { d->x += 1; }, false},
      {"a height", [](ObjectAttribData* d) { d->Heights[0].Value = 3100; }, false},
      {"a height's name", [](ObjectAttribData* d) { CopyTosChar(kTest, __LINE__, &d->Heights[0].Name, u"Cab"); }, false},
      {"the text", [](ObjectAttribData* d) { CopyTosChar(kTest, __LINE__, &d->Text, u"label"); }, false},
      {"the type", [](ObjectAttribData* d) { d->ObjectAttribTypeID = 10101; }, false},
      {"the symbol", [](ObjectAttribData* d) { d->ObjectAttribSymbolID = -101; }, false},
      {"the angle", [](ObjectAttribData* d) { d->Angle = 90; }, false},
      {"the text's position", [](ObjectAttribData* d) { d->TextZ = 5; }, false},
      {"the text's angle", [](ObjectAttribData* d) { d->TextAngle = 45; }, false},
      {"the text's height", [](ObjectAttribData* d) { d->TextHeight = 250; }, false},
      {"the text's width", [](ObjectAttribData* d) { d->TextWidth = 80; }, false},
      {"the text's flags", [](ObjectAttribData* d) { d->TextFlags = 2; }, false},
      {"a height beyond the used ones", [](ObjectAttribData* d) { d->Heights[7].Value = 1; }, false},
  };
  const ObjectAttrib* base = Attribute(u"Mirror", 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new attribute for each case, so that changes do not pile up. Those made earlier stay on
    // owned_ until TearDown.
    ObjectAttrib* other = Attribute(u"Mirror", 10);
    c.change(&other->Data);
    EXPECT_EQ(ObjectAttribEqual(base, other), c.equal ? 1 : 0);
  }
}

// The comparison runs one way and goes by content and not by position. An attribute of the first
// list that the second lacks does not make them unequal, so swapping the arguments can change the
// result.
TEST_F(ObjectAttribTest, ListsEqualWhenEveryAttributeOfTheSecondIsInTheFirst) {
  LinkedList a, b;
  ObjectAttrib* mirror = Attribute(u"Mirror", 1);
  ObjectAttrib* lamp = Attribute(u"Lamp", 2);
  ObjectAttrib* lampAgain = Attribute(u"lamp", 2);
  ObjectAttrib* horn = Attribute(u"Horn", 3);
  EXPECT_EQ(ObjectAttribListsEqual(nullptr, nullptr), 1);
  // One missing list against an attribute is unequal in both directions; just two missing lists
  // are equal.
  EXPECT_EQ(ObjectAttribListsEqual(mirror, nullptr), 0);
  EXPECT_EQ(ObjectAttribListsEqual(nullptr, mirror), 0);
  // The attributes are on owned_ already. Adding them here moves them, since a record sits on one
  // list at a time.
  AddToLList(mirror, &a);
  AddToLList(lamp, &a);
  AddToLList(lampAgain, &b);
  // The first list holds Mirror and Lamp, the second just "lamp". That one is found in second
  // place, letter case aside, so the result is 1 although Mirror has no partner.
  EXPECT_EQ(ObjectAttribListsEqual(static_cast<ObjectAttrib*>(a.Head), static_cast<ObjectAttrib*>(b.Head)), 1);
  // Horn is in the second list and not in the first, which is enough to turn the result to 0.
  AddToLList(horn, &b);
  EXPECT_EQ(ObjectAttribListsEqual(static_cast<ObjectAttrib*>(a.Head), static_cast<ObjectAttrib*>(b.Head)), 0);
  // Moves the attributes back to owned_ so that TearDown drops them; a and b are locals and would
  // leave them without an owner. The loop ends because adding a record to owned_ takes it off its
  // present list.
  for (LinkedList* list : {&a, &b})
    while (list->Head) AddToLList(list->Head, &owned_);
}

TEST_F(ObjectAttribTest, CopiesOwnTheirTexts) {
  ObjectAttrib* original = Attribute(u"Mirror", 1);
  // A name beyond the used heights is not the attribute's.
  sChar* stray = Text(u"not owned");
  original->Data.Heights[3].Name = stray;
  ObjectAttrib* copy = CopyObjectAttrib(original);
  ASSERT_NE(copy, nullptr);
  // The copy is on no list, so TearDown will not find it and the test has to drop it itself at the
  // end.
  EXPECT_EQ(copy->Header.Owner, nullptr);
  EXPECT_NE(copy->Data.Name, original->Data.Name);
  EXPECT_EQ(copy->Data.Heights[3].Name, nullptr);
  // Taken out again before the drop, since the text still belongs to the fixture, which releases
  // it later.
  original->Data.Heights[3].Name = nullptr;
  // Dropping the original while the copy lives shows that the copy shares no text with it: its
  // name and its height's name can still be read.
  DropObjectAttrib(original);
  EXPECT_EQ(sCharString(copy->Data.Name), u"Mirror");
  EXPECT_EQ(sCharString(copy->Data.Heights[0].Name), u"Roof");

  ObjectAttribData data{};
  // The target comes first. This form copies the data alone, without a record around it, and is
  // paired with DropObjectAttribData, which clears the pointers it releases.
  EXPECT_EQ(CopyObjectAttribData(&data, &copy->Data), 1);
  EXPECT_NE(data.Name, copy->Data.Name);
  EXPECT_EQ(DropObjectAttribData(&data), 1);
  EXPECT_EQ(data.Name, nullptr);
  EXPECT_EQ(DropObjectAttribData(nullptr), 1);
  EXPECT_EQ(DropObjectAttrib(copy), 1);
  EXPECT_EQ(DropObjectAttrib(nullptr), 1);
}

}  // namespace

namespace {

// The type tree is a static table, so this test needs no engine fixture. Parents are given by ID,
// and a parent ID of 0 marks a type at the top.
TEST(ObjectAttribTypeTreeTest, ThirtyThreeTypesEachWithItsParentAndName) {
  ASSERT_EQ(ObjectAttribTypeCount(), 33);
  // Reads the entry just past the counted ones. The table ends with a row of type ID 0, which lets
  // code walk it without knowing the count.
  EXPECT_EQ(ObjectAttribTypeTree()[33].TypeID, 0);
  std::set<int32_t> ids;
  for (int32_t i = 0; i < ObjectAttribTypeCount(); ++i) {
    const ObjectAttribType& row = ObjectAttribTypeTree()[i];
    EXPECT_TRUE(ids.insert(row.TypeID).second) << row.TypeID;
    // A parent that is not itself in the table would leave the type hanging outside the tree.
    EXPECT_TRUE(row.ParentID == 0 || FindObjectAttribType(row.ParentID)) << row.TypeID;
    EXPECT_NE(row.NameMessage, 0);
  }
  struct Case {
    int32_t id;
    int32_t symbol;
  };
  // Types 10411 and 104 share the symbol -104, so a default symbol does not identify a type. Type
  // 10101 has 0 as its default.
  for (const Case& c : {Case{10101, 0}, Case{10410, -101}, Case{10411, -104}, Case{104, -104}}) {
    ASSERT_NE(FindObjectAttribType(c.id), nullptr) << c.id;
    EXPECT_EQ(FindObjectAttribType(c.id)->DefaultSymbol, c.symbol) << c.id;
  }
  EXPECT_EQ(FindObjectAttribType(10199), nullptr);
  // The closing row does have type ID 0, but a search for 0 must not return it as if it were a
  // type.
  EXPECT_EQ(FindObjectAttribType(0), nullptr);
}

}  // namespace
