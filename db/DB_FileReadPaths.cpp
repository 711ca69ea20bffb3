// The filing of vehicle libraries: the body, the header, the record formats
// of every kind with the gates and repairs of older data, and the validation
// after reading.
//
// Each record kind is filed by one function template over the two filers
// (DB_Filer.h): the writer files every value in the newest form, the reader
// takes the same values in the same order and, where its data is older, what
// that data held instead. A field therefore cannot be added to one side
// alone.
#include "db/DB_FileReadPaths.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "Slots.h"
#include "SpineVehicle.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_Components.h"
#include "db/DB_FileRecords.h"
#include "db/DB_Filer.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Password.h"
#include "db/DB_StreamJson.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_FileReadPaths";
constexpr int32_t kLoadingLibraryMessage = 10414;  // "Loading Library"

// Data versions at which the library's formats changed.
constexpr int64_t kV302 = 302;
// Versions grew from three digits to five and six but still rise, so one numeric comparison orders
// them all: 802 is below 80300, which is below 150051. Each constant names the first version that
// holds the changed form, and a field function asks whether the data is older than that.
constexpr int64_t kV304 = 304;
constexpr int64_t kV305 = 305;
constexpr int64_t kV410 = 410;
constexpr int64_t kV420 = 420;
constexpr int64_t kV501 = 501;
constexpr int64_t kV504 = 504;
constexpr int64_t kV601 = 601;
constexpr int64_t kV701 = 701;
constexpr int64_t kV751 = 751;
constexpr int64_t kV755 = 755;
constexpr int64_t kV802 = 802;
constexpr int64_t kV80300 = 80300;
constexpr int64_t kV80400 = 80400;
constexpr int64_t kV87500 = 87500;
constexpr int64_t kV88002 = 88002;
constexpr int64_t kV89503 = 89503;
constexpr int64_t kV150051 = 150051;
constexpr int64_t kV180133 = 180133;
// Libraries older than this get the wheel types of their axle groups anew.
constexpr int32_t kFirstFileVersionWithWheelTypes = 80400;

// The most points one line shape files.
constexpr int32_t kMaxLinePoints = 1 + INT16_MAX;
// The spacings an axle record holds (between at most 21 sub-axles).
constexpr int32_t kMaxSubaxleSpacings = kAxleSubaxleSlots - 1;

constexpr char16_t kMakerName[] = u"Brindel";
constexpr char16_t kFormerMakerName[] = u"Corvald";
constexpr char16_t kOwnerUserName[] = u"BRDL";

// Entry i - 1 holds the key of dimension i and must stay in step with kShapeDims, because Dims
// looks up both tables with the same number.
constexpr const char16_t* kDimKeys[16] = {u"Dim1",  u"Dim2",  u"Dim3",  u"Dim4",  u"Dim5",  u"Dim6",
                                          u"Dim7",  u"Dim8",  u"Dim9",  u"Dim10", u"Dim11", u"Dim12",
                                          u"Dim13", u"Dim14", u"Dim15", u"Dim16"};

// Shape types whose dimensions depend on the type.
constexpr int32_t kRectangle = -41;
// These values come from the TypeID of a filed shape, and ShapeDims uses them to decide which
// values follow. Changing one would make the reader take a different number of values, and in a
// positional stream every later value would then be misread.
constexpr int32_t kLine = -42;
constexpr int32_t kCircle = -43;
constexpr int32_t kCircularArc = -44;
constexpr int32_t kArcSegment = -45;
constexpr int32_t kRailCarBody = -46;
constexpr int32_t kStretchFront = -51;
constexpr int32_t kStretchMiddle = -52;
constexpr int32_t kStretchRear = -53;
constexpr int32_t kText = -54;
constexpr int32_t kAircraftBody = -55;
constexpr int32_t kStretchUpper = -57;
constexpr int32_t kStretchLower = -58;
constexpr int32_t kTractorBody = -59;
constexpr int32_t kJetBlast = -60;
constexpr int32_t kWingMirror = -61;

// Marks the stream as failed and hands back the same status, so a caller can return it in one
// expression. The reading loops here run only while the status is 1, so nothing more is taken once
// this has been called.
int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}
int32_t Fail(WriteStreamDetails* writer) {
  writer->Status = -1;
  return -1;
}

void NewGuid(sChar** guid) { GetsCharGUID(guid); }

// Repairs of old values stay within the field, whatever the file holds.
int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Whether the list holds n records or more; walks at most n of them.
bool HoldsAtLeast(const LinkedList& list, int32_t n) {
  // Records marked deleted count too, since the walk looks only at the chain. With n equal to 0
  // the answer is true even for an empty list.
  int32_t count = 0;
  for (void* item = list.Head; item && count < n; item = HeaderOf(item)->Next) ++count;
  return count >= n;
}

bool IsNamed(const sChar* text, const char16_t* name) { return CompareTextNoCase(sCharPtr(text), name) == 0; }

// The number at the first digit of a text; 0 when it has none.
int32_t NumberAtFirstDigit(const sChar* text) {
  // Everything before the first digit is skipped, a minus sign included, and reading stops at the
  // first character after the digits: "Level 12b" gives 12 and "A-3" gives 3.
  const char16_t* p = sCharPtr(text);
  while (*p && (*p < u'0' || *p > u'9')) ++p;
  // A 64-bit sum lets the loop pass INT32_MAX by one digit without overflowing. The loop then
  // stops, and the result is cut to INT32_MAX, so a very long row of digits gives 2147483647.
  int64_t number = 0;
  for (; *p >= u'0' && *p <= u'9' && number <= INT32_MAX; ++p) number = number * 10 + (*p - u'0');
  return static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
}

// ---------------------------------------------------------------------------
// Filers of library records

// The stream's filer with the library the records join and the body's key,
// under which values without a key of their own are filed.
template <typename Base>
class LibraryFiler : public Base {
 public:
  template <typename Stream>
  LibraryFiler(Stream* stream, const char16_t* key, LibraryFileDetails* library)
      : Base(stream), key_(key), library_(library) {}
  LibraryFileDetails* Library() const { return library_; }
  const char16_t* BodyKey() const { return key_; }
  using Base::Dropped;
  // Declaring this overload would hide the base's keyed one, which the field functions also call;
  // the using-declaration keeps both visible.
  int32_t Dropped() { return Base::Dropped(key_); }
  void FullHeader(const char16_t* key, ComponentHeader& header) {
    // The direction has to be chosen at compile time. The reading and writing functions take
    // different stream types, so a plain if would fail to compile in whichever filer does not
    // match.
    if constexpr (Base::kReading)
      ReadDatabaseRecordHeaderFromStream(this->s, key, &header);
    else
      WriteDatabaseRecordHeaderToStream(this->s, key, &header);
  }
  // The header of running gear and shapes; data below 504 carried a name and
  // a description in it, which go where given.
  void ShortHeader(const char16_t* key, ClassifiedHeader& header, sChar** name = nullptr,
                   sChar** description = nullptr) {
    // On writing, name and description are ignored, because the newest form files both elsewhere
    // or not at all. On reading, a null pointer means that the caller has no place for that text.
    if constexpr (Base::kReading)
      ReadClassifiedRecordHeaderFromStream(this->s, key, &header, name, description);
    else
      WriteClassifiedRecordHeaderToStream(this->s, key, &header);
  }
  void Stamp(const char16_t* key, RecordStamp& stamp) {
    if constexpr (Base::kReading)
      ReadRecordStampFromStream(this->s, key, &stamp);
    else
      WriteRecordStampToStream(this->s, key, &stamp);
  }
  void Weight(CG& weight) {
    if constexpr (Base::kReading)
      ReadWeightFromStream(this->s, u"CG", &weight);
    else
      WriteWeightToStream(this->s, u"CG", &weight);
  }

