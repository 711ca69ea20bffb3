// The values a new standard and its new records start with, the copy-values
// services of the standards editor, and the repair of a standard's links.
#include <gtest/gtest.h>

#include <string>

#include "ParkingTestSupport.h"
#include "clay/CLAY_Colours.h"
#include "prk/PRK_LayoutStandard.h"

namespace {

using parking_test::DrawingTest;
using parking_test::Records;
using parking_test::SetText;
using parking_test::Text;

class StandardRecordValuesTest : public DrawingTest {};

// Checks the numbers a standard from the pool starts with, one table row per field, so a changed
// default needs a change in one row only.
TEST_F(StandardRecordValuesTest, TheDefaultStandardsElementValues) {
  ParkingLayoutStandard* s = PoolStandard();
  ASSERT_NE(s, nullptr);
  struct Value {
    const char* name;
    int32_t actual;
    int32_t expected;
  };
  // Lengths count 1000000 to the metre and angles 1000 to the degree: a bay number offset of
  // 300000 is 0.3 m, and a hatch angle of 45000 is 45 degrees. The flag fields are bit sets and
  // are written in hex. The end and bend islands are listed separately though their values agree,
  // since each has its own data.
  const Value values[] = {
      {"BayNumberFlags", s->BayNumberFlags, 0x18},
      {"BayNumberOffset", s->BayNumberOffset, 300000},
      {"BayNumberWidth", s->BayNumberWidth, 0},
      {"BayNumberHeight", s->BayNumberHeight, 600000},
      {"BayNumberRotation", s->BayNumberRotation, 0},
      {"CurbBayNumberFlags", s->CurbBayNumberFlags, 0xfa},
      {"CurbBayNumberOffsetFromSideline", s->CurbBayNumberOffsetFromSideline, 0},
      {"CurbBayNumberOffset", s->CurbBayNumberOffset, 300000},
      {"CurbBayNumberWidth", s->CurbBayNumberWidth, 100000},
      {"CurbBayNumberHeight", s->CurbBayNumberHeight, 200000},
      {"WheelStopFlags", s->WheelStopFlags, 0x2},
      {"WheelStopLength", s->WheelStopLength, 500000},
      {"WheelStopEdgeOffset", s->WheelStopEdgeOffset, 100000},
      {"WheelStopInnerBoxWidthIndent", s->WheelStopInnerBoxWidthIndent, 50000},
      {"WheelStopInnerBoxLengthIndent", s->WheelStopInnerBoxLengthIndent, 50000},
      {"ParkingMeterFlags", s->ParkingMeterFlags, 0},
      {"ParkingMeterOffset", s->ParkingMeterOffset, 500000},
      {"ParkingMeterOffsetFromSideline", s->ParkingMeterOffsetFromSideline, 0},
      {"ParkingMeterMeterWidth", s->ParkingMeterMeterWidth, 50000},
      {"ParkingMeterMeterLength", s->ParkingMeterMeterLength, 100000},
      {"ParkingMeterPostRadius", s->ParkingMeterPostRadius, 25000},
      {"ParkingMeterMeterSeperator", s->ParkingMeterMeterSeperator, 75000},
      {"SafetyPostFlags", s->SafetyPostFlags, 0xc},
      {"SafetyPostOffset", s->SafetyPostOffset, 500000},
      {"SafetyPostWidth", s->SafetyPostWidth, 200000},
      {"SafetyPostLength", s->SafetyPostLength, 600000},
      {"SafetyPostRadius", s->SafetyPostRadius, 100000},
      {"PrivacyPostFlags", s->PrivacyPostFlags, 0x2},
      {"PrivacyPostOffset", s->PrivacyPostOffset, 200000},
      {"PrivacyPostWidth", s->PrivacyPostWidth, 100000},
      {"PrivacyPostLength", s->PrivacyPostLength, 400000},
      {"PrivacyPostRadius", s->PrivacyPostRadius, 50000},
      {"end island radius", s->EndIslandData.Radius, 600000},
      {"end island inner radius", s->EndIslandData.InnerRadius, 25000},
      {"end island curb gap", s->EndIslandData.CurbGap, 100000},
      {"end island hatch gap", s->EndIslandData.HatchGap, 500000},
      {"end island hatch angle", s->EndIslandData.HatchAngle, 45000},
      {"end island cross-hatch angle", s->EndIslandData.CrossHatchAngle, -45000},
      {"bend island radius", s->BendIslandData.Radius, 600000},
      {"bend island inner radius", s->BendIslandData.InnerRadius, 25000},
      {"bend island curb gap", s->BendIslandData.CurbGap, 100000},
      {"bend island hatch gap", s->BendIslandData.HatchGap, 500000},
      {"bend island hatch angle", s->BendIslandData.HatchAngle, 45000},
      {"bend island cross-hatch angle", s->BendIslandData.CrossHatchAngle, -45000},
  };
  // EXPECT rather than ASSERT, so one wrong value does not hide the others; the name tells which
  // row failed.
  for (const Value& v : values) EXPECT_EQ(v.actual, v.expected) << v.name;
}

// Records made without a source in a standard that has its defaults: the
// record's own values, a new id of the file, and a place at the list's end.
TEST_F(StandardRecordValuesTest, NewRecordsWithoutASourceTakeTheirOwnDefaults) {
  ParkingLayoutStandard* s = PoolStandard();
  // Ids come from one counter in the file, shared by all kinds of record. Its value is kept here
  // because the standard's own records have already used some ids.
  const int32_t counter = Pool()->IDCounter;

  ParkingLayoutStandardSafetyZone* zone = NewParkingLayoutStandardSafetyZone(s, nullptr);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->ID, counter + 1);
  // Zero means that the record was not copied from another one.
  EXPECT_EQ(zone->CopiedFromID, 0);
  EXPECT_EQ(Text(zone->Name), u"Default");
  EXPECT_EQ(zone->Flags, 8);
  EXPECT_EQ(zone->SafetyZoneHatchGap, 500000);
  EXPECT_EQ(zone->SafetyZoneHatchAngle, 45000);
  EXPECT_EQ(zone->SafetyZoneCrossHatchAngle, -45000);
  EXPECT_EQ(zone->SafetyZoneAttribs.Type, 1);
  EXPECT_EQ(zone->SafetyZoneAttribs.Attributes.RGB, GetRGBColour(2));
  // New records are appended, so the newest is the tail while the default keeps its place further
  // up.
  EXPECT_EQ(s->SafetyZones.Tail, zone);
  // The default of its kind stays the first record.
  EXPECT_NE(s->DefaultSafetyZone, zone);

