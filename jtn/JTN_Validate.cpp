// The design check's context, value checks and arm labels (see
// JTN_Validate.h).
#include "jtn/JTN_Validate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_LinageOutput.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_ValidateArms.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

// Handed to CopyTosChar with the line number, as the place a text was stored from.
constexpr const char* kSource = "JTN_Validate.cpp";

// Message numbers for MessageText. Entry and exit are fetched without an insertion; the lane
// message takes the lane number as its first one.
constexpr int32_t kMessageEntry = 11048;
constexpr int32_t kMessageExit = 10983;
constexpr int32_t kMessageLane = 10984;  // "Lane %1"

constexpr int16_t kGripColour = 17;
constexpr int32_t kValueLabelChars = 40;  // of a units label after a value

// Copies the text into a buffer of `capacity` characters, cut to fit; an
// empty buffer for null.
void CopyCut(char16_t* buffer, int32_t capacity, const char16_t* text) {
  // The capacity counts the terminator, so a capacity of 4 turns "Entry" into "Ent". With no
  // buffer, or a capacity below 1, there is no room even for the terminator and nothing is
  // written.
  if (!buffer || capacity < 1) return;
  int32_t n = 0;
  // Stops one character short of the capacity, which leaves room for the terminator written below.
  if (text)
    while (n < capacity - 1 && text[n]) ++n;
  // The empty literal stands in for a null text because memcpy must not be given a null pointer,
  // even for a length of zero.
  std::memcpy(buffer, text ? text : u"", sizeof(char16_t) * n);
  buffer[n] = u'\0';
}

// The text of a message with one number, cut to the capacity.
void MessageText(int32_t id, int32_t number, char16_t* buffer, int32_t capacity) {
  // The buffer is emptied before the lookup, and a failed lookup gives an empty text, so a caller
  // does not see what was there before.
  if (!buffer || capacity < 1) return;
  buffer[0] = u'\0';
  // Kept in a named string because GetQZCoreString receives a pointer into it. A number of zero or
  // less passes null, so the message goes without an insertion.
  const std::u16string digits = DecimalText(number);
  char16_t text[256] = {};
  if (GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), number > 0 ? digits.c_str() : nullptr, nullptr,
                      nullptr, nullptr) < 0)
    text[0] = u'\0';
  // Terminated by hand so that CopyCut, which reads up to the first zero, cannot run past the
  // array.
  text[255] = u'\0';
  CopyCut(buffer, capacity, text);
}

// Null when the junction, its drawing settings or the unit is missing; the callers then choose
// their own fallback.
const ScalingUnitDetails* ReportingUnit(const ::Junction* junction) {
  const DrawingSettings* settings = junction ? junction->HostData.DrawingSettings : nullptr;
  return settings ? settings->ReportingUnits : nullptr;
}

// The display divisor: the given factor, else the reporting unit's.
double DisplayDivisor(const DesignCheckContext* context, const double* displayFactor) {
  // A zero factor is passed over because callers divide by the result. With no usable unit either,
  // the divisor is 1 and values are shown in stored units.
  if (displayFactor && *displayFactor != 0.0) return *displayFactor;
  const ScalingUnitDetails* unit = ReportingUnit(context->Junction);
  return unit && unit->Factor > 0.0 ? unit->Factor : 1.0;
}

// Compares addresses, not values: a factor counts as named only when the caller passes one of
// these three constants itself. A copy with the same number gets the length allowance.
bool IsNamedFactor(const double* factor) {
  return factor == &kCheckFactorThousandths || factor == &kCheckFactorMillionths || factor == &kCheckFactorAngle;
}

// Half a millimetre in drawing units for lengths; half of one stored unit
// for values a named factor has converted (a ratio's 0.0005, a speed's
// 0.5 micrometre per second, an angle's 0.0005 degree).
double Allowance(const double* factor, double scale) {
  // In a drawing in metres the scale is 0.000001, so a length gets 0.5 * 1000 * 0.000001 = 0.0005.
  return IsNamedFactor(factor) ? 0.5 * *factor : 0.5 * 1000.0 * scale;
}

// The member pointer picks which text of the symbol is replaced, so one helper serves the display,
// actual and standard texts.
void StoreText(WarningSymbol* symbol, sChar* WarningSymbol::*member, const std::u16string& text) {
  CopyTosChar(kSource, __LINE__, &(symbol->*member), text.c_str());
}

// Formats the number with its label in a fixed buffer, whose last character is forced to zero
// before the buffer becomes a string.
std::u16string ValueText(double value, const char16_t* label) {
  char16_t text[kFormatStringChars] = {};
  FormatDoubleUnits(value, label, 0, 2, true, text);
  text[kFormatStringChars - 1] = u'\0';
  return text;
}

// A real-value comparison: minimum (type 30) or maximum (type 33).
int32_t CheckValueLimit(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        double value, const DesignStandardsValue* limits, const double* factor,
                        const double* displayFactor, bool minimum) {
  // Returns 1 when a warning was filed; 0 when the value passes, no limit is set or the warning
  // could not be filed; and -1 for a context without a junction, since the length scale comes from
  // there.
  if (!context) return 0;
  if (!context->Junction) return -1;
  // Without limits of its own the check uses the context's default value; with neither there is
  // nothing to compare.
  if (!limits) limits = context->DefaultValue;
  if (!limits) return 0;
  // Drawing units per micrometre, the unit in which length limits are stored.
  const double s = CorvaldCadEntity::LengthScale(context->Junction);
  double stored = 0.0;
  // A result other than 1 ends the check without a finding, so a standard that sets a minimum
  // alone has no maximum tested.
  if (GetDesignStandardsValueDouble(context, limits, minimum ? kValueMinimumSet : kValueMaximumSet, &stored,
                                    nullptr) != 1)
    return 0;
  // Brings the stored limit into the units of the value. A minimum of 3,500,000 without a factor
  // becomes 3.5 in a drawing in metres.
  const double g = factor ? stored * *factor : stored * s;
  const double allowance = Allowance(factor, s);
  // The allowance keeps small rounding differences from raising a warning: against a minimum of
  // 3.5 with an allowance of 0.0005, 3.4996 passes and 3.499 does not.
  const bool violated = minimum ? value < g - allowance : value > g + allowance;
  if (!violated) return 0;
  // The warning is built from the context, so the test and custom numbers must be there before
  // AddRangeWarning runs.
  context->TestID = testId;
  context->CustomID1 = customId1;
  context->CustomID2 = customId2;
  // Both numbers go back to stored units and from there to display units. With a scale of 0.000001
  // and a reporting factor of 1,000,000, 3.2 against 3.5 is shown as just that. A zero factor
  // falls back to the length scale to keep the division defined.
  const double unit = factor && *factor != 0.0 ? *factor : s;
  const double divisor = DisplayDivisor(context, displayFactor);
  const double shownValue = value / unit / divisor;
  const double shownLimit = g / unit / divisor;
  // Emptied so that a symbol found afterwards is known to come from this call. Otherwise the texts
  // below could be written on the symbol of an earlier check.
  WarningSymbol* before = context->LastSymbol;
  context->LastSymbol = nullptr;
  AddRangeWarning(context, shownLimit, shownValue,
                  minimum ? kWarningTypeBelowMinimum : kWarningTypeAboveMaximum);
  if (!context->LastSymbol) {
    // Nothing was filed, for instance for want of a warning list or a location, so the earlier
    // symbol is put back.
    context->LastSymbol = before;
    return 0;
  }
  // Value less limit, so negative below a minimum and positive above a maximum: 3.2 against 3.5
  // gives -0.3 and a MinMax of -1.
  const double difference = shownValue - shownLimit;
  SetWarningValueTexts(context, &difference, &shownValue, &shownLimit);
  context->LastSymbol->MinMax = difference > 0.0 ? 1 : -1;
  context->LastSymbol->GripGlyph = -1;
  context->LastSymbol->GripColour = kGripColour;
  return 1;
}