 private:
  // Neither pointer is owned. The filer keeps the addresses it was given, so the key text and the
  // library must outlive it.
  const char16_t* key_;
  LibraryFileDetails* library_;
};
using LibraryIn = LibraryFiler<StreamIn>;
using LibraryOut = LibraryFiler<StreamOut>;

// Files the dimensions first to last, both included and counted from 1, so both must lie within 1
// to 16. A call with 3 and 6 files Dim3, Dim4, Dim5 and Dim6, which are the table entries 2 to 5.
template <typename F>
void Dims(F& io, Shape& shape, int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) io.Long(kDimKeys[i - 1], shape.*kShapeDims[i - 1]);
}

// ---------------------------------------------------------------------------
// Record formats

template <typename F>
void VehicleGroupFields(F& io, VehicleGroup& group) {
  io.FullHeader(u"General", group.General);
  if (!io.Older(kV180133)) {
    io.Text(u"GUID", group.GUID);
    // The flag is filed as a 32-bit value, so it passes through a local. Reading reduces whatever
    // was filed to 0 or 1: a filed 5 becomes 1.
    int32_t isNotes = group.IsNotes;
    io.Long(u"IsNotes", isNotes);
    if (F::kReading) group.IsNotes = isNotes != 0 ? 1 : 0;
  } else {
    // Groups of this age were filed without a GUID, so there is nothing to take from the stream
    // and one is made.
    NewGuid(&group.GUID);
  }
}

template <typename F>
void VehicleFields(F& io, Vehicle& vehicle) {
  io.FullHeader(u"General", vehicle.General);
  io.Text(u"IDCode", vehicle.IDCode);
  io.Text(u"LibraryIDCode", vehicle.LibraryIDCode);
  if (!io.Older(kV150051)) {
    io.Text(u"GUID", vehicle.GUID);
    // Newer data can still hold an empty GUID, and such a vehicle gets one on reading. The check
    // waits for a successful read, so a failed stream does not lead to a made-up value.
    if (F::kReading && io.Good() && sCharString(vehicle.GUID).empty()) NewGuid(&vehicle.GUID);
  } else {
    NewGuid(&vehicle.GUID);
  }
  if (!io.Older(kV80300))
    io.Long(u"Flags", vehicle.Flags);
  else
    vehicle.Flags = 8;
  // In data older than 88002 bit 0x40 overrules bit 0x20: flags of 0x60 become 0x40, while 0x20
  // alone stays. Writing must not do this, as it would change the vehicle being saved.
  if (F::kReading && io.Older(kV88002) && (vehicle.Flags & 0x40)) vehicle.Flags &= ~0x20;
}

template <typename F>
void UnitFields(F& io, Unit& unit) {
  io.FullHeader(u"General", unit.General);
  io.Weight(unit.CG);
  if (!io.Older(kV802))
    io.Long(u"Flags", unit.Flags);
  else
    unit.Flags = 1;
  // Data below 755 holds one more value here that no field takes any longer. It still has to be
  // read, or every value after it would be taken one place too early.
  if (io.Older(kV755)) io.Dropped();
  io.Long(u"DistanceX", unit.DistanceX);
  io.Long(u"DistanceY", unit.DistanceY);
  io.Long(u"DistanceZ", unit.DistanceZ);
  io.Long(u"Direction", unit.Direction);
  io.Long(u"FromFeatureID", unit.FromFeatureID);
  io.Long(u"DatumID", unit.DatumID);
  if (!io.Older(kV410)) io.Long(u"MaxVirtualSteeringAngle", unit.MaxVirtualSteeringAngle);
  io.Long(u"AutoCalcSteering", unit.AutoCalcSteering);
  io.Long(u"AutoCalcType", unit.AutoCalcType);
  io.Long(u"KerbTurnRadius", unit.KerbTurnRadius);
  io.Long(u"KerbTurnBasis", unit.KerbTurnBasis);
  io.Long(u"KerbTurnAxle", unit.KerbTurnAxle);
  io.Long(u"KerbTurnSpeed", unit.KerbTurnSpeed);
  io.Long(u"WallTurnRadius", unit.WallTurnRadius);
  io.Long(u"WallTurnBasis", unit.WallTurnBasis);
  io.Long(u"WallTurnShape", unit.WallTurnShape);
  io.Long(u"WallTurnSpeed", unit.WallTurnSpeed);
  // Values that only older data holds are read at the place where they were filed and then thrown
  // away. Moving or removing such a line would shift all the fields behind it for that data.
  if (io.Older(kV420)) {
    io.Dropped(u"InnerFrontAxleOffset");
    io.Dropped(u"InnerRearAxleOffset");
  }
  io.Long(u"AutoCalcEFA", unit.AutoCalcEFA);
  io.Long(u"AutoCalcERA", unit.AutoCalcERA);
  io.Long(u"EFAOffset", unit.EFAOffset);
  io.Long(u"ERAOffset", unit.ERAOffset);
  io.Long(u"FrontAxle", unit.FrontAxle);
  io.Long(u"RearAxle", unit.RearAxle);
  if (io.Older(kV410)) io.Dropped(u"PrimarySteeredAxle");
  io.Long(u"LockToLockTimeFwd", unit.LockToLockTimeFwd);
  io.Long(u"LockToLockTimeRev", unit.LockToLockTimeRev);
  // Older data has no secondary time, so twice the forward time stands in for it: 3000 gives 6000.
  // LockToLockTimeFwd must therefore be read first. The product is formed in 64 bits and clamped,
  // so a huge filed time gives INT32_MAX and does not overflow.
  if (!io.Older(kV87500))
    io.Long(u"SecondarySteeringLtoLTime", unit.SecondarySteeringLtoLTime);
  else
    unit.SecondarySteeringLtoLTime = Clamped(2 * int64_t{unit.LockToLockTimeFwd});
  if (!io.Older(kV601)) {
    io.Long(u"OverallHeight", unit.OverallHeight);
    io.Long(u"GroundClearance", unit.GroundClearance);
  }
  if (!io.Older(kV751)) io.Text(u"BlockName", unit.BlockName);
  if (!io.Older(kV80300)) {
    io.Long(u"SteeringOverrideFlags", unit.SteeringOverrideFlags);
    io.Long(u"MaxFwdManualLinkageSpeed", unit.MaxFwdManualLinkageSpeed);
    io.Long(u"MaxRevManualLinkageSpeed", unit.MaxRevManualLinkageSpeed);
    io.Long(u"MinManualLinkage", unit.MinManualLinkage);
    io.Long(u"MaxManualLinkage", unit.MaxManualLinkage);
  }
  if (!io.Older(kV89503)) {
    io.Long(u"DefaultTemplateTransitionType", unit.DefaultTemplateTransitionType);
    io.Long(u"DefaultTemplateTransitionValue", unit.DefaultTemplateTransitionValue);
  }
  // Everything below repairs what was read. The writer leaves here, because the same lines would
  // otherwise alter the unit that is being saved.
  if (!F::kReading) return;
  int32_t& category = unit.General.CategoryID;
  if (category == 0) category = -1;
  // The categories -8 and -17 are folded into -9, whatever the version of the data. The line
  // before likewise turns a category of 0 into -1.
  if (category == -8 || category == -17) category = -9;
  if (io.Older(kV88002) && (unit.Flags & 0x40)) unit.Flags &= ~0x20;
  // Units from data below 80300 get bit 0x08 added to what they have. A unit older than 802 was
  // given flags of 1 above, so it ends with 9.
  if (io.Older(kV80300)) unit.Flags |= 0x08;
  // A unit from data below 410 that had automatic steering off is switched to on with type -3. A
  // unit that already had it on keeps its own type.
  if (io.Older(kV410) && unit.AutoCalcSteering == 0) {
    unit.AutoCalcSteering = 1;
    unit.AutoCalcType = -3;
  }
  // Only -3 survives as a basis here. Any other filed value, 0 included, becomes -5, and this
  // holds for data of every version.
  if (unit.WallTurnBasis != -3) unit.WallTurnBasis = -5;
}