  ParkingLayoutStandardBayMarking* marking = NewParkingLayoutStandardBayMarking(s, nullptr);
  ASSERT_NE(marking, nullptr);
  // One more than the zone's id, although this is another kind of record: with a counter of 40 the
  // zone gets 41 and the marking 42.
  EXPECT_EQ(marking->ID, counter + 2);
  EXPECT_EQ(Text(marking->Name), u"Default");
  EXPECT_EQ(marking->Flags, 0xdc);
  EXPECT_EQ(marking->TBarWidth, 500000);
  EXPECT_EQ(marking->TBarLength, 500000);
  EXPECT_EQ(marking->BayMarkingHatchGap, 500000);
  EXPECT_EQ(marking->BayMarkingHatchAngle, 45000);
  EXPECT_EQ(marking->BayMarkingCrossHatchAngle, -45000);

  ParkingLayoutStandardBaySymbol* symbol = NewParkingLayoutStandardBaySymbol(s, nullptr);
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->SymbolID, 0);
  EXPECT_EQ(symbol->TextHeight, 1000000);
  EXPECT_EQ(symbol->TextWidth, 2000000);
  EXPECT_EQ(symbol->TextRotation, 0);
  EXPECT_EQ(symbol->TextOffset, 500000);
  EXPECT_EQ(symbol->SymbolAttribs.Type, 7);
  EXPECT_EQ(symbol->TextAttribs.Type, 8);
  EXPECT_EQ(symbol->TextAttribs.Attributes.RGB, GetRGBColour(1));

  // A bay type takes the standard's current defaults, no name and no flags.
  ParkingLayoutStandardBayType* bayType = NewParkingLayoutStandardBayType(s, nullptr);
  ASSERT_NE(bayType, nullptr);
  EXPECT_EQ(Text(bayType->Name), u"");
  EXPECT_EQ(bayType->Flags, 0);
  // The links are compared as pointers: the bay type refers to the standard's own default records
  // and gets no copies of them.
  EXPECT_EQ(bayType->SafetyZone, s->DefaultSafetyZone);
  EXPECT_EQ(bayType->BayMarking, s->DefaultBayMarking);
  EXPECT_EQ(bayType->BaySymbol, s->DefaultBaySymbol);

  ParkingLayoutStandardServiceType* service = NewParkingLayoutStandardServiceType(s, nullptr);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(Text(service->Name), u"");
  // Unlike the zone, marking and symbol, a service type and a bay size start with zero dimensions,
  // so a caller has to fill them in.
  EXPECT_EQ(service->DefaultAisleWidthOneWay, 0);
  EXPECT_EQ(service->DefaultFootpathWidth, 0);
  ParkingLayoutStandardBaySize* size = NewParkingLayoutStandardBaySize(s, nullptr);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->BayWidth, 0);
  EXPECT_EQ(size->BayDepth, 0);
  EXPECT_EQ(size->AisleWidthTwoWay, 0);
  // Six records were made (zone, marking, symbol, bay type, service type, bay size) and each took
  // exactly one id. Another record added to this test raises the 6.
  EXPECT_EQ(Pool()->IDCounter, counter + 6);
}

