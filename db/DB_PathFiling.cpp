// The "Path" record set: the path's head, its display record, what controls
// it, its spine vehicle by value, a private copy of its vehicle's library
// records, its main reports, models, sections, points and 3D clearance
// results, then (binary) the four-value trailer that shows truncation.
//
// The records of a path are filed one after another, each after its
// "ObjectType"; the reader takes them in any order and links models,
// sections and points in the order read. Each record's fields are one
// function template for both directions (DB_Filer.h).
#include "db/DB_PathFiling.h"

#include <algorithm>
#include <cstring>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataVersion.h"
#include "db/DB_FileReadPaths.h"
#include "db/DB_Filer.h"
#include "db/DB_HostData.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_StreamJson.h"
#include "dwg/DWG_Drawing.h"
#include "GlobalVariables.h"
#include "lib_geom.h"
#include "SpineVehicle.h"

namespace {

// Reads and writes one path as a sequence of typed records, and frees its clearance records.
// ReadPathDetailsFromStream empties the path, reads the head and the spine vehicle, lets
// ReadPathRecords dispatch on the record kinds, checks the trailer and has CompletePath derive
// what the stream does not hold. ReadState carries the last model, section, point and body from
// record to record, so the links depend on the order in which WritePathDetailsToStream files them.
// A failure moves the stream's Status away from 1, which ends the loops. The legacy unit offsets
// pass from the display record to the models under PathFilingLock.
constexpr char kSource[] = "..\\db\\DB_PathFiling";

// Data versions at which the layout of a record, or the way a value is derived, changes. Streams
// already written are decoded by these numbers, so a new layout needs a new constant, not a
// changed one.
constexpr int64_t kV305 = 305;
constexpr int64_t kV410 = 410;
constexpr int64_t kV420 = 420;
constexpr int64_t kV601 = 601;
constexpr int64_t kV675 = 675;
constexpr int64_t kV703 = 703;
constexpr int64_t kV750 = 750;
constexpr int64_t kV751 = 751;
constexpr int64_t kV80300 = 80300;
constexpr int64_t kV87500 = 87500;
constexpr int64_t kV88000 = 88000;
constexpr int64_t kV88001 = 88001;
constexpr int64_t kV89501 = 89501;
constexpr int64_t kV90001 = 90001;
constexpr int64_t kV92100 = 92100;
constexpr int64_t kV160029 = 160029;
constexpr int64_t kV180137 = 180137;

constexpr int32_t kBetaPathMessage = 10003;
constexpr int32_t kVerticalClearanceWarningTest = 23;
// Requested drive flags that carry the overturn values.
constexpr int32_t kOverturnDriveFlags = 0x4 | 0x8;
// A ground line's stretches of one list: more than a terrain profile holds.
constexpr int32_t kMaxGroundedSections = 1 << 16;
// Main reports a path takes from a stream: each gets its default
// sub-reports, far more memory than its bytes, so their number is bounded.
constexpr int32_t kMaxMainReportsRead = 256;

// Records of the "ObjectType" sequence that are the path's own.
constexpr int32_t kObjectLibraryHeader = 100;
constexpr int32_t kObjectGuidedTrackVertex = 604;

struct PathLockTag {};

// The pointer lives in a function so that it exists whenever a registration runs, even one made
// during static initialisation. It is null until RegisterPathContentsDropper sets it.
PathContentsDropper& Dropper() {
  static PathContentsDropper dropper = nullptr;
  return dropper;
}

// The legacy path unit offsets that the display record of data below 305
// holds and the model read after it takes; guarded by the path filing lock.
struct LegacyUnitOffsets {
  // Stays true until the whole record set has been read, so that later models of the path can take
  // the offsets as well as the first.
  bool Set = false;
  PathModelUnitOffset Offsets[2] = {};
};
LegacyUnitOffsets& LegacyScratch() {
  static LegacyUnitOffsets scratch;
  return scratch;
}

// Marks the stream as failed and gives the caller its return value in one step. The record loops
// test Status, so they stop without further unwinding.
int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}
int32_t Fail(WriteStreamDetails* writer) {
  writer->Status = -1;
  return -1;
}

// The filer of a path's records: the record's key (under which old values
// are read), the path and the unit count of its vehicle.
template <typename Base>
class PathFiler : public Base {
 public:
  template <typename Stream>
  PathFiler(Stream* stream, const char16_t* key, PathHeader* path) : Base(stream), key_(key), path_(path) {}
  PathHeader* Path() const { return path_; }
  bool Vertical() const { return path_->VerticalClearance != 0; }
  int32_t Units() const { return UnitCountOf(path_); }
  using Base::Dropped;
  using Base::DroppedDouble;
  // Takes a value that newer data no longer holds off the stream, under the record's own key, so
  // that the fields after it are read from their right places.
  int32_t Dropped() { return Base::Dropped(key_); }
  double DroppedDouble() { return Base::DroppedDouble(key_); }

 private:
  const char16_t* key_;
  PathHeader* path_;
};
using PathIn = PathFiler<StreamIn>;
using PathOut = PathFiler<StreamOut>;

// A count that must lie within 0..most: beyond, the read fails (and the
// count is 0). The writer files the value as it is.
int32_t BoundedCount(StreamIn& io, const char16_t* key, int32_t most) {
  // Returning 0 on failure keeps the caller's loop from running at all: with a limit of 6, a filed
  // 7 or -1 fails the stream and yields 0.
  int32_t count = 0;
  io.Long(key, count);
  if (io.Good() && (count < 0 || count > most)) io.Fail();
  return io.Good() ? count : 0;
}

// ---------------------------------------------------------------------------
// The display record

using GraphicBlock = ReportAttribDetails PathGraphicDetails::*;

// Only the read direction uses the settings, which is why the writer can pass null for them.
template <typename F>
void FileAttributes(F& io, const char16_t* key, ReportAttribDetails& block, DrawingSettings* settings) {
  if constexpr (F::kReading)
    ReadReportAttributesFromStream(io.s, key, &block, settings);
  else
    WriteReportAttributesToStream(io.s, key, &block);
}