template <typename F>
void AxleFields(F& io, Axle& axle) {
  io.ShortHeader(u"General", axle.General);
  io.Weight(axle.CG);
  io.Long(u"Track", axle.Track);
  if (!io.Older(kV501)) {
    // The record holds the spacings of 21 sub-axles; a count beyond that is
    // kept at 21 and the spacings of the others are passed over.
    int32_t total = F::kReading ? 0 : std::clamp(axle.TotalSubaxles, 0, kAxleSubaxleSlots);
    // The count is filed before the spacings because it tells the reader how many follow. A
    // negative count fails the read; on writing the clamp turns a negative count into 0.
    io.Long(u"TotalSubaxles", total);
    if (io.Good() && total < 0) return io.Fail();
    // A count of n is followed by n - 1 spacings, stored from index 1, so index 0 is not filed.
    // With a filed count of 25 there are 24 spacings: 1 to 20 are stored, 21 to 24 are read and
    // dropped, and the axle ends with 21 sub-axles.
    for (int32_t i = 1; i < total && io.Good(); ++i) {
      if (i <= kMaxSubaxleSpacings)
        io.Long(u"SubaxleSpacing", axle.SubaxleSpacing[i]);
      else
        io.Dropped(u"SubaxleSpacing");
    }
    if (F::kReading) axle.TotalSubaxles = std::min(total, kAxleSubaxleSlots);
  } else {
    axle.TotalSubaxles = 2;
  }
  io.Long(u"TotalWheels", axle.TotalWheels);
  io.Long(u"WheelPlacement", axle.WheelPlacement);
  // Data below 420 files a marker in front of the diameter, and another in front of the width. A
  // marker other than 0 discards the value behind it, which becomes 0. That value is still read,
  // so that the stream stays in step.
  const int32_t calculatedDiameter = io.Older(kV420) ? io.Dropped(u"ObsoleteCalcTyreDia") : 0;
  io.Long(u"TyreDiameter", axle.TyreDiameter);
  if (calculatedDiameter != 0) axle.TyreDiameter = 0;
  const int32_t calculatedWidth = io.Older(kV420) ? io.Dropped(u"ObsoleteCalcTyreWidth") : 0;
  io.Long(u"TyreWidth", axle.TyreWidth);
  if (calculatedWidth != 0) axle.TyreWidth = 0;
  io.Long(u"Flags", axle.Flags);
  if (!io.Older(kV755)) io.Long(u"SelfSteeredFrictionFactor", axle.SelfSteeredFrictionFactor);
  if (!io.Older(kV420)) io.Long(u"WheelSpacing", axle.WheelSpacing);
  if (!io.Older(kV802)) io.Long(u"StubAxleLength", axle.StubAxleLength);
  if (!io.Older(kV80400)) {
    io.Long(u"TotalBogieAxles", axle.TotalBogieAxles);
    io.Long(u"BogieAxleSpacing", axle.BogieAxleSpacing);
    io.Long(u"BogiePivotOffset", axle.BogiePivotOffset);
  } else {
    // Data from before the bogie fields describes a single axle, so the count becomes 1.
    axle.TotalBogieAxles = 1;
  }
  // The order of these two repairs matters. Below 751 any flags other than 0 shrink to 1, and only
  // then are the bits 0x18 added, so 5 becomes 1 and then 0x19, while 0 becomes 0x18. The other
  // way round, the added bits would make every value collapse to 1.
  if (io.Older(kV751) && axle.Flags != 0) axle.Flags = 1;
  if (io.Older(kV755)) axle.Flags |= 0x18;
}

template <typename F>
void AxleGroupFields(F& io, AxleGroup& group) {
  io.ShortHeader(u"General", group.General);
  io.Weight(group.CG);
  if (!io.Older(kV410)) io.ShortAsLong(u"AngleLimited", group.AngleLimited);
  io.Long(u"MaxSteeringAngle", group.MaxSteeringAngle);
  io.Long(u"MaxSteeringAxle", group.MaxSteeringAxle);
  io.Long(u"MaxSteeringSpeed", group.MaxSteeringSpeed);
  // Data below 410 has no limit flag, so it is derived from the angle: an angle of 0 means not
  // limited, anything else limited. The line has to follow the reading of MaxSteeringAngle.
  if (io.Older(kV410)) group.AngleLimited = group.MaxSteeringAngle != 0 ? 1 : 0;
  io.Long(u"TotalAxles", group.TotalAxles);
  io.Long(u"Position", group.Position);
  io.Long(u"Identical", group.Identical);
  io.Long(u"EvenlySpaced", group.EvenlySpaced);
  io.Long(u"Spacing", group.Spacing);
  io.Long(u"DrawbarLength", group.DrawbarLength);
  io.Long(u"DrawbarArtAng", group.DrawbarArtAng);
  io.Long(u"PivotOffset", group.PivotOffset);
  if (!io.Older(kV601)) io.Long(u"PivotHeight", group.PivotHeight);
  if (!io.Older(kV87500)) {
    io.Long(u"SecondarySteeringFlags", group.SecondarySteeringFlags);
  } else if (!io.Older(kV701)) {
    // Data from 701 up to 87500 held a single value here without a key of its own, and any value
    // other than 0 becomes flag 4. Data below 701 held nothing at this place, and the stream is
    // not touched.
    int32_t secondary = 0;
    io.Long(io.BodyKey(), secondary);
    group.SecondarySteeringFlags = secondary != 0 ? 4 : 0;
  }
  // Groups from data below 420 get -2 for both category and classification, replacing what their
  // header held. Their spacing is kept only when the axles are evenly spaced.
  if (io.Older(kV420)) {
    group.General.CategoryID = -2;
    group.General.ClassificationID = -2;
    if (group.EvenlySpaced == 0) group.Spacing = 0;
  }
  if (io.Older(kV601)) {
    // The length must be corrected while PivotOffset still has its filed sign. With a length of
    // 5000, an offset of 800 and position -1 the result is 4200 and -800; negating the offset
    // first would give 5800.
    group.DrawbarLength = Clamped(int64_t{group.DrawbarLength} - group.PivotOffset);
    if (group.Position == -1) group.PivotOffset = Clamped(-int64_t{group.PivotOffset});
  }
}

template <typename F>
void CouplingFields(F& io, Coupling& coupling) {
  io.ShortHeader(u"General", coupling.General);
  io.Weight(coupling.CG);
  io.ShortAsLong(u"AngleLimited", coupling.AngleLimited);
  io.Long(u"Vertical", coupling.Vertical);
  io.Long(u"Horizontal", coupling.Horizontal);
  io.Long(u"Twist", coupling.Twist);
  io.Long(u"Position", coupling.Position);
  io.Long(u"Capability", coupling.Capability);
  // Couplings from data below 601 carry no such value and are set to 1.
  if (!io.Older(kV601))
    io.Long(u"HeightAsPrecedingUnit", coupling.HeightAsPrecedingUnit);
  else
    coupling.HeightAsPrecedingUnit = 1;
  if (!io.Older(kV80300)) io.Long(u"MaxLoadWeight", coupling.MaxLoadWeight);
}