// The counterpart of CheckValueLimit for whole numbers. The comparison is exact, without scale or
// allowance, and a count equal to the limit passes.
int32_t CheckCountLimit(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        int32_t count, const DesignStandardsValue* limits, bool minimum) {
  // A count needs no unit scale, so a context without a junction is no
  // error here: such a comparison simply finds nothing.
  if (!context || !context->Junction) return 0;
  if (!limits) limits = context->DefaultValue;
  if (!limits) return 0;
  int32_t limit = 0;
  if (GetDesignStandardsValueInt(context, limits, minimum ? kValueMinimumSet : kValueMaximumSet, &limit, nullptr) != 1)
    return 0;
  if (minimum ? count >= limit : count <= limit) return 0;
  context->TestID = testId;
  context->CustomID1 = customId1;
  context->CustomID2 = customId2;
  // As in CheckValueLimit, LastSymbol is emptied so that the texts go on this call's symbol or
  // nowhere.
  WarningSymbol* before = context->LastSymbol;
  context->LastSymbol = nullptr;
  AddCountRangeWarning(context, limit, count, minimum ? kWarningTypeBelowMinimum : kWarningTypeAboveMaximum);
  WarningSymbol* symbol = context->LastSymbol;
  if (!symbol) {
    context->LastSymbol = before;
    return 0;
  }
  // Widened before subtracting, so that the difference of two extreme counts cannot overflow.
  const int64_t difference = static_cast<int64_t>(count) - limit;
  // Below a minimum the number brings its own minus sign; above a maximum a plus is put in front.
  // One lane against a minimum of 2 reads -1, four against a maximum of 3 reads +1.
  StoreText(symbol, &WarningSymbol::DisplayText, (minimum ? u"" : u"+") + DecimalText(difference));
  StoreText(symbol, &WarningSymbol::ActualValueText, DecimalText(count));
  StoreText(symbol, &WarningSymbol::StandardValueText, DecimalText(limit));
  symbol->MinMax = difference <= 0 ? -1 : 1;
  symbol->GripGlyph = -1;
  symbol->GripColour = kGripColour;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Context

void InitDesignCheckContext(DesignCheckContext* context, JunctionStandard* standard, ScalingUnitDetails* editingUnits,
                            ::Junction* junction, LinkedList* warningList) {
  // A null argument leaves its field as it was, so the context can be filled in several calls but
  // not cleared this way. SetCheckEditingUnits can clear the editing units.
  if (!context) return;
  if (standard) context->Standard = standard;
  if (editingUnits) context->EditingUnits = editingUnits;
  if (junction) context->Junction = junction;
  if (warningList) context->WarningList = warningList;
}

// Sets the three texts that the following warnings carry. All three are replaced, so a sub-name or
// lane of an earlier item does not linger; a null name with two zeros clears them.
void SetCheckItem(DesignCheckContext* context, const char16_t* name, int32_t subNameMessage, int32_t lane) {
  if (!context) return;
  CopyCut(context->ItemName, kCheckItemNameChars, name);
  context->ItemSubName[0] = u'\0';
  context->ItemLaneText[0] = u'\0';
  if (subNameMessage > 0) MessageText(subNameMessage, 0, context->ItemSubName, kCheckItemSubNameChars);
  if (lane > 0) MessageText(kMessageLane, lane, context->ItemLaneText, kCheckItemLaneChars);
}

// Takes the sub-name as ready text instead of a message number, and empties the lane text so that
// an earlier lane is not carried over.
void SetCheckItemTexts(DesignCheckContext* context, const char16_t* name, const char16_t* subName) {
  if (!context) return;
  CopyCut(context->ItemName, kCheckItemNameChars, name);
  CopyCut(context->ItemSubName, kCheckItemSubNameChars, subName);
  context->ItemLaneText[0] = u'\0';
}

// Keeps the pointers, not copies, so both points must stay valid for as long as checks run with
// this context. AddWarning refuses to file without a location; the associate may be null.
void SetCheckLocation(DesignCheckContext* context, const sPoint* location, const sPoint* associate) {
  if (!context) return;
  context->Location = location;
  context->Associate = associate;
}

// Changes which abbreviation GetCheckUnitsLabel finds. DisplayDivisor does not look at it, so the
// numbers themselves are not rescaled. Null goes back to the reporting unit.
void SetCheckValueUnit(DesignCheckContext* context, const ScalingUnitDetails* unit) {
  if (context) context->ValueUnit = unit;
}

// Unlike InitDesignCheckContext this stores a null too, which clears the units.
void SetCheckEditingUnits(DesignCheckContext* context, ScalingUnitDetails* unit) {
  if (context) context->EditingUnits = unit;
}

// A label set here wins over a unit's abbreviation in GetCheckUnitsLabel until it is replaced by
// null or an empty text.
void SetCheckUnitsLabel(DesignCheckContext* context, const char16_t* label) {
  if (context) CopyCut(context->UnitsLabel, kCheckUnitsLabelChars, label);
}

// Looks for the label in this order: the text set by SetCheckUnitsLabel, the abbreviation of the
// value unit, that of the drawing's reporting unit. If none is found the text is empty. The buffer
// is returned so that the call can serve as an argument.
char16_t* GetCheckUnitsLabel(const DesignCheckContext* context, char16_t* text, int32_t capacity) {
  if (!text || capacity < 1) return text;
  text[0] = u'\0';
  if (!context) return text;
  if (context->UnitsLabel[0]) {
    CopyCut(text, capacity, context->UnitsLabel);
    return text;
  }
  const ScalingUnitDetails* unit = context->ValueUnit ? context->ValueUnit : ReportingUnit(context->Junction);
  // A failed lookup may leave part of a text behind, so the buffer is emptied again.
  if (unit && GetUnitAbbreviation(unit, text, capacity) < 0) text[0] = u'\0';
  text[capacity - 1] = u'\0';
  return text;
}

// ---------------------------------------------------------------------------
// Value checks

int32_t CheckValueBelowMinimum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               double value, const DesignStandardsValue* limits, const double* factor,
                               const double* displayFactor) {
  // Value and limit must match in kind: without a factor the value is in drawing units and the
  // stored limit is scaled as a length; with one the limit is multiplied by the factor instead.
  return CheckValueLimit(context, testId, customId1, customId2, value, limits, factor, displayFactor, true);
}

int32_t CheckValueAboveMaximum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               double value, const DesignStandardsValue* limits, const double* factor,
                               const double* displayFactor) {
  return CheckValueLimit(context, testId, customId1, customId2, value, limits, factor, displayFactor, false);
}

int32_t CheckValueRange(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        double value, const DesignStandardsValue* limits, const double* factor,
                        const double* displayFactor) {
  const int32_t below =
      CheckValueBelowMinimum(context, testId, customId1, customId2, value, limits, factor, displayFactor);
  // A filed minimum warning, or the -1 of a missing junction, ends the check, so one value gives
  // at most one warning.
  if (below != 0) return below;
  return CheckValueAboveMaximum(context, testId, customId1, customId2, value, limits, factor, displayFactor);
}

int32_t CheckCountBelowMinimum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               int32_t count, const DesignStandardsValue* limits) {
  return CheckCountLimit(context, testId, customId1, customId2, count, limits, true);
}

int32_t CheckCountAboveMaximum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               int32_t count, const DesignStandardsValue* limits) {
  return CheckCountLimit(context, testId, customId1, customId2, count, limits, false);
}

int32_t CheckCountRange(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        int32_t count, const DesignStandardsValue* limits) {
  const int32_t below = CheckCountBelowMinimum(context, testId, customId1, customId2, count, limits);
  // The maximum is tried only when the minimum filed nothing, so a count is not reported on both
  // sides.
  if (below != 0) return below;
  return CheckCountAboveMaximum(context, testId, customId1, customId2, count, limits);
}

namespace {

// Files one warning from what the context holds. Callers give either the two real numbers or the
// two counts and leave the other pair null. Returns -1 when the context, the list or the location
// is missing, else the status of AddWarningSymbolData.
int32_t AddWarning(DesignCheckContext* context, const double* standardDouble, const double* actualDouble,
                   const int32_t* standardInt, const int32_t* actualInt, int16_t type) {
  if (!context || !context->WarningList || !context->Location) return -1;
  WarningSymbol* symbol = nullptr;
  // The values go by position, so their order must match the fields of WarningSymbolData. The
  // actual number comes before the standard one here, the reverse of this function's parameters.
  const WarningSymbolData data{type,
                               context->TestID,
                               context->CustomID1,
                               context->CustomID2,
                               context->ItemName,
                               context->ItemSubName,
                               context->ItemLaneText,
                               actualDouble,
                               actualInt,
                               standardDouble,
                               standardInt,
                               context->Location,
                               context->Associate,
                               context->Junction ? &context->Junction->HostData : nullptr,
                               context->EditingUnits,
                               &symbol};
  const int32_t status = AddWarningSymbolData(context->WarningList, &data);
  // LastSymbol changes only on success. A failure leaves the earlier symbol there, which is why
  // the limit checks empty it first.
  if (status == 1 && symbol) context->LastSymbol = symbol;
  return status;
}

}  // namespace

// The two numbers are parameters of this function, so their addresses hold for the length of the
// call.
int32_t AddRangeWarning(DesignCheckContext* context, double standard, double actual, int16_t type) {
  return AddWarning(context, &standard, &actual, nullptr, nullptr, type);
}

int32_t AddCountRangeWarning(DesignCheckContext* context, int32_t standard, int32_t actual, int16_t type) {
  return AddWarning(context, nullptr, nullptr, &standard, &actual, type);
}