template <typename F>
void GraphicFields(F& io, PathGraphicDetails& g, DrawingSettings* settings) {
  if (!io.Older(kV80300)) io.Long(u"ZOrder", g.ZOrder);
  io.Long(u"Flags", g.Flags);
  if constexpr (F::kReading) {
    // Each of the two offsets takes nine values here: five that are kept, then a length and three
    // angles that are read and discarded. Skipping any of them would shift the layer name and all
    // that follows.
    if (io.Older(kV305)) {
      // The path unit offsets that newer data keeps in the model.
      LegacyUnitOffsets& scratch = LegacyScratch();
      scratch.Set = true;
      for (PathModelUnitOffset& o : scratch.Offsets) {
        io.Long(u"PathUnitNumber", o.PathUnitNumber);
        io.Long(u"PathUnitOffsetType", o.PathUnitOffsetType);
        io.Length(u"PathUnitOffsetX", o.PathUnitOffsetX);
        io.Length(u"PathUnitOffsetY", o.PathUnitOffsetY);
        io.Length(u"PathUnitOffsetZ", o.PathUnitOffsetZ);
        io.DroppedDouble(u"PathLocationPointLength");
        for (int32_t i = 0; i < 3; ++i) io.DroppedDouble(u"PathLocationPointAngle");
      }
    }
  }
  io.Text(u"LayerName", g.LayerName);
  FileAttributes(io, u"PathAttributes", g.PathAttributes, settings);
  FileAttributes(io, u"ErroredPathAttributes", g.ErroredPathAttributes, settings);
  if (!io.Older(kV80300)) {
    FileAttributes(io, u"WarningSymbolAttributes", g.WarningSymbolAttributes, settings);
    io.Length(u"WarningSymbolHeight", g.WarningSymbolHeight);
    FileAttributes(io, u"PathMaximumAttributes", g.PathMaximumAttributes, settings);
    io.Length(u"PathMaximumTextHeight", g.PathMaximumTextHeight);
    io.Length(u"PathMaximumArrowHeight", g.PathMaximumArrowHeight);
    io.Length(u"PathMaximumMaxRadiusLineLength", g.PathMaximumMaxRadiusLineLength);
  } else {
    // Data this old has no attributes for warning symbols and path maximums, so both borrow the
    // line types of the path. This must come after PathAttributes has been read, or there would be
    // nothing to copy.
    for (ReportAttribDetails* block : {&g.WarningSymbolAttributes, &g.PathMaximumAttributes})
      for (int32_t i = 0; i < 2; ++i) {
        block->Attributes[i].LineType = g.PathAttributes.Attributes[i].LineType;
        block->Attributes[i].LineTypeNumber = g.PathAttributes.Attributes[i].LineTypeNumber;
      }
  }
  FileAttributes(io, u"TowLineAttributes", g.TowLineAttributes, settings);
  FileAttributes(io, u"SectionMarkerAttributes", g.SectionMarkerAttributes, settings);
  FileAttributes(io, u"ModelMarkerAttributes", g.ModelMarkerAttributes, settings);
  FileAttributes(io, u"NoseAttributes", g.NoseAttributes, settings);
  if (F::kReading && io.Older(kV703)) {
    // Sets report flags that data below 703 lacks; it has to follow the attribute reads, which
    // fill the same fields. For the tow line, 0x200 is added first, then 0x100 if 0x1 was set,
    // else 0x1 itself: 0x1 becomes 0x301, and 0 becomes 0x201.
    g.TowLineAttributes.ReportFlags |= 0x200;
    g.PathAttributes.ReportFlags |= 0x200;
    g.NoseAttributes.ReportFlags |= 0x100;
    g.TowLineAttributes.ReportFlags |= (g.TowLineAttributes.ReportFlags & 0x1) ? 0x100 : 0x1;
  }
}

// ---------------------------------------------------------------------------
// Sections and points

template <typename F>
void SectionFields(F& io, PathSection& s) {
  io.Long(u"SectionNumber", s.SectionNumber);
  io.Long(u"StatusFlags", s.StatusFlags);
  io.Long(u"Command", s.Command);
  io.Long(u"StopFlags", s.StopFlags);
  io.Long(u"DriveMode", s.DriveMode);
  io.Long(u"TotalSteps", s.TotalSteps);
  io.Distance(u"TotalLengthInDU", s.TotalLengthInDU);
  io.Long(u"Direction", s.Direction);
  io.Double(u"RequestedSteeringAngle", s.RequestedSteeringAngle);
  io.Double(u"RequestedBearing", s.RequestedBearing);
  io.Distance(u"RequestedRadius", s.RequestedRadius);
  if (!io.Older(kV703)) {
    // The flags are filed ahead of the overturn values because they tell the reader whether those
    // follow. Flags 0x6 share 0x4 with the mask, so six more values come; flags 0x2 share nothing,
    // and the next value is the rear steering or the length.
    io.Long(u"RequestedDriveFlags", s.RequestedDriveFlags);
    if (s.RequestedDriveFlags & kOverturnDriveFlags) {
      io.Distance(u"RequestedSideOverturnInDU", s.RequestedSideOverturnInDU);
      io.Double(u"RequestedSideOverturnGripLineAngle", s.RequestedSideOverturnGripLineAngle);
      io.Point(u"RequestedSideOverturnGripPoint", s.RequestedSideOverturnGripPoint);
      io.Distance(u"RequestedForwardOverturnInDU", s.RequestedForwardOverturnInDU);
      io.Double(u"RequestedForwardOverturnGripLineAngle", s.RequestedForwardOverturnGripLineAngle);
      io.Point(u"RequestedForwardOverturnGripPoint", s.RequestedForwardOverturnGripPoint);
    }
  } else {
    // Older data has one plain number here. 1 and 2 carry over as flags of the same value; other
    // numbers are consumed and leave the flags unset.
    const int32_t old = io.Dropped();
    if (old == 1 || old == 2) s.RequestedDriveFlags = old;
  }
  // Applies to data from 703 up to and including 750. There an overturn flag together with 0x2
  // also implies 0x20: 0x6 becomes 0x26, while 0x4 alone stays as it is. 0x20 lies outside the
  // overturn mask, so the choice of fields made above is not affected.
  if (F::kReading && (s.RequestedDriveFlags & kOverturnDriveFlags) && !io.Older(kV703) && io.Older(kV750 + 1) &&
      (s.RequestedDriveFlags & 0x2))
    s.RequestedDriveFlags |= 0x20;
  if (!io.Older(kV80300))
    io.Double(u"RequestedRearSteering", s.RequestedRearSteering);
  else
    s.RequestedRearSteering = 0;
  io.Distance(u"RequestedLengthInDU", s.RequestedLengthInDU);
  io.Long(u"RequestedUnitA", s.RequestedUnitA);
  io.Long(u"RequestedUnitB", s.RequestedUnitB);
  io.Double(u"RequestedUnitAngle", s.RequestedUnitAngle);
  io.Point(u"RequestedPoint", s.RequestedPoint);
  io.OptionalText(u"Title", s.Title);
  io.OptionalText(u"Comment", s.Comment);
  io.Command(u"ControllingObjectData", s.ControllingObjectData);
  if (!io.Older(kV90001)) {
    // A presence flag: 1 when the line has a vertex, else 0. The offsets and the line itself are
    // in the stream only after a 1, so both directions must test the same variable.
    int32_t line = s.ControllingPLine.FirstVertex ? 1 : 0;
    io.Long(u"Dummy", line);
    if (line != 0) {
      io.Distance(u"ControllingPLineStartOffset", s.ControllingPLineStartOffset);
      io.Distance(u"ControllingPLineEndOffset", s.ControllingPLineEndOffset);
      io.PLine(u"ControllingPLine", s.ControllingPLine);
    }
  }
  // A closing zero that belongs to the section's layout. The reader consumes it and ignores its
  // value; left out, it would be taken for the next ObjectType and end the record set.
  int32_t end = 0;
  io.Long(u"Dummy", end);
}