// The points of a line shape: their count (negative when any point has a
// level) and each point's x, y and, with levels, z. Read as one vertex list
// of the shape; written from the shape's chain of lists.
template <typename F>
void LinePoints(F& io, Shape& shape) {
  if (!F::kReading) {
    // The writer first gathers the points of all lists of the shape, because the count and the
    // question of levels concern the whole line and are filed before its first point. Each list
    // holds one point plus its FurtherPoints, and a negative number there counts as 0.
    std::vector<VertexPoint> points;
    for (const VertexList* list = shape.FirstVertexList; list; list = list->NextInShape)
      points.insert(points.end(), PointsOf(list), PointsOf(list) + 1 + std::max<int32_t>(list->FurtherPoints, 0));
    const bool levels = std::any_of(points.begin(), points.end(), [](const VertexPoint& p) { return p.z != 0; });
    int32_t count = static_cast<int32_t>(std::min<size_t>(points.size(), kMaxLinePoints));
    // The sign tells the reader whether levels follow. Three points with one z of 500 give a count
    // of -3 and nine values; three points with every z at 0 give 3 and six values.
    if (levels) count = -count;
    io.Long(u"VertexCount", count);
    for (int32_t i = 0; i < std::abs(count) && io.Good(); ++i) {
      VertexPoint& p = points[static_cast<size_t>(i)];
      io.Long(u"x", p.x);
      io.Long(u"y", p.y);
      if (levels) io.Long(u"z", p.z);
    }
    return;
  }
  int32_t count = 0;
  io.Long(u"VertexCount", count);
  if (!io.Good()) return;
  // The range is checked before the count is used for anything. INT32_MIN has no positive
  // counterpart in 32 bits, so std::abs must not see it, and a damaged count must not decide how
  // much memory is requested.
  if (count < -kMaxLinePoints || count > kMaxLinePoints) return io.Fail();
  const bool levels = count < 0;
  const int32_t points = std::abs(count);
  if (points == 0) return;
  // The shape's ID is already known here because ShapeFields files the header before the
  // dimensions. A line without points has returned by now and gets no list at all.
  VertexList* list = NewVertexList(io.Library(), shape.General.ID, 1, points);
  if (!list) return io.Fail();
  for (int32_t i = 0; i < points && io.Good(); ++i) {
    VertexPoint& p = PointsOf(list)[i];
    io.Long(u"x", p.x);
    io.Long(u"y", p.y);
    if (levels) io.Long(u"z", p.z);
  }
}

template <typename F>
void ShapeDims(F& io, Shape& shape, sChar* legacyDescription) {
  // The three oldest layouts do not depend on the type: below 305 there are a length, a width and
  // a load that is dropped, and from 305 up to 420 there are always five dimensions.
  if (io.Older(kV305)) {
    io.Long(u"Length", shape.Dim1);
    io.Long(u"Width", shape.Dim2);
    io.Dropped(u"Load");
    return;
  }
  if (io.Older(kV420)) return Dims(io, shape, 1, 5);
  // The type has to be known before this point, so the header must be filed first. A type that is
  // not listed files no dimensions, and the reader goes straight on to the attributes.
  switch (shape.General.TypeID) {
    case kRectangle:
      // A rectangle's first two dimensions are in all of these versions, and what follows changed:
      // from 504 up to 80300 a text, from 80300 on the dimensions 3 to 6. Between 420 and 504
      // nothing follows.
      Dims(io, shape, 1, 2);
      if (!io.Older(kV80300))
        Dims(io, shape, 3, 6);
      else if (!io.Older(kV504))
        io.Text(u"Text", shape.Text);
      return;
    case kLine:
      // Below 87500 the points are not in the shape; they come as vertex records of their own,
      // which ReadVertexList takes.
      if (!io.Older(kV87500)) LinePoints(io, shape);
      return;
    case kCircle:
      Dims(io, shape, 1, 1);
      // Older circles were filed with two further dimensions, which have to be read for the stream
      // to stay in step.
      if (io.Older(kV80300)) Dims(io, shape, 2, 3);
      return;
    case kCircularArc: return Dims(io, shape, 1, 3);
    case kArcSegment: return Dims(io, shape, 1, 4);
    case kRailCarBody: return Dims(io, shape, 1, 8);
    case kStretchFront:
    case kStretchMiddle:
    case kStretchRear:
    case kStretchUpper:
    case kStretchLower: return Dims(io, shape, 1, 1);
    case kText:
      // Two changes meet here. From 80300 on the text and its size stand in front of the
      // dimensions, while before that the dimensions came first. Below 504 no text was filed here
      // at all, and it is copied from the description in the old header.
      if (!io.Older(kV80300)) {
        io.Text(u"Text", shape.Text);
        io.Long(u"TextHeight", shape.TextHeight);
        io.Long(u"TextWidth", shape.TextWidth);
        Dims(io, shape, 1, 2);
      } else {
        Dims(io, shape, 1, 2);
        if (!io.Older(kV504))
          io.Text(u"Text", shape.Text);
        else
          CopyTosChar(kSource, __LINE__, &shape.Text, sCharPtr(legacyDescription));
      }
      return;
    case kAircraftBody: return Dims(io, shape, 1, 16);
    case kTractorBody:
      Dims(io, shape, 1, 4);
      if (!io.Older(kV80300)) Dims(io, shape, 5, 6);
      return;
    case kJetBlast:
      io.Text(u"Text", shape.Text);
      if (!io.Older(kV80300)) {
        io.Long(u"TextHeight", shape.TextHeight);
        io.Long(u"TextWidth", shape.TextWidth);
      }
      Dims(io, shape, 1, 8);
      if (!io.Older(kV755)) Dims(io, shape, 9, 9);
      return;
    case kWingMirror:
      if (!io.Older(kV80400)) Dims(io, shape, 1, 2);
      return;
    default: return;
  }
}

template <typename F>
void ShapeFields(F& io, Shape& shape) {
  // Holds the description that a header below 504 carries. ShapeDims may need it as the text of a
  // text shape, so it is given up only after that call.
  sChar* legacyDescription = nullptr;
  io.ShortHeader(u"General", shape.General, nullptr, &legacyDescription);
  io.Weight(shape.CG);
  ShapeDims(io, shape, legacyDescription);
  CopyTosChar(kSource, __LINE__, &legacyDescription, nullptr);
  io.Long(u"AttributesID", shape.AttributesID);
  if (!io.Older(kV755)) io.Long(u"Flags", shape.Flags);
  // A text shape without a text height takes Dim1 as its height, and Dim1 is cleared so that the
  // number is not held twice: a Dim1 of 250 becomes a TextHeight of 250 and a Dim1 of 0. The test
  // looks at the height and not at the version.
  if (F::kReading && shape.General.TypeID == kText && shape.TextHeight == 0) {
    shape.TextHeight = shape.Dim1;
    shape.Dim1 = 0;
  }
}

template <typename F>
void ShapeGroupFields(F& io, ShapeGroup& group) {
  sChar* legacyName = nullptr;
  io.ShortHeader(u"General", group.General, &legacyName, nullptr);
  io.Weight(group.CG);
  if (!io.Older(kV504))
    io.Text(u"Name", group.Name);
  else
    CopyTosChar(kSource, __LINE__, &group.Name, sCharPtr(legacyName));
  CopyTosChar(kSource, __LINE__, &legacyName, nullptr);
  if (!io.Older(kV80400)) {
    io.Text(u"Group", group.Group);
    io.Long(u"ZOrder", group.ZOrder);
  } else {
    // Older groups have neither value, so both are derived from the name, which must have been
    // settled above, whether from its own field or from the old header. A name of "Level 2" gives
    // a ZOrder of 2, and a name without digits gives 0.
    NormaliseThrustLevelName(&group.Group, sCharPtr(group.Name));
    group.ZOrder = NumberAtFirstDigit(group.Name);
  }
  // Groups from data up to and including 304 all become type -2, whatever type their header held.
  if (F::kReading && io.Version() <= kV304) group.General.TypeID = -2;
}