// Writes on the symbol in LastSymbol, so it belongs directly after the call that filed the
// warning. A null pointer leaves the text it stands for unchanged.
void SetWarningValueTexts(DesignCheckContext* context, const double* display, const double* actual,
                          const double* standard) {
  if (!context || !context->LastSymbol) return;
  char16_t label[kValueLabelChars + 1] = {};
  GetCheckUnitsLabel(context, label, kValueLabelChars + 1);
  WarningSymbol* symbol = context->LastSymbol;
  if (display) StoreText(symbol, &WarningSymbol::DisplayText, ValueText(*display, label));
  if (actual) StoreText(symbol, &WarningSymbol::ActualValueText, ValueText(*actual, label));
  if (standard) StoreText(symbol, &WarningSymbol::StandardValueText, ValueText(*standard, label));
}

// Works on LastSymbol like SetWarningValueTexts, but prints whole numbers without a units label.
void SetWarningCountTexts(DesignCheckContext* context, const int32_t* display, const int32_t* actual,
                          const int32_t* standard) {
  if (!context || !context->LastSymbol) return;
  WarningSymbol* symbol = context->LastSymbol;
  if (display) StoreText(symbol, &WarningSymbol::DisplayText, DecimalText(*display));
  if (actual) StoreText(symbol, &WarningSymbol::ActualValueText, DecimalText(*actual));
  if (standard) StoreText(symbol, &WarningSymbol::StandardValueText, DecimalText(*standard));
}

// ---------------------------------------------------------------------------
// Labels and roundel measures

void FormatArmWarningLabel(const JunctionArm* arm, int32_t side, int32_t lane, char16_t* name, int32_t nameCapacity,
                           char16_t* sideText, int32_t sideCapacity, char16_t* laneText, int32_t laneCapacity) {
  // Without an arm or a name buffer nothing is written at all, so the side and lane buffers then
  // keep their old contents. Those two buffers are optional.
  if (!arm || !name || nameCapacity < 1) return;
  char16_t full[kArmNameCapacity + 1] = {};
  // The name is fetched at full length and cut afterwards to the caller's capacity. A failed
  // lookup gives an empty name, and the side and lane texts are still made.
  if (GetJunctionArmName(const_cast<JunctionArm*>(arm), full, kArmNameCapacity + 1) < 0) full[0] = u'\0';
  full[kArmNameCapacity] = u'\0';
  CopyCut(name, nameCapacity, full);
  if (sideText && sideCapacity > 0) {
    sideText[0] = u'\0';
    // Side 0 gives the entry message, a higher number the exit message; a negative side leaves the
    // text empty.
    if (side >= 0) MessageText(side == 0 ? kMessageEntry : kMessageExit, 0, sideText, sideCapacity);
  }
  if (laneText && laneCapacity > 0) {
    laneText[0] = u'\0';
    // Lanes count from 1; zero or less means no lane text.
    if (lane > 0) MessageText(kMessageLane, lane, laneText, laneCapacity);
  }
}

// Sums the widths of the lanes in use. For a junction that is not a roundabout the result is 0.
double CalculateCirculatoryWidth(const ::Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  // The clamp bounds the index and takes at least one lane: a lane count of 0 still gives the
  // width of the first lane.
  const int32_t n = std::clamp(r->CirculatoryLanes, 1, kOutsideRadiusLanes);
  double width = 0.0;
  for (int32_t i = 0; i < n; ++i) width += r->CirculatoryLaneWidths[i];
  return width;
}

// Builds the radius outwards from the centre. An island diameter of 20, an apron of 1.5, an inside
// offset of 0.5, one lane of 6 and a curb offset of 0.5 give 10 + 1.5 + 0.5 + 6 + 0.5 = 18.5. A
// caller that compares a diameter must double it.
double CalculateInscribedRadius(const ::Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  return r->CentreIslandDiameter * 0.5 + r->ApronWidth + r->InsideLaneOffset + CalculateCirculatoryWidth(junction) +
         junction->CurbOffset;
}

// ---------------------------------------------------------------------------
// The design check of a roundabout