// One unit's entry of a point: unit u of a vehicle of the path's units (u
// may be the extra entry of data below 410).
template <typename F>
void UnitEntryFields(F& io, UnitLocation& l, int32_t u) {
  io.Double(u"Angle", l.Angle);
  io.Distance(u"EFCutInPtOffset", l.EFCutInPtOffset);
  // This return must stay ahead of SpineUnitOf. Data below 410 has one entry more than the vehicle
  // has units, and for that entry there is no unit to look up.
  if (io.Older(kV410)) {
    io.Point(u"Point", l.Point);
    return;
  }
  const SpineUnit* unit = SpineUnitOf(io.Path(), u);
  // A classification of -1 marks a bogie at that end of the unit. The vehicle has to be read
  // before its points, since these two flags decide which values a point's entry holds.
  const bool frontBogie = unit->AxleClassificationFront == -1;
  const bool rearBogie = unit->AxleClassificationRear == -1;
  if (!io.Older(kV601)) {
    if (frontBogie) io.Double(u"FrontBogieAngle", l.FrontBogieAngle);
    if (rearBogie) io.Double(u"RearBogieAngle", l.RearBogieAngle);
    if (io.Vertical() && !io.Older(kV675)) {
      // Data below 92100 holds three axle heights for a unit, newer data five. The other two keep
      // the values the point was created with.
      const int32_t filed = io.Older(kV92100) ? 3 : 5;
      for (int32_t i = 0; i < filed; ++i) io.Distance(u"AxleHeightAdjustment", l.AxleHeightAdjustment[i]);
    }
  } else if (!io.Older(kV420)) {
    // Between 420 and 600 both angles are filed whatever the unit has. They are read in either
    // case to keep the place in the stream, and stored only where there is a bogie.
    const double front = io.DroppedDouble();
    const double rear = io.DroppedDouble();
    if (frontBogie) l.FrontBogieAngle = front;
    if (rearBogie) l.RearBogieAngle = rear;
  }
  // Only the first unit's position is filed from 410 on. ReadPointRecord has the positions of the
  // others calculated from the angles.
  if (u == 0) io.Point(u"Point", l.Point);
}

template <typename F>
void PointFields(F& io, PathPoint& p, bool first) {
  io.Long(u"StatusFlags", p.StatusFlags);
  io.Distance(u"StepLengthInDU", p.StepLengthInDU);
  io.Double(u"PhysicalSteeringAngle", p.PhysicalSteeringAngle);
  io.Double(u"VirtualSteeringAngle", p.VirtualSteeringAngle);
  if (!io.Older(kV87500)) io.Double(u"VirtualSecondarySteeringAngle", p.VirtualSecondarySteeringAngle);
  if (!io.Older(kV305)) {
    io.Distance(u"DistanceFromStartofPathInDU", p.DistanceFromStartofPathInDU);
    // Data from 305 to 750 has one more value between the distance and the drive mode.
    if (io.Older(kV751)) io.DroppedDouble();
    io.Long(u"DriveModeUsed", p.DriveModeUsed);
  }
  if (!io.Older(kV160029)) io.Long(u"SavedSectionFlags", p.SavedSectionFlags);
  // Later points get their two locations from DerivePointLocations. The first point is filed ahead
  // of the first model, so it has no model to derive them from and carries them itself.
  if (first || io.Older(kV410)) {
    io.Point(u"Location", p.Location[0]);
    io.Point(u"Location", p.Location[1]);
  }
  const int32_t units = io.Units();
  // A vehicle of three units has four entries in data below 410 and three from then on. The
  // point's location array must have room for the extra one.
  const int32_t entries = io.Older(kV410) ? units + 1 : units;
  UnitLocation* locations = UnitLocationsOf(&p);
  for (int32_t u = 0; u < entries && io.Good(); ++u) UnitEntryFields(io, locations[u], u);
}

// The two path locations of a point, from its model: the position of the
// model's path unit, offset by the calculated path location point.
void DerivePointLocations(PathHeader* path, PathPoint* point) {
  const PathModel* model = point->Model;
  const int32_t units = UnitCountOf(path);
  // A point without a model has nothing to derive from. The test for zero units also protects the
  // clamp below, whose upper bound would otherwise be -1 and lie under its lower one.
  if (!model || units == 0) return;
  const UnitLocation* locations = UnitLocationsOf(point);
  for (int32_t d : {kForwards, kReverse}) {
    const CalculatedModelMode* mode = model->Modes[d];
    // A unit number from the file names a unit of this vehicle.
    const int32_t u = std::clamp(model->UnitOffset[d].PathUnitNumber, 0, units - 1);
    // A model without a calculated mode for this direction gives a zero offset, so the location
    // falls on the unit's own point.
    const sPolarPoint offset{mode ? mode->PathLocationPointLength : 0, mode ? mode->PathLocationPointXYAngle : 0, 0, 0};
    OffsetPolarToPoint2D(&locations[u].Point, locations[u].Angle, &offset, &point->Location[d]);
  }
}

// ---------------------------------------------------------------------------
// Clearance results

template <typename F>
void ClearanceDataFields(F& io, PathClearanceData& c) {
  io.ObjectID(u"SurfaceCADObjectID", c.SurfaceCADObjectID);
  io.Point(u"FirstProfileOriginPoint", c.FirstProfileOriginPoint);
  int32_t count = 0;
  if constexpr (F::kReading) {
    // Written under this key; a count beyond the six contours fails.
    count = BoundedCount(io, u"ValidContours", kClearanceContours);
  } else {
    // Finds one more than the highest valid index, not the number of valid contours: with 0 and 3
    // valid the count is 4.
    for (int32_t i = 0; i < kClearanceContours; ++i)
      if (c.Contours[i].Valid) count = i + 1;
    io.Long(u"ValidContours", count);
  }
  // Contours are filed from the highest index down to 0, and GroundLineFields uses the same order
  // for its lists. Both directions share this loop, so a change of order would misread existing
  // data.
  for (int32_t i = count - 1; i >= 0 && io.Good(); --i) {
    io.Long(u"Depth", c.Contours[i].Depth);
    io.Long(u"RGB", c.Contours[i].RGB);
    if constexpr (F::kReading) c.Contours[i].Valid = 1;
  }
}

template <typename F>
void UnitBodyFields(F& io, PathClearanceUnitBody& b) {
  io.Short(u"UnitNo", b.UnitNo);
  io.Double(u"InRangeDistSQRD", b.InRangeDistSQRD);
  io.Double(u"InRangeDist", b.InRangeDist);
  io.Double(u"MidPointOffset", b.MidPointOffset);
}

template <typename F>
void UnitBodyFaceFields(F& io, PathClearanceUnitBodyFace& f) {
  static constexpr const char16_t* kKeys[4] = {u"FaceDefinition[0]", u"FaceDefinition[1]", u"FaceDefinition[2]",
                                               u"FaceDefinition[3]"};
  io.Short(u"FaceNo", f.FaceNo);
  io.Short(u"Side", f.Side);
  for (int32_t i = 0; i < 4; ++i) io.Point(kKeys[i], f.FaceDefinition[i]);
}