template <typename F>
void LinkageFields(F& io, Linkage& linkage) {
  io.ShortHeader(u"General", linkage.General);
  io.Long(u"Basis", linkage.Basis);
  io.Long(u"Scope", linkage.Scope);
  io.Long(u"Speed", linkage.Speed);
  io.Long(u"Angle", linkage.Angle);
  io.Long(u"Proportion", linkage.Proportion);
  io.Long(u"ProportionBasis", linkage.ProportionBasis);
  io.Long(u"IncrementType", linkage.IncrementType);
}

// Types and features: the stamp, the kind they apply to and the name.
template <typename F, typename Row>
void NamedRowFields(F& io, Row& row) {
  io.Stamp(u"General", row.General);
  io.Long(u"RelatedStructID", row.RelatedStructID);
  // The name is filed under "Text", the key that classifications and categories use as well.
  // Renaming it to match the field would leave existing JSON documents without their names.
  io.Text(u"Text", row.Name);
}

// Classifications and categories: the text in the record's own field.
template <typename F, typename Row>
void TextRowFields(F& io, Row& row) {
  io.Stamp(u"General", row.General);
  io.Long(u"RelatedStructID", row.RelatedStructID);
  io.Text(u"Text", row.Text, kReferenceTextChars);
  // An older maker's name is replaced as the row is read, whatever its letter case, so the old
  // spelling is gone when the library is next saved.
  if (F::kReading && CompareTextNoCase(row.Text, kFormerMakerName) == 0)
    CopyText(row.Text, kReferenceTextChars, kMakerName);
}

template <typename F>
void UserFields(F& io, User& user) {
  if constexpr (!F::kReading) {
    // The user writer files its own "ObjectType" in binary and hashes a
    // plain password before filing it.
    WriteUserToStream(io.s, u"User", &user);
  } else {
    // No "ObjectType" is read here, although the writer files one: the record loop has already
    // taken it to find this function.
    io.FullHeader(u"General", user.General);
    if (io.Good() && IsNamed(user.General.Name, kFormerMakerName))
      CopyTosChar(kSource, __LINE__, &user.General.Name, kOwnerUserName);
    // A password filed in clear by an older version stays as it is, in memory
    // only: deriving its hash here would make a small file cost minutes to
    // open. The user writer hashes it when the user is next filed.
    io.Text(u"Password", user.Password);
    ScrambleUserPassword(user.Password);
    io.Long(u"AccessLevel", user.AccessLevel);
  }
}

// The values that data of exactly 751 files after a map entry: each an int16
// marker (0 ends them), an int16 kind and a text (kind 1) or an int32.
void DropExtraEntryValues(LibraryIn& io) {
  // For example, marker 7, kind 1 and a text, then marker 7, kind 3 and an int32, then marker 0
  // are all consumed, and the next record starts in the right place. Any kind other than 1 is
  // taken as an int32.
  ReadStreamDetails* reader = io.s;
  while (io.Good()) {
    int16_t marker = 0;
    int16_t kind = 0;
    ReadShortFromStream(reader, io.BodyKey(), &marker);
    if (!io.Good() || marker == 0) return;
    ReadShortFromStream(reader, io.BodyKey(), &kind);
    if (kind == 1)
      ReadStringFromStream(reader, io.BodyKey(), nullptr, 0);
    else
      io.Dropped();
  }
}

template <typename F>
void ObjectMapEntryFields(F& io, ObjectMapEntry& entry) {
  if (!io.Older(kV302)) {
    io.Stamp(u"General", entry.General);
  } else {
    // Below 302 the stamp was filed as single values, with one between the ID and the user that is
    // no longer kept.
    io.Long(u"ID", entry.General.ID);
    io.Dropped();
    io.Long(u"UserID", entry.General.UserID);
    io.Long(u"DateStamp", entry.General.DateStamp);
    io.Long(u"TimeStamp", entry.General.TimeStamp);
  }
  io.Long(u"Direction", entry.Direction);
  io.Long(u"DistanceX", entry.DistanceX);
  io.Long(u"DistanceY", entry.DistanceY);
  io.Long(u"DistanceZ", entry.DistanceZ);
  io.Long(u"MyFeatureID", entry.MyFeatureID);
  io.Long(u"FromFeatureID", entry.FromFeatureID);
  io.Long(u"FromOMID", entry.FromOMID);
  io.Long(u"LinkedToOMID", entry.LinkedToOMID);
  io.ShortAsLong(u"AngleLimited", entry.AngleLimited);
  io.Long(u"Vertical", entry.Vertical);
  io.Long(u"Horizontal", entry.Horizontal);
  io.Long(u"Twist", entry.Twist);
  io.ShortAsLong(u"DrivenCounter", entry.DrivenCounter);
  io.Long(u"ParentOMID", entry.ParentOMID);
  io.ShortAsLong(u"ObjectOrder", entry.ObjectOrder);
  io.Long(u"ObjectID", entry.ObjectID);
  io.ShortAsLong(u"ObjectStatus", entry.ObjectStatus);
  io.ShortAsLong(u"ObjectStructID", entry.ObjectStructID);
  // The repairs stand behind a compile-time test because DropExtraEntryValues accepts only the
  // reading filer. The extra values of version 751 come after the last field, so they must be
  // dropped here before the next record is read.
  if constexpr (F::kReading) {
    // In data below 601 an entry with direction -1 has its X distance filed with the opposite
    // sign: 1200 becomes -1200. Other directions are left as they are.
    if (io.Older(kV601) && entry.Direction == -1) entry.DistanceX = Clamped(-int64_t{entry.DistanceX});
    if (io.Version() == kV751) DropExtraEntryValues(io);
    if (io.Older(kV420) && entry.ObjectStructID == kStructIdUnit && entry.Horizontal == 0) {
      entry.Horizontal = 180000;
      entry.AngleLimited = 1;
    }
  }
}

// ---------------------------------------------------------------------------
// The record kinds: how each is read and written, in the order the writer
// files them

void ReleaseNamedRow(void* row) {
  // Rows of types and of features are both released through an ObjectType pointer. That works only
  // while Name lies at the same offset in both, so the build stops if one of the structures
  // changes.
  static_assert(offsetof(ObjectType, Name) == offsetof(Feature, Name));
  CopyTosChar(kSource, __LINE__, &static_cast<ObjectType*>(row)->Name, nullptr);
  ReleaseMemory(row, kSource, __LINE__);
}

// Whether a live row of the list has the ID.
template <typename Row>
bool HoldsRowID(const LinkedList& list, int32_t id) {
  // Rows marked deleted do not block an ID, so a row that is read may take the number of a deleted
  // one.
  for (void* item = list.Head; item; item = HeaderOf(item)->Next)
    if (!static_cast<Row*>(item)->General.Deleted && static_cast<Row*>(item)->General.ID == id) return true;
  return false;
}

// Puts the kind in front of a record. The reader has nothing else to tell it which fields follow,
// so each record must be preceded by it.
void WriteObjectType(WriteStreamDetails* writer, int16_t structID) {
  WriteLongToStream(writer, u"ObjectType", structID);
}

// A record kind: reading one record (the record read, for the ID counter),
// writing every live record of the library (none for kinds only older data
// holds), and whether its ID raises the library's counter.
struct RecordKind {
  int16_t StructID;
  // Null does not by itself mean failure: dropped duplicates, named rows, attributes and vertex
  // records give null as well. Failure shows in the status of the stream. lastUnit carries the
  // latest unit from one call to the next.
  void* (*Read)(LibraryIn& io, void** lastUnit);
  void (*Write)(LibraryOut& io);
  bool RaisesCounter;
};