namespace {

// Marks the findings for a missing standard, missing editing units and a failed roundel test,
// after which the arms are not checked.
constexpr int16_t kTypeCheckStopped = 1;
// Marks remarks about the standard, which do not stop the check.
constexpr int16_t kTypeStandardRemark = 2;
// Standard Flags: a copy of a locked, password-protected standard; edited.
constexpr int32_t kStandardFromProtected = 0x10;
constexpr int32_t kStandardEdited = 0x100;
// Arm Flags: dropped by the calculation.
constexpr int32_t kArmInvalid = 0x2;
// Arm Flags2: the approach is built by deflection.
constexpr int32_t kArmDeflection = 0x80;

// The tests the rebuild makes afresh: those of the check and the checks it
// runs, and those that come through the pending list. Any other test in the
// warning list was filed there by the calculation itself and stays.
constexpr std::pair<int16_t, int16_t> kRebuiltTests[] = {
    {1, 2},     {6, 8},     {13, 22},   {25, 25},   {30, 31},   {34, 34},   {40, 45},   {54, 55},
    {60, 65},   {70, 71},   {80, 87},   {90, 106},  {110, 115}, {130, 135}, {140, 145}, {150, 164},
    {170, 178}, {190, 193}, {196, 201}, {208, 224}, {230, 234}, {240, 264}, {271, 272}, {278, 286},
    {290, 293}, {300, 300}, {312, 317}, {320, 325}, {330, 335}, {340, 344}, {350, 363}, {370, 371},
    {420, 448}};

// The flare construction reports a flare lane without width under the
// check's flare-width test, as a plain finding; that one is the
// calculation's.
constexpr int16_t kFlareWithoutWidth = 65;

// True for a warning that the rebuild is to make again. The ranges include both ends: test 22 is
// dropped, test 23 stays. Test 65 lies inside a range, so its plain finding has to be let through
// before the ranges are searched.
bool IsRebuiltWarning(const WarningSymbol* w) {
  if (w->TestID == kFlareWithoutWidth && w->Type == kWarningTypeFinding) return false;
  for (const auto& [first, last] : kRebuiltTests)
    if (w->TestID >= first && w->TestID <= last) return true;
  return false;
}

// Moves the warnings to be rebuilt to a local list and drops that list as a whole at the end.
void DropRebuiltWarnings(LinkedList* warnings) {
  LinkedList dropped{};
  for (void* item = warnings->Head; item;) {
    // Read before the item changes lists, since joining the other list alters its links.
    void* next = HeaderOf(item)->Next;
    if (IsRebuiltWarning(static_cast<const WarningSymbol*>(item))) AddToLList(item, &dropped);
    item = next;
  }
  DropWarningSymbolList(&dropped);
}

// Files the pending warnings again in the junction's own list, then drops the pending ones, so
// that a second run does not file them twice.
void CopyPendingWarnings(Junction* junction, LinkedList* pending) {
  for (const void* item = pending->Head; item; item = HeaderOf(item)->Next) {
    const auto* w = static_cast<const WarningSymbol*>(item);
    // The values are real numbers, so the two places for counts are null. The associated point
    // goes along only where the symbol marks it as valid.
    AddWarningSymbol(&junction->Warnings, w->Type, w->TestID, w->CustomID1, w->CustomID2, sCharPtr(w->EntityName),
                     sCharPtr(w->EntitySubName1), sCharPtr(w->EntitySubName2), &w->ActualValue, nullptr,
                     &w->TestValue, nullptr, &w->Location, w->AssociateValid ? &w->Associate : nullptr,
                     &junction->HostData, nullptr);
  }
  DropWarningSymbolList(pending);
}

// Checks the measures of the roundel as a whole. The place and item texts set before a check apply
// to it, so the setting calls must stay ahead of the checks they belong to.
void CheckRoundel(DesignCheckRun* run, const JunctionRoundabout* r) {
  DesignCheckContext* c = run->Context;
  const DesignStandard_JunctionIsland& S = run->Standard->Island;
  // A length check with both custom numbers 0, made with the run's current place and item texts.
  auto length = [&](int16_t test, double value, const DesignStandardsValue& limits) {
    CheckDesignValue(run, CheckKind::Length, test, 0, 0, value, limits);
  };
  // Starts as the island point, which remains if the lookup sets no other place.
  sPoint hud = run->IslandPoint;
  GetHudDefaultLocation(run->Junction, &hud, 0);
  CheckAt(run, hud);
  // The limit is on a diameter and the calculation gives a radius, hence the factor 2.
  length(13, 2.0 * CalculateInscribedRadius(run->Junction), S.InscribedDiameter);
  CheckAt(run, run->IslandPoint);
  length(14, r->CentreIslandDiameter, S.CentreIslandDiameter);
  length(15, r->ApronWidth, S.ApronWidth);
  // The apron's outer diameter is tested only where there is an apron. An island of 20 and an
  // apron of 1.5 give (10 + 1.5) * 2 = 23.
  if (r->ApronWidth > 0.0) length(300, (r->CentreIslandDiameter * 0.5 + r->ApronWidth) * 2.0, S.ApronDiameter);
  length(19, CalculateCirculatoryWidth(run->Junction), S.CirculatoryWidth);
  const int32_t lanes = r->CirculatoryLanes;
  // The fixed bounds are tried only when the standard's own range filed nothing, so that the lane
  // count is reported once.
  if (CheckCountRange(c, 16, 0, 0, lanes, &S.CirculatoryLanes) == 0 &&
      (lanes < 1 || lanes >= kCirculatoryLaneWidths)) {
    // No lanes, or as many lanes as the widths can hold at all, is
    // reported whatever the standard allows.
    const bool few = lanes < 1;
    const int32_t bound = few ? 0 : kCirculatoryLaneWidths;
    c->TestID = 16;
    c->CustomID1 = c->CustomID2 = 0;
    // Without this, SetWarningCountTexts would write on an earlier symbol if the warning could not
    // be filed.
    c->LastSymbol = nullptr;
    AddCountRangeWarning(c, bound, lanes, few ? kWarningTypeBelowMinimum : kWarningTypeAboveMaximum);
    SetWarningCountTexts(c, nullptr, &lanes, &bound);
  }
  // Lane i against the standard's width of lane i; no more lanes than the
  // widths hold.
  const int32_t n = std::min(lanes, kCirculatoryLaneWidths);
  // Lanes count from 1 in the text and the custom number, while the width tables start at 0. A
  // lane count of zero or less skips the loop.
  for (int32_t i = 1; i <= n; ++i) {
    SetCheckItem(c, nullptr, 0, i);
    CheckDesignValue(run, CheckKind::Length, 17, 0, static_cast<int16_t>(i), r->CirculatoryLaneWidths[i - 1],
                     S.CirculatoryLaneWidth[i - 1]);
  }
  // Takes the last lane's text away before the measures that belong to no lane are checked.
  SetCheckItem(c, nullptr, 0, 0);
  length(18, run->Junction->CurbOffset, S.CurbOffset);
  length(197, r->InsideLaneOffset, S.InsideLaneOffset);
}

// Compares settings stored in the junction with the standard; no geometry is measured here.
void CheckFastestLineAndSurface(DesignCheckRun* run) {
  Junction* J = run->Junction;
  const JunctionStandard* S = run->Standard;
  // The paths are those of the calculation just made while their state is
  // current; their parameters are checked then, at the centre.
  if (J->RecalculationState & kStateFastestPaths) {
    CheckAt(run, J->Location);
    const JunctionFastestLineSettings& f = J->FastestLine;
    const DesignStandard_JunctionFastestLine& g = S->FastestLine;
    // Pairs each setting with its test number and limits so that one loop can check them. The
    // order of the rows is the order in which their warnings are filed.
    const struct {
      int16_t Test;
      double Value;
      const DesignStandardsValue* Limits;
    } rows[] = {{81, f.StartDistanceFromIntersect, &g.StartDistanceFromIntersect},
                {80, f.StartOffset, &g.StartOffsetFromCentreline},
                {82, f.EntryOffset, &g.EntryOffset},
                {83, f.IslandOffset, &g.IslandOffset},
                {84, f.ExitOffset, &g.ExitOffset},
                {86, f.EndOffset, &g.EndOffsetFromCentreline},
                {85, f.EndDistanceFromIntersect, &g.EndDistanceFromIntersect},
                {87, f.RadiusCalculationLength, &g.RadiusCalculationLength}};
    for (const auto& row : rows) CheckDesignValue(run, CheckKind::Length, row.Test, 0, 0, row.Value, *row.Limits);
  }
  // The two vehicle path settings are checked whether or not the fastest paths are current. If
  // they are not, the place set last by CheckRoundel still applies.
  CheckDesignValue(run, CheckKind::Length, 105, 0, 0, J->VehiclePaths.VehiclePathClearance,
                   S->VehiclePaths.VehiclePathClearance);
  CheckDesignValue(run, CheckKind::Length, 106, 0, 0, J->VehiclePaths.SeparatorLineOffset,
                   S->VehiclePaths.SeparatorLineOffset);

  // Bit 0x1 switches the crown line tests on and bit 0x8 switches both off; the second line also
  // needs 0x4. So 0x1 gives test 140, 0x5 gives 140 and 141, and 0xD gives neither.
  const int32_t crown = J->Surface.Flags;
  if (crown & 0x1) {
    CheckAt(run, J->Location);
    if (!(crown & 0x8))
      CheckDesignValue(run, CheckKind::Percent, 140, 0, 0, J->Surface.Fraction[0], S->CrownLines.PrimaryOffset);
    if ((crown & 0xC) == 0x4)
      CheckDesignValue(run, CheckKind::Percent, 141, 0, 0, J->Surface.Fraction[1], S->CrownLines.SecondaryOffset);
  }
  const DesignStandard_JunctionSurfaceLevels& L = S->SurfaceLevels;
  const JunctionSurfaceValues& v = J->Surface;
  // The overall cross slope is checked only where bit 0x4 of the level flags is set; the four
  // slopes after it are checked without a condition.
  if (v.LevelFlags & 0x4) CheckDesignValue(run, CheckKind::Percent, 170, 0, 0, v.CrossSlope, L.OverallCrossSlope);
  CheckDesignValue(run, CheckKind::Percent, 171, 0, 0, v.ApronCrossSlope, L.ApronCrossSlope);
  CheckDesignValue(run, CheckKind::Percent, 172, 0, 0, v.ApronToCrownCrossSlope, L.ApronToCrownCrossSlope);
  CheckDesignValue(run, CheckKind::Percent, 173, 0, 0, v.InterCrownCrossSlope, L.InterCrownCrossSlope);
  CheckDesignValue(run, CheckKind::Percent, 174, 0, 0, v.CrownToICDCrossSlope, L.CrownToICDCrossSlope);
}

// Where an invalid arm's warning goes: its blend point, else the point of
// its alignment nearest the centre, else the centre.
sPoint InvalidArmPoint(const Junction* J, JunctionArm* arm) {
  if (arm->BlendPoint.x != 0.0) return arm->BlendPoint;
  const sPLine* alignment = JunctionArm::ActiveAlignment(arm, J);
  // Used only if the alignment is a line and the measurement succeeds; otherwise the junction's
  // location is returned.
  sPoint nearest{};
  if (alignment && sPLine::IsALine(alignment) &&
      MinDistanceTosPLine(alignment, &J->Location, &nearest, nullptr, nullptr, nullptr, nullptr) == 1)
    return nearest;
  return J->Location;
}

// The point `distance` along the kerb line, where there is one.
void AtAlongKerb(DesignCheckRun* run, const sPLine& kerb, double distance) {
  // Where the line has no such point the place is left as it was, so the next check is reported at
  // the last one that was found.
  sPoint at{};
  if (GetPointAlongOnsPLine(&kerb, nullptr, 0.0, 0, 0, distance, nullptr, nullptr, &at, nullptr) == 1)
    CheckAt(run, at);
}

// The message and test numbers of one side of an arm. CheckArmSide fills it by position, so the
// order of the members must match its two lists.
struct SideTests {
  int32_t SubName;
  int16_t Speed, Lanes, Width, Span, FlareLength, FlareWidth, Taper, Curb, CurbTaper, CurbOuter, CurbRatio,
      CurbInner;
};

// Runs one sequence of checks for the entry or the exit of an arm; the flag chooses the values,
// the limits and the test numbers. The place moves along the side as the checks go on, so they
// cannot be reordered freely.
void CheckArmSide(DesignCheckRun* run, ArmCheck* check, bool entry) {
  Junction* J = run->Junction;
  JunctionArm* arm = check->Arm;
  JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
  const DesignStandard_JunctionArmSideSettings& S = entry ? run->Standard->Arm.Entry : run->Standard->Arm.Exit;
  // The exit has no flare width test, so its number is 0; the check further down runs for entries
  // alone.
  const SideTests t = entry ? SideTests{kMessageEntry, 70, 21, 22, 25, 60, 65, 61, 220, 221, 223, 222, 224}
                            : SideTests{kMessageExit, 71, 30, 31, 34, 62, 0, 63, 230, 231, 233, 232, 234};
  // The arm's index goes into the first custom number, which tells the arms' warnings for the same
  // test apart.
  const int16_t id = check->Index;
  auto value = [&](CheckKind kind, int16_t test, double v, const DesignStandardsValue& limits) {
    CheckDesignValue(run, kind, test, id, 0, v, limits);
  };
  SetCheckItem(run->Context, check->Name, t.SubName, 0);
  CheckAt(run, arm->IntersectPoint);
  value(CheckKind::Speed, t.Speed, side->SpeedLimit, S.SpeedLimit);
  CheckAt(run, entry ? check->E1 : check->E2);
  // The effective lane count also decides which lane width limits apply: up to one lane uses
  // LaneWidth, two or more use MultiLaneWidth.
  const int32_t lanes =
      entry ? JunctionArm::EffectiveTotalEntryLanes(arm, false) : JunctionArm::EffectiveTotalExitLanes(arm, J, false);
  CheckCountRange(run->Context, t.Lanes, id, 0, lanes, &S.Lanes);
  value(CheckKind::Length, t.Width, side->LaneWidth, lanes > 1 ? S.MultiLaneWidth : S.LaneWidth);
  const JunctionArmIntersectPoints& points = side->IntersectPoints;
  // Plan distance between the two intersect points; their heights are left out. Offsets of 3 and 4
  // give a span of 5.
  value(CheckKind::Length, t.Span, std::hypot(points.PointB.x - points.PointA.x, points.PointB.y - points.PointA.y),
        S.Width);
  if (entry) {
    CheckAt(run, points.PointB);
    // Runs before the distance and the ratio are read. It is given the address of the arm's own
    // values, so the check may change the arm here.
    ArmDistanceICRRatio::CalculateLinkedValue(&arm->EntryExitRadius, J, arm);
    value(CheckKind::Length, 54, arm->EntryExitRadius.Distance, run->Standard->Arm.EntryExitRadius.Distance);
    value(CheckKind::Ratio, 55, arm->EntryExitRadius.Ratio, run->Standard->Arm.EntryExitRadius.Ratio);
  }
  // Begins with the current place, so that a side without a taper point keeps it.
  sPoint at = run->Where;
  if (GetArmEntryExitTaperPoint(J, arm, side, &at)) CheckAt(run, at);
  value(CheckKind::Length, t.FlareLength, side->FlareLaneLength, S.FlareLaneLength);
  // The length is checked above even when it is zero; width and taper have a meaning only where
  // there is a flare lane.
  if (side->FlareLaneLength > 0.0) {
    if (entry) value(CheckKind::Length, t.FlareWidth, side->FlareLaneWidth, S.FlareLaneWidth);
    at = run->Where;
    if (GetArmFlareLanePoint(J, arm, side, &at)) CheckAt(run, at);
    value(CheckKind::TaperRatio, t.Taper, side->FlareLaneTaperLengthRatio, S.FlareLaneTaperLengthRatio);
  }
  const sPLine& kerb = side->CalculatedLines.OuterCurbLine;
  // The first vertex is read only after IsALine has accepted the line; otherwise the place stays
  // where it was.
  if (sPLine::IsALine(&kerb)) CheckAt(run, kerb.FirstVertex->Point);
  value(CheckKind::Length, t.Curb, side->CurbOffset, S.CurbOffset);
  // The taper values are checked only where the side's curb offset differs from the junction's by
  // more than this length, in either direction.
  if (std::fabs(side->CurbOffset - J->CurbOffset) > JunctionLength250mm(J)) {
    AtAlongKerb(run, kerb, side->CurbTaperOffset);
    value(CheckKind::Length, t.CurbTaper, side->CurbTaperOffset, S.CurbTaperOffset);
    value(CheckKind::Length, t.CurbOuter, side->CurbTaperOuterRadius, S.CurbTaperOuterRadius);
    // The far end of the taper: its length is added to the distance at which it begins.
    AtAlongKerb(run, kerb, JunctionArmSideValues::CurbTaperLength(side, J) + side->CurbTaperOffset);
    value(CheckKind::Ratio, t.CurbRatio, side->CurbTaperLengthRatio, S.CurbTaperLengthRatio);
    value(CheckKind::Length, t.CurbInner, side->CurbTaperInnerRadius, S.CurbTaperInnerRadius);
  }
}

// PrepareArmCheck fills the name, index and side information the rest of the function relies on,
// so it comes first. An arm marked invalid gets test 20 and no further checks.
void CheckArm(DesignCheckRun* run, JunctionArm* arm) {
  Junction* J = run->Junction;
  ArmCheck check{};
  PrepareArmCheck(run, arm, &check);
  SetCheckItem(run->Context, check.Name, 0, 0);
  if (arm->Flags & kArmInvalid) {
    AddCheckFinding(J, kWarningTypeFinding, 20, check.Index, check.Name, InvalidArmPoint(J, arm));
    return;
  }
  const DesignStandard_JunctionArm& S = run->Standard->Arm;
  const int16_t id = check.Index;
  // Road and approach geometry.
  CheckAt(run, arm->BlendPoint);
  // An arm read from a drawing does not know its approach road's limit.
  if (arm->RoadSpeedLimit > 0)
    CheckDesignValue(run, CheckKind::Speed, 45, id, 0, arm->RoadSpeedLimit, S.RoadSpeedLimit);
  CheckDesignValue(run, CheckKind::Length, 44, id, 0, arm->RoadCentreGapWidth, S.RoadCentreGapWidth);
  CheckAt(run, arm->DeviationPoint);
  CheckDesignValue(run, CheckKind::Length, 290, id, 0, arm->DeviationPointOffset, S.DeviationPointOffset);
  CheckDesignValue(run, CheckKind::Length, 291, id, 0, arm->Deflection, S.Deflection);
  if (arm->Flags2 & kArmDeflection) {
    // The intersect point serves as the place if no alignment start is found.
    sPoint start = arm->IntersectPoint;
    GetArmAlignmentStart(J, arm, &start, nullptr);
    CheckAt(run, start);
    const int32_t mode = arm->SplitterCalculationMode;
    // The construction triangle's length is added when the straight section is extended in mode 1
    // or 2. An additional length of 10 and a triangle of 4 are then checked as 14, in another mode
    // as 10.
    const double extra =
        arm->ExtendStraightSection && (mode == 1 || mode == 2) ? arm->ConstructionTriangleLength.Distance : 0.0;
    CheckDesignValue(run, CheckKind::Length, 292, id, 0, arm->StraightSectionAdditionalLength + extra,
                     S.StraightSectionAdditionalLength);
    CheckDesignValue(run, CheckKind::Length, 293, id, 0, arm->TransitionArcRadius, S.TransitionArcRadius);
  }
  // Set back to the blend point because the checks above have moved the place to the deviation
  // point or the alignment's start.
  CheckAt(run, arm->BlendPoint);
  SetCheckItem(run->Context, check.Name, kMessageEntry, 0);
  CheckCountRange(run->Context, 40, id, 0, JunctionArm::EffectiveTotalApproachLanes(arm), &S.Entry.RoadLanes);
  CheckDesignValue(run, CheckKind::Length, 42, id, 0, arm->Entry.RoadLaneWidth, S.Entry.RoadLaneWidth);
  SetCheckItem(run->Context, check.Name, kMessageExit, 0);
  CheckCountRange(run->Context, 41, id, 0, JunctionArm::EffectiveTotalDepartLanes(arm, J), &S.Exit.RoadLanes);
  CheckDesignValue(run, CheckKind::Length, 43, id, 1, arm->Exit.RoadLaneWidth, S.Exit.RoadLaneWidth);
  // A side is checked only if PrepareArmCheck found it, so an arm with one side gets one pass; the
  // features are checked in either case.
  if (check.HasEntry) CheckArmSide(run, &check, true);
  if (check.HasExit) CheckArmSide(run, &check, false);
  CheckArmFeatures(run, &check);
}

}  // namespace