// A list of grounded stretches: the count, then each pair of stations.
template <typename F>
void GroundedSectionsFields(F& io, const char16_t* countKey, LinkedList& list) {
  int32_t count = 0;
  if constexpr (F::kReading) {
    count = BoundedCount(io, countKey, kMaxGroundedSections);
  } else {
    // The list is counted first because the reader needs the number before the stretches.
    count = CountLListElements(&list);
    io.Long(countKey, count);
  }
  if constexpr (F::kReading) {
    for (int32_t i = 0; i < count && io.Good(); ++i) {
      auto* section = AllocateRecord<PathCrossSectionGroundedSection>(kStructIdPathCrossSectionGroundedSection,
                                                                        kSource, __LINE__);
      if (!section) return io.Fail();
      // Linked before its stations are read, so that a stretch whose read fails already belongs to
      // the list and is freed along with it.
      AddToLList(section, &list);
      io.Double(u"StartStation", section->StartStation);
      io.Double(u"EndStation", section->EndStation);
    }
  } else {
    for (void* item = list.Head; item && io.Good(); item = HeaderOf(item)->Next) {
      auto* section = static_cast<PathCrossSectionGroundedSection*>(item);
      io.Double(u"StartStation", section->StartStation);
      io.Double(u"EndStation", section->EndStation);
    }
  }
}

// The contour count matters when writing, where the caller passes the value from
// ClearanceContourCount. When reading it is replaced by the filed count, so the reader passes 0.
template <typename F>
void GroundLineFields(F& io, PathClearanceGroundLine& g, int32_t contours) {
  io.Long(u"Flags", g.Flags);
  io.Double(u"ProfileZScale", g.ProfileZScale);
  io.Point(u"StartPt", g.StartPt);
  io.Double(u"Angle", g.Angle);
  io.Double(u"Length", g.Length);
  io.Point(u"EndPt", g.EndPt);
  io.Double(u"PathLineStation", g.PathLineStation);
  io.PLine(u"SurfaceCrossSection", g.SurfaceCrossSection);
  io.PLine(u"SurfaceProfile", g.SurfaceProfile);
  io.PLine(u"VehicleBottomProfile", g.VehicleBottomProfile);
  io.PLine(u"VehicleTopProfile", g.VehicleTopProfile);
  io.Double(u"StartVehicleFaceStation", g.StartVehicleFaceStation);
  io.Double(u"EndVehicleFaceStation", g.EndVehicleFaceStation);
  io.Double(u"MinDistMaxDepth", g.MinDistMaxDepth);
  io.Point(u"MinSurfacePoint", g.MinSurfacePoint);
  io.Point(u"MinVehiclePoint", g.MinVehiclePoint);
  GroundedSectionsFields(io, u"Count", g.GroundedSections);
  int32_t count = contours;
  if constexpr (F::kReading)
    count = BoundedCount(io, u"ValidContours", kClearanceContours);
  else
    io.Long(u"ValidContours", count);
  // One list of stretches for each contour index, highest first. An empty list still files its
  // count of 0; without it the lists after it would move to the wrong contour.
  for (int32_t i = count - 1; i >= 0 && io.Good(); --i)
    GroundedSectionsFields(io, u"SectionsCount", g.ContourSections[i]);
}

// Follows the same rule as the count in ClearanceDataFields, and the two must agree: if only index
// 2 is valid, both give 3, and each ground line files three lists to match the three depths.
int32_t ClearanceContourCount(const PathClearanceData* data) {
  int32_t count = 0;
  for (int32_t i = 0; i < kClearanceContours; ++i)
    if (data->Contours[i].Valid) count = i + 1;
  return count;
}

// ---------------------------------------------------------------------------
// Legacy records

void ReadLegacyAudit(ReadStreamDetails* reader, HostInterfaceData* host) {
  auto* a = AllocateRecord<AuditException>(kStructIdAuditException, kSource, __LINE__);
  if (!a) return static_cast<void>(Fail(reader));
  // The exception hangs in the host data's list from here on, before its fields are read, so a
  // failed read leaves it with an owner.
  a->OwnerStructID = static_cast<int16_t>(kStructIdPathHeader);
  AddToLList(a, &host->AuditResults);
  ReadLongFromStream(reader, u"AuditRef", &a->AuditRef);
  // The data holds two values here, and both have to be consumed. The second one stays in the
  // field.
  ReadLongFromStream(reader, u"AuditRef", &a->AuditRef);
  ReadLongFromStream(reader, u"AuditTestNo", &a->AuditTestNo);
  ReadLongFromStream(reader, u"Flags", &a->Flags);
  ReadLongFromStream(reader, u"ChangedDate", &a->ChangedDate);
  ReadSCharFromStream(reader, u"ResultValues", &a->ResultValues);
  ReadSCharFromStream(reader, u"Justification", &a->Justification);
  ReadSCharFromStream(reader, u"JustifiedBy", &a->JustifiedBy);
  ReadSCharFromStream(reader, u"JustifiedDate", &a->JustifiedDate);
  // Data below 89501 does not file this flag as such; it is inferred when the justification, its
  // author and its date are all present.
  if (StreamVersion(reader) < kV89501 && a->Justification && a->JustifiedBy && a->JustifiedDate) a->Flags |= 0x1;
  ReadSCharFromStream(reader, u"ApprovedBy", &a->ApprovedBy);
  ReadSCharFromStream(reader, u"ApprovedDate", &a->ApprovedDate);
  ReadSCharFromStream(reader, u"Comments", &a->Comments);
  ReadSCharFromStream(reader, u"Computer", &a->Computer);
}

// The head of data below 88001, before "VerticalClearance".
void ReadLegacyHeadStart(ReadStreamDetails* reader, const char16_t* key, HostInterfaceData* h) {
  int32_t id = 0;
  ReadLongFromStream(reader, u"ID", &id);
  // A negative ID makes the message appear unless the beta setting is on. Reading goes on in both
  // cases.
  if (reader->Status == 1 && id < 0 && !(::Settings && ::Settings->Beta)) PrintMessageById(kBetaPathMessage, nullptr, nullptr);
  // The sign is dropped: -57 becomes 57. INT32_MIN has no positive counterpart in 32 bits, so
  // std::abs cannot take it and the largest value is used instead.
  h->ID = id == INT32_MIN ? INT32_MAX : std::abs(id);
  ReadVersionDataFromStream(reader, u"VersionData", &h->Version);
  ReadUnitFromStream(reader, u"DrawingUnits", &h->DrawingUnits);
  ReadDistanceFromStream(reader, u"DBUnitToDwgDistanceFactor", &h->DBUToDUFactorDistance);
  ReadDoubleFromStream(reader, u"UnitToDUFactor", &h->UnitToDUFactor);
  // The stream holds a 32-bit value while the field is 16 bits wide, so it is read into a local
  // and then narrowed.
  int32_t layering = 0;
  ReadLongFromStream(reader, u"LayeringConvention", &layering);
  h->LayeringConvention = static_cast<int16_t>(layering);
  h->LevelNumber = 0;
  // Below 420 there is no level in the stream, and the 0 set above stands.
  if (StreamVersion(reader) >= kV420) ReadLongFromStream(reader, u"LevelNumber", &h->LevelNumber);
  if (StreamVersion(reader) >= kV88000) {
    ReadLongFromStream(reader, u"SurfaceFlags", &h->SurfaceFlags);
    int32_t dropped = 0;
    ReadLongFromStream(reader, key, &dropped);
  }
}