template <typename R>
using FieldsIn = void (*)(LibraryIn&, R&);
template <typename R>
using FieldsOut = void (*)(LibraryOut&, R&);

// A kind of its own list with nothing beyond its fields.
template <typename R, int16_t Id, LinkedList LibraryFileDetails::*List, FieldsIn<R> Fields>
void* ReadPlain(LibraryIn& io, void**) {
  auto* record = AllocateRecord<R>(Id, kSource, __LINE__);
  if (!record) {
    io.Fail();
    return nullptr;
  }
  // The record joins the library before its fields are read. If the read then fails half way, the
  // library already holds the record, and nothing has to be released here.
  record->Header.Parent = io.Library();
  StampOf(record)->Library = io.Library();
  AddToLList(record, &(io.Library()->*List));
  Fields(io, *record);
  return record;
}

template <typename R, int16_t Id, LinkedList LibraryFileDetails::*List, FieldsOut<R> Fields>
void WritePlain(LibraryOut& io) {
  for (void* item = (io.Library()->*List).Head; item && io.Good(); item = HeaderOf(item)->Next) {
    if (StampOf(item)->Deleted) continue;
    WriteObjectType(io.s, Id);
    Fields(io, *static_cast<R*>(item));
  }
}

template <typename R, int16_t Id, LinkedList LibraryFileDetails::*List, FieldsIn<R> In, FieldsOut<R> Out>
constexpr RecordKind Plain() {
  return {Id, ReadPlain<R, Id, List, In>, WritePlain<R, Id, List, Out>, true};
}

// Types and features: one whose ID is held by an earlier one is dropped. A
// type raises the counter to its ID first, whether it is kept or not.
template <typename Row, int16_t Id, LinkedList LibraryFileDetails::*List, bool RaisesFirst>
void* ReadNamedRow(LibraryIn& io, void**) {
  auto* row = AllocateRecord<Row>(Id, kSource, __LINE__);
  if (!row) {
    io.Fail();
    return nullptr;
  }
  // Unlike ReadPlain, the row is read before it joins the list. Its ID is needed for the search,
  // and a row already in the list would find itself and count as a duplicate.
  NamedRowFields(io, *row);
  LibraryFileDetails* library = io.Library();
  if (RaisesFirst) library->CurrentIDCounter = std::max(library->CurrentIDCounter, row->General.ID);
  if (!io.Good() || HoldsRowID<Row>(library->*List, row->General.ID)) {
    ReleaseNamedRow(row);
    return nullptr;
  }
  row->Header.Parent = library;
  row->General.Library = library;
  AddToLList(row, &(library->*List));
  // Null is returned even when the row was kept, so the caller does not touch the counter. Types
  // have already raised it above, and features leave it alone.
  return nullptr;
}

void* ReadUnit(LibraryIn& io, void** lastUnit) {
  void* unit = ReadPlain<Unit, kStructIdUnit, &LibraryFileDetails::Units, UnitFields<LibraryIn>>(io, lastUnit);
  if (unit && lastUnit) *lastUnit = unit;
  return unit;
}

// Each unit is followed by its attributes.
void WriteUnits(LibraryOut& io) {
  for (void* item = io.Library()->Units.Head; item && io.Good(); item = HeaderOf(item)->Next) {
    auto* unit = static_cast<Unit*>(item);
    if (unit->General.Deleted) continue;
    WriteObjectType(io.s, kStructIdUnit);
    UnitFields(io, *unit);
    // An attribute is filed without the number of its unit; its place directly behind the unit is
    // all that ties them together. Writing anything else in between, such as the next unit, would
    // give it a different owner on reading.
    for (void* a = unit->Attributes.Head; a && io.Good(); a = HeaderOf(a)->Next) {
      WriteObjectType(io.s, kStructIdObjectAttrib);
      WriteObjectAttribToStream(io.s, u"Data", &static_cast<ObjectAttrib*>(a)->Data);
    }
  }
}

// An attribute joins the unit read last; without one it is dropped.
void* ReadAttribute(LibraryIn& io, void** lastUnit) {
  auto* attribute = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kSource, __LINE__);
  if (!attribute) {
    io.Fail();
    return nullptr;
  }
  // The data is read even when there is no unit to take it, because the stream must move on to the
  // next record in either case.
  ReadObjectAttribFromStream(io.s, u"Data", &attribute->Data);
  Unit* unit = lastUnit ? static_cast<Unit*>(*lastUnit) : nullptr;
  if (!unit) {
    DropObjectAttribData(&attribute->Data);
    ReleaseMemory(attribute, kSource, __LINE__);
    return nullptr;
  }
  attribute->Header.Parent = unit;
  AddToLList(attribute, &unit->Attributes);
  return nullptr;
}

void* ReadUser(LibraryIn& io, void** lastUnit) {
  // A library holds at most kMaxLibraryUsers users: a file with more is
  // refused, not read in part.
  if (HoldsAtLeast(io.Library()->Users, kMaxLibraryUsers)) {
    // Reached when the library already holds the full number and one more user arrives; a file
    // with exactly the limit is still read.
    EventLog(kSource, __LINE__, u"Refused: a library holds more users than", DecimalText(kMaxLibraryUsers).c_str(),
             nullptr, nullptr);
    io.Fail();
    return nullptr;
  }
  auto* user = static_cast<User*>(
      ReadPlain<User, kStructIdUser, &LibraryFileDetails::Users, UserFields<LibraryIn>>(io, lastUnit));
  // A user's header names no library.
  if (user) user->General.Library = nullptr;
  return user;
}

void WriteUsers(LibraryOut& io) {
  WriteStreamDetails* writer = io.s;
  const char16_t* usersKey = GetStructIDJsonKey(kStructIdUser);
  for (void* item = io.Library()->Users.Head; item && io.Good(); item = HeaderOf(item)->Next) {
    auto* user = static_cast<User*>(item);
    if (user->General.Deleted) continue;
    // In JSON the users are the items of their own array.
    if (writer->Json) BeginStreamArrayItem(writer, usersKey, true);
    // WriteObjectType is not called here, unlike for the other kinds, because the user writer
    // files the kind itself; a second one would put the binary stream out of step.
    UserFields(io, *user);
    if (writer->Json) EndStreamArrayItem(writer, usersKey, true);
  }
}

void* ReadMapEntry(LibraryIn& io, void**) {
  auto* entry = AllocateRecord<ObjectMapEntry>(kStructIdObjectMapEntry, kSource, __LINE__);
  if (!entry) {
    io.Fail();
    return nullptr;
  }
  // As with plain records, the entry belongs to the map before its fields are read, so a failed
  // read leaves nothing to release here.
  AppendObjectMapEntry(io.Library(), entry);
  ObjectMapEntryFields(io, *entry);
  return entry;
}

// The map: each root in list order with its subtree; entries outside the
// tree (their parent is missing) are left out.
void WriteMap(LibraryOut& io) {
  for (void* item = io.Library()->ObjectMap.Head; item && io.Good(); item = HeaderOf(item)->Next) {
    auto* entry = static_cast<ObjectMapEntry*>(item);
    // A root marked deleted is passed on as well, but WriteObjectMapEntryToStream writes nothing
    // for it, so its whole subtree stays out of the file.
    if (entry->ParentOMID == 0) WriteObjectMapEntryToStream(io.s, io.BodyKey(), entry);
  }
}

