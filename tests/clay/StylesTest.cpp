/*
 * Exercises the report styles that decide how stands (kind 1420) and junctions (kind 1500) are
 * drawn. The first tests compare the built-in tables row by row with expectations written out
 * here. The later ones put styles into a settings record, through AddMissingDefaultReportStyles or
 * by hand, then ask for attributes, layer names and layer properties through drawing objects that
 * point at that record. A lookup writes the style it found back into the object, so a test that
 * reuses an object resets that state between steps. The host product code and the allocation hook
 * are shared beyond a single call, so tests set them explicitly and the teardown clears the hook.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_DWGCODE.h"
#include "jtn/JTN_DrawAttributes.h"

namespace {
namespace clay_styles_test {

using testing_support::CommandLineCapture;
using testing_support::EngineTest;

namespace {

// Handed over with the line number on the allocations, text copies and releases made here, as the
// name of the caller.
constexpr char kTest[] = "StylesTest";

// Owns one settings record and the drawing objects made through Object. Styles made through
// AddStyle are linked into the settings' list and are not tracked separately, so a test that
// unlinks or copies a style has to release it itself.
class StylesTest : public EngineTest {
 protected:
  // The base class comes first because the settings are allocated from the engine it prepares. The
  // list of styles is emptied at the end so that tests can count styles exactly: after one
  // AddMissingDefaultReportStyles the list holds six, not six on top of some inherited ones.
  void SetUp() override {
    EngineTest::SetUp();
    settings_ = AllocateDrawingSettings(reinterpret_cast<void*>(0x5000), 0);
    ASSERT_NE(settings_, nullptr);
    // Settings without the styles that the defaults hand on.
    DropReportStylesList(&settings_->ReportingStyles);
  }
  // Runs even when an ASSERT has left a test early, so the allocation hook is cleared here first;
  // a hook left behind would make allocations in later tests fail. The objects go before the
  // settings they point to, and the base class goes last, the reverse of SetUp.
  void TearDown() override {
    SetAllocationFailureHook(nullptr);
    for (CorvaldCadEntity* object : objects_) ReleaseMemory(object, kTest, __LINE__);
    ReleaseDrawingSettings(&settings_);
    EngineTest::TearDown();
  }

  // A drawing object of a kind in the settings, asking for a style.
  CorvaldCadEntity* Object(int32_t kind, int32_t styleId, int32_t number = 1) {
    // The kind is given only as the structure id of the allocation; no field of the object is set
    // to it here. Style lookups that depend on the kind, such as 1506 being treated as 1500,
    // therefore work from the id the memory was allocated with.
    auto* object = static_cast<CorvaldCadEntity*>(AllocateMemory(kind, sizeof(CorvaldCadEntity), kTest, __LINE__));
    object->HostData.DrawingSettings = settings_;
    object->HostData.ReportingStyleID = styleId;
    object->HostData.ID = number;
    // Recorded for release in TearDown, which is why tests can create an object right inside a
    // call and drop the pointer.
    objects_.push_back(object);
    return object;
  }

  // Links a bare style without name, layer prefix or attributes into the settings. Kind, id and
  // flags are stored as given, without checks for range or duplicates, because several tests need
  // exactly the ids and flags that later calls are expected to correct. The order of the calls
  // matters where the first or last style of a kind is looked for.
  ReportingStyle* AddStyle(int32_t kind, int32_t id, int16_t flags) {
    auto* style = AllocateRecord<ReportingStyle>(kStructIdReportingStyle, kTest, __LINE__);
    style->TypeID = kind;
    style->ID = id;
    style->Flags = flags;
    AddToLList(style, &settings_->ReportingStyles);
    return style;
  }

  // Searches by kind and id together and returns the first match or null. The result points into
  // the list itself, so it must not be used after that style has been dropped.
  ReportingStyle* Style(int32_t kind, int32_t id) {
    for (void* s = settings_->ReportingStyles.Head; s; s = HeaderOf(s)->Next) {
      auto* style = static_cast<ReportingStyle*>(s);
      if (style->TypeID == kind && style->ID == id) return style;
    }
    return nullptr;
  }

  // Returns the first table row with both ids, or null. The named rows of one style share a single
  // component id, for example -3 for style 3, so for them only the layer name tells one row from
  // another.
  static const StyleAttribDefault* Row(int32_t styleId, int32_t componentId, const char16_t* layer = nullptr) {
    for (int32_t i = 0; i < StyleAttribDefaultRowCount(); ++i) {
      const StyleAttribDefault& row = StyleAttribDefaultRows()[i];
      if (row.StyleID == styleId && row.ComponentID == componentId &&
          (!layer || std::u16string(row.LayerNameText) == layer))
        return &row;
    }
    return nullptr;
  }

  // Finds a named attribute by its exact layer name, case included. The test for a negative id is
  // needed because ordinary components carry the same layer names: in style 3 the components
  // 20007, 20008 and 20009 also have "+KERBS". Returns null when the style has no such attribute.
  static StyleAttrib* Named(ReportingStyle* style, const char16_t* layer) {
    for (void* a = style->Attribs.Head; a; a = HeaderOf(a)->Next) {
      auto* attribute = static_cast<StyleAttrib*>(a);
      if (attribute->ID < 0 && sCharString(attribute->LayerName) == layer) return attribute;
    }
    return nullptr;
  }

  DrawingSettings* settings_ = nullptr;
  std::vector<CorvaldCadEntity*> objects_;
};

// The 521 attribute rows are 46 for each of styles 1 and 2, 108 for style 3 and 107 for each of
// styles 4 to 6. Adding a row to a table means changing the count here and the expectations of the
// tests below together.
TEST(StyleTablesTest, TablesHaveTheirRows) {
  EXPECT_EQ(StyleTableRowCount(), 6);
  EXPECT_EQ(StyleComponentRowCount(), 138);
  EXPECT_EQ(StyleAttribDefaultRowCount(), 521);
  EXPECT_EQ(StyleGroupNameRowCount(), 19);
  // Every attribute row names a component of the table or a named attribute
  // of its own style, and component ids are unique.
  for (int32_t i = 0; i < StyleAttribDefaultRowCount(); ++i) {
    const StyleAttribDefault& row = StyleAttribDefaultRows()[i];
    // A named row has no entry in the component table, so it is checked for its own rule only: the
    // id is the negated style id, such as -4 in style 4, and there is a layer name to find it by.
    if (row.ComponentID < 0) {
      EXPECT_EQ(row.ComponentID, -row.StyleID);
      EXPECT_NE(row.LayerNameText, nullptr);
      continue;
    }
    // Counts through the whole table instead of stopping at the first hit, so an unknown component
    // (0) fails as well as one listed twice (2).
    int32_t found = 0;
    for (int32_t c = 0; c < StyleComponentRowCount(); ++c) found += StyleComponentRows()[c].ComponentID == row.ComponentID;
    EXPECT_EQ(found, 1) << row.ComponentID;
  }
}

// The values every attribute row shares with the rows of its kind: named
// attributes (negative ids), the host-layer components 100-201 and 20044,
// 20047 have no font and no hatch; the road markings and the host-layer
// components have line weights of their own, and so do three fastest-line
// components of style 4; only the host-layer components carry attribute flags.
TEST(StyleTablesTest, EveryAttributeRowTakesTheCommonValuesOfItsKind) {
  // Spelled out as a list because the ids have gaps: a test for the range 100 to 201 would also
  // accept ids such as 160 that no row uses.
  const auto hostLayer = [](int32_t id) {
    for (int32_t c : {100, 110, 120, 130, 131, 132, 140, 150, 200, 201})
      if (id == c) return true;
    return false;
  };
  for (int32_t i = 0; i < StyleAttribDefaultRowCount(); ++i) {
    const StyleAttribDefault& row = StyleAttribDefaultRows()[i];
    const int32_t id = row.ComponentID;
    SCOPED_TRACE(testing::Message() << "style " << row.StyleID << " component " << id);
    // Governs the font and hatch values only. Component 20044 is not plain and must have zeros
    // there, yet it is no host-layer component either, so below it still gets line weight 1000 and
    // no attribute flags.
    const bool plain = !(id < 0 || hostLayer(id) || id == 20044 || id == 20047);
    EXPECT_EQ(row.LineTypeScale, 1000);
    EXPECT_EQ(row.FontID, plain ? 1 : 0);
    EXPECT_EQ(row.FontScale, plain ? 1000 : 0);
    EXPECT_EQ(row.HatchAngle, plain ? 45000 : 0);
    EXPECT_EQ(row.HatchSpacing, plain ? 500000 : 0);
    // Starts from the common case, weight 1000 and no separate weight for host 5, and lets the
    // branches override it. Component 20050 ends with 12 and 2, component 100 with 1 and 1. In
    // style 4 component 20012 keeps 1000 and changes only the second value to 1.
    int32_t weight = 1000, weightHost5 = 0;
    if (id >= 20050 && id <= 20084) {
      weight = 12;
      weightHost5 = 2;
    } else if (hostLayer(id)) {
      weight = 1;
      weightHost5 = 1;
    } else if (row.StyleID == 4 && (id == 20012 || id == 20013 || id == 20046)) {
      weightHost5 = 1;
    }
    EXPECT_EQ(row.LineWeightID, weight);
    EXPECT_EQ(row.LineWeightIDHost5, weightHost5);
    // Reads as three cases: 0 outside the host-layer components, 0xA0 for 130 to 132, and 0xA2 for
    // the rest of them. Component 131 thus expects 0xA0 and component 100 expects 0xA2, which
    // differs by the bit 0x02.
    EXPECT_EQ(row.AttribFlags, !hostLayer(id) ? 0 : id >= 130 && id <= 132 ? 0xA0 : 0xA2);
  }
}

// The colour number and, after a slash, the standard line type where it is
// not 1, of every component of the built-in styles 1 to 6.
const char* const kComponentColours[] = {
    "10000 1, 10100 18, 10101 7/3, 10200 2, 10201 2, 10202 2, 10203 2, 10301 7, 10400 18, 10401 4, 10402 20, "
    "10403 18, 10404 16, 10405 1, 10420 18, 10634 6, 10631 41, 10632 33, 10633 16, 10638 21, 10635 18, "
    "10636 19, 10639 20, 10637 2, 10640 18, 10750 9/3, 10754 6, 10751 41, 10752 33, 10753 16, 10758 21, "
    "10755 18, 10756 19, 10759 20, 10757 2, 10770 18, 10760 21, 10761 5, 10762 1, 10800 21, 10801 7, "
    "10802 1/3, 10803 31/3, 10804 31/3, 10805 1/3, 10900 5",
    "10000 5, 10100 17/3, 10101 5/3, 10200 2, 10201 2, 10202 2, 10203 2, 10301 7, 10400 17, 10401 7, "
    "10402 17, 10403 16, 10404 16, 10405 1, 10420 18, 10634 6, 10631 41, 10632 33, 10633 16, 10638 21, "
    "10635 18, 10636 19, 10639 20, 10637 2, 10640 18, 10750 9/3, 10754 6, 10751 41, 10752 33, 10753 16, "
    "10758 21, 10755 18, 10756 19, 10759 20, 10757 2, 10770 18, 10760 21, 10761 5, 10762 1, 10800 21, "
    "10801 7, 10802 1/3, 10803 31/3, 10804 31/3, 10805 1/3, 10900 5",
    "20001 5/3, 20002 6/3, 20003 3/3, 20005 7/3, 20006 4/3, 20024 4/3, 20007 2/3, 20008 2/3, 20009 2/3, "
    "20010 7/3, 20011 3/3, 20012 41/3, 20013 1/3, 20014 1/3, 20015 19/3, 20017 42/3, 20020 2/3, 20019 3/3, "
    "20027 17, 20025 18, 20016 1, 20022 1, 9001 1, 9005 16, 9002 4, 21000 2, 21001 2, 21002 6/3, 21003 6/3, "
    "21004 4, 20034 7, 20040 7, 20035 9/2, 20032 2/3, 20033 7, 20021 1, 20031 42, 20028 3, 20029 17, "
    "20023 4, 20041 4, 20042 7, 20043 1, 20045 2/3, 20046 31/3, 20050 7, 20073 7, 20051 7, 20074 7, 20052 7, "
    "20053 7, 20054 7, 20055 7, 20056 7/3, 20057 7/3, 20058 7/3, 20059 7, 20060 7, 20061 7, 20062 7, "
    "20063 7, 20064 7, 20065 7, 20078 7, 20066 7/3, 20067 7/3, 20069 7/3, 20070 7/3, 20072 7/3, 20075 7/3, "
    "20077 7/3, 20079 7, 20080 7, 20081 7/3, 20082 7/3, 20083 7, 20084 7, 100 -2/-2, 110 -2/-2, 120 -2/-2, "
    "130 3/-2, 131 4/-2, 132 1/-2, 140 -2/-2, 150 -2/-2, 200 -2/-2, 201 -2/-2, 20044 1/2, 20047 31/2",
    "20001 5/3, 20002 16/3, 20003 7/3, 20005 9/3, 20006 5/3, 20024 5/3, 20007 8/3, 20008 8/3, 20009 8/3, "
    "20010 5/3, 20011 6/3, 20012 1/3, 20013 16/3, 20014 1/3, 20015 9/3, 20017 42/3, 20020 3/3, 20019 5/3, "
    "20027 4, 20025 6, 20016 4, 20022 1, 9001 1, 9005 16, 9002 4, 21000 1, 21001 1, 21002 6/3, 21003 6/3, "
    "21004 4, 20034 7, 20040 7, 20035 9/3, 20032 17/3, 20033 7, 20021 1, 20031 42, 20028 18, 20029 2, "
    "20023 4, 20041 19, 20042 5, 20043 1, 20045 2/3, 20046 31/3, 20050 9, 20073 9, 20051 9, 20074 9, "
    "20052 9, 20053 9, 20054 9, 20055 9, 20056 9/3, 20057 9/3, 20058 9/3, 20059 9, 20060 9, 20061 9, "
    "20062 9, 20063 9, 20064 9, 20065 9, 20078 9, 20066 9/3, 20067 9/3, 20069 9/3, 20070 9/3, 20072 9/3, "
    "20075 9/3, 20077 9/3, 20079 9, 20080 9, 20081 9/3, 20082 9/3, 20083 9, 20084 9, 100 -2/-2, 110 -2/-2, "
    "120 -2/-2, 130 3/-2, 131 4/-2, 132 1/-2, 140 -2/-2, 150 -2/-2, 200 -2/-2, 201 -2/-2, 20044 1/2, "
    "20047 31/2",
    "20001 7/3, 20002 7/3, 20003 7/3, 20005 7/3, 20006 7/3, 20024 7/3, 20007 7/3, 20008 7/3, 20009 7/3, "
    "20010 7/3, 20011 7/3, 20012 7/3, 20013 7/3, 20014 1/3, 20015 7/3, 20017 7/3, 20020 7/3, 20019 7/3, "
    "20027 7, 20025 3, 20016 1, 20022 7, 9001 1, 9005 16, 9002 4, 21000 7, 21001 7, 21002 7/3, 21003 7/3, "
    "21004 4, 20034 7, 20040 7, 20035 7/2, 20032 7/3, 20033 7, 20021 1, 20031 7, 20028 7, 20029 7, 20023 7, "
    "20041 7, 20042 7, 20043 7, 20045 7/3, 20046 7/3, 20050 7, 20073 7, 20051 7, 20074 7, 20052 7, 20053 7, "
    "20054 7, 20055 7, 20056 7/3, 20057 7/3, 20058 7/3, 20059 7, 20060 7, 20061 7, 20062 7, 20063 7, "
    "20064 7, 20065 7, 20078 7, 20066 7/3, 20067 7/3, 20069 7/3, 20070 7/3, 20072 7/3, 20075 7/3, 20077 7/3, "
    "20079 7, 20080 7, 20081 7/3, 20082 7/3, 20083 7, 20084 7, 100 -2/-2, 110 -2/-2, 120 -2/-2, 130 3/-2, "
    "131 4/-2, 132 1/-2, 140 -2/-2, 150 -2/-2, 200 -2/-2, 201 -2/-2, 20044 1/2, 20047 31/2",
    "20001 8/3, 20002 8/3, 20003 8/3, 20005 8/3, 20006 8/3, 20024 8/3, 20007 8/3, 20008 8/3, 20009 8/3, "
    "20010 8/3, 20011 8/3, 20012 8/3, 20013 8/3, 20014 1/3, 20015 8/3, 20017 8/3, 20020 8/3, 20019 8/3, "
    "20027 8, 20025 3, 20016 1, 20022 8, 9001 1, 9005 16, 9002 4, 21000 8, 21001 8, 21002 8/3, 21003 8/3, "
    "21004 4, 20034 8, 20040 8, 20035 8/2, 20032 8/3, 20033 8, 20021 1, 20031 8, 20028 8, 20029 8, 20023 8, "
    "20041 8, 20042 8, 20043 8, 20045 8/3, 20046 8/3, 20050 8, 20073 8, 20051 8, 20074 8, 20052 8, 20053 8, "
    "20054 8, 20055 8, 20056 8/3, 20057 8/3, 20058 8/3, 20059 8, 20060 8, 20061 8, 20062 8, 20063 8, "
    "20064 8, 20065 8, 20078 8, 20066 8/3, 20067 8/3, 20069 8/3, 20070 8/3, 20072 8/3, 20075 8/3, 20077 8/3, "
    "20079 8, 20080 8, 20081 8/3, 20082 8/3, 20083 8, 20084 8, 100 -2/-2, 110 -2/-2, 120 -2/-2, 130 3/-2, "
    "131 4/-2, 132 1/-2, 140 -2/-2, 150 -2/-2, 200 -2/-2, 201 -2/-2, 20044 1/2, 20047 31/2",
};

// The flags of a component's row: 1 for every stand row, 5 for most junction
// rows and the exceptions below.
uint16_t ComponentRowFlags(int32_t style, int32_t component) {
  // Styles 1 and 2 are the stand styles, whose components do not occur in the switch. Returning
  // here also keeps their rows away from the default value 5.
  if (style <= 2) return 1;
  switch (component) {
    // Styles 3 and 4 have 4 here and styles 5 and 6 have 0. The other cases that look at the style
    // single out style 4 alone.
    case 20001: return style >= 5 ? 0 : 4;
    case 20002: case 20027: case 20031: case 20033: return 0;
    case 20040: return 4;
    case 20028: case 20029: return 2;
    case 20034: return style == 4 ? 5 : 7;
    case 20032: case 20035: return 7;
    // 261 is 0x105, the usual 5 with the bit 0x100 added, and only style 4 lacks that bit.
    case 21003: return style == 4 ? 5 : 261;
    case 21004: return 1;
    // These values use the top bit, so the function returns an unsigned 16-bit number. In a signed
    // one 0xE020 would turn from 57376 into -8160.
    case 100: case 110: case 120: case 130: case 131: case 132: case 140: case 150: return 0xE020;
    case 200: case 201: return 0xF8E0;
    default: return 5;
  }
}

// The layer name of a component's row ("" for none).
std::u16string ComponentRowLayer(int32_t style, int32_t component) {
  if (style <= 2) return u"";
  // The range is tested before the switch and covers all road markings at once. Styles 4 to 6 put
  // this name on their components too, although only style 3 has a named attribute row for it.
  if (component >= 20050 && component <= 20084) return u"+LINAGE";
  switch (component) {
    case 20007: case 20008: case 20009: return u"+KERBS";
    case 20012: case 20013: case 20046: return u"+FASTEST_PATHS";
    case 20022: return u"+ANNOTATION";
    case 20032: return u"+CROWNLINES";
    case 20034: case 20035: case 20040: case 201: return u"+SIGNS_FLYOUTS";
    case 20028: case 20029: return u"CONSTRUCTION";
    // Style 4 leaves the layer name empty for five components: 20027, 20023, 9001, 9002 and 9005.
    // BuiltInStylesResolveLayersThroughTheirNamedAttributes relies on two of them to show what
    // happens without a layer name.
    case 20027: return style == 4 ? u"" : u"CONSTRUCTION";
    case 20023: return style == 4 ? u"" : u"+HUD";
    case 9001: case 9002: case 9005: return style == 4 ? u"" : u"+WARNINGS";
    case 100: return u"+ASSEMBLIES";
    case 110: return u"+PLINES";
    case 120: return u"+ALIGNMENTS";
    case 130: return u"+SURFACEPROFILES";
    case 131: return u"+ADJUSTEDPROFILES";
    case 132: return u"+FIXEDPROFILES";
    case 140: return u"+CORRIDOR";
    case 150: return u"+LAYOUT";
    case 200: return u"+SIGNS";
    default: return u"";
  }
}

// Every row of the attribute defaults carries the colour number, standard
// line type, flags and layer name of its style and component; the junction
// styles have their named attributes (component id minus the style id) with
// their own colours, line types and flags.
TEST_F(StylesTest, EveryAttributeRowHasTheColourLineTypeFlagsAndLayerOfItsStyle) {
  // Seen counts the table rows that matched an entry, so the check at the end can tell a missing
  // row (0) from a repeated one (2).
  struct Colours {
    int32_t Colour, LineType;
    int32_t Seen;
  };
  std::map<std::pair<int32_t, int32_t>, Colours> components;
  for (int32_t style = 1; style <= 6; ++style) {
    // Splits the list at the commas and lets the stream skip the blank that follows each. "10101
    // 7/3" gives component 10101, colour 7 and line type 3; "100 -2/-2" gives -2 for both values.
    std::istringstream list(kComponentColours[style - 1]);
    std::string item;
    while (std::getline(list, item, ',')) {
      std::istringstream in(item);
      int32_t component = 0, colour = 0, lineType = 1;
      char slash = 0;
      in >> component >> colour;
      // For an item without a slash, such as "10000 1", reading the character fails at the end of
      // the text and the line type keeps its preset 1.
      if (in >> slash && slash == '/') in >> lineType;
      components[{style, component}] = {colour, lineType, 0};
    }
  }
  // Two stand styles with 46 components and four junction styles with 89 make 448. The map holds
  // each pair of style and component once, so an entry typed twice in the lists above makes the
  // size too small and stops the test here.
  ASSERT_EQ(components.size(), 448u);

  // Within this test the name stands for the struct and hides the fixture's method of the same
  // name. Colour and Seen are indexed by the style id minus 3, so index 0 is style 3 and index 3
  // is style 6.
  struct Named {
    const char16_t* Layer;
    int32_t Colour[4];  // styles 3 to 6; 0: the style has none
    int32_t LineType;
    uint16_t Flags;
    int32_t Seen[4];
  };
  Named named[] = {
      {u"+KERBS", {17, 17, 7, 8}, 3, 1, {}},          {u"CONSTRUCTION", {17, 17, 7, 8}, 3, 17, {}},
      {u"+SIGNS_FLYOUTS", {1, 1, 7, 8}, 1, 17, {}},   {u"+SIGNS_3D", {1, 1, 7, 8}, 1, 1, {}},
      {u"+FASTEST_PATHS", {3, 3, 7, 8}, 1, 17, {}},   {u"+HUD", {5, 5, 7, 8}, 1, 17, {}},
      {u"+ANNOTATION", {7, 7, 7, 8}, 1, 17, {}},      {u"+WARNINGS", {1, 1, 1, 1}, 1, 17, {}},
      {u"+CROWNLINES", {4, 4, 7, 8}, 3, 17, {}},      {u"+LINAGE", {7, 0, 0, 0}, 1, 1, {}},
      {u"+ASSEMBLIES", {7, 9, 7, 8}, 1, 17, {}},      {u"+PLINES", {7, 9, 7, 8}, 1, 17, {}},
      {u"+ALIGNMENTS", {7, 9, 7, 8}, 1, 17, {}},      {u"+CORRIDOR", {7, 9, 7, 8}, 1, 17, {}},
      {u"+LAYOUT", {7, 9, 7, 8}, 1, 17, {}},          {u"+SIGNS", {7, 9, 7, 8}, 1, 17, {}},
      {u"+ADJUSTEDPROFILES", {4, 4, 4, 4}, 1, 17, {}}, {u"+FIXEDPROFILES", {1, 1, 1, 1}, 1, 17, {}},
      {u"+SURFACEPROFILES", {3, 3, 3, 3}, 1, 17, {}},
  };

  for (int32_t i = 0; i < StyleAttribDefaultRowCount(); ++i) {
    const StyleAttribDefault& row = StyleAttribDefaultRows()[i];
    SCOPED_TRACE(testing::Message() << "style " << row.StyleID << " component " << row.ComponentID);
    char16_t buffer[200];
    const std::u16string layer = StyleAttribDefaultLayerName(&row, buffer, 200);
    if (row.ComponentID > 0) {
      // Uses find because the subscript operator would quietly insert an entry for an unknown
      // pair. The ASSERT that follows has to come before the iterator is used, since the end
      // iterator must not be dereferenced.
      auto want = components.find({row.StyleID, row.ComponentID});
      ASSERT_NE(want, components.end());
      ++want->second.Seen;
      EXPECT_EQ(row.ColourNumber, want->second.Colour);
      EXPECT_EQ(row.LineTypeID, want->second.LineType);
      EXPECT_EQ(row.Flags, ComponentRowFlags(row.StyleID, row.ComponentID));
      EXPECT_EQ(layer, ComponentRowLayer(row.StyleID, row.ComponentID));
      continue;
    }
    ASSERT_GE(row.StyleID, 3);
    ASSERT_LE(row.StyleID, 6);
    // The two assertions above keep this index within 0 to 3, the size of the arrays in Named.
    const int32_t at = row.StyleID - 3;
    Named* found = nullptr;
    for (Named& n : named)
      if (layer == n.Layer) found = &n;
    ASSERT_NE(found, nullptr) << testing_support::U8(layer.c_str());
    ++found->Seen[at];
    EXPECT_EQ(row.ComponentID, -row.StyleID);
    EXPECT_EQ(row.ColourNumber, found->Colour[at]);
    EXPECT_EQ(row.LineTypeID, found->LineType);
    EXPECT_EQ(row.Flags, found->Flags);
  }
  // The loop over the rows shows only that each row was expected; these counts show the reverse,
  // that each expected row exists exactly once. A colour of 0 stands for no row, so "+LINAGE" must
  // be seen once in style 3 and not at all in styles 4 to 6.
  for (const auto& [key, want] : components) EXPECT_EQ(want.Seen, 1) << key.first << " " << key.second;
  for (const Named& n : named)
    for (int32_t at = 0; at < 4; ++at)
      EXPECT_EQ(n.Seen[at], n.Colour[at] ? 1 : 0) << testing_support::U8(n.Layer) << " style " << at + 3;
}

// Every component by kind and group; only the host-layer components (100-201)
// are drawn for a host, and every component makes its layer.
TEST_F(StylesTest, EveryComponentHasItsKindGroupAndHostMask) {
  struct Group {
    int32_t Kind, Group;
    std::vector<int32_t> Components;
  };
  const Group groups[] = {
      {1420, 1, {10000, 10100, 10101}},
      {1420, 2, {10200, 10201, 10202, 10203}},
      {1420, 3, {10301, 10400, 10401, 10402, 10403, 10404, 10405, 10420}},
      {1420, 4, {10800, 10801, 10802, 10803, 10804, 10805}},
      {1420, 5, {10630, 10634, 10631, 10632, 10633, 10638, 10635, 10636, 10639, 10637, 10640}},
      {1420, 6, {10750, 10754, 10751, 10752, 10753, 10758, 10755, 10756, 10759, 10757, 10770, 10760, 10761, 10762}},
      {1420, 7, {10900}},
      {1500, 1, {20001, 20002, 20003, 20004, 20005, 20006, 20024, 20007, 20008, 20009, 20010, 20011, 20012, 20013, 20014,
                 20015, 20017, 20020, 20019, 20027, 20025, 20016, 20041, 20042, 20043, 20045, 20046, 20044, 20047}},
      {1500, 2, {20022}},
      {1500, 3, {9001, 9005, 9002}},
      {1500, 4, {21000, 21001, 21002, 21003, 21004}},
      {1500, 5, {20034, 20040, 20035}},
      {1500, 6, {20032, 20033}},
      {1500, 7, {20021, 20031, 20028, 20029, 20023}},
      {1500, 8, {20050, 20073, 20051, 20074, 20052, 20053, 20054, 20055, 20056, 20057, 20058, 20059, 20060, 20061, 20062,
                 20063, 20064, 20065, 20078, 20066, 20067, 20069, 20070, 20072, 20075, 20076, 20077, 20079, 20080, 20081,
                 20082, 20083, 20084}},
      {1500, 9, {100, 110, 120, 130, 131, 132, 140, 150, 200, 201}},
  };
  // The flag that the host lookup writes depends on the product code. It is fixed at 1, the value
  // with which host-layer components yield 1; with code 2, for example, component 100 would yield
  // 0.
  Settings->HostProductCode = 1;
  size_t listed = 0;
  for (const Group& g : groups) {
    for (int32_t id : g.Components) {
      ++listed;
      // Group 9 of kind 1500 is the host-layer group, and only its components expect 1, both as
      // the return value and in the flag.
      const int32_t wantMask = g.Kind == 1500 && g.Group == 9 ? 1 : 0;
      const StyleComponentRow* row = nullptr;
      for (int32_t c = 0; c < StyleComponentRowCount(); ++c)
        if (StyleComponentRows()[c].ComponentID == id) row = &StyleComponentRows()[c];
      ASSERT_NE(row, nullptr) << id;
      EXPECT_EQ(row->TypeID, g.Kind) << id;
      EXPECT_EQ(GetReportStyleAttribGroup(id), g.Group) << id;
      EXPECT_EQ(GetReportStyleAttribCreateLayerFlag(id), 1) << id;
      // Preset to a value that is not expected, so that a lookup which leaves the flag unwritten
      // fails the comparison instead of passing by chance.
      int32_t flag = -5;
      EXPECT_EQ(GetReportStyleAttribLandrixFlag(id, &flag), wantMask) << id;
      EXPECT_EQ(flag, wantMask) << id;
    }
  }
  // Equals the size of the component table. Together with the ids being unique in that table, this
  // shows that the lists above leave no component out.
  EXPECT_EQ(listed, 138u);
}

TEST_F(StylesTest, AddsTheSixBuiltInStylesOnce) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  struct Expected {
    int32_t Kind, Id, Attributes;
  };
  // The list must be in this order as well as complete, because the loop below walks it in step
  // with these entries. Style 3 has 108 attributes, 89 for components and 19 named ones; styles 4
  // to 6 have one named attribute fewer. Components 10630, 20004 and 20076 have no default row and
  // so add nothing to these counts.
  const Expected expected[] = {{1420, 1, 46}, {1420, 2, 46}, {1500, 3, 108}, {1500, 4, 107}, {1500, 5, 107}, {1500, 6, 107}};
  ASSERT_EQ(CountLListElements(&settings_->ReportingStyles), 6);
  auto* style = static_cast<ReportingStyle*>(settings_->ReportingStyles.Head);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.Id);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->TypeID, e.Kind);
    EXPECT_EQ(style->ID, e.Id);
    EXPECT_EQ(CountLListElements(&style->Attribs), e.Attributes);
    // The mark for a style just added must be gone once the call returns, while the mark for a
    // built-in style stays.
    EXPECT_EQ(style->Flags & kStyleFlagAddedNow, 0);
    EXPECT_NE(style->Flags & kStyleFlagBuiltIn, 0);
    for (void* a = style->Attribs.Head; a; a = HeaderOf(a)->Next) {
      const auto* attribute = static_cast<StyleAttrib*>(a);
      // Named attributes have negative ids, which the component table does not know, so their
      // group cannot be checked against the lookup.
      if (attribute->ID <= 0) continue;
      EXPECT_EQ(attribute->Group, GetReportStyleAttribGroup(attribute->ID));
      EXPECT_GT(attribute->Group, 0);
    }
    style = static_cast<ReportingStyle*>(style->Header.Next);
  }
  ReportingStyle* light = Style(1500, 3);
  EXPECT_EQ(sCharString(light->Name), u"Light Colors for Dark Backgrounds");
  EXPECT_EQ(sCharString(light->LayerNamePrefix), u"JTN#");
  EXPECT_EQ(light->NameMessageID, 10929);
  EXPECT_EQ(light->Flags, 0x0D | kStyleFlagBuiltIn);

  // A second call must find nothing to do. The pointer to style 3 taken before it is still used
  // afterwards, which also requires that existing styles are kept and not replaced.
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  EXPECT_EQ(CountLListElements(&settings_->ReportingStyles), 6);
  EXPECT_EQ(CountLListElements(&light->Attribs), 108);
}

TEST_F(StylesTest, NormalisesFiledStyleIds) {
  struct Case {
    int32_t Kind, Id;
    int16_t Flags;
    int32_t WantId;
    int16_t WantFlags;
  };
  // The first four entries are styles numbered within their own kind: junction styles 1 and 2
  // become 3 and 4, stand styles 3 and 4 become 1 and 2, and each gains the flag 0x40. Id 1000
  // keeps its number but loses 0x48, id 7 moves to 1007, and a style 5 that already has 0x4C stays
  // as it is.
  const Case cases[] = {
      {1500, 1, 0x0C, 3, 0x4C},  {1500, 2, 0x0C, 4, 0x4C},  {1420, 3, 0x0C, 1, 0x4C},
      {1420, 4, 0x0D, 2, 0x4D},  {1500, 1000, 0x48, 1000, 0}, {1500, 7, 0x01, 1007, 0x01},
      {1500, 5, 0x4C, 5, 0x4C},
  };
  std::vector<ReportingStyle*> styles;
  for (const Case& c : cases) styles.push_back(AddStyle(c.Kind, c.Id, c.Flags));
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  for (size_t i = 0; i < styles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(styles[i]->ID, cases[i].WantId);
    EXPECT_EQ(styles[i]->Flags, cases[i].WantFlags);
  }
  // The renumbered styles took the places of the built-in ones: only style 6
  // was missing.
  EXPECT_EQ(CountLListElements(&settings_->ReportingStyles), 8);

  // Calls the check directly on one style. Id 1007 is already taken by a style from the first
  // table, and the result is still 1007, so this step works on the style alone and does not make
  // ids unique within the list.
  ReportingStyle* filed = AddStyle(1500, 7, kStyleFlagBuiltIn | kStyleFlag8 | kStyleFlagDefault);
  EXPECT_EQ(ValidateReportingStyle(filed), 1);
  EXPECT_EQ(filed->ID, 1007);
  EXPECT_EQ(filed->Flags, kStyleFlagDefault);
  EXPECT_EQ(ValidateReportingStyle(nullptr), -1);

  // Read styles: an id above 6 is no built-in one; without the built-in
  // flag an id below 1000 is a user style's.
  const Case read[] = {
      {1500, 6, 0x4C, 6, 0x4C},       {1500, 6, 0x0C, 1006, 0x0C},  {1500, 7, 0x0C, 1007, 0x04},
      {1500, 999, 0x40, 1999, 0x00},  {1500, 1000, 0x4C, 1000, 0x04}, {1500, 1000, 0x01, 1000, 0x01},
  };
  // Two rules show in these numbers. An id above 6 loses the flags 0x40 and 0x08, so 1000 with
  // 0x4C keeps 0x04. An id below 1000 that is above 6 or lacks 0x40 is raised by 1000, so 999
  // becomes 1999, and 6 with 0x0C becomes 1006 with its flags unchanged.
  for (const Case& c : read) {
    ReportingStyle* style = AddStyle(c.Kind, c.Id, c.Flags);
    EXPECT_EQ(ValidateReportingStyle(style), 1);
    EXPECT_EQ(style->ID, c.WantId) << c.Id << "/" << c.Flags;
    EXPECT_EQ(style->Flags, c.WantFlags) << c.Id << "/" << c.Flags;
  }
}

TEST_F(StylesTest, ObjectsFindTheirStyleOrTheirKindsDefault) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  // No style has id 99, so the lookup falls back to the default of the kind. It then stores the id
  // and the pointer of that style in the object, which means that asking for an attribute changes
  // the object.
  CorvaldCadEntity* junction = Object(1500, 99);
  EXPECT_NE(GetReportStyleAttrib(nullptr, junction, 20007), nullptr);
  EXPECT_EQ(junction->HostData.ReportingStyleID, 3);
  EXPECT_EQ(junction->HostData.ReportingStyle, Style(1500, 3));

  CorvaldCadEntity* asked = Object(1500, 5);
  EXPECT_NE(GetReportStyleAttrib(nullptr, asked, 20007), nullptr);
  EXPECT_EQ(asked->HostData.ReportingStyle, Style(1500, 5));

  // Intersections are junctions.
  CorvaldCadEntity* intersection = Object(1506, 4);
  const StyleAttrib* kerb = GetReportStyleAttrib(nullptr, intersection, 20007);
  ASSERT_NE(kerb, nullptr);
  EXPECT_EQ(intersection->HostData.ReportingStyle, Style(1500, 4));
  // Colour 8 is what style 4 gives component 20007, while style 3 gives it 2. The colour therefore
  // proves that the attribute came from the requested style and not from the fallback.
  EXPECT_EQ(kerb->RGB, GetRGBColour(8));

  CorvaldCadEntity* stand = Object(1420, 0);
  EXPECT_NE(GetReportStyleAttrib(nullptr, stand, 10000), nullptr);
  EXPECT_EQ(stand->HostData.ReportingStyleID, 1);

  // A null object and a component that the style does not hold both yield null, so callers have to
  // test the result before using it.
  EXPECT_EQ(GetReportStyleAttrib(nullptr, nullptr, 20007), nullptr);
  EXPECT_EQ(GetReportStyleAttrib(nullptr, junction, 12345), nullptr);
}

TEST_F(StylesTest, TheLastDefaultStyleOfAKindWins) {
  // A default style of the other kind, placed first in the list. It must not be chosen for a
  // junction, which shows that the search for a default looks at the kind too.
  AddStyle(1420, 1020, kStyleFlagDefault);
  ReportingStyle* first = AddStyle(1500, 1010, 0);
  ReportingStyle* earlier = AddStyle(1500, 1011, kStyleFlagDefault);
  ReportingStyle* later = AddStyle(1500, 1012, kStyleFlagDefault);
  AddStyle(1500, 1013, 0);
  CorvaldCadEntity* junction = Object(1500, 99);
  // The returned attribute does not matter, as these styles have none. The call is made for its
  // side effect of choosing a style and writing it into the object.
  GetReportStyleAttrib(nullptr, junction, 1);
  EXPECT_EQ(junction->HostData.ReportingStyle, later);
  EXPECT_EQ(junction->HostData.ReportingStyleID, 1012);

  // Without a default style the first style of the kind is taken.
  earlier->Flags = later->Flags = 0;
  // The previous call stored 1012, and that style still exists, so without this reset the object
  // would simply ask for it by id. The stored pointer is left in place on purpose: the lookup must
  // notice that it no longer fits the id.
  junction->HostData.ReportingStyleID = 99;
  GetReportStyleAttrib(nullptr, junction, 1);
  EXPECT_EQ(junction->HostData.ReportingStyle, first);
  EXPECT_EQ(junction->HostData.ReportingStyleID, 1010);
}

TEST_F(StylesTest, UserJunctionStyleGetsTheMissingAttributesOfStyleThree) {
  ReportingStyle* user = AddStyle(1500, 1000, 0);
  // The user style gets one attribute before the defaults are filled in, and its colour is then
  // changed to a value that marks it. Filling in must leave this attribute at the head with that
  // colour and add the other 107 behind it.
  StyleAttrib* own = NewStyleAttrib(settings_, user, Row(3, 20007));
  ASSERT_NE(own, nullptr);
  own->RGB = 0x123456;
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  EXPECT_EQ(CountLListElements(&user->Attribs), 108);
  EXPECT_EQ(user->Attribs.Head, own);
  EXPECT_EQ(own->RGB, 0x123456);
  int32_t kerbs = 0;
  for (void* a = user->Attribs.Head; a; a = HeaderOf(a)->Next) kerbs += static_cast<StyleAttrib*>(a)->ID == 20007;
  EXPECT_EQ(kerbs, 1);
  EXPECT_NE(Named(user, u"+KERBS"), nullptr);
  // The id is -3 and not -1000: the attributes added to a user junction style come from the rows
  // of style 3 and keep the ids of those rows.
  EXPECT_EQ(Named(user, u"+KERBS")->ID, -3);
}

TEST_F(StylesTest, LayerPropertiesComeFromTheNamedAttribute) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  ReportingStyle* light = Style(1500, 3);
  StyleAttrib* kerbs = Named(light, u"+KERBS");
  ASSERT_NE(kerbs, nullptr);
  // Unlinked before it is released, because the list would otherwise run through freed memory. The
  // layer name is an allocation of its own and has to go while the attribute that points to it
  // still exists.
  RemoveFromList(kerbs);
  ReleaseMemory(kerbs->LayerName, kTest, __LINE__);
  ReleaseMemory(kerbs, kTest, __LINE__);
  const int32_t before = CountLListElements(&light->Attribs);

  CorvaldCadEntity* junction = Object(1500, 3, 7);
  StyleLayerProperties properties{};
  // Component 20007 has the layer name "+KERBS", whose named attribute has just been removed. The
  // call creates it again from the defaults of style 3 and takes the properties from it, hence
  // colour 17 and line type 3 instead of the component's own colour 2. A query can thus add an
  // attribute to the style.
  ASSERT_EQ(GetStyleLayerProperties(junction, 20007, &properties, nullptr), 1);
  StyleAttrib* created = Named(light, u"+KERBS");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(CountLListElements(&light->Attribs), before + 1);
  EXPECT_EQ(created->Group, 1);
  EXPECT_EQ(properties.Colour, GetRGBColour(17));
  ASSERT_NE(properties.LineType, nullptr);
  EXPECT_EQ(properties.LineType->StandardID, 3);
  EXPECT_EQ(properties.LineWeight, created->LineWeight);
  EXPECT_NE(properties.LineWeight, nullptr);
  EXPECT_EQ(properties.LineTypeScale, 1000);
  EXPECT_EQ(properties.Flags, 0x01);
  // The prefix "JTN#" with the object number 7 in place of the "#" gives "JTN7", and the layer
  // name is appended without its "+".
  EXPECT_EQ(std::u16string(properties.LayerName), u"JTN7KERBS");

  // Found now, not made again.
  ASSERT_EQ(GetStyleLayerProperties(junction, 20008, &properties, settings_), 1);
  EXPECT_EQ(CountLListElements(&light->Attribs), before + 1);
}

// In the built-in styles a component whose layer name is that of a named
// attribute draws its layer from the named attribute; one without such a
// layer name keeps its own values.
TEST_F(StylesTest, BuiltInStylesResolveLayersThroughTheirNamedAttributes) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  struct Case {
    const char* name;
    int32_t kind, style, component;
    int32_t colourNumber, lineType, flags;
    const char16_t* layer;
  };
  const Case cases[] = {
      // Host-layer component: the named "+ASSEMBLIES" (colour 7, flags 17)
      // is the source, so nothing is left unset.
      {"style 3 entity layer", 1500, 3, 100, 7, 1, 0x11, u"JTN7ASSEMBLIES"},
      {"style 6 surface profile layer", 1500, 6, 130, 3, 1, 0x11, u"JTN7SURFACEPROFILES"},
      {"style 4 curb line", 1500, 4, 20007, 17, 3, 0x01, u"JTN7KERBS"},
      {"style 5 fastest line", 1500, 5, 20012, 7, 1, 0x11, u"JTN7FASTEST_PATHS"},
      // A layer name without "+" replaces the whole name.
      {"style 3 conflict path", 1500, 3, 20028, 17, 3, 0x11, u"CONSTRUCTION"},
      // Style 4 gives these components no layer name: their own values.
      {"style 4 construction line", 1500, 4, 20027, 4, 1, 0x01, u"JTN7"},
      {"style 4 warning symbols", 1500, 4, 9001, 1, 1, 0x09, u"JTN7"},
      // Stands have no layer-name handler.
      {"style 1 parked bridge", 1420, 1, 10101, 7, 3, 0x01, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StyleLayerProperties properties{};
    // Each case gets a new object, so no style remembered from the case before can influence the
    // result. The object number 7 is the digit in the expected layer names.
    ASSERT_EQ(GetStyleLayerProperties(Object(c.kind, c.style, 7), c.component, &properties, nullptr), 1);
    EXPECT_EQ(properties.Colour, GetRGBColour(c.colourNumber));
    ASSERT_NE(properties.LineType, nullptr);
    EXPECT_EQ(properties.LineType->StandardID, c.lineType);
    // These are not the raw flags of the source. The named attributes with 17 (0x11) give 0x11,
    // while component 9001 of style 4 has 5 and gives 0x09, because the source bit 0x04 is
    // reported as 0x08. Component 20027 of style 4 has no flags at all and still gives 0x01, from
    // the component's create-layer flag.
    EXPECT_EQ(properties.Flags, c.flags);
    EXPECT_EQ(properties.LineTypeScale, 1000);
    EXPECT_EQ(std::u16string(properties.LayerName), c.layer);
  }
}

TEST_F(StylesTest, NamedAttributesMatchIgnoringCaseButAreAddedByExactName) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  ReportingStyle* light = Style(1500, 3);
  StyleAttrib* kerbs = Named(light, u"+KERBS");
  // Renames the attribute in place and marks it with a colour that no table row has, so the checks
  // below can tell whether it is this attribute that was used.
  CopyTosChar(kTest, __LINE__, &kerbs->LayerName, u"+kerbs");
  kerbs->RGB = 0x0A0B0C;
  const int32_t before = CountLListElements(&light->Attribs);

  StyleLayerProperties properties{};
  // The layer name of component 20009 is still "+KERBS" and has to match "+kerbs". If it did not,
  // the call would create a new attribute and the count would rise.
  ASSERT_EQ(GetStyleLayerProperties(Object(1500, 3), 20009, &properties, nullptr), 1);
  EXPECT_EQ(properties.Colour, 0x0A0B0C);
  EXPECT_EQ(CountLListElements(&light->Attribs), before);

  // Filling in the defaults compares exactly, so "+KERBS" counts as missing and is added next to
  // "+kerbs". The style then holds both.
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  EXPECT_EQ(CountLListElements(&light->Attribs), before + 1);
  EXPECT_NE(Named(light, u"+KERBS"), nullptr);
}

TEST_F(StylesTest, HostLayerSourceLeavesPropertiesUnset) {
  // AddMissingDefaultReportStyles is not called here, because it would fill this style with the
  // named attribute "+ASSEMBLIES", which would then supply real values as in the built-in styles.
  ReportingStyle* user = AddStyle(1500, 1000, 0);
  StyleAttrib* assemblies = NewStyleAttrib(settings_, user, Row(3, 100));
  ASSERT_NE(assemblies, nullptr);
  EXPECT_EQ(assemblies->AttribFlags, 0xA2);
  EXPECT_EQ(assemblies->RGB, -2);
  StyleLayerProperties properties{};
  ASSERT_EQ(GetStyleLayerProperties(Object(1500, 1000), 100, &properties, nullptr), 1);
  // The source has the colour -2 and the flags 0xA2. The properties report this as colour -1 with
  // no line type and no line weight, so a caller must be ready for null pointers although the call
  // returned 1. The line type scale is still filled in.
  EXPECT_EQ(properties.Colour, -1);
  EXPECT_EQ(properties.LineType, nullptr);
  EXPECT_EQ(properties.LineWeight, nullptr);
  EXPECT_EQ(properties.LineTypeScale, 1000);
  EXPECT_EQ(CountLListElements(&user->Attribs), 1);

  // The style has an attribute for component 100 only, so 20007 fails with -1. A missing object
  // and a missing place for the result are refused in the same way.
  EXPECT_EQ(GetStyleLayerProperties(Object(1500, 1000), 20007, &properties, nullptr), -1);
  EXPECT_EQ(GetStyleLayerProperties(nullptr, 100, &properties, nullptr), -1);
  EXPECT_EQ(GetStyleLayerProperties(Object(1500, 1000), 100, nullptr, nullptr), -1);
}

TEST_F(StylesTest, PropertyFlagsMapFromTheSourceFlags) {
  ReportingStyle* user = AddStyle(1500, 1000, 0);
  StyleAttrib* attribute = NewStyleAttrib(settings_, user, Row(3, 20044));
  ASSERT_NE(attribute, nullptr);
  attribute->ID = 77777;  // a component outside the table: no create-layer flag
  struct Case {
    int16_t Source;
    int32_t Want;
  };
  // The bits change place: 0x0200 becomes 0x02, 0x0002 becomes 0x04 and 0x0004 becomes 0x08, while
  // 0x0001 and 0x0010 stay and 0x0008 is dropped. The last case combines them: 0x0217 is 0x0200,
  // 0x10, 0x04, 0x02 and 0x01, which gives 0x1F.
  const Case cases[] = {{0, 0},        {0x0001, 0x01}, {0x0200, 0x02}, {0x0002, 0x04},
                        {0x0004, 0x08}, {0x0010, 0x10}, {0x0008, 0},    {0x0217, 0x1F}};
  CorvaldCadEntity* junction = Object(1500, 1000);
  for (const Case& c : cases) {
    // The attribute is changed directly and the same object is asked again, so the flags must be
    // read anew on each call.
    attribute->Flags = c.Source;
    StyleLayerProperties properties{};
    ASSERT_EQ(GetStyleLayerProperties(junction, 77777, &properties, nullptr), 1);
    EXPECT_EQ(properties.Flags, c.Want) << c.Source;
  }
  attribute->ID = 20044;
  attribute->Flags = 0;
  StyleLayerProperties properties{};
  ASSERT_EQ(GetStyleLayerProperties(junction, 20044, &properties, nullptr), 1);
  EXPECT_EQ(properties.Flags, 0x01);  // the component's create-layer flag
}

TEST_F(StylesTest, JunctionLayerNames) {
  ReportingStyle* style = AddStyle(1500, 1000, 0);
  StyleAttrib* attribute = NewStyleAttrib(settings_, style, Row(3, 20007));
  CorvaldCadEntity* junction = Object(1500, 1000, 12);
  struct Case {
    const char16_t* Prefix;
    const char16_t* Layer;
    int32_t XRef;
    int32_t WantResult;
    const char16_t* Want;
  };
  // Only the first "#" of the prefix is replaced by the object number: "A#B#" with number 12 gives
  // "A12B#". A leading "+" appends the layer name to the prefix, and a name without it replaces
  // the whole, as "OWN" does. With XRefLayerNames set, the reference name and a "|" go in front.
  const Case cases[] = {
      {u"JTN#", u"+KERBS", 0, 1, u"JTN12KERBS"},       {u"A#B#", u"+X", 0, 1, u"A12B#X"},
      {u"JTN#", u"OWN", 0, 1, u"OWN"},                {u"JTN#", u"", 0, 1, u"JTN12"},
      {u"", u"+KERBS", 0, -1, u"0KERBS"},                  {u"JTN#", u"+KERBS", 1, 1, u"site|JTN12KERBS"},
  };
  CopyText(settings_->XRefName, kDrawingSettingsPathChars, u"site");
  for (const Case& c : cases) {
    CopyTosChar(kTest, __LINE__, &style->LayerNamePrefix, c.Prefix);
    CopyTosChar(kTest, __LINE__, &attribute->LayerName, c.Layer);
    settings_->XRefLayerNames = c.XRef;
    // Clears the style remembered in the object, so that each case starts by finding it again
    // through its id.
    junction->HostData.ReportingStyle = nullptr;
    char16_t name[kStyleLayerNameChars];
    int32_t flag = 5;
    // The flag starts at 5 and must come back as 0, which shows that it is written in each of the
    // cases.
    EXPECT_EQ(GetJunctionStyleLayerName(junction, attribute, name, &flag), c.WantResult);
    EXPECT_EQ(std::u16string(name), c.Want);
    EXPECT_EQ(flag, 0);
  }
  // A name longer than the buffer is cut to it.
  CopyTosChar(kTest, __LINE__, &style->LayerNamePrefix, std::u16string(3000, u'P').c_str());
  char16_t name[kStyleLayerNameChars];
  // Truncation is no failure: the result is still 1 and the text is one character shorter than the
  // buffer, leaving room for the terminator. The null shows that the flag may be left out.
  EXPECT_EQ(GetJunctionStyleLayerName(junction, attribute, name, nullptr), 1);
  EXPECT_EQ(std::u16string(name).size(), static_cast<size_t>(kStyleLayerNameChars - 1));
}

// Each component is named by the message its lookup hands out or, where the
// name has no message of its own (message 0), by the text kept in its row;
// either way the name is the component's English name.
TEST_F(StylesTest, EveryComponentIsNamedByItsMessageOrItsOwnText) {
  struct Case {
    int32_t Component;
    const char16_t* Name;
  };
  // clang-format off
  const Case cases[] = {
      {10000, u"Stand Origin"},
      {10100, u"Bridge Movement Extents"},
      {10101, u"Parked Bridge"},
      {10200, u"Stand Line"},
      {10201, u"Stand Line Apron Marking"},
      {10202, u"Stop Line"},
      {10203, u"Stop Line Apron Marking"},
      {10301, u"Docked Bridge"},
      {10400, u"Docked Aircraft Normal Outline"},
      {10401, u"Docked Aircraft Simple Outline"},
      {10402, u"Docked Aircraft Wheels"},
      {10403, u"Docked Aircraft Idle Jet Blast Velocity"},
      {10404, u"Docked Aircraft Idle Jet Blast Temperature"},
      {10405, u"Docked Aircraft Safety Zone"},
      {10420, u"Docked Aircraft Attributes"},
      {10800, u"Service Point"},
      {10801, u"Service Point Apron Marking"},
      {10802, u"Service Point Maximum Distance"},
      {10803, u"Service Point Maximum Warning Distance"},
      {10804, u"Service Point Minimum Warning Distance"},
      {10805, u"Service Point Minimum Distance"},
      {10630, u"Docked Aircraft Service Point"},
      {10634, u"Docked Aircraft Service Point Oil"},
      {10631, u"Docked Aircraft Service Point A/C"},
      {10632, u"Docked Aircraft Service Point Fuel"},
      {10633, u"Docked Aircraft Service Point Hydraulic"},
      {10638, u"Docked Aircraft Service Point WC"},
      {10635, u"Docked Aircraft Service Point Oxygen"},
      {10636, u"Docked Aircraft Service Point Potable Water"},
      {10639, u"Docked Aircraft Service Point Water"},
      {10637, u"Docked Aircraft Service Point Power"},
      {10640, u"Docked Aircraft Service Point Custom"},
      {10750, u"Docked Aircraft Service Vehicle"},
      {10754, u"Docked Aircraft Service Vehicle Oil"},
      {10751, u"Docked Aircraft Service Vehicle A/C"},
      {10752, u"Docked Aircraft Service Vehicle Fuel"},
      {10753, u"Docked Aircraft Service Vehicle Hydraulic"},
      {10758, u"Docked Aircraft Service Vehicle WC"},
      {10755, u"Docked Aircraft Service Vehicle Oxygen"},
      {10756, u"Docked Aircraft Service Vehicle Potable Water"},
      {10759, u"Docked Aircraft Service Vehicle Water"},
      {10757, u"Docked Aircraft Service Vehicle Power"},
      {10770, u"Docked Aircraft Service Vehicle Custom"},
      {10760, u"Docked Aircraft Service Vehicle Cargo"},
      {10761, u"Docked Aircraft Service Vehicle Catering"},
      {10762, u"Docked Aircraft Service Vehicle Passenger"},
      {10900, u"Service Point Apron Marking"},
      {20001, u"Road Alignment (Adjusted)"},
      {20002, u"Road Alignment (Original)"},
      {20003, u"Road Lane Centerline"},
      {20004, u"Vehicle path"},
      {20005, u"Road Edge Line"},
      {20006, u"Road Lane Separator"},
      {20024, u"Roundabout Lane Separator"},
      {20007, u"Road Curb Line"},
      {20008, u"Roundabout Island Curb"},
      {20009, u"Splitter Island Curb"},
      {20010, u"Yield Line - ICD"},
      {20011, u"Crosswalk"},
      {20012, u"Overall Vehicle Fastest Line"},
      {20013, u"Vehicle Fastest Line"},
      {20014, u"Debug"},
      {20015, u"Road Rumble Strips"},
      {20017, u"Dimensions"},
      {20020, u"Road Speed Striping"},
      {20019, u"Roundabout Apron Line"},
      {20027, u"Construction Line"},
      {20025, u"Add Symbol"},
      {20016, u"Delete Symbol"},
      {20041, u"Roundabout Overall Cross Slope"},
      {20042, u"Yield Line - Lane"},
      {20043, u"Maximum Entry Radius"},
      {20045, u"Splitter Construction Triangle"},
      {20046, u"All Vehicle Fastest Lines"},
      {20044, u"Arm Cross Slope Transition"},
      {20047, u"Custom Slip Lane Elevations"},
      {20022, u"Road Name"},
      {9001, u"Warning Symbols"},
      {9005, u"Warning Symbol Text"},
      {9002, u"Warning Symbols Floating Text"},
      {21000, u"Visibility Subject"},
      {21001, u"Visibility Object"},
      {21002, u"Visibility Splay Lines"},
      {21003, u"Visibility Area"},
      {21004, u"Visibility Grips"},
      {20034, u"Sign Symbol (plan view)"},
      {20040, u"Sign Symbol Box (plan view)"},
      {20035, u"Sign Datum Line"},
      {20032, u"Crown Lines"},
      {20033, u"Spiral Points"},
      {20021, u"Suspect ARCADY Values"},
      {20031, u"Analysis Dimensions"},
      {20028, u"Vehicle Conflict Path"},
      {20029, u"Vehicle Conflict Tangent"},
      {20023, u"Head Up Display Values"},
      {20050, u"Entry Markings - Nearside"},
      {20073, u"Entry Markings - Offside"},
      {20051, u"Exit Markings  - Nearside"},
      {20074, u"Exit Markings  - Offside"},
      {20052, u"Splitter Boundary Markings"},
      {20053, u"Central Gap Hatch Markings"},
      {20054, u"Splitter Island Makings"},
      {20055, u"Road Center Line Marking"},
      {20056, u"Entry Lane Markings"},
      {20057, u"Exit Lane Markings"},
      {20058, u"Yield Line Markings"},
      {20059, u"Yield Lane Line Markings"},
      {20060, u"Rumble Strip Markings"},
      {20061, u"Speed Stripe Markings"},
      {20062, u"Roundel Boundary Markings"},
      {20063, u"Roundel Apron Markings"},
      {20064, u"Roundel Apron Hatching"},
      {20065, u"Circulatory Markings - Nearside"},
      {20078, u"Circulatory Markings - Splitter"},
      {20066, u"Circulatory Lane Markings - Concentric"},
      {20067, u"Circulatory Lane Markings - Splitter"},
      {20069, u"Circulatory Lane Markings - Inter-arm"},
      {20070, u"Circulatory Lane Markings - Exit Tails"},
      {20072, u"Circulatory Lane Markings - Spiral"},
      {20075, u"Circulatory Lane Markings - Entry Path"},
      {20076, u"Circulatory Lane Markings - Exit Path"},
      {20077, u"Circulatory Lane Markings - Lane Transition"},
      {20079, u"Slip Lane Entry Markings - Nearside"},
      {20080, u"Slip Lane Exit Markings - Nearside"},
      {20081, u"Slip Lane Entry Lane Markings"},
      {20082, u"Slip Lane Exit Lane Markings"},
      {20083, u"Slip Lane Entry Markings - Offside"},
      {20084, u"Slip Lane Exit Markings - Offside"},
      {100, u"Entity Layer"},
      {110, u"Polyline Layer"},
      {120, u"Alignment Layer"},
      {130, u"Surface Profile Layer"},
      {131, u"Adjusted Profile Layer"},
      {132, u"Fixed Profile Layer"},
      {140, u"Corridor"},
      {150, u"Layout Layer"},
      {200, u"Signage Block Layer"},
      {201, u"Sign Callout Block Layer"},
  };
  // clang-format on
  EXPECT_EQ(std::size(cases), 138u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Component);
    const StyleComponentRow* row = nullptr;
    for (int32_t i = 0; i < StyleComponentRowCount(); ++i)
      if (StyleComponentRows()[i].ComponentID == c.Component) row = &StyleComponentRows()[i];
    ASSERT_NE(row, nullptr);
    // 0 is not an error here but the sign that the text sits in the row itself. An unknown
    // component would get a general message number instead, which is why the row is looked up
    // first.
    const int32_t message = GetReportStyleAttribCoreResourceID(c.Component);
    std::u16string name;
    if (message == 0) {
      // A row without a text is read as an empty name, so it fails the comparison instead of
      // constructing a string from null.
      name = row->Name ? row->Name : u"";
    } else {
      char16_t text[200] = u"";
      // The size is passed in bytes, 400 for these 200 characters, whereas
      // GetReportStyleAttribGroupName below is given a number of characters.
      GetQZCoreString(message, text, sizeof text, nullptr, nullptr, nullptr, nullptr);
      name = text;
    }
    // The texts are compared exactly, so even the two blanks in "Exit Markings  - Nearside" are
    // part of the expected name.
    EXPECT_EQ(name, c.Name);
  }
}

TEST_F(StylesTest, SingleLookups) {
  // For a component outside the table the lookups do not fail but return neutral values: message
  // 10925, group 0 and create-layer flag 0.
  EXPECT_EQ(GetReportStyleAttribCoreResourceID(99999), 10925);
  EXPECT_EQ(GetReportStyleAttribGroup(20050), 8);
  EXPECT_EQ(GetReportStyleAttribGroup(99999), 0);
  EXPECT_EQ(GetReportStyleAttribCreateLayerFlag(10000), 1);
  EXPECT_EQ(GetReportStyleAttribCreateLayerFlag(99999), 0);
  LinkedList empty;
  // An empty list gives 1 and not 0. With styles present the highest id counts across both kinds,
  // so the junction style 1004 wins over the stand style 2.
  EXPECT_EQ(GetMaxStyleID(&empty), 1);
  AddStyle(1500, 1004, 0);
  AddStyle(1420, 2, 0);
  EXPECT_EQ(GetMaxStyleID(&settings_->ReportingStyles), 1004);

  char16_t text[200] = u"junk";
  EXPECT_EQ(GetReportStyleAttribGroupName(99, 1500, text, 200), -1);
  EXPECT_EQ(GetReportStyleAttribGroupName(8, 1420, text, 200), -1);
  EXPECT_EQ(GetReportStyleAttribGroupName(8, 1500, text, 200), 1);
  EXPECT_EQ(std::u16string(text), u"Road Markings");
  // A size of 0 sets no limit, and the full name is written, so the buffer must be large enough. A
  // size of 5 leaves four characters and the terminator, "Dock". With a null buffer the call only
  // tells whether the group exists.
  EXPECT_EQ(GetReportStyleAttribGroupName(5, 1420, text, 0), 1);
  EXPECT_EQ(std::u16string(text), u"Docked Aircraft Service Point");
  EXPECT_EQ(GetReportStyleAttribGroupName(5, 1420, text, 5), 1);
  EXPECT_EQ(std::u16string(text), u"Dock");
  EXPECT_EQ(GetReportStyleAttribGroupName(9, 1420, nullptr, 0), 1);

  struct Case {
    int32_t Host, Component, Want, WantFlag;
  };
  Settings->HiddenTestingMode = 7;
  // The return value depends on the component alone, while the flag depends on the host as well.
  // For component 100, host 1 writes 1, hosts 2 and 7 write 0, and host 0 writes the testing mode
  // set above. Hosts -1, 8 and 9 write nothing, so the preset -5 remains; callers should give the
  // flag a value beforehand.
  const Case cases[] = {{1, 100, 1, 1},  {2, 100, 1, 0},  {1, 20007, 0, 0}, {0, 100, 1, 7},
                        {7, 100, 1, 0},  {8, 100, 1, -5}, {-1, 100, 1, -5}, {9, 100, 1, -5}};
  for (const Case& c : cases) {
    Settings->HostProductCode = c.Host;
    int32_t flag = -5;
    EXPECT_EQ(GetReportStyleAttribLandrixFlag(c.Component, &flag), c.Want);
    EXPECT_EQ(flag, c.WantFlag) << c.Host << " " << c.Component;
  }
  Settings->HostProductCode = 1;
  EXPECT_EQ(GetReportStyleAttribLandrixFlag(201, nullptr), 1);
}

TEST_F(StylesTest, EveryGroupOfBothKindsHasItsName) {
  struct Case {
    int32_t Kind, Group;
    const char16_t* Name;
  };
  // Ten groups of kind 1500 and nine of kind 1420 account for the 19 rows of the name table; kind
  // 1420 has no group 8. A name does not mean that the group has components: group 10 of either
  // kind and group 9 of kind 1420 have none.
  const Case cases[] = {{1500, 1, u"Line"},
                        {1500, 2, u"Text"},
                        {1500, 3, u"Warning Symbols"},
                        {1500, 4, u"Visibility"},
                        {1500, 5, u"Signage"},
                        {1500, 6, u"Crown Lines"},
                        {1500, 7, u"Analysis"},
                        {1500, 8, u"Road Markings"},
                        {1500, 9, u"Landrix"},
                        {1500, 10, u"MicroStation"},
                        {1420, 1, u"Boarding Bridge"},
                        {1420, 2, u"Stop Line"},
                        {1420, 3, u"Docked Bridge"},
                        {1420, 4, u"Service Point"},
                        {1420, 5, u"Docked Aircraft Service Point"},
                        {1420, 6, u"Servicing vehicles"},
                        {1420, 7, u"Stand Line"},
                        {1420, 9, u"Landrix"},
                        {1420, 10, u"MicroStation"}};
  for (const Case& c : cases) {
    char16_t text[200] = u"junk";
    EXPECT_EQ(GetReportStyleAttribGroupName(c.Group, c.Kind, text, 200), 1) << c.Kind << " " << c.Group;
    EXPECT_EQ(std::u16string(text), c.Name) << c.Kind << " " << c.Group;
  }
  // No group 0 of either kind.
  for (int32_t kind : {1500, 1420}) EXPECT_EQ(GetReportStyleAttribGroupName(0, kind, nullptr, 0), -1) << kind;
}

TEST_F(StylesTest, NewAttributesTakeTheLineWeightOfTheirHost) {
  ReportingStyle* style = AddStyle(1500, 1000, 0);
  // The row of component 20050 holds two line weights, 12 for general use and 2 for host 5. The
  // attribute takes one of them when it is created, so the product code has to be set before this
  // call and not afterwards.
  StyleAttrib* marking = NewStyleAttrib(settings_, style, Row(3, 20050));
  ASSERT_NE(marking, nullptr);
  EXPECT_EQ(marking->LineWeightID, 12);
  EXPECT_EQ(marking->LineWeight->LineWeightID, 12);
  EXPECT_EQ(sCharString(marking->LayerName), u"+LINAGE");
  EXPECT_EQ(marking->RGB, GetRGBColour(7));
  EXPECT_EQ(marking->HatchAngle, 45000);
  // From here the second weight of the row applies, and the code is set back to 1 once the
  // attribute has been made.
  Settings->HostProductCode = 5;
  StyleAttrib* restricted = NewStyleAttrib(settings_, style, Row(3, 20050));
  EXPECT_EQ(restricted->LineWeightID, 2);
  Settings->HostProductCode = 1;
  EXPECT_EQ(NewStyleAttrib(nullptr, style, Row(3, 20050)), nullptr);
  EXPECT_EQ(NewStyleAttrib(settings_, nullptr, Row(3, 20050)), nullptr);
  EXPECT_EQ(NewStyleAttrib(settings_, style, nullptr), nullptr);
}

TEST_F(StylesTest, CopiesAreDeep) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  ReportingStyle* light = Style(1500, 3);
  // Without a target a new style is made that belongs to no list. The test has to drop it itself
  // at the end, since dropping the lists does not reach it.
  ReportingStyle* copy = CopyReportStyle(light, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Name, light->Name);
  EXPECT_EQ(CountLListElements(&copy->Attribs), 108);
  EXPECT_NE(copy->Attribs.Head, light->Attribs.Head);
  // The original is dropped before the copy is read, so texts or attributes shared between the two
  // would show up here as freed memory. Dropping also takes the style out of the settings' list,
  // leaving five.
  DropReportStyle(light);
  EXPECT_EQ(sCharString(copy->Name), u"Light Colors for Dark Backgrounds");
  EXPECT_EQ(sCharString(static_cast<StyleAttrib*>(copy->Attribs.Head)->LayerName), u"");
  int32_t named = 0;
  for (void* a = copy->Attribs.Head; a; a = HeaderOf(a)->Next)
    named += sCharString(static_cast<StyleAttrib*>(a)->LayerName) == u"+KERBS";
  // The three kerb components 20007, 20008 and 20009 carry this layer name, and the named
  // attribute makes the fourth.
  EXPECT_EQ(named, 4);

  // Into an existing style: its own texts and attributes go first.
  ReportingStyle* stand = Style(1420, 1);
  // The target takes over everything including the id, so the former stand style now has id 3 and
  // 108 attributes in place of its 46. It keeps its place in the list. A null source, tried next,
  // leaves the target unchanged and returns it.
  EXPECT_EQ(CopyReportStyle(copy, stand), stand);
  EXPECT_EQ(stand->ID, 3);
  EXPECT_EQ(CountLListElements(&stand->Attribs), 108);
  EXPECT_EQ(CopyReportStyle(nullptr, stand), stand);
  EXPECT_EQ(CountLListElements(&stand->Attribs), 108);

  LinkedList copies;
  EXPECT_EQ(CopyReportStylesList(&copies, &settings_->ReportingStyles), 1);
  EXPECT_EQ(CountLListElements(&copies), 5);
  // Dropping the source list empties it but must not touch the copies. The list of copies lives in
  // a local variable, so it has to be dropped explicitly before the test ends.
  DropReportStylesList(&settings_->ReportingStyles);
  EXPECT_EQ(settings_->ReportingStyles.Head, nullptr);
  EXPECT_EQ(CountLListElements(&copies), 5);
  DropReportStylesList(&copies);
  DropReportStyle(copy);
  // Dropping no style is accepted.
  EXPECT_EQ(DropReportStyle(nullptr), 1);
}

int32_t failAfter = 0;
int32_t failKind = 0;
// Counts only allocations of the chosen kind, because the comparison on the left stops the
// evaluation for others. With failAfter at 3 the third one fails; after that the counter is below
// zero, so later allocations succeed. Both variables must be set before the hook is installed.
bool FailNth(int32_t structId, int32_t) { return structId == failKind && --failAfter == 0; }

// Styles allocated since the count was set: beyond the limit an allocation
// fails, so that a copy running on into its own copies comes to an end.
int32_t stylesAllowed = 0;
// Unlike FailNth this keeps failing once the limit is reached: with 50 allowed, the 51st style and
// those after it are refused. Other kinds of allocation are neither counted nor refused.
bool FailBeyondStyleLimit(int32_t structId, int32_t) {
  return structId == kStructIdReportingStyle && --stylesAllowed < 0;
}

// A style copied onto itself, and a list copied onto its own end, lose
// nothing: the style keeps its texts and attributes, and the list gains one
// copy of each style it held when the copy began.
TEST_F(StylesTest, CopyingOntoItselfLosesNothing) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  ReportingStyle* light = Style(1500, 3);
  // Remembered to show that a style copied onto itself is left alone. A copy that first released
  // the target's texts and attributes would destroy its own source.
  StyleAttrib* first = static_cast<StyleAttrib*>(light->Attribs.Head);
  EXPECT_EQ(CopyReportStyle(light, light), light);
  EXPECT_EQ(sCharString(light->Name), u"Light Colors for Dark Backgrounds");
  EXPECT_EQ(sCharString(light->LayerNamePrefix), u"JTN#");
  EXPECT_EQ(CountLListElements(&light->Attribs), 108);
  EXPECT_EQ(light->Attribs.Head, first);
  ASSERT_NE(Named(light, u"+KERBS"), nullptr);
  EXPECT_EQ(Named(light, u"+KERBS")->RGB, GetRGBColour(17));

  // Six copies are needed, so 50 leaves ample room for a correct run. A loop that followed the
  // list to its moving end would keep meeting the styles it had just appended, and the limit turns
  // that into a failed check instead of an endless test.
  stylesAllowed = 50;
  SetAllocationFailureHook(FailBeyondStyleLimit);
  EXPECT_EQ(CopyReportStylesList(&settings_->ReportingStyles, &settings_->ReportingStyles), 1);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(CountLListElements(&settings_->ReportingStyles), 12);
  int32_t lightStyles = 0;
  for (void* s = settings_->ReportingStyles.Head; s; s = HeaderOf(s)->Next) {
    const auto* style = static_cast<ReportingStyle*>(s);
    if (style->TypeID != 1500 || style->ID != 3) continue;
    ++lightStyles;
    EXPECT_EQ(CountLListElements(&style->Attribs), 108);
  }
  // The original and its one copy, each with all 108 attributes. The total of 12 alone would not
  // show that the copied styles are complete.
  EXPECT_EQ(lightStyles, 2);
}

TEST_F(StylesTest, AllocationFailuresAreReportedAndSkipped) {
  failKind = kStructIdReportingStyle;
  // The first style to be allocated is style 1. Its failure is reported on the command line, the
  // other five styles are still added, and the call returns 1, so the return value does not tell
  // that something is missing.
  failAfter = 1;
  SetAllocationFailureHook(FailNth);
  CommandLineCapture().clear();
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  EXPECT_NE(CommandLineCapture().find(u"Failed to add missing style 1"), std::u16string::npos);
  EXPECT_EQ(CountLListElements(&settings_->ReportingStyles), 5);

  failKind = kStructIdStyleAttrib;
  // Style 1 is the only one still missing, so the attributes allocated in this call are all its
  // own. Its rows begin with 10000, 10100 and 10101; the third is skipped with a message and the
  // remaining ones follow, which leaves 45 of 46.
  failAfter = 3;
  CommandLineCapture().clear();
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  EXPECT_NE(CommandLineCapture().find(u"Style 1 - Style 1 (for dark backgrounds): Failed to add missing attrib 10101"),
            std::u16string::npos);
  EXPECT_EQ(CountLListElements(&Style(1420, 1)->Attribs), 45);

  // With allocations working again, another call supplies just the missing attribute. A gap left
  // by a failure is therefore closed the next time the defaults are filled in.
  SetAllocationFailureHook(nullptr);
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  EXPECT_EQ(CountLListElements(&Style(1420, 1)->Attribs), 46);
  EXPECT_EQ(CountLListElements(&settings_->ReportingStyles), 6);
}

TEST_F(StylesTest, StyleNamesAreArgumentsNotFormats) {
  ReportingStyle* user = AddStyle(1500, 1000, 0);
  // The name holds character sequences that a formatting function would interpret. They must
  // appear unchanged in the message, so the name has to be passed as an argument and not built
  // into the format text.
  CopyTosChar(kTest, __LINE__, &user->Name, u"%1 %s %n");
  failKind = kStructIdStyleAttrib;
  // The first attribute allocated is component 20001 for the user style, so the message is certain
  // to contain its name. The hook stays installed until TearDown clears it.
  failAfter = 1;
  SetAllocationFailureHook(FailNth);
  CommandLineCapture().clear();
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  EXPECT_NE(CommandLineCapture().find(u"Style 1000 - %1 %s %n: Failed to add missing attrib 20001"),
            std::u16string::npos);
}

TEST_F(StylesTest, JunctionDrawingTakesTheComponentsAttribute) {
  ASSERT_EQ(AddMissingDefaultReportStyles(settings_), 1);
  CorvaldCadEntity* junction = Object(1500, 3);
  const StyleAttrib* kerb = GetReportStyleAttrib(nullptr, junction, 20007);
  EntityAttribDetails attributes{};
  // Filled with a leftover value to show that the call resets this field to 0 and does not merely
  // fill in the others.
  attributes.LineTypeNumber = 9;
  ASSERT_EQ(SetJunctionComponentAttributes(&attributes, junction, 20007), 1);
  EXPECT_EQ(attributes.AttribFlags, kerb->AttribFlags);
  EXPECT_EQ(attributes.RGB, kerb->RGB);
  EXPECT_EQ(attributes.LineWeight, kerb->LineWeight);
  EXPECT_EQ(attributes.LineWeightID, kerb->LineWeightID);
  EXPECT_EQ(attributes.LineType, kerb->LineType);
  EXPECT_EQ(attributes.LineTypeScale, kerb->LineTypeScale);
  EXPECT_EQ(attributes.LineTypeNumber, 0);

  // A component without an attribute is still a success and gets fixed values: flags 21, colour 5,
  // and no line type or line weight. The structure still holds the pointers from the call before,
  // so the checks also show that these are cleared.
  ASSERT_EQ(SetJunctionComponentAttributes(&attributes, junction, 55555), 1);
  EXPECT_EQ(attributes.AttribFlags, 21);
  EXPECT_EQ(attributes.RGB, GetRGBColour(5));
  EXPECT_EQ(attributes.LineType, nullptr);
  EXPECT_EQ(attributes.LineWeight, nullptr);
  EXPECT_EQ(SetJunctionComponentAttributes(nullptr, junction, 20007), -1);
}

}  // namespace

}  // namespace clay_styles_test
}  // namespace