// The texts of data below 88001, after "ControllingObjectData".
void ReadLegacyHeadTexts(ReadStreamDetails* reader, HostInterfaceData* h) {
  ReadOptionalSCharFromStream(reader, u"Title", &h->Title);
  ReadOptionalSCharFromStream(reader, u"Comment", &h->Comment);
  // The caller comes here for data below 88001, so this singles out the one version that has these
  // two texts. Read for other data, they would swallow the values that follow.
  if (StreamVersion(reader) == kV88000) {
    ReadSCharFromStream(reader, u"Draftsman", &h->Draftsman);
    ReadSCharFromStream(reader, u"StatusText", &h->StatusText);
  }
  ConvertSpaceRunsToLineBreaks(reader, &h->Comment);
  ConvertSpaceRunsToLineBreaks(reader, &h->Description);
}

// ---------------------------------------------------------------------------
// Reading

// What the reader keeps from one record to the next.
struct ReadState {
  PathModel* Model = nullptr;      // read last
  PathSection* Section = nullptr;  // read last
  // The last point read after the latest section. The next section takes it as its start point, so
  // a section begins where the points before it ended; the first section gets the path's first
  // point that way.
  PathPoint* PointSinceSection = nullptr;
  PathClearanceUnitBody* Body = nullptr;
  void* LastUnit = nullptr;  // the library unit read last (attributes join it)
  int32_t Recalculate = 0;
};

// Frees the records of a path that a read replaces, and gives it a new pool
// library and an empty spine vehicle of `units` units.
int32_t EmptyPath(PathHeader* path) {
  // With a registered dropper the old contents are freed whatever they are. Without one, a path
  // that still holds records is refused, because overwriting its pointers would leak them.
  PathContentsDropper drop = Dropper();
  if (drop) {
    drop(path);
  } else if (path->Points.Head || path->Sections.Head || path->Models.Head || path->SpineVehicle ||
             path->VehicleData || path->MainReports.Head || path->ClearanceData) {
    return -1;  // nothing here can free them
  }
  // The release comes before the clearing, which would otherwise wipe the pointers to what has to
  // be freed. After it, fields that the stream does not hold start from zero.
  ReleasePathGraphics(&path->Graphics);
  std::memset(&path->Graphics, 0, sizeof path->Graphics);
  DropHostInterfaceData(&path->HostData);
  // Both the result and the pointer are tested, because the vehicle and the record readers use
  // this library without testing it again.
  if (CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &path->VehicleData) != 1 ||
      !path->VehicleData)
    return -1;
  return 1;
}

// Allocates the vehicle with its units in one block sized by their number. EmptyPath must have run
// before, since the new library becomes the vehicle's parent.
int32_t NewSpineVehicle(PathHeader* path, int32_t units) {
  auto* vehicle =
      static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, SpineVehicleBytes(units), kSource, __LINE__));
  if (!vehicle) return -1;
  vehicle->Header.Parent = path->VehicleData;
  vehicle->NumberOfSpines = units;
  path->SpineVehicle = vehicle;
  return 1;
}

void ReadModelRecord(ReadStreamDetails* reader, PathHeader* path, ReadState& state) {
  auto* model = AllocateRecord<PathModel>(kStructIdPathModel, kSource, __LINE__);
  if (!model) return static_cast<void>(Fail(reader));
  model->Header.Parent = path;
  // Has to be found out before the model is linked; afterwards the list is no longer empty.
  const bool firstModel = path->Models.Head == nullptr;
  AddToLList(model, &path->Models);
  state.Model = model;
  ReadPathModelFromStream(reader, u"Path", path, model, &state.Recalculate);
  PathPoint* first = FirstPoint(path);
  // The first point comes ahead of the first model in the stream and so was read without one. It
  // is given the first model here, unless it already has one.
  if (firstModel && first && !first->Model) first->Model = model;
}

void ReadSectionRecord(ReadStreamDetails* reader, const char16_t* key, PathHeader* path, ReadState& state) {
  PathSection* section = CallService<slot::CreatePathSection>(path, static_cast<PathSection*>(nullptr),
                                                              static_cast<PathPoint*>(nullptr));
  if (!section) return static_cast<void>(Fail(reader));
  // Taken and then cleared, so that the same point cannot become the start of the following
  // section too. It is null when no point came between two sections.
  section->StartPoint = state.PointSinceSection;
  section->Model = state.Model;
  // The writer walks a model's sections from FirstSection for as long as they belong to that
  // model. Sections therefore have to follow their model directly and stay together in the list.
  if (state.Model && !state.Model->FirstSection) state.Model->FirstSection = section;
  state.Section = section;
  state.PointSinceSection = nullptr;
  PathIn io(reader, key, path);
  SectionFields(io, *section);
}

void ReadPointRecord(ReadStreamDetails* reader, const char16_t* key, PathHeader* path, ReadState& state) {
  // Tested before the new point is requested, since the answer depends on the list as it was. It
  // must match the writer's test in WritePointRecord, or the two locations are read where there
  // are none.
  const bool first = path->Points.Head == nullptr;
  PathPoint* point = CallService<slot::GetFreePathPoint>(path, state.Section);
  if (!point) return static_cast<void>(Fail(reader));
  point->Model = state.Model;
  point->Section = state.Section;
  state.PointSinceSection = point;
  PathIn io(reader, key, path);
  PointFields(io, *point, first);
  // Data below 410 files the position of each unit and both locations, so nothing remains to be
  // calculated. After a failed read the angles may be incomplete and are not used.
  if (reader->Status != 1 || io.Older(kV410)) return;
  // The unit positions must exist before the locations are derived, because DerivePointLocations
  // offsets from the position of the model's path unit.
  CallService<slot::CalculateSpinePointsFromAngles>(path, point, 0);
  if (!first) DerivePointLocations(path, point);
}