// A vertex record of older data: one point of a line shape.
void* ReadVertexList(LibraryIn& io, void**) {
  // The values go into locals first, because the list can be made only once the shape's ID and the
  // list's number are known. A failed read therefore creates no list.
  int32_t shapeID = 0;
  int16_t number = 0;
  VertexPoint point{};
  io.Long(u"ShapeID", shapeID);
  io.ShortAsLong(u"Number", number);
  io.Long(u"x", point.x);
  io.Long(u"y", point.y);
  io.Long(u"z", point.z);
  if (!io.Good()) return nullptr;
  VertexList* list = NewVertexList(io.Library(), shapeID, number, 1);
  if (!list) {
    io.Fail();
    return nullptr;
  }
  PointsOf(list)[0] = point;
  return nullptr;
}

using L = LibraryFileDetails;
using In = LibraryIn;
using Out = LibraryOut;
// The order of this table is the order in which the writer files the kinds, while the reader finds
// a kind by its number and accepts any order. The last two have no writer of their own: points are
// filed within their shape and attributes behind their unit. A kind missing here makes the reader
// fail.
constexpr RecordKind kRecordKinds[] = {
    Plain<Axle, kStructIdAxle, &L::Axles, AxleFields<In>, AxleFields<Out>>(),
    Plain<AxleGroup, kStructIdAxleGroup, &L::AxleGroups, AxleGroupFields<In>, AxleGroupFields<Out>>(),
    Plain<ObjectCategory, kStructIdObjectCategory, &L::Categories, TextRowFields<In, ObjectCategory>,
          TextRowFields<Out, ObjectCategory>>(),
    Plain<ObjectClassification, kStructIdObjectClassification, &L::Classifications,
          TextRowFields<In, ObjectClassification>, TextRowFields<Out, ObjectClassification>>(),
    Plain<Coupling, kStructIdCoupling, &L::Couplings, CouplingFields<In>, CouplingFields<Out>>(),
    {kStructIdFeature, ReadNamedRow<Feature, kStructIdFeature, &L::Features, false>,
     WritePlain<Feature, kStructIdFeature, &L::Features, NamedRowFields<Out, Feature>>, false},
    Plain<Linkage, kStructIdLinkage, &L::Linkages, LinkageFields<In>, LinkageFields<Out>>(),
    {kStructIdObjectMapEntry, ReadMapEntry, WriteMap, true},
    Plain<Shape, kStructIdShape, &L::Shapes, ShapeFields<In>, ShapeFields<Out>>(),
    Plain<ShapeGroup, kStructIdShapeGroup, &L::ShapeGroups, ShapeGroupFields<In>, ShapeGroupFields<Out>>(),
    {kStructIdObjectType, ReadNamedRow<ObjectType, kStructIdObjectType, &L::Types, true>,
     WritePlain<ObjectType, kStructIdObjectType, &L::Types, NamedRowFields<Out, ObjectType>>, false},
    {kStructIdUnit, ReadUnit, WriteUnits, true},
    {kStructIdUser, ReadUser, WriteUsers, true},
    Plain<Vehicle, kStructIdVehicle, &L::Vehicles, VehicleFields<In>, VehicleFields<Out>>(),
    Plain<VehicleGroup, kStructIdVehicleGroup, &L::VehicleGroups, VehicleGroupFields<In>,
          VehicleGroupFields<Out>>(),
    {kStructIdVertexList, ReadVertexList, nullptr, false},
    {kStructIdObjectAttrib, ReadAttribute, nullptr, false},
};

// Null for an unknown kind makes the caller fail the stream. Without its format there is no
// telling where such a record ends.
const RecordKind* FindRecordKind(int32_t structID) {
  for (const RecordKind& kind : kRecordKinds)
    if (kind.StructID == structID) return &kind;
  return nullptr;
}

// The live children of an entry in the order of the map's list.
std::vector<ObjectMapEntry*> ChildrenInListOrder(const ObjectMapEntry* entry) {
  // The chain of siblings need not follow the order of the map's list, so the children are sorted
  // by their position there: 7, 3 and 5 come out as 3, 5 and 7. Children with equal positions keep
  // their order in the chain.
  std::vector<ObjectMapEntry*> children;
  for (ObjectMapEntry* child = entry->FirstChild; child; child = child->NextSibling)
    if (!child->General.Deleted) children.push_back(child);
  std::stable_sort(children.begin(), children.end(), [](const ObjectMapEntry* a, const ObjectMapEntry* b) {
    return a->ListPosition < b->ListPosition;
  });
  return children;
}

// The header record's values.
template <typename F>
void LibraryHeaderFields(F& io, LibraryFileDetails& library) {
  io.FullHeader(u"General", library.General);
  io.Long(u"DBFileVersion", library.DBFileVersion);
  if (io.Older(kV80300)) io.Text(u"Notes", library.General.Notes);
  if (!io.Older(kV180133))
    io.Text(u"GUID", library.GUID);
  else
    NewGuid(&library.GUID);
  io.Text(u"IDCode", library.IDCode);
  io.Long(u"Version", library.Version);
  // The filed counter is only a starting value on reading. Records read after the header raise it
  // whenever one of them has a higher ID.
  io.Long(u"CurrentIDCounter", library.CurrentIDCounter);
  if (!io.Older(kV420)) {
    io.Long(u"VehicleTypes", library.VehicleTypes);
    if (F::kReading && io.Good()) {
      // The filed users replace the library's own.
      ReleaseUserList(static_cast<User*>(library.Users.Head));
      library.Users = LinkedList();
    }
  } else {
    library.VehicleTypes = 0;
  }
  if (!io.Older(kV701))
    io.Long(u"Region", library.Region);
  else
    library.Region = -2;
}

// The JSON library object's records after its header: the users of "Users",
// then every other record in file order while "ObjectType" values are left.
void ReadJsonRecords(ReadStreamDetails* reader, const char16_t* key, LibraryFileDetails* library) {
  const int32_t usersKind[] = {kStructIdUser};
  JsonStructIDList users;
  ListJsonStructIDs(&users, reader, usersKind, 1);
  void* lastUnit = nullptr;
  while (reader->Status == 1) {
    char16_t itemKey[kJsonKeyChars];
    int32_t kind = 0;
    const int32_t index = NextJsonStructID(&users, reader, itemKey, &kind);
    if (kind == 0) break;
    // Entering the item makes the values that follow come from that one user. The item has to be
    // left again before the next is looked up, or the positions of later reads would be counted
    // within the wrong object.
    EnterStreamArrayItem(reader, itemKey, index);
    ReadLibraryObjectFromStream(reader, key, kind, &lastUnit, library);
    LeaveStreamArrayItem(reader, itemKey, index);
  }
  // Each read of "ObjectType" uses up one value, so the number left falls until the loop ends.
  // lastUnit is kept across the passes, which lets an attribute find the unit read before it.
  while (reader->Status == 1 && CountStreamValuesLeft(reader, u"ObjectType") > 0) {
    int32_t kind = 0;
    if (ReadLongFromStream(reader, u"ObjectType", &kind) != 1) break;
    ReadLibraryObjectFromStream(reader, key, kind, &lastUnit, library);
  }
}