// Returns 1 on every path, also when the check stops early, so the outcome has to be read from the
// junction's warnings. The order is standard, roundel, settings, arms, signage, linage, paths and
// vehicles.
int32_t CheckJunctionDesign(CorvaldCadEntity* record) {
  Junction* J = AsJunction(record);
  JunctionRoundabout* r = AsRoundabout(record);
  if (!J || !r) return 1;
  // Both live in this call's stack frame, so pointers to them must not be kept beyond it.
  DesignCheckContext context{};
  DesignCheckRun run{};
  BeginDesignCheckRun(&run, &context, J);
  const sPoint& R = run.IslandPoint;
  JunctionStandard* S = J->Standard;
  // Without a standard there is nothing to compare with, so test 1 is filed and the check ends.
  if (!S) {
    AddCheckFinding(J, kTypeCheckStopped, 1, 0, nullptr, R);
    return 1;
  }
  // Test 7 is filed when its flag is missing and test 6 when its flag is set, so one standard can
  // get both remarks.
  if (!(S->Flags & kStandardFromProtected)) AddCheckFinding(J, kTypeStandardRemark, 7, 0, nullptr, R);
  if (S->Flags & kStandardEdited) AddCheckFinding(J, kTypeStandardRemark, 6, 0, nullptr, R);
  // Stops the check as a missing standard does, but after the remarks on the standard have been
  // filed.
  if (!S->EditingUnits) {
    AddCheckFinding(J, kTypeCheckStopped, 2, 0, nullptr, R);
    return 1;
  }
  // After a failed test CheckRoundel still runs, so that the roundel's measures are reported; the
  // arms and what follows them are left out.
  const bool within = IsRoundaboutWithinRoundel2(J);
  if (!within) AddCheckFinding(J, kTypeCheckStopped, 8, 0, nullptr, R);
  CheckRoundel(&run, r);
  if (!within) return 1;
  CheckFastestLineAndSurface(&run);
  for (void* item = J->Arms.Head; item; item = HeaderOf(item)->Next) CheckArm(&run, static_cast<JunctionArm*>(item));
  // Clears the last arm's name so that signage and linage warnings do not carry it.
  SetCheckItem(&context, nullptr, 0, 0);
  CheckJunctionSignage(J, &context);
  CheckJunctionLinage(J, &context);
  // These two file straight into the junction's list, without the context.
  CheckFastestPaths(J, S);
  CheckDesignVehicles(J);
  return 1;
}