void ReadClearanceRecord(ReadStreamDetails* reader, const char16_t* key, int32_t kind, PathHeader* path,
                         ReadState& state) {
  PathIn io(reader, key, path);
  PathClearanceData* data = path->ClearanceData;
  switch (kind) {
    case kStructIdPathClearanceData: {
      // A new head replaces the results read so far, so a path ends up with one set of clearance
      // data even if the stream holds several heads.
      CallService<slot::DropPathClearanceData>(path);
      data = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, kSource, __LINE__);
      if (!data) return static_cast<void>(Fail(reader));
      data->Header.Parent = path;
      path->ClearanceData = data;
      // The body read last belonged to the results just dropped. Faces that come before a new body
      // must not be added to it.
      state.Body = nullptr;
      ClearanceDataFields(io, *data);
      return;
    }
    case kStructIdPathClearanceUnitBody: {
      auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, kSource, __LINE__);
      if (!body) return static_cast<void>(Fail(reader));
      // The fields are read even when there is nothing to attach the body to, because its values
      // must leave the stream before the next ObjectType can be read.
      UnitBodyFields(io, *body);
      if (data) {
        AddToLList(body, &data->UnitBodies);
        state.Body = body;
      } else {
        ReleasePathClearanceUnitBody(body);  // no clearance data to join
        ReleaseMemory(body, kSource, __LINE__);
      }
      return;
    }
    case kStructIdPathClearanceUnitBodyFace: {
      auto* face = AllocateRecord<PathClearanceUnitBodyFace>(kStructIdPathClearanceUnitBodyFace, kSource, __LINE__);
      if (!face) return static_cast<void>(Fail(reader));
      UnitBodyFaceFields(io, *face);
      // A face belongs to the body read last, as the writer files faces right behind their body. A
      // face without a body is read and then released; it holds no lists, so freeing its own
      // memory is enough.
      if (data && state.Body)
        AddToLList(face, &state.Body->Faces);
      else
        ReleaseMemory(face, kSource, __LINE__);
      return;
    }
    default: {
      auto* line = AllocateRecord<PathClearanceGroundLine>(kStructIdPathClearanceGroundLine, kSource, __LINE__);
      if (!line) return static_cast<void>(Fail(reader));
      // The 0 is a placeholder for the contour count, which the read direction takes from the
      // stream.
      GroundLineFields(io, *line, 0);
      if (data) {
        AddToLList(line, &data->GroundLines);
      } else {
        ReleasePathClearanceGroundLine(line);
        ReleaseMemory(line, kSource, __LINE__);
      }
      return;
    }
  }
}

bool RoomForAReport(ReadStreamDetails* reader, const PathHeader* path) {
  // Counted before a report is allocated: with 256 in the list, the next one fails the read.
  // Current and legacy reports share this limit because both end up in MainReports.
  if (CountLListElements(&path->MainReports) < kMaxMainReportsRead) return true;
  Fail(reader);
  return false;
}

void ReadMainReportRecord(ReadStreamDetails* reader, PathHeader* path) {
  if (!RoomForAReport(reader, path)) return;
  auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kSource, __LINE__);
  if (!report) return static_cast<void>(Fail(reader));
  report->Header.Parent = path;
  AddToLList(report, &path->MainReports);
  ReadMainReportFromStream(reader, kPathMainReportKey, report, path->HostData.DrawingSettings, path);
}

void ReadLegacyReportRecord(ReadStreamDetails* reader, PathHeader* path) {
  if (!RoomForAReport(reader, path)) return;
  auto* legacy = AllocateRecord<ReportDetails>(kStructIdReportDetails, kSource, __LINE__);
  if (!legacy) return static_cast<void>(Fail(reader));
  DrawingSettings* settings = path->HostData.DrawingSettings;
  // Old reports are read into a temporary record and then converted, so the path itself only holds
  // the current form.
  ReadReportDetailsFromStream(reader, u"DrawingSettings", legacy, settings);
  if (reader->Status == 1) {
    auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kSource, __LINE__);
    if (report) {
      report->Header.Parent = path;
      AddToLList(report, &path->MainReports);
      CopyOldReportToMainReport(settings, path, report, legacy);
    } else {
      Fail(reader);
    }
  }
  // Runs after success and failure alike, since the temporary record is owned here. Returning
  // earlier once it is allocated would leak it.
  ReleaseReportDetails(&legacy);
}

void ReadGuidedTrackVertex(ReadStreamDetails* reader, ReadState& state) {
  if (!state.Section) {
    // Nothing to add it to: its three values are passed over.
    double dropped = 0;
    for (int32_t i = 0; i < 3; ++i) ReadDoubleFromStream(reader, u"Point", &dropped);
    return;
  }
  sPoint point{};
  if (ReadPointFromStream(reader, u"Point", &point) != 1) return;
  // Each vertex takes its own bytes of the stream: no count to bound.
  if (!sPLine::Add(&state.Section->ControllingPLine, &point)) Fail(reader);
}

void ReadPathRecords(ReadStreamDetails* reader, const char16_t* key, PathHeader* path, ReadState& state) {
  while (reader->Status == 1) {
    // A JSON record set has no end mark: its records end where the kinds do.
    if (reader->Json && CountStreamValuesLeft(reader, u"ObjectType") == 0) break;
    int32_t kind = 0;
    // In binary data a kind of 0 is the writer's end mark. A failed read leaves through the same
    // exit, and the caller tells the two apart by Status.
    if (ReadLongFromStream(reader, u"ObjectType", &kind) != 1 || kind == 0) break;
    switch (kind) {
      case kObjectLibraryHeader:
        ReadLibraryHeaderFromStream(reader, u"VehicleData", 0, path->VehicleData);
        break;
      case kStructIdPathModel:
        ReadModelRecord(reader, path, state);
        break;
      case kStructIdPathSection:
        ReadSectionRecord(reader, key, path, state);
        break;
      case kStructIdPathPoint:
        ReadPointRecord(reader, key, path, state);
        break;
      case kStructIdPathClearanceData:
      case kStructIdPathClearanceUnitBody:
      case kStructIdPathClearanceUnitBodyFace:
      case kStructIdPathClearanceGroundLine:
        ReadClearanceRecord(reader, key, kind, path, state);
        break;
      case kStructIdAuditException:
        ReadLegacyAudit(reader, &path->HostData);
        break;
      case kStructIdReportDetails:
        ReadLegacyReportRecord(reader, path);
        break;
      case kStructIdMainReport:
        ReadMainReportRecord(reader, path);
        break;
      case kObjectGuidedTrackVertex:
        ReadGuidedTrackVertex(reader, state);
        break;
      default:
        // Kinds that are not the path's own go to its library copy. LastUnit is handed in by
        // address so that attributes read in a later record can still find the unit they belong
        // to.
        ReadLibraryObjectFromStream(reader, u"VehicleData", kind, &state.LastUnit, path->VehicleData);
        break;
    }
  }
}