// Only the first record of a kind becomes the standard's default: once the
// default is deleted, a record added later does not take its place.
TEST_F(StandardRecordValuesTest, OnlyTheFirstRecordOfAKindBecomesItsDefault) {
  ParkingLayoutStandard* s = PoolStandard();
  ParkingLayoutStandardSafetyZone* second = NewParkingLayoutStandardSafetyZone(s, nullptr);
  // A local copy of the pointer, because the drop call takes the address of the pointer it is
  // given. The standard's own field is thus not the argument, and finding it null afterwards shows
  // that the drop itself cleared the default.
  ParkingLayoutStandardSafetyZone* none = s->DefaultSafetyZone;
  ASSERT_NE(none, second);
  DropParkingLayoutStandardSafetyZone(&none);
  ASSERT_EQ(s->DefaultSafetyZone, nullptr);
  // The list still holds the second zone at this point, so the third is not the first of its kind
  // and must leave the default empty.
  ParkingLayoutStandardSafetyZone* third = NewParkingLayoutStandardSafetyZone(s, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(s->DefaultSafetyZone, nullptr);
  // A bay type made while a kind has no default points to no record of that
  // kind, and its id field names none (0).
  ParkingLayoutStandardBaySymbol* symbol = s->DefaultBaySymbol;
  DropParkingLayoutStandardBaySymbol(&symbol);
  ASSERT_EQ(s->DefaultBaySymbol, nullptr);
  ParkingLayoutStandardBayType* bayType = NewParkingLayoutStandardBayType(s, nullptr);
  ASSERT_NE(bayType, nullptr);
  EXPECT_EQ(bayType->SafetyZone, nullptr);
  EXPECT_EQ(bayType->SafetyZoneID, 0);
  EXPECT_EQ(bayType->BaySymbol, nullptr);
  EXPECT_EQ(bayType->SymbolID, 0);
  // The marking default was not dropped, so this link is still filled. It shows that a missing
  // default affects only the link of its own kind.
  ASSERT_NE(s->DefaultBayMarking, nullptr);
  EXPECT_EQ(bayType->BayMarking, s->DefaultBayMarking);
  EXPECT_EQ(bayType->BayMarkingID, s->DefaultBayMarking->ID);
  // A bay size has no default; a vehicle class in an emptied list is the
  // first of its kind again.
  ParkingLayoutStandardVehicleClass* vehicle = s->DefaultVehicleClass;
  DropParkingLayoutStandardVehicleClass(&vehicle);
  // The precondition for the next step: the default was the only vehicle class, so dropping it
  // empties the list. The safety zones above differ in that a second record remained.
  ASSERT_EQ(s->VehicleClasses.Head, nullptr);
  ParkingLayoutStandardVehicleClass* fresh = NewParkingLayoutStandardVehicleClass(s, nullptr);
  EXPECT_EQ(s->DefaultVehicleClass, fresh);
  // Pointer and id are set together; the id is what a later repair looks the default up by.
  EXPECT_EQ(s->DefaultVehicleClassID, fresh->ID);
}

// Each copy service is run on a source with values unlike the defaults and a freshly made target,
// then checked for what it carries over and what it leaves alone. A copy returns 1, and a null
// source or target gives -1.
TEST_F(StandardRecordValuesTest, TheEditorsCopyServicesCopyTheirValuesOnly) {
  ParkingLayoutStandard* s = PoolStandard();
  auto* zoneFrom = NewParkingLayoutStandardSafetyZone(s, nullptr);
  auto* zoneTo = NewParkingLayoutStandardSafetyZone(s, nullptr);
  SetText(&zoneFrom->Name, u"Wide");
  // The values run from 11 to 18 in the order in which the array below reads the fields, so a
  // field that is skipped or swapped with another shows up by its index.
  zoneFrom->SafetyZoneRadius = 11;
  zoneFrom->SafetyZoneBayOffset = 12;
  zoneFrom->DriverSafetyZoneWidth = 13;
  zoneFrom->PassangerSafetyZoneWidth = 14;
  zoneFrom->EntranceSafetyZoneDepth = 15;
  zoneFrom->SafetyZoneHatchGap = 16;
  zoneFrom->SafetyZoneHatchAngle = 17;
  zoneFrom->SafetyZoneCrossHatchAngle = 18;
  zoneFrom->Flags = 0x3;
  zoneFrom->SafetyZoneAttribs.Attributes.RGB = GetRGBColour(6);
  zoneFrom->SafetyZoneAttribs.Attributes.LayerNumber = 7;
  // A value other than 0 and 7, so that a cleared layer number can be told from one left untouched
  // and from one copied.
  zoneTo->SafetyZoneAttribs.Attributes.LayerNumber = 4;
  // The first copy must run under another host product than 5, or the cleared layer number
  // expected below would not come about.
  ASSERT_NE(Settings->HostProductCode, 5);
  ASSERT_EQ(CopyParkingLayoutStandardSafetyZone(settings_, zoneFrom, zoneTo), 1);
  EXPECT_EQ(Text(zoneTo->Name), u"Wide");
  EXPECT_NE(zoneTo->Name, zoneFrom->Name);  // a text of its own
  const int32_t zoneValues[] = {zoneTo->SafetyZoneRadius,      zoneTo->SafetyZoneBayOffset,
                                zoneTo->DriverSafetyZoneWidth, zoneTo->PassangerSafetyZoneWidth,
                                zoneTo->EntranceSafetyZoneDepth, zoneTo->SafetyZoneHatchGap,
                                zoneTo->SafetyZoneHatchAngle,  zoneTo->SafetyZoneCrossHatchAngle};
  // Index i must hold 11 + i: the radius at index 0 is 11 and the cross-hatch angle at index 7 is
  // 18.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(zoneValues[i], 11 + i) << i;
  EXPECT_EQ(zoneTo->Flags, 0x3);
  EXPECT_EQ(zoneTo->SafetyZoneAttribs.Attributes.RGB, GetRGBColour(6));
  // The copy fills an existing record and does not change which record it is, so links by id to
  // the target still hold.
  EXPECT_NE(zoneTo->ID, zoneFrom->ID);
  // The layer number goes with the set only under host product 5; under any
  // other host it is cleared.
  EXPECT_EQ(zoneTo->SafetyZoneAttribs.Attributes.LayerNumber, 0);
  // The product code belongs to the global settings, so it is kept here and put back after the
  // second copy.
  const int32_t product = Settings->HostProductCode;
  Settings->HostProductCode = 5;
  ASSERT_EQ(CopyParkingLayoutStandardSafetyZone(settings_, zoneFrom, zoneTo), 1);
  // The first copy had left 0 here, so the 7 can only have come from the source in this second
  // copy.
  EXPECT_EQ(zoneTo->SafetyZoneAttribs.Attributes.LayerNumber, 7);
  Settings->HostProductCode = product;

  auto* markingFrom = NewParkingLayoutStandardBayMarking(s, nullptr);
  auto* markingTo = NewParkingLayoutStandardBayMarking(s, nullptr);
  SetText(&markingFrom->Name, u"Hairpin");
  // Length and width both start at 500000, so they get different values here; otherwise exchanging
  // the two would go unnoticed.
  markingFrom->TBarLength = 21;
  markingFrom->TBarWidth = 22;
  markingFrom->BayMarkingHatchAngle = 23;
  markingFrom->BayMarkingCrossHatchAngle = 24;
  markingFrom->BayMarkingHatchGap = 25;
  markingFrom->Flags = 0x5;
  markingFrom->TBarAttribs.Attributes.RGB = GetRGBColour(4);
  ASSERT_EQ(CopyParkingLayoutStandardBayMarking(settings_, markingFrom, markingTo), 1);
  EXPECT_EQ(Text(markingTo->Name), u"Hairpin");
  EXPECT_EQ(markingTo->TBarLength, 21);
  EXPECT_EQ(markingTo->TBarWidth, 22);
  EXPECT_EQ(markingTo->BayMarkingHatchAngle, 23);
  EXPECT_EQ(markingTo->BayMarkingCrossHatchAngle, 24);
  EXPECT_EQ(markingTo->BayMarkingHatchGap, 25);
  EXPECT_EQ(markingTo->Flags, 0x5);
  EXPECT_EQ(markingTo->TBarAttribs.Attributes.RGB, GetRGBColour(4));
  EXPECT_EQ(markingTo->TBarAttribs.Type, 6);

  // A symbol's values, but neither its symbol number nor its text.
  auto* symbolFrom = NewParkingLayoutStandardBaySymbol(s, nullptr);
  auto* symbolTo = NewParkingLayoutStandardBaySymbol(s, nullptr);
  SetText(&symbolFrom->Name, u"Bike");
  SetText(&symbolFrom->Text, u"B");
  // The target gets a text of its own before the copy, so an overwritten or emptied text would be
  // noticed.
  SetText(&symbolTo->Text, u"kept");
  symbolFrom->SymbolID = 9;
  symbolFrom->SymbolOffset = 31;
  symbolFrom->SymbolHeight = 32;
  symbolFrom->SymbolWidth = 33;
  symbolFrom->TextHeight = 34;
  symbolFrom->TextWidth = 35;
  symbolFrom->TextOffset = 36;
  symbolFrom->TextRotation = 37;
  symbolFrom->Flags = 0x7;
  ASSERT_EQ(CopyParkingLayoutStandardBaySymbol(settings_, symbolFrom, symbolTo), 1);
  EXPECT_EQ(Text(symbolTo->Name), u"Bike");
  EXPECT_EQ(Text(symbolTo->Text), u"kept");
  // Still the 0 a new symbol starts with, not the 9 of the source.
  EXPECT_EQ(symbolTo->SymbolID, 0);
  const int32_t symbolValues[] = {symbolTo->SymbolOffset, symbolTo->SymbolHeight, symbolTo->SymbolWidth,
                                  symbolTo->TextHeight,   symbolTo->TextWidth,    symbolTo->TextOffset,
                                  symbolTo->TextRotation};
  // Same scheme as for the zone: the values run from 31 for the symbol offset to 37 for the text
  // rotation.
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(symbolValues[i], 31 + i) << i;
  EXPECT_EQ(symbolTo->Flags, 0x7);

  // The list is read before the new bay type is added, so index 1 is the standard's second bay
  // type, "Accessible".
  auto bayTypes = Records<ParkingLayoutStandardBayType>(s->BayTypes);
  auto* bayTo = NewParkingLayoutStandardBayType(s, nullptr);
  ASSERT_EQ(CopyParkingLayoutStandardBayType(settings_, bayTypes[1], bayTo), 1);
  EXPECT_EQ(Text(bayTo->Name), u"Accessible");
  // The three links are shared, not duplicated: both bay types point to the same records of the
  // standard afterwards.
  EXPECT_EQ(bayTo->BaySymbol, bayTypes[1]->BaySymbol);
  EXPECT_EQ(bayTo->SafetyZone, bayTypes[1]->SafetyZone);
  EXPECT_EQ(bayTo->BayMarking, bayTypes[1]->BayMarking);
  EXPECT_EQ(bayTo->Flags, 0);

  EXPECT_EQ(CopyParkingLayoutStandardBayType(settings_, nullptr, bayTo), -1);
  EXPECT_EQ(CopyParkingLayoutStandardSafetyZone(settings_, zoneFrom, nullptr), -1);
}

// After reading: defaults and links by id; a default whose id is gone stays
// null, a link whose id is gone takes the default of its kind; then the use
// counts are rebuilt.
TEST_F(StandardRecordValuesTest, RepairFindsRecordsByIdAndFallsBackToTheDefault) {
  // Breaks links in three ways before the repair: an id pointing to another record, ids that no
  // record has, and pointers set to null while their ids stay.
  ParkingLayoutStandard* s = PoolStandard();
  const auto bays = Records<ParkingLayoutStandardBayType>(s->BayTypes);
  const auto symbols = Records<ParkingLayoutStandardBaySymbol>(s->BaySymbols);
  auto* secondZone = NewParkingLayoutStandardSafetyZone(s, nullptr);
  bays[0]->SafetyZoneID = secondZone->ID;  // found by its id
  bays[1]->SymbolID = 9999;                // gone: the default symbol
  bays[1]->BayMarkingID = 9998;            // gone: the default marking
  s->DefaultVehicleClassID = 9997;         // gone: no default
  // With every pointer cleared, the repair has only the ids to go by, and a link left over from
  // before cannot make the checks below pass.
  for (auto* bay : bays) {
    bay->SafetyZone = nullptr;
    bay->BayMarking = nullptr;
    bay->BaySymbol = nullptr;
  }
  // Only the pointer is cleared here, not the id, so this default can be found again, unlike the
  // vehicle class whose id was replaced.
  s->DefaultSafetyZone = nullptr;

  ASSERT_EQ(ValidateParkingStandard(s), 1);
  EXPECT_EQ(s->DefaultVehicleClass, nullptr);
  // The id 9997 is reset as well, so pointer and id agree that there is no default.
  EXPECT_EQ(s->DefaultVehicleClassID, 0);
  ASSERT_NE(s->DefaultSafetyZone, nullptr);
  EXPECT_EQ(Text(s->DefaultSafetyZone->Name), u"None");
  EXPECT_EQ(bays[0]->SafetyZone, secondZone);
  // The first bay type kept its symbol id and is linked to the same symbol again.
  EXPECT_EQ(bays[0]->BaySymbol, symbols[0]);
  EXPECT_EQ(bays[1]->BaySymbol, s->DefaultBaySymbol);
  // The fallback also rewrites the id: 9999 is replaced by that of the default symbol, here the
  // first in the list, so the next lookup by id succeeds.
  EXPECT_EQ(bays[1]->SymbolID, symbols[0]->ID);
  EXPECT_EQ(bays[1]->BayMarking, s->DefaultBayMarking);
  EXPECT_EQ(bays[1]->BayMarkingID, s->DefaultBayMarking->ID);

  // Uses: once as the default, once for each bay type pointing at it.
  EXPECT_EQ(s->DefaultSafetyZone->UseCount, 1 + 1);  // the default and "Accessible"
  // This zone is not a default, so its single use is the first bay type, which was pointed at it
  // by id above.
  EXPECT_EQ(secondZone->UseCount, 1);
  // One use as the default and one for each of the two bay types; the second came to it by the
  // fallback from 9998.
  EXPECT_EQ(s->DefaultBayMarking->UseCount, 1 + 2);
  EXPECT_EQ(symbols[0]->UseCount, 1 + 2);
  // Nothing points to the second symbol after the repair, as both bay types now use the first. A
  // count of 0 is a valid result.
  EXPECT_EQ(symbols[1]->UseCount, 0);
  EXPECT_EQ(bays[0]->UseCount, 1);
  EXPECT_EQ(bays[1]->UseCount, 0);
  EXPECT_EQ(s->RowCount, 0);
  // Both calls report a null standard with -1, where a successful validation returns 1.
  EXPECT_EQ(ResetParkingStandardPointerIDs(nullptr), -1);
  EXPECT_EQ(ValidateParkingStandard(nullptr), -1);
}

}  // namespace