int32_t CreateJunctionExceptionList(CorvaldCadEntity* record) {
  // Noted so that the order in which the calculation calls it can be checked.
  RecordJunctionCall("CreateJunctionExceptionList");
  Junction* J = AsJunction(record);
  if (!J) return 1;
  // The old results go first, or each recalculation would add the same findings again.
  DropRebuiltWarnings(&J->Warnings);
  // The pending list is emptied into the junction's list before the check adds its own findings. A
  // junction that is no roundabout has none to take over.
  if (JunctionRoundabout* r = AsRoundabout(J)) CopyPendingWarnings(J, &r->UnfiledWarnings);
  if (J->Type == kJunctionKindRoundabout) CheckJunctionDesign(J);
  // With no warnings there is nothing to place, so the grips are not built.
  if (!J->Warnings.Head) return 1;
  // The symbols keep clear of the grips' places; the grips' tips are not
  // wanted.
  DwgEntityGripList grips{};
  grips.PlacesOnly = 1;
  CreateJunctionGripsIfRoundabout(J, &grips, 0);
  FixupWarningSymbolPosition(J, &J->Warnings, &grips);
  // The grips were made for this placement alone, so they are released here and do not reach the
  // caller.
  ReleaseDwgEntityGripList(&grips);
  return 1;
}

// ---------------------------------------------------------------------------
// Fastest paths

namespace {

// Radians in one degree; the sweep angles it is used with are in radians.
constexpr double kDegree = 0.017453292519943295;

// Junction Flags: the design vehicles are checked.
constexpr int32_t kJunctionDesignVehiclesOn = 0x20000;
// JunctionDesignVehicle Flags.
constexpr int32_t kDesignVehicleEnabled = 0x1;
// A mandatory vehicle that is not in use gives test 104 in CheckDesignVehicles.
constexpr int32_t kDesignVehicleMandatory = 0x2;

constexpr int16_t kTestRoadWidth = 100;
constexpr int16_t kTestLaneWidth = 101;
constexpr int16_t kTestInscribedDiameter = 102;
constexpr int16_t kTestLaneRadius = 103;
constexpr int16_t kTestMandatoryVehicle = 104;

// The kinds a movement through the given angle has.
void RequestedKinds(double sweep, bool* kinds) {
  // The bounds lie halfway between turns of 90, 180 and 270 degrees. A sweep of 180 asks for
  // entry, circulating and exit, 90 for entry, exit and the 90 degree turn, and 45 or less for
  // nothing. Exactly 225 still counts as a through movement.
  if (sweep > 225.0 * kDegree) {
    kinds[kPathArcEntry] = kinds[kPathArcExit] = kinds[kPathArcTurn270] = true;
  } else if (sweep > 135.0 * kDegree) {
    kinds[kPathArcEntry] = kinds[kPathArcCirculating] = kinds[kPathArcExit] = true;
  } else if (sweep > 45.0 * kDegree) {
    kinds[kPathArcEntry] = kinds[kPathArcExit] = kinds[kPathArcTurn90] = true;
  }
}

// The vertex where the path crosses the side's split line, walking forward.
const sPLineVertex* SplitNode(const sPLine* path, const JunctionArmIntersectPoints* points) {
  // Null covers both a missing split line and a path that does not cross it; the caller treats the
  // two alike.
  sPoint line[2] = {};
  if (!GetFastestPathSplitLine(points, line)) return nullptr;
  return FindSegmentCrossingLine(path, &line[0], &line[1], nullptr, true, true);
}

}  // namespace

// Lengthens the line from A to B by half its length at each end, so that a path passing just
// outside the two points still crosses it. A at (0, 0) and B at (4, 0) give (-2, 0) to (6, 0).
bool GetFastestPathSplitLine(const JunctionArmIntersectPoints* points, sPoint* line) {
  if (!points || !line) return false;
  const sPoint& a = points->PointA;
  const sPoint& b = points->PointB;
  const double dx = (b.x - a.x) * 0.5, dy = (b.y - a.y) * 0.5, dz = (b.z - a.z) * 0.5;
  line[0] = sPoint{a.x - dx, a.y - dy, a.z - dz};
  line[1] = sPoint{b.x + dx, b.y + dy, b.z + dz};
  return true;
}

// On entry a slot with Active set asks for its kind of arc; on return Active marks the slots that
// hold a measured one. True means that at least one was found. The slots must be set up again
// before another call.
bool CalculateFastestPathArc(::Junction* junction, JunctionArm* arm, const JunctionArmFastestLineMinRadius* record,
                             int32_t exitArm, double radiusCalculationLength, JunctionArmPathRadius* work) {
  if (!work) return false;
  // A failure leaves no slot claiming an arc.
  auto fail = [work] {
    for (int32_t k = 0; k < kArmPathRecords; ++k) work[k].Active = 0;
    return false;
  };
  // The exit arm's number is tested before it is used as an index into the arm table.
  if (!junction || !arm || !record || exitArm < 0 || exitArm >= kJunctionMaxArms) return fail();
  const JunctionArm* exit = junction->ArmTable[exitArm].Arm;
  if (!exit) return fail();
  double sweep = 0.0;
  // The angle between the two arms decides which kinds the movement has. A kind that is asked for
  // but does not belong to the movement ends with Active 0.
  CompareArmAngle(junction, arm, exit, &sweep);
  bool kinds[kArmPathRecords] = {};
  RequestedKinds(sweep, kinds);
  const sPLine* path = &record->Path;
  const bool any = std::find(std::begin(kinds), std::end(kinds), true) != std::end(kinds);
  const sPLineVertex* entryNode = nullptr;
  const sPLineVertex* exitNode = nullptr;
  if (any && sPLine::IsALine(path)) {
    entryNode = SplitNode(path, &arm->Entry.IntersectPoints);
    exitNode = SplitNode(path, &exit->Exit.IntersectPoints);
  }
  // Slot 0 is not measured here, so the loop starts at 1. Cleared, it is also passed over when the
  // speeds are worked out.
  work[0].Active = 0;
  bool found = false;
  for (int32_t k = 1; k < kArmPathRecords; ++k) {
    if (!work[k].Active) continue;
    // The request is withdrawn first and set again only after a successful measurement, so leaving
    // the loop body early cannot leave a false claim.
    work[k].Active = 0;
    if (!kinds[k] || !sPLine::IsALine(path)) continue;
    // The stretch of the kind; a split the path does not reach leaves the
    // kinds that need it unmeasured rather than measured over the whole path.
    const sPLineVertex* from = nullptr;
    const sPLineVertex* to = nullptr;
    bool stretch = true;
    // The entry runs from the path's start to the entry split, the circulating part and the 270
    // degree turn between the two splits, and the exit from its split to the path's end. The 90
    // degree turn takes the default case and the whole path.
    switch (k) {
      case kPathArcEntry:
        to = entryNode;
        stretch = entryNode != nullptr;
        break;
      case kPathArcCirculating:
      case kPathArcTurn270:
        from = entryNode;
        to = exitNode;
        stretch = entryNode && exitNode;
        break;
      case kPathArcExit:
        from = exitNode;
        stretch = exitNode != nullptr;
        break;
      default:
        break;
    }
    if (!stretch) continue;
    double radius = 0.0;
    sPoint point{}, centre{};
    if (FindTightestArcOnPolyline(path, &radius, &point, &centre, radiusCalculationLength, from, to, 0.0, nullptr) !=
        1)
      continue;
    work[k].Active = 1;
    work[k].Radius = radius;
    work[k].Point = point;
    work[k].Centre = centre;
    found = true;
  }
  // The slots have been cleared on the way here, so there is nothing left to reset.
  if (!found) return false;
  for (int32_t k = 0; k < kArmPathRecords; ++k) {
    JunctionArmPathRadius& slot = work[k];
    if (!slot.Active) continue;
    // The display centre lies in the direction from the arc's point to its centre, but at the
    // calculation length and not at the radius. The caller asks for it through CalcCentre.
    if (slot.CalcCentre) {
      double bearing = 0.0;
      CalcBearing(&slot.Point, &slot.Centre, &bearing);
      VectorEnd(&slot.Point, radiusCalculationLength, bearing, &slot.DisplayCentre);
    }
    slot.Speed = FastestPathSpeedFromRadius(junction, slot.Radius);
  }
  return true;
}