// The steps after a good read.
void CompletePath(ReadStreamDetails* reader, PathHeader* path, const ReadState& state) {
  LibraryFileDetails* library = path->VehicleData;
  const int64_t version = StreamVersion(reader);
  // A first map entry without a linked record shows that the entries have not been matched to the
  // library's records yet. This is done before the calculations below.
  if (library->ObjectMap.Head && !static_cast<ObjectMapEntry*>(library->ObjectMap.Head)->MappedRecord)
    ValidateObjectMap(library);
  // Data below 305 lacks these values. The unit extents are calculated first, then the values of
  // the models, and RecalculatePath follows once both are there.
  if (version < kV305) {
    CallService<slot::CalculateSpineUnitExtents>(path);
    for (PathModel* model = FirstModel(path); model; model = NextModel(model))
      CallService<slot::CalculateModelValues>(path, model);
  }
  ValidateLibrary(reader, library);
  if (version < kV420) SetSpineVehicleOverallSize(path->SpineVehicle);
  // Status is tested again because ValidateLibrary is given the reader and may have changed it.
  // State.Recalculate is filled by the model reader, so one model can ask for the whole path to be
  // recalculated.
  if (reader->Status == 1 && (version < kV305 || state.Recalculate))
    CallService<slot::RecalculatePath>(path, FirstSection(path), 1, 0, 0, 0);
  DrawingSettings* settings = path->HostData.DrawingSettings;
  if (!settings) return;
  // Animations refer to paths by ID. Entries that carry this path's ID get their pointer here, now
  // that the path has been read; entries for other IDs are left alone.
  for (void* a = settings->Animations.Head; a; a = HeaderOf(a)->Next)
    for (void* p = static_cast<Animation*>(a)->Paths.Head; p; p = HeaderOf(p)->Next) {
      auto* entry = static_cast<AnimationPath*>(p);
      if (entry->PathID == path->HostData.ID) entry->Path = path;
    }
}

// ---------------------------------------------------------------------------
// Writing

void WritePointRecord(WriteStreamDetails* writer, const char16_t* key, PathHeader* path, PathPoint* point) {
  WriteLongToStream(writer, u"ObjectType", kStructIdPathPoint);
  PathOut io(writer, key, path);
  // Being first is judged by position in the path and decides whether the two locations are filed,
  // which mirrors the empty-list test in ReadPointRecord.
  PointFields(io, *point, point == FirstPoint(path));
}

void WriteClearance(WriteStreamDetails* writer, const char16_t* key, PathHeader* path) {
  PathClearanceData* data = path->ClearanceData;
  // Results that the service does not confirm as valid are left out altogether, and the path is
  // then read back without clearance data.
  if (!data || CallService<slot::PathClearanceDataIsValid>(path) != 1) return;
  PathOut io(writer, key, path);
  WriteLongToStream(writer, u"ObjectType", kStructIdPathClearanceData);
  ClearanceDataFields(io, *data);
  for (void* b = data->UnitBodies.Head; b && writer->Status == 1; b = HeaderOf(b)->Next) {
    auto* body = static_cast<PathClearanceUnitBody*>(b);
    WriteLongToStream(writer, u"ObjectType", kStructIdPathClearanceUnitBody);
    UnitBodyFields(io, *body);
    // Faces are filed directly behind their body and before the next one. They carry no reference
    // to it, so this order is what lets the reader attach them.
    for (void* f = body->Faces.Head; f && writer->Status == 1; f = HeaderOf(f)->Next) {
      WriteLongToStream(writer, u"ObjectType", kStructIdPathClearanceUnitBodyFace);
      UnitBodyFaceFields(io, *static_cast<PathClearanceUnitBodyFace*>(f));
    }
  }
  // Worked out once from the clearance data and passed to each line, so that the lines file as
  // many lists as the head files depths.
  const int32_t contours = ClearanceContourCount(data);
  for (void* g = data->GroundLines.Head; g && writer->Status == 1; g = HeaderOf(g)->Next) {
    WriteLongToStream(writer, u"ObjectType", kStructIdPathClearanceGroundLine);
    GroundLineFields(io, *static_cast<PathClearanceGroundLine*>(g), contours);
  }
}

// Empties a list whose items own nothing further; the faces of a unit body are freed through it as
// well. An item is unlinked before its memory goes, and the loop then starts again from the new
// head.
void ReleaseGroundedList(LinkedList* list) {
  while (list->Head) {
    void* item = list->Head;
    RemoveFromList(item);
    ReleaseMemory(item, kSource, __LINE__);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

platform::CriticalSection& PathFilingLock() { return platform::KeptCriticalSection<PathLockTag>(); }

// Has to be called before a path that already holds records is read again, because EmptyPath
// refuses such a path while no dropper is set.
void RegisterPathContentsDropper(PathContentsDropper dropper) { Dropper() = dropper; }

bool TakeLegacyPathUnitOffsets(PathModelUnitOffset offsets[2]) {
  platform::ScopedLock lock(PathFilingLock());
  LegacyUnitOffsets& scratch = LegacyScratch();
  // False means that the display record did not come from data below 305; the caller's offsets are
  // then left untouched. A successful call does not clear the values, so they can be taken again
  // for the next model.
  if (!scratch.Set) return false;
  offsets[0] = scratch.Offsets[0];
  offsets[1] = scratch.Offsets[1];
  return true;
}

int32_t WritePathGraphicDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                        const PathGraphicDetails* graphics) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!graphics) return Fail(writer);
  BeginStreamObject(writer, key);
  StreamOut io(writer);
  // The cast is there because one template serves both directions and takes a record it can fill.
  // The settings are null since writing attributes does not use them.
  GraphicFields(io, const_cast<PathGraphicDetails&>(*graphics), nullptr);
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadPathGraphicDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, PathGraphicDetails* graphics,
                                         DrawingSettings* settings) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!graphics) return Fail(reader);
  // ReadPathDetailsFromStream already holds this lock when it calls here, so the lock must let the
  // same thread enter again. Called on its own, the function still guards the legacy offsets that
  // GraphicFields may store.
  platform::ScopedLock lock(PathFilingLock());
  // Comes before the fields are read, so that what the stream holds has the last word.
  SetPathGraphicsAttribTypeFlags(graphics);
  EnterStreamObject(reader, key);
  StreamIn io(reader);
  GraphicFields(io, *graphics, settings);
  LeaveStreamObject(reader);
  return reader->Status;
}

int32_t WritePathPointsToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader* path, PathPoint* point) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  // No path or no point means nothing to file and counts as success. A path without a spine
  // vehicle is a failure instead, as a point's layout depends on its units.
  if (!path || !point) return 1;
  if (!path->SpineVehicle) return Fail(writer);
  WritePointRecord(writer, key, path, point);
  return writer->Status;
}