// The please-wait indicator of an open names the library being read.
void ShowLibraryName(const LibraryFileDetails* library) {
  if (!ObjectMapProgressShown()) return;
  char16_t title[256];
  char16_t name[512];
  GetQZCoreString(kLoadingLibraryMessage, title, static_cast<int32_t>(sizeof title), nullptr, nullptr, nullptr,
                  nullptr);
  ExtractUsersLanguageTextFromsChar(library->General.Name, name, static_cast<int32_t>(std::size(name)));
  KillPleaseWaitDialog();
  ShowPleaseWaitDialog(nullptr, title, name, 100, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The body

int32_t ReadLibraryDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t autoload,
                                     LibraryFileDetails* library) {
  if (!reader) return -1;
  // A stream that has already failed gives its status back unchanged, so callers can make several
  // calls in a row and look at the status once at the end.
  if (reader->Status != 1) return reader->Status;
  if (!library) return Fail(reader);
  // A version that is read well but is 0 ends the body here: no records are taken and the library
  // is not validated.
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) == 1 && StreamVersion(reader) == 0)
    return reader->Status;
  CheckLibraryDataVersion(reader);
  if (reader->Status == 1) {
    RemoveObjectMapCaches(library);
    // Lives as long as the loop, since a unit and its attributes are read in separate passes. It
    // starts as null, so an attribute in front of the first unit is dropped.
    void* lastUnit = nullptr;
    while (reader->Status == 1) {
      // JSON bodies hold no end mark: their records end where the kinds do.
      if (reader->Json && CountStreamValuesLeft(reader, u"ObjectType") == 0) break;
      int32_t kind = 0;
      if (ReadLongFromStream(reader, u"ObjectType", &kind) != 1 || kind == 0) break;
      // In binary this record holds only the header, and the others follow in this loop. In JSON
      // the header read also takes the records inside the library object, so usually no kinds are
      // left when the loop comes round again.
      if (kind == kStructIdLibraryFileDetails) {
        ReadLibraryHeaderFromStream(reader, key, autoload, library);
        ShowLibraryName(library);
      } else {
        ReadLibraryObjectFromStream(reader, key, kind, &lastUnit, library);
      }
    }
    // Data below 420 has no trailer, and looking for one would fail a file that is complete.
    if (reader->Status == 1 && StreamVersion(reader) >= kV420)
      ReadStreamTrailer(reader, StreamTrailerKind::Library, kSource);
  }
  if (reader->Status == 1) {
    ValidateLibrary(reader, library);
    // The test uses the file version filed in the library's header, not the data version of the
    // stream. It comes after validation and is skipped when the read failed.
    if (library->DBFileVersion < kFirstFileVersionWithWheelTypes) SetAxleGroupWheelTypes(library);
  } else {
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
  }
  return reader->Status;
}

int32_t WriteLibraryDetailsToStream(WriteStreamDetails* writer, const char16_t* key, LibraryFileDetails* library) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!library) return Fail(writer);
  writer->DataVersion = kCurrentDataVersion;
  WriteLongToStream(writer, u"DataVersion", kCurrentDataVersion);
  WriteLongToStream(writer, u"ObjectType", kStructIdLibraryFileDetails);
  WriteLibraryDataToStream(writer, key, library);
  // The 0 is what ends the reading loop in binary. In JSON the reader stops when no kinds are
  // left, so no end mark is filed.
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", 0);
  return WriteStreamTrailer(writer, StreamTrailerKind::Library);
}

// ---------------------------------------------------------------------------
// The header and the records

int32_t ReadLibraryHeaderFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t,
                                    LibraryFileDetails* library) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!library) return Fail(reader);
  EnterStreamObject(reader, key);
  LibraryIn io(reader, key, library);
  LibraryHeaderFields(io, *library);
  if (reader->Json) {
    // The records lie inside the library object in JSON, so they have to be read before that
    // object is left below.
    ReadJsonRecords(reader, key, library);
    library->JsonRecordRead = 1;
  }
  LeaveStreamObject(reader);
  return reader->Status;
}

int32_t ReadLibraryObjectFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t objectType,
                                    void** lastUnit, LibraryFileDetails* library) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!library) return Fail(reader);
  const RecordKind* kind = FindRecordKind(objectType);
  if (!kind) return Fail(reader);
  LibraryIn io(reader, key, library);
  // For a kind that raises the counter, a counter of 40 and a record with ID 57 leave the counter
  // at 57, while a record with ID 12 leaves it at 40.
  const void* record = kind->Read(io, lastUnit);
  // Numbers handed out later stay above every number read.
  if (record && kind->RaisesCounter)
    library->CurrentIDCounter = std::max(library->CurrentIDCounter, StampOf(record)->ID);
  return reader->Status;
}

int32_t WriteLibraryDataToStream(WriteStreamDetails* writer, const char16_t* key, LibraryFileDetails* library) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!library) return Fail(writer);
  // The map is validated again only if the ID counter has moved since the last validation. This
  // must come before the header is written, as the header and the entries are both filed from the
  // library's present state.
  if (library->CurrentIDCounter != library->ValidatedIDCounter) ValidateObjectMap(library);
  BeginStreamObject(writer, key);
  LibraryOut io(writer, key, library);
  LibraryHeaderFields(io, *library);
  for (const RecordKind& kind : kRecordKinds)
    if (kind.Write && writer->Status == 1) kind.Write(io);
  EndStreamObject(writer);
  return writer->Status;
}

int32_t WriteObjectMapEntryToStream(WriteStreamDetails* writer, const char16_t* key, ObjectMapEntry* entry) {
  if (!writer) return -1;
  // A missing or deleted entry is not an error: nothing is written, and the status of the stream
  // is returned as it stands.
  if (writer->Status != 1 || !entry || entry->General.Deleted) return writer->Status;
  LibraryOut io(writer, key, LibraryOfRecord(entry));
  // Depth first without recursion: a map may be deep.
  std::vector<ObjectMapEntry*> pending{entry};
  while (!pending.empty() && writer->Status == 1) {
    ObjectMapEntry* next = pending.back();
    pending.pop_back();
    WriteLongToStream(writer, u"ObjectType", kStructIdObjectMapEntry);
    ObjectMapEntryFields(io, *next);
    const std::vector<ObjectMapEntry*> children = ChildrenInListOrder(next);
    // Children are pushed in reverse, so the first one is popped next. For A with children B and C
    // the stack holds C, then B, and the file gets A, B, everything below B, and then C. A parent
    // is thus written before its children.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return writer->Status;
}

// ---------------------------------------------------------------------------
// Validation

int32_t ValidateLibrary(ReadStreamDetails* reader, LibraryFileDetails* library) {
  if (!reader) return -1;
  if (!library) return Fail(reader);
  // The map is put in order first, and the later checks run on the result. The check of pilot
  // locations is made only for data below 601, and the status that comes back is the reader's own.
  ValidateObjectMap(library);
  ValidateDatums(library);
  if (StreamVersion(reader) < kV601) ValidatePilotLocations(library);
  ValidateLinkages(library, reader);
  return ValidateExplorerData(reader->Status, library);
}

int32_t ValidateExplorerData(int32_t status, LibraryFileDetails* library) {
  if (status != 1 || !library) return status;
  // The chain of vehicle entries walked below belongs to the map, so the map is brought up to date
  // before the walk starts.
  BringObjectMapUpToDate(library);
  // The spine build's own checks and repairs run once on every vehicle.
  for (ObjectMapEntry* entry = library->FirstVehicleEntry; entry; entry = entry->NextVehicleEntry) {
    if (entry->General.Deleted || entry->ObjectStructID != kStructIdVehicle) continue;
    // The spine is built only for the checks that building it performs and is dropped straight
    // away. A null result means that there is nothing to drop, and the walk goes on with the next
    // vehicle.
    SpineVehicle* spine = nullptr;
    CallService<slot::BuildSpineVehicle>(1, library, entry->General.ID, 1.0, 0, &spine, static_cast<int32_t*>(nullptr),
                                         1);
    if (spine) CallService<slot::DropSpineVehicle>(spine);
  }
  // The status passed in is returned as it was, so a vehicle whose spine could not be built does
  // not make the read fail.
  return status;
}