namespace {

// Ties a kind of arc to its radius and speed limits in the standard and to their test numbers. The
// member pointers let CheckFastestPaths treat the kinds in one loop.
struct MovementLimits {
  int32_t Kind;
  const DesignStandardsValue DesignStandard_JunctionVehiclePaths::*Radius;
  const DesignStandardsValue DesignStandard_JunctionVehiclePaths::*Speed;
  int16_t RadiusTest;
  int16_t SpeedTest;
};

constexpr MovementLimits kMovements[] = {
    {kPathArcEntry, &DesignStandard_JunctionVehiclePaths::EntryTurnRadius,
     &DesignStandard_JunctionVehiclePaths::EntryTurnSpeed, 110, 130},
    {kPathArcExit, &DesignStandard_JunctionVehiclePaths::ExitTurnRadius,
     &DesignStandard_JunctionVehiclePaths::ExitTurnSpeed, 111, 131},
    {kPathArcTurn90, &DesignStandard_JunctionVehiclePaths::Turn90Radius,
     &DesignStandard_JunctionVehiclePaths::Turn90Speed, 112, 132},
    {kPathArcCirculating, &DesignStandard_JunctionVehiclePaths::Turn180Radius,
     &DesignStandard_JunctionVehiclePaths::Turn180Speed, 113, 133},
    {kPathArcTurn270, &DesignStandard_JunctionVehiclePaths::Turn270Radius,
     &DesignStandard_JunctionVehiclePaths::Turn270Speed, 114, 134},
    {kPathArcGoverning, &DesignStandard_JunctionVehiclePaths::FastestLineRadius,
     &DesignStandard_JunctionVehiclePaths::FastestLineSpeed, 115, 135},
};

// One of the two bounds is enough; CheckFastestPaths uses this to fetch the governing path only
// when its radius or speed is limited.
bool HasLimit(const DesignStandardsValue& value) {
  return (value.ValueBits & (kValueMinimumSet | kValueMaximumSet)) != 0;
}

// Factor of a unit record (internal units per unit), else the fallback.
double UnitFactor(const ScalingUnitDetails* unit, double fallback) {
  // A factor of zero or less is refused because lengths are divided by the result.
  return unit && unit->Factor > 0.0 ? unit->Factor : fallback;
}

// The findings of one arm share its name and side text, made at the first.
struct ArmFinding {
  ::Junction* Junction;
  const JunctionArm* Arm;
  // The texts are looked up at the first finding, so an arm without findings needs no lookup.
  bool Named = false;
  char16_t Name[kCheckItemNameChars] = {};
  char16_t Side[kCheckItemSubNameChars] = {};

  // Files straight into the junction's list with the arm's index as first custom number. The
  // returned symbol gets a MinMax of -1 below a minimum and 1 otherwise.
  void Add(int16_t type, int16_t test, double actual, double standard, const sPoint* at,
           const ScalingUnitDetails* unit) {
    if (!Named) {
      FormatArmWarningLabel(Arm, kWarningLabelEntry, 0, Name, kCheckItemNameChars, Side, kCheckItemSubNameChars,
                            nullptr, 0);
      Named = true;
    }
    WarningSymbol* symbol = nullptr;
    const WarningSymbolData data{type,     test,      static_cast<int16_t>(Arm->ArmIndex),
                                 0,        Name,      Side,
                                 nullptr,  &actual,   nullptr,
                                 &standard, nullptr,  at,
                                 nullptr,  &Junction->HostData, unit,
                                 &symbol};
    if (AddWarningSymbolData(&Junction->Warnings, &data) == 1 && symbol)
      symbol->MinMax = type == kWarningTypeBelowMinimum ? -1 : 1;
  }
};

}  // namespace