int32_t ReadPathDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, PathHeader* path) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!path) return Fail(reader);
  // The version comes first, since the layout of the rest depends on it.
  if (ReadDataVersionFromStream(reader, &path->HostData) != 1) return reader->Status;
  platform::ScopedLock lock(PathFilingLock());
  // Offsets left from an earlier path must not reach the models of this one.
  LegacyScratch() = {};
  const int64_t version = StreamVersion(reader);
  // A failure here is recorded in Status rather than returned, so the function still passes the
  // cleanup and the log entry at its end.
  if (EmptyPath(path) != 1) Fail(reader);
  if (version >= kV88001)
    ReadHostDataFromStream(reader, key, &path->HostData, kStructIdPathHeader);
  else if (reader->Status == 1)
    ReadLegacyHeadStart(reader, key, &path->HostData);
  // Has to be known before the points are read, because it decides whether their entries hold axle
  // heights. Data below 601 does not file it.
  if (version >= kV601) ReadLongFromStream(reader, u"VerticalClearance", &path->VerticalClearance);
  ReadPathGraphicDetailsFromStream(reader, u"Graphics", &path->Graphics, path->HostData.DrawingSettings);
  ReadCommandDetailsFromStream(reader, u"ControllingObjectData", &path->ControllingObjectData);
  if (version < kV88001 && reader->Status == 1) ReadLegacyHeadTexts(reader, &path->HostData);
  int32_t units = 0;
  ReadSpineUnitCountFromStream(reader, &units);
  // The vehicle is one block sized by its unit count, so the count is read on its own before the
  // vehicle's fields.
  if (reader->Status == 1 && NewSpineVehicle(path, units) != 1) Fail(reader);
  ReadSpineVehicleFromStream(reader, key, path);
  ReadState state;
  if (reader->Status == 1) {
    // The caches describe the entry list as it is now, and the records that follow will add to it.
    // They are dropped first and rebuilt when the map is validated.
    RemoveObjectMapCaches(path->VehicleData);
    path->ScratchPoint = CallService<slot::GetFreeFloatingPathPoint>(path);
    // Up to and including 180137, the warning symbols of a path with vertical clearance all get
    // this test number in place of the one they were read with.
    if (version <= kV180137 && path->VerticalClearance)
      for (void* w = path->HostData.WarningSymbols.Head; w; w = HeaderOf(w)->Next)
        static_cast<WarningSymbol*>(w)->TestID = kVerticalClearanceWarningTest;
    ReadPathRecords(reader, key, path, state);
  }
  // Read before CompletePath, so that a truncated set is found before anything is calculated from
  // it. Data below 420 has no trailer.
  if (reader->Status == 1 && version >= kV420) ReadStreamTrailer(reader, StreamTrailerKind::PathOrParkingRow, kSource);
  if (reader->Status != 1)
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
  else
    CompletePath(reader, path, state);
  // Cleared on success and failure, so that a model read later outside a path does not pick up
  // these offsets.
  LegacyScratch() = {};
  return reader->Status;
}

int32_t WritePathDetailsToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader* path) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!path || !path->SpineVehicle) return Fail(writer);
  WriteHostDataToStream(writer, u"HostData", &path->HostData);
  WriteLongToStream(writer, u"VerticalClearance", path->VerticalClearance);
  WritePathGraphicDetailsToStream(writer, u"Graphics", &path->Graphics);
  WriteCommandDetailsToStream(writer, u"ControllingObjectData", &path->ControllingObjectData);
  WriteSpineVehicleToStream(writer, key, path);
  WriteLongToStream(writer, u"ObjectType", kObjectLibraryHeader);
  // The library header record is written in both cases. A path without a library files an empty
  // temporary one, which is closed again right after.
  if (path->VehicleData) {
    WriteLibraryDataToStream(writer, u"VehicleData", path->VehicleData);
  } else {
    LibraryFileDetails* empty = nullptr;
    CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &empty);
    WriteLibraryDataToStream(writer, u"VehicleData", empty);
    CloseLibraryDatabase(nullptr, &empty);
  }
  for (void* r = path->MainReports.Head; r && writer->Status == 1; r = HeaderOf(r)->Next) {
    WriteLongToStream(writer, u"ObjectType", kStructIdMainReport);
    WriteMainReportToStream(writer, kPathMainReportKey, static_cast<const MainReport*>(r));
  }
  PathPoint* first = FirstPoint(path);
  // The first point goes ahead of the models. The reader then has it at hand as the start point of
  // the first section and gives it the first model when that arrives.
  if (first) WritePointRecord(writer, key, path, first);
  for (PathModel* model = FirstModel(path); model && writer->Status == 1; model = NextModel(model)) {
    WriteLongToStream(writer, u"ObjectType", kStructIdPathModel);
    WritePathModelToStream(writer, u"Path", path, model);
    // Stops at the first section of another model, which is filed under its own model in the outer
    // loop.
    for (PathSection* section = model->FirstSection; section && section->Model == model && writer->Status == 1;
         section = NextSection(section)) {
      WriteLongToStream(writer, u"ObjectType", kStructIdPathSection);
      PathOut io(writer, key, path);
      SectionFields(io, *section);
      // Starts behind the first point, which has been filed already. The whole point list is
      // searched for each section, so points are grouped by section in the stream and keep their
      // list order within it; the cost grows with sections times points.
      for (PathPoint* point = first ? NextPoint(first) : nullptr; point && writer->Status == 1;
           point = NextPoint(point))
        if (point->Section == section) WritePointRecord(writer, key, path, point);
    }
  }
  WriteClearance(writer, key, path);
  // The zero ends the loop in ReadPathRecords. JSON gets none, as its reader stops when no
  // ObjectType values are left.
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", 0);
  return WriteStreamTrailer(writer, StreamTrailerKind::PathOrParkingRow);
}

// ---------------------------------------------------------------------------
// Clearance records

void ReleasePathClearanceUnitBody(PathClearanceUnitBody* body) {
  // Frees what the body holds but not the body itself, which the caller unlinks and releases. The
  // same division holds for ReleasePathClearanceGroundLine.
  if (!body) return;
  ReleaseGroundedList(&body->Faces);
}

void ReleasePathClearanceGroundLine(PathClearanceGroundLine* line) {
  if (!line) return;
  // The four lines are members of the record, so only their contents are dropped here; the
  // record's memory goes with the caller's release.
  for (sPLine* pline :
       {&line->SurfaceCrossSection, &line->SurfaceProfile, &line->VehicleBottomProfile, &line->VehicleTopProfile})
    sPLine::Drop(pline);
  ReleaseGroundedList(&line->GroundedSections);
  for (LinkedList& list : line->ContourSections) ReleaseGroundedList(&list);
  for (LinkedList* list : {&line->SectionProfiles, &line->SpareProfiles}) {
    while (list->Head) {
      // These profiles own a line of their own, so ReleaseGroundedList would not do: the section
      // has to be dropped before the profile's memory is released.
      auto* profile = static_cast<PathClearanceVehicleProfile*>(list->Head);
      RemoveFromList(profile);
      sPLine::Drop(&profile->Section);
      ReleaseMemory(profile, kSource, __LINE__);
    }
  }
}

void ReleasePathClearanceRecords(PathClearanceData* data) {
  if (!data) return;
  // Empties both lists and leaves the data record itself to the caller. A body or line is
  // unlinked, then emptied, then released; released first, its faces or profiles could no longer
  // be reached.
  while (data->UnitBodies.Head) {
    auto* body = static_cast<PathClearanceUnitBody*>(data->UnitBodies.Head);
    RemoveFromList(body);
    ReleasePathClearanceUnitBody(body);
    ReleaseMemory(body, kSource, __LINE__);
  }
  while (data->GroundLines.Head) {
    auto* line = static_cast<PathClearanceGroundLine*>(data->GroundLines.Head);
    RemoveFromList(line);
    ReleasePathClearanceGroundLine(line);
    ReleaseMemory(line, kSource, __LINE__);
  }
}