// Works in two passes: the first collects for each arm the radius and speed per kind of arc, the
// second compares them with the standard and files the findings. False means that the junction or
// the standard is missing, not that a limit is broken.
bool CheckFastestPaths(::Junction* junction, const JunctionStandard* standard) {
  if (!junction || !standard) return false;
  const double s = CorvaldCadEntity::LengthScale(junction);
  // The fallback is 25 m: 25 * 1000 * 1000 micrometres times the scale, which is 25 in a drawing
  // in metres.
  const double L = junction->FastestLine.RadiusCalculationLength > 0.0 ? junction->FastestLine.RadiusCalculationLength
                                                                       : 25.0 * 1000.0 * 1000.0 * s;
  // Starts out zeroed, so a slot that no path fills stays inactive and is skipped in the second
  // pass.
  JunctionArmPathRadius results[kJunctionMaxArms][kPathArcSlots] = {};
  const int32_t arms = std::min(GetArmCount(junction), kJunctionMaxArms);
  for (int32_t i = 0; i < arms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    JunctionArmPathRadius* row = results[i];
    for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
      if (!sPLine::IsALine(&record.Path)) continue;
      // A fresh set for each path, with all slots requested; CalculateFastestPathArc narrows that
      // to the kinds the movement has.
      JunctionArmPathRadius work[kPathArcSlots] = {};
      for (JunctionArmPathRadius& slot : work) slot.Active = 1;
      if (!CalculateFastestPathArc(junction, arm, &record, record.ExitArm, L, work)) continue;
      // Entry, circulating and exit radii come from the arm's first through
      // movement; the last 90 and 270 degree movements win.
      if (work[kPathArcCirculating].Active && !row[kPathArcCirculating].Active)
        for (int32_t k = kPathArcEntry; k <= kPathArcExit; ++k) row[k] = work[k];
      if (work[kPathArcTurn90].Active) row[kPathArcTurn90] = work[kPathArcTurn90];
      if (work[kPathArcTurn270].Active) row[kPathArcTurn270] = work[kPathArcTurn270];
    }
    const DesignStandard_JunctionVehiclePaths& limits = standard->VehiclePaths;
    if (HasLimit(limits.FastestLineRadius) || HasLimit(limits.FastestLineSpeed)) {
      const JunctionArmFastestLineMinRadius* best = GetArmFastestPathRecord(junction, arm);
      if (best && sPLine::IsALine(&best->Path)) {
        JunctionArmPathRadius& governing = row[kPathArcGoverning];
        // Radius, point and centre are taken from the record as stored, not measured again; the
        // speed is worked out from that radius.
        governing.Active = 1;
        governing.Radius = best->MinRadius;
        governing.Point = best->MinRadiusPoint;
        governing.Centre = best->MinRadiusCentre;
        governing.Speed = FastestPathSpeedFromRadius(junction, best->MinRadius);
      }
    }
  }

  // Radii compare in drawing units, speeds in micrometres per second; both
  // are shown in the drawing's reporting units.
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  const ScalingUnitDetails* lengthUnit = settings ? settings->ReportingUnits : nullptr;
  const ScalingUnitDetails* speedUnit = settings ? settings->ReportingSpeedUnits : nullptr;
  // Without a usable reporting unit lengths are shown in metres, 1,000,000 micrometres each.
  const double lengthFactor = UnitFactor(lengthUnit, 1000000.0);
  const double speedFactor = JunctionSpeedUnitFactor(junction);
  const void* valueContext = standard;
  for (int32_t i = 0; i < arms; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    ArmFinding finding{junction, arm};
    for (const MovementLimits& movement : kMovements) {
      const JunctionArmPathRadius& slot = results[i][movement.Kind];
      if (!slot.Active) continue;
      const DesignStandardsValue& radiusLimits = standard->VehiclePaths.*movement.Radius;
      const DesignStandardsValue& speedLimits = standard->VehiclePaths.*movement.Speed;
      const double radius = slot.Radius;
      // The slot's speed is in the unit for display, so it is converted for the comparison, while
      // the finding below shows it as it is.
      const double speed = slot.Speed * speedFactor;
      // From drawing units to micrometres to the reporting unit: with a scale of 0.001 and a
      // factor of 1,000,000, a radius of 18,000 is shown as 18.
      const double shownRadius = radius / s / lengthFactor;
      // Filled anew by each lookup below and read only when that lookup returned 1. The
      // comparisons have no allowance, and a value equal to the limit passes. A minimum of
      // 20,000,000 at a scale of 0.001 is 20,000, so a radius of 18,000 is reported as 18 against
      // 20.
      double limit = 0.0;
      if (GetDesignStandardsValueDouble(valueContext, &radiusLimits, kValueMinimumSet, &limit, nullptr) == 1 &&
          radius < limit * s)
        finding.Add(kWarningTypeBelowMinimum, movement.RadiusTest, shownRadius, limit / lengthFactor, &slot.Point,
                    lengthUnit);
      if (GetDesignStandardsValueDouble(valueContext, &speedLimits, kValueMinimumSet, &limit, nullptr) == 1 &&
          speed < limit)
        finding.Add(kWarningTypeBelowMinimum, movement.SpeedTest, slot.Speed, limit / speedFactor, &slot.Point,
                    speedUnit);
      if (GetDesignStandardsValueDouble(valueContext, &radiusLimits, kValueMaximumSet, &limit, nullptr) == 1 &&
          radius > limit * s)
        finding.Add(kWarningTypeAboveMaximum, movement.RadiusTest, shownRadius, limit / lengthFactor, &slot.Point,
                    lengthUnit);
      if (GetDesignStandardsValueDouble(valueContext, &speedLimits, kValueMaximumSet, &limit, nullptr) == 1 &&
          speed > limit)
        finding.Add(kWarningTypeAboveMaximum, movement.SpeedTest, slot.Speed, limit / speedFactor, &slot.Point,
                    speedUnit);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Design vehicles

namespace {

const JunctionDesignVehicle* FirstVehicle(const ::Junction* junction) {
  return static_cast<const JunctionDesignVehicle*>(junction->DesignVehicles.Head);
}
const JunctionDesignVehicle* NextVehicle(const JunctionDesignVehicle* vehicle) {
  return static_cast<const JunctionDesignVehicle*>(vehicle->Header.Next);
}

// With numbers this files a below-minimum warning, without them a plain finding. It is placed at
// the junction's location, and the lane, 0 for none, goes in as second custom number.
void AddVehicleWarning(::Junction* junction, const JunctionDesignVehicle* vehicle, int16_t test, int16_t lane,
                       const double* actual, const double* standard) {
  const WarningSymbolData data{actual ? kWarningTypeBelowMinimum : kWarningTypeFinding,
                               test,
                               0,
                               lane,
                               sCharPtr(vehicle->Name),
                               nullptr,
                               nullptr,
                               actual,
                               nullptr,
                               standard,
                               nullptr,
                               &junction->Location,
                               nullptr,
                               &junction->HostData,
                               nullptr,
                               nullptr};
  AddWarningSymbolData(&junction->Warnings, &data);
}

// The inner swept radius for an outer one, or the outer for an inner one.
bool InnerFromOuter(const JunctionDesignVehicle* vehicle, double outer, double* inner) {
  // The last argument, 1, tells that the outer radius is given and the inner one wanted. On false
  // the result must not be used.
  return CalcDesignVehicleSweptRadius(vehicle, &outer, inner, 1) == 1;
}
bool OuterFromInner(const JunctionDesignVehicle* vehicle, double inner, double* outer) {
  // The same calculation the other way round, with 0 for a given inner radius.
  return CalcDesignVehicleSweptRadius(vehicle, outer, &inner, 0) == 1;
}

}  // namespace

// Files its findings in three steps: mandatory vehicles that are not in use, the room across the
// whole roadway, and then the lanes one by one.
bool CheckDesignVehicles(::Junction* junction) {
  if (!junction) return false;
  const bool on = (junction->Flags & kJunctionDesignVehiclesOn) != 0;
  int32_t enabled = 0;
  for (const JunctionDesignVehicle* v = FirstVehicle(junction); v; v = NextVehicle(v)) {
    // A vehicle counts when the checking is on and the vehicle itself is enabled. With the
    // checking off, a mandatory vehicle is therefore reported even if it is enabled.
    const bool counted = on && (v->Flags & kDesignVehicleEnabled);
    if (counted) ++enabled;
    if ((v->Flags & kDesignVehicleMandatory) && !counted)
      AddVehicleWarning(junction, v, kTestMandatoryVehicle, 0, nullptr, nullptr);
  }
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  // The swept radius tests need an enabled vehicle and a roundabout. The findings on mandatory
  // vehicles have been filed by now and stand either way.
  if (!on || enabled == 0 || !roundabout) return false;
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  const ScalingUnitDetails* unit = settings && settings->ReportingUnits ? settings->ReportingUnits
                                                                        : junction->HostData.DrawingUnits;
  // Turns drawing units into display units. With a scale of 0.001 and a unit factor of 1,000,000
  // it is 1 / 0.001 / 1,000,000 = 0.001, so 12,000 is shown as 12.
  const double c = 1.0 / CorvaldCadEntity::LengthScale(junction) / UnitFactor(unit, 1.0);
  const double Ro = CalculateInscribedRadius(junction);
  // The island's radius without the apron, so these tests count the apron as room for the vehicle.
  const double Ri = roundabout->CentreIslandDiameter / 2.0;
  const double C = junction->VehiclePaths.VehiclePathClearance;
  // The vehicle has to sweep between b and a. With Ro 20, Ri 8 and a clearance of 0.5 that is
  // between 8.5 and 19.5.
  const double a = Ro - C;
  const double b = C + Ri;
  for (const JunctionDesignVehicle* v = FirstVehicle(junction); v; v = NextVehicle(v)) {
    if (!(v->Flags & kDesignVehicleEnabled)) continue;
    double inner = 0.0, outer = 0.0;
    // Puts the vehicle on the outer bound and looks at how far in it reaches. The other direction
    // is tried only when this calculation fails.
    if (InnerFromOuter(v, a, &inner)) {
      if (inner < b) {
        // If an outer radius of 19.5 gives an inner one of 7.9, the vehicle needs 2 * 0.5 + 11.6 =
        // 12.6 against the 12 between Ri and Ro.
        const double actual = (Ro - Ri) * c, standard = (2.0 * C + (a - inner)) * c;
        AddVehicleWarning(junction, v, kTestRoadWidth, 0, &actual, &standard);
      }
    } else if (OuterFromInner(v, b, &outer) && outer > a) {
      // An outer radius of 19.8 needs 19.8 + 0.5 = 20.3 against an Ro of 20.
      const double actual = Ro * c, standard = (outer + C) * c;
      AddVehicleWarning(junction, v, kTestInscribedDiameter, 0, &actual, &standard);
    }
  }
  // No more lanes than there are widths to read.
  const int32_t lanes = std::min(roundabout->CirculatoryLanes, kCirculatoryLaneWidths);
  // A single lane is covered by the tests across the whole roadway, so the lane tests begin with
  // two.
  if (lanes <= 1) return false;
  const double S = junction->VehiclePaths.SeparatorLineOffset;
  // Inner edge of lane 1, beyond the apron and the inside offset; it moves outwards lane by lane.
  double h = Ri + roundabout->ApronWidth + roundabout->InsideLaneOffset;
  for (int32_t n = 1; n <= lanes; ++n) {
    const double m = h + roundabout->CirculatoryLaneWidths[n - 1];
    const double outerEdge = m - S;
    // The smallest inner radius allowed. Lane 1 may use the apron and keeps the path clearance
    // from the island; the lanes further out keep the separator offset from their inner edge. The
    // same margin is added to the needed width as q.
    const double t = n == 1 ? Ri + C : h + S;
    const double q = n == 1 ? C : S;
    for (const JunctionDesignVehicle* v = FirstVehicle(junction); v; v = NextVehicle(v)) {
      if (!(v->Flags & kDesignVehicleEnabled)) continue;
      double inner = 0.0, outer = 0.0;
      if (InnerFromOuter(v, outerEdge, &inner) && inner < t) {
        // In lane 2 with h 10, a width of 5 and S 0.3 the bounds are 10.3 and 14.7. An inner
        // radius of 9.9 then needs 14.7 - 9.9 + 0.3 + 0.3 = 5.4 against 5.
        const double actual = (m - h) * c, standard = (outerEdge - inner + S + q) * c;
        AddVehicleWarning(junction, v, kTestLaneWidth, static_cast<int16_t>(n), &actual, &standard);
      } else if (OuterFromInner(v, t, &outer) && outer > outerEdge) {
        // Unlike the test of the whole roadway, this one is also reached when the inner radius was
        // found and fits. An outer radius of 14.9 needs 15.2 against a lane edge at 15.
        const double actual = m * c, standard = (outer + S) * c;
        AddVehicleWarning(junction, v, kTestLaneRadius, static_cast<int16_t>(n), &actual, &standard);
      }
    }
    // The outer edge of this lane is the inner edge of the next, so the step must come after the
    // vehicles have been tested.
    h = m;
  }
  return false;
}
