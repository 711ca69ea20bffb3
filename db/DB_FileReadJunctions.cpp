// Filing of junctions (see DB_FileReadJunctions.h). The reader and the
// writer are one walk over the record, instantiated once with an input and
// once with an output side, so that they cannot drift apart: each value is
// named once, with the first DataVersion that carries it. What only older
// data carries is read at its place and converted or dropped; the writer of
// an older version files it from the record where it can and as zeros where
// it cannot.
#include "db/DB_FileReadJunctions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "JunctionItems.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataVersion.h"
#include "db/DB_HostData.h"
#include "db/DB_JunctionRecords.h"
#include "db/DB_StreamJson.h"
#include "dwg/DWG_Drawing.h"

namespace {

// Passed with the line number to the allocating, copying and releasing calls and to the event log,
// so that an entry there can be traced to its call site.
constexpr char kSource[] = "..\\db\\DB_FileReadJunctions";

// Counts of values kept in fixed slots: the surplus up to this many is read
// past; more is taken for corrupt data.
constexpr int32_t kMaxFiledCount = 1000;
// Legacy records past the first 32 are still read, so that the stream stays in step, but they are
// not stored in an arm.
constexpr int32_t kLegacyFastestLines = 32;
// Two bits, 0x400 and 0x800. HudValues masks with them on both sides, so the remaining display
// bits are neither filed nor taken from a file.
constexpr int32_t kArmFlagsKept = 0xC00;  // of an arm's display flags
// Leaves out the top four bits: they are masked off on writing and again on reading, so a junction
// just read has them clear.
constexpr int32_t kArcadyFiledFlags = 0x0FFFFFFF;
// WriteJunction clears this bit in the live record and not in a copy, so a save changes the
// junction it files.
constexpr int32_t kJunctionFlagsClearedOnWrite = 0x200000;
// Together 0x180000. The bits may stand in a file, but an arm just read starts without them
// whatever was filed.
constexpr int32_t kArmCalculationFlagsClearedOnRead = 0x80000 | 0x100000;
constexpr int32_t kDesignVehicleClearedOnRead = 0x100000;
// Must be set after the filed display flags have been masked, since neither mask is meant to
// decide over it. Arm sets it as its last step, RoundaboutBody right behind its own mask.
constexpr int32_t kHudRebuild = 0x2;
constexpr int32_t kArmFlags2BlendAtDeviation = 0x80;
// The place of the slip-lane bit in data before 160027. Arm moves it over to Flags while reading.
constexpr int32_t kArmFlags2SlipLanes = 0x200;
constexpr int32_t kArmFlagsIslandCrossing = 0x8;
// Assigned after a good read of the visibility options, but only added to the word after a failed
// one.
constexpr int32_t kOptionTreeFlagsAfterRead = 0x8;
constexpr int32_t kJunctionKindFunctions = 904;

// Callbacks for the conversions of older data that need geometry from elsewhere, shared by the
// whole process. Each is null until it is registered, and the code tests the pointer before every
// call, so a conversion without its callback is passed over.
JunctionStreamServices gServices{};

// ---------------------------------------------------------------------------
// The two sides of the walk. Each names a value by key and field; Skip...
// reads a value of older data and drops it, or writes a zero in its place.

struct In {
  // A compile-time constant, so that "if constexpr" removes the reader's conversions from the
  // writer's instantiation altogether. Several of them would not compile there, since they hand a
  // ReadStreamDetails on.
  static constexpr bool kReading = true;
  ReadStreamDetails* s;
  // The version the walk branches on, without a sign. From(x) includes x and Below(x) leaves it
  // out, so the two split the versions with no gap and no overlap.
  int64_t v;
  // The loops over filed counts test this on each round, so that a large count from a broken
  // stream does not keep them running once the status has left 1.
  bool ok() const { return s->Status == 1; }
  bool From(int64_t x) const { return v >= x; }
  bool Below(int64_t x) const { return v < x; }
  // Overwrites whatever status stands. A caller that judges a value just read should ask ok()
  // first, as SlotCount does, or an earlier and more telling status is lost.
  void Fail() { s->Status = -1; }
  void Long(const char16_t* k, int32_t& x) { ReadLongFromStream(s, k, &x); }
  void Short(const char16_t* k, int16_t& x) { ReadShortFromStream(s, k, &x); }
  void Byte(const char16_t* k, uint8_t& x) { ReadByteFromStream(s, k, &x); }
  // The record keeps a byte where the stream wants a bool. The local starts from the field, so the
  // field keeps its truth value if the read leaves the local alone, and the result is exactly 0 or
  // 1: a field of 5 comes back as 1.
  void Bool(const char16_t* k, uint8_t& x) {
    bool b = x != 0;
    ReadBoolFromStream(s, k, &b);
    x = b ? 1 : 0;
  }
  void Double(const char16_t* k, double& x) { ReadDoubleFromStream(s, k, &x); }
  void Dist(const char16_t* k, double& x) { ReadDistanceFromStream(s, k, &x); }
  void Point(const char16_t* k, sPoint& p) { ReadPointFromStream(s, k, &p); }
  // The target may hold vertices already, from the arm's creation or from an earlier read into the
  // same scratch record. They are dropped first, so that the filed line replaces them.
  void PLine(const char16_t* k, sPLine& p) {
    DropsPLineVertexList(&p);
    ReadPLineFromStream(s, k, &p);
  }
  void Text(const char16_t* k, sChar*& t) { ReadSCharFromStream(s, k, &t); }
  void String(const char16_t* k, char16_t* buffer, int32_t capacity) { ReadStringFromStream(s, k, buffer, capacity); }
  void Lines(const char16_t* k, LinkedList& l) { ReadLinesFromStream(s, k, &l, kStructIdPolylineItem); }
  void ObjectID(const char16_t* k, CADObjectIdentifier& id) { ReadCADObjectIDFromStream(s, k, &id); }
  // The read cannot be left out even though the value is not wanted: the values behind it would
  // then be taken from the wrong place.
  void SkipLong(const char16_t* k) {
    int32_t x = 0;
    Long(k, x);
  }
  void SkipDouble(const char16_t* k) {
    double x = 0;
    Double(k, x);
  }
  void SkipDist(const char16_t* k) {
    double x = 0;
    Dist(k, x);
  }
  void SkipPoint(const char16_t* k) {
    sPoint p{};
    Point(k, p);
  }
  // Unlike the other skipped values a polyline owns a vertex list, so what was read must be
  // dropped again before the local goes out of scope.
  void SkipPLine(const char16_t* k) {
    sPLine p;
    ReadPLineFromStream(s, k, &p);
    DropsPLineVertexList(&p);
  }
};

// Carries the same member names as In, so that one template body compiles against either. The
// parameters are const references: the writer cannot change the record through these calls, and a
// literal such as the 0 in SkipLong can be bound.
struct Out {
  static constexpr bool kReading = false;
  WriteStreamDetails* s;
  // The absolute value of the writer's DataVersion, since a beta build files it negative: -190010
  // has to compare as 190010. It is 64 bits wide so that taking the absolute value cannot
  // overflow.
  int64_t v;
  bool ok() const { return s->Status == 1; }
  bool From(int64_t x) const { return v >= x; }
  bool Below(int64_t x) const { return v < x; }
  void Fail() { s->Status = -1; }
  void Long(const char16_t* k, const int32_t& x) { WriteLongToStream(s, k, x); }
  void Short(const char16_t* k, const int16_t& x) { WriteShortToStream(s, k, x); }
  void Byte(const char16_t* k, const uint8_t& x) { WriteByteToStream(s, k, x); }
  void Bool(const char16_t* k, const uint8_t& x) { WriteBoolToStream(s, k, x != 0); }
  void Double(const char16_t* k, const double& x) { WriteDoubleToStream(s, k, x); }
  void Dist(const char16_t* k, const double& x) { WriteDistanceToStream(s, k, x); }
  void Point(const char16_t* k, const sPoint& p) { WritePointToStream(s, k, &p); }
  void PLine(const char16_t* k, const sPLine& p) { WritePLineToStream(s, k, &p, false); }
  void Text(const char16_t* k, sChar* const& t) { WriteSCharToStream(s, k, t); }
  // The capacity matters to the reader only. It stands here unnamed so that both sides can be
  // called alike.
  void String(const char16_t* k, const char16_t* buffer, int32_t) { WriteStringToStream(s, k, buffer); }
  void Lines(const char16_t* k, const LinkedList& l) { WriteLinesToStream(s, k, &l); }
  void ObjectID(const char16_t* k, const CADObjectIdentifier& id) { WriteCADObjectIDToStream(s, k, &id); }
  // Here "skip" means that a zero is filed: the older layout has a value at this place, and
  // leaving it out would shift everything behind it.
  void SkipLong(const char16_t* k) { Long(k, 0); }
  void SkipDouble(const char16_t* k) { Double(k, 0.0); }
  void SkipDist(const char16_t* k) { Dist(k, 0.0); }
  void SkipPoint(const char16_t* k) { Point(k, sPoint{}); }
  // An sPLine without vertices stands in for a line the record no longer has.
  void SkipPLine(const char16_t* k) { PLine(k, sPLine{}); }
};

// Stands for a whole grip record that older data files and the junction no longer keeps. Its four
// values have to match Grip in order and type, or the walk falls out of step with such data.
template <typename S>
void SkipGrip(S& s) {
  s.SkipLong(u"Active");
  s.SkipPoint(u"Point");
  s.SkipPoint(u"Associate");
  s.SkipDouble(u"Angle");
}

// Used for the two grips of the junction's own display, which are still kept. The grips of arms,
// signs and crown values go through SkipGrip.
template <typename S>
void Grip(S& s, cHeadUpDisplayGrip& g) {
  s.Long(u"Active", g.Active);
  s.Point(u"Point", g.Point);
  s.Point(u"Associate", g.Associate);
  s.Double(u"Angle", g.Angle);
}

// A count of records that fill fixed slots: the writer's count as given,
// the reader's refused when negative or beyond any sane surplus.
template <typename S>
int32_t SlotCount(S& s, const char16_t* key, int32_t count) {
  // The by-value parameter doubles as the buffer. When writing it goes out and is returned
  // unchanged; when reading the caller's number is replaced by the filed one, so what the caller
  // passes then does not matter.
  s.Long(key, count);
  if constexpr (S::kReading) {
    // Returns without Fail(), so that the status the stream already has is kept.
    if (!s.ok()) return 0;
    // A count of 1000 is accepted, 1001 or -1 makes the data corrupt. The accepted count may still
    // exceed the caller's array, so every caller has to compare its index with its own number of
    // slots and read the surplus past.
    if (count < 0 || count > kMaxFiledCount) {
      s.Fail();
      return 0;
    }
  }
  return count;
}

double LengthScale(const Junction* j) { return CorvaldCadEntity::LengthScale(j); }
// A length in metres as a drawing distance: the metres times 1000000, times the junction's own
// scale. Without a junction the scale is 1, so 5 metres give 5000000. The defaults for older data
// are made with it.
double Metres(const Junction* j, double m) { return m * 1000000.0 * (j ? LengthScale(j) : 1.0); }

// ---------------------------------------------------------------------------
// Arm sub-records

template <typename S>
void Crossing(S& s, JunctionArmCrossing& c) {
  // The order of the calls is the layout of the file. A value may be added at any place, but it
  // needs a From() test with its first version, or all older data is read out of step from there
  // on.
  s.Long(u"Flags", c.Flags);
  s.Long(u"Type", c.Type);
  s.Long(u"LineType", c.LineType);
  s.Long(u"Colour", c.Colour);
  s.Dist(u"Offset", c.Offset);
  s.Dist(u"Width", c.Width);
  s.Double(u"Angle", c.Angle);
  s.PLine(u"InnerLine", c.InnerLine);
  s.PLine(u"OuterLine", c.OuterLine);
  s.Point(u"InnerGripPoint", c.InnerGripPoint);
  s.Point(u"OuterGripPoint", c.OuterGripPoint);
  s.Point(u"AngleGripPoint", c.AngleGripPoint);
}

// The layout serves the rumble strip and the speed striping of an arm, and for data before 160007
// also two further sets that Arm reads into a scratch record.
template <typename S>
void StripeSet(S& s, JunctionArmStripeSet& set) {
  s.Long(u"Flags", set.Flags);
  s.Long(u"Type", set.Type);
  s.Long(u"Colour", set.Colour);
  s.Dist(u"OuterOffset", set.OuterOffset);
  s.Dist(u"OuterSpacing", set.OuterSpacing);
  s.Dist(u"InnerOffset", set.InnerOffset);
  s.Dist(u"InnerSpacing", set.InnerSpacing);
  s.Dist(u"Length", set.Length);
  // Before 160007 the filed Length is read but not used: it is replaced by the distance between
  // the offsets. An outer offset of 50 and an inner one of 20 give 30. Both offsets must have been
  // read by now.
  if constexpr (S::kReading)
    if (s.Below(160007)) set.Length = set.OuterOffset - set.InnerOffset;
  s.Double(u"Angle", set.Angle);
  // The stripes carry a count because a set need not fill its slots. When reading, UsedStripes is
  // merely a placeholder that the filed count replaces.
  const int32_t n = SlotCount(s, u"Stripes", JunctionArmStripeSet::UsedStripes(&set));
  for (int32_t i = 0; i < n && s.ok(); ++i) {
    // Stripes past the record's slots are read and dropped, so that data with more of them still
    // opens.
    if (i < kArmStripes)
      s.PLine(u"StripeAlignment", set.Stripes[i]);
    else
      s.SkipPLine(u"StripeAlignment");
  }
  s.Long(u"StripeDisabledMap0", set.StripeDisabledMap0);
  s.Long(u"StripeDisabledMap1", set.StripeDisabledMap1);
  // Grip points that data before 180146 files for each set. There are always five, with no count
  // in front, so the number here is part of the old layout.
  if (s.Below(180146))
    for (int32_t i = 0; i < 5; ++i) s.SkipPoint(u"StripeGripPoints");
}

// Arm calls this for data from 160019 on. The record grew in several steps, and the newer groups
// stand in the middle of it and not at its end, which is why the version tests are spread over the
// walk.
template <typename S>
void SlipLane(S& s, JunctionArmSlipLane& l) {
  s.Long(u"SlipLaneType", l.General.SlipLaneType);
  if (s.Below(160022)) s.SkipDist(u"RoadWidth");
  s.Dist(u"InnerLaneWidth", l.General.InnerLaneWidth);
  s.Dist(u"OuterLaneWidth", l.General.OuterLaneWidth);
  // Versions 160019 to 160021 end the record after the two lane widths. Going on would take the
  // arm's next values for slip-lane values.
  if (s.Below(160022)) return;
  s.Long(u"EntryNewLaneNumber", l.Entry.EntryNewLaneNumber);
  s.Long(u"ExitNewLaneNumber", l.Exit.ExitNewLaneNumber);
  s.Dist(u"EntryDecelerationRegionLength", l.Entry.EntryDecelerationRegionLength);
  s.Double(u"EntryOuterFlareLengthRatio", l.Entry.EntryOuterFlareLengthRatio);
  s.Dist(u"EntryGapLength", l.Entry.EntryGapLength);
  // One field under two keys, whose meaning changed at 180143: the older value is measured from
  // the other end of the alignment. It is stored as filed here, and RoundaboutBody turns it round
  // once all arms are read.
  s.Dist(s.Below(180143) ? u"EntryDistanceToBlendPoint" : u"EntryDistanceFromRoundel", l.Entry.EntryDistanceFromRoundel);
  s.Dist(u"EntryInnerFlareRadius", l.Entry.EntryInnerFlareRadius);
  s.Dist(u"EntryOuterFlareRadius", l.Entry.EntryOuterFlareRadius);
  if (s.From(160030)) s.Double(u"EntryInnerTaperLengthRatio", l.Entry.EntryInnerTaperLengthRatio);
  s.Bool(u"EntryAdjustCurbOffsetWithFlare", l.Entry.EntryAdjustCurbOffsetWithFlare);
  // The curve values stand between the entry and the exit values in the file, not behind them, so
  // this block cannot be moved.
  if (s.From(160023)) {
    JunctionArmSlipLaneCurve& c = l.Curve;
    s.Dist(u"InnerCurbOffset", c.InnerCurbOffset);
    s.Dist(u"OuterCurbOffset", c.OuterCurbOffset);
    s.Dist(u"EntryRadius", c.EntryRadius);
    s.Dist(u"MiddleRadius", c.MiddleRadius);
    s.Dist(u"ExitRadius", c.ExitRadius);
    s.Dist(u"EntryIslandRadius", c.EntryIslandRadius);
    s.Dist(u"ExitIslandRadius", c.ExitIslandRadius);
    s.Dist(u"EntryIslandWidth", c.EntryIslandWidth);
    s.Dist(u"ExitIslandWidth", c.ExitIslandWidth);
    s.Dist(u"MaxIslandWidth", c.MaxIslandWidth);
    s.Bool(u"hasSlipLaneIsland", c.hasSlipLaneIsland);
  }
  s.Dist(u"ExitAccelerationRegionLength", l.Exit.ExitAccelerationRegionLength);
  s.Double(u"ExitOuterFlareLengthRatio", l.Exit.ExitOuterFlareLengthRatio);
  s.Dist(u"ExitGapLength", l.Exit.ExitGapLength);
  // Changes its meaning at 180143 as the entry value does. It is converted with the alignment
  // length of the arm whose preceding entry arm this one is.
  s.Dist(s.Below(180143) ? u"ExitDistanceToBlendPoint" : u"ExitDistanceFromRoundel", l.Exit.ExitDistanceFromRoundel);
  s.Dist(u"ExitInnerFlareRadius", l.Exit.ExitInnerFlareRadius);
  s.Dist(u"ExitOuterFlareRadius", l.Exit.ExitOuterFlareRadius);
  if (s.From(160030)) s.Double(u"ExitInnerTaperLengthRatio", l.Exit.ExitInnerTaperLengthRatio);
  s.Bool(u"ExitAdjustCurbOffsetWithFlare", l.Exit.ExitAdjustCurbOffsetWithFlare);
  if (s.From(180136)) {
    JunctionArmSlipLaneElevations& e = l.Elevations;
    s.Dist(u"MiddleElevationAdjustment", e.MiddleElevationAdjustment);
    s.Dist(u"EntryElevationAdjustment", e.EntryElevationAdjustment);
    s.Dist(u"EntryElevationAdjustmentOffset", e.EntryElevationAdjustmentOffset);
    s.Dist(u"ExitElevationAdjustment", e.ExitElevationAdjustment);
    s.Dist(u"ExitElevationAdjustmentOffset", e.ExitElevationAdjustmentOffset);
    s.Dist(u"EntryTranstionDistance", e.EntryTranstionDistance);
    s.Double(u"EntryRegionCrossSlope", e.EntryRegionCrossSlope);
    s.Dist(u"EntryCurveTranstionDistance", e.EntryCurveTranstionDistance);
    s.Double(u"EntryCurveCrossSlope", e.EntryCurveCrossSlope);
    s.Double(u"MiddleCurveCrossSlope", e.MiddleCurveCrossSlope);
    s.Dist(u"ExitTranstionDistance", e.ExitTranstionDistance);
    s.Double(u"ExitRegionCrossSlope", e.ExitRegionCrossSlope);
    s.Dist(u"ExitCurveTranstionDistance", e.ExitCurveTranstionDistance);
    s.Double(u"ExitCurveCrossSlope", e.ExitCurveCrossSlope);
  }
}

// Only the values that every filed corner shares. The centres are left to SplitterIsland, because
// their number differs between the corners.
template <typename S>
void IslandCorner(S& s, JunctionIslandCorner& c) {
  s.Dist(u"OffsetA", c.OffsetA);
  s.Dist(u"OffsetB", c.OffsetB);
  s.Dist(u"FilletRadius", c.FilletRadius);
}

// The island's kerbs and crossing as data from 92100 on file them.
template <typename S>
void IslandKerbsAndCrossing(S& s, JunctionArmSplitterIsland& i) {
  s.Dist(u"IslandLength", i.IslandLength);
  s.Dist(u"EntryRadius", i.EntryKerb.Radius);
  s.Dist(u"ExitRadius", i.ExitKerb.Radius);
  s.Dist(u"ICDRadius", i.ICDKerb.Radius);
  s.PLine(u"KerbLine0", i.KerbLine0);
  s.PLine(u"KerbLine1", i.KerbLine1);
  JunctionIslandCrossing& c = i.Crossing;
  s.Long(u"Type", c.Type);
  s.Long(u"Flags", c.Flags);
  s.Dist(u"RefugeWidth", c.RefugeWidth);
  s.Dist(u"KerbOffset", c.KerbOffset);
  s.Dist(u"KerbFilletRadius", c.KerbFilletRadius);
  // Added in the middle of the crossing record by 160013. For data before that the three radii
  // keep what the arm was created with.
  if (s.From(160013)) {
    s.Dist(u"EntryCornerRadius", c.EntryCornerRadius);
    s.Dist(u"InternalCornerRadius", c.InternalCornerRadius);
    s.Dist(u"ExternalCornerRadius", c.ExternalCornerRadius);
  }
  s.PLine(u"OuterLine", c.OuterLine);
  s.PLine(u"InnerLine", c.InnerLine);
  // No count is filed for these two arrays, so their lengths are part of the format: resizing
  // either one would need a version test of its own.
  for (sPoint& p : c.IntersectPoints) s.Point(u"IntersectPoint", p);
  for (sPoint& p : c.RefugePoints) s.Point(u"RefugePoint", p);
}

// The record holds four corners but the file only three corner records. The first two carry one
// centre each, the third carries the centres of corners 2 and 3.
template <typename S>
void SplitterIsland(S& s, JunctionArm& arm) {
  JunctionArmSplitterIsland& i = arm.SplitterIsland;
  s.Long(u"Flags", i.Flags);
  for (int32_t corner = 0; corner < 2; ++corner) {
    IslandCorner(s, i.Corners[corner]);
    // The number is filed for form. What is read into this local is not used: the two points
    // behind it are taken whatever it says.
    int32_t centres = 1;
    s.Long(u"NumberOfCenters", centres);
    s.Point(u"Centre", i.Corners[corner].Centre);
    // The corner record has room for two points. With a single centre the second one is zero on
    // writing and dropped on reading.
    s.SkipPoint(u"point");
  }
  IslandCorner(s, i.Corners[2]);
  int32_t centres = 2;
  s.Long(u"NumberOfCenters", centres);
  s.Point(u"Centre1", i.Corners[2].Centre);
  s.Point(u"Centre2", i.Corners[3].Centre);
  // Corners 2 and 3 share the offsets of the one filed record, so corner 3 gets them from corner
  // 2.
  if constexpr (S::kReading) {
    i.Corners[3].OffsetA = i.Corners[2].OffsetA;
    i.Corners[3].OffsetB = i.Corners[2].OffsetB;
  }
  // Data before 92100 has a radius and a line for each of the three kerbs and nothing of the
  // crossing. Later data files the three radii together, followed by two kerb lines and the
  // crossing.
  if (s.Below(92100)) {
    for (JunctionIslandKerb* kerb : {&i.EntryKerb, &i.ExitKerb, &i.ICDKerb}) {
      s.Dist(u"Radius", kerb->Radius);
      s.PLine(u"KerbLine", kerb->Line);
    }
  } else {
    IslandKerbsAndCrossing(s, i);
  }
  // Older data has an island crossing only where the arm's flag asks for
  // one, also data that filed no crossing at all (the new arm's crossing
  // came from its standard).
  if constexpr (S::kReading)
    if (s.Below(190001) && !(arm.Flags & kArmFlagsIslandCrossing)) i.Crossing.Type = 0;
}

// Walked once for the entry side and once for the exit side. Both share this layout, so a change
// here moves the file position twice in each arm.
template <typename S>
void IntersectPoints(S& s, JunctionArmIntersectPoints& p) {
  s.Point(u"PointA", p.PointA);
  s.Point(u"PointAArcCentre", p.PointAArcCentre);
  // These two points were put between the arc centre of A and point B, so the test has to stand
  // here and not at the end.
  if (s.From(89501)) {
    s.Point(u"PointF1", p.PointF1);
    s.Point(u"PointH1", p.PointH1);
  }
  s.Point(u"PointB", p.PointB);
  s.Point(u"PointBArcCentre", p.PointBArcCentre);
  s.Point(u"OuterETWICDIntersect", p.OuterETWICDIntersect);
  s.Point(u"YieldOuterETWIntersect", p.YieldOuterETWIntersect);
  s.Point(u"PointF", p.PointF);
  s.Point(u"PointG1", p.PointG1);
  s.Point(u"PointH", p.PointH);
  s.Point(u"YieldRoadCentreIntersect", p.YieldRoadCentreIntersect);
  // From 190004 on the outer points follow one another. Data from 89502 to 190003 mixes them with
  // inner points, in the order inner, outer 0, inner, outer 1, so every first point of a pair is
  // passed over.
  if (s.From(89502)) {
    if (s.From(190004)) {
      for (sPoint& arc : p.OuterArcPoints) s.Point(u"OuterArcPoints", arc);
    } else {
      for (int32_t pair = 0; pair < 2; ++pair) {
        s.SkipPoint(u"InnerArcPoints");
        s.Point(u"OuterArcPoints", p.OuterArcPoints[pair]);
      }
    }
  }
  if (s.Below(190004)) s.SkipDouble(u"AngleFromPointF");
  // Both branches file the same four flare and angle values but in a different order:
  // CentreLineTangent comes first from 102000 on and third before. They cannot be merged into one
  // sequence.
  if (s.From(102000)) {
    s.Double(u"CentreLineTangent", p.CentreLineTangent);
    s.Dist(u"EffectiveFlareLength", p.EffectiveFlareLength);
    s.Dist(u"SharpnessOfFlare", p.SharpnessOfFlare);
    s.Double(u"EntryAngle", p.EntryAngle);
    s.Dist(u"Radius", p.Radius);
    s.Point(u"Centre", p.Centre);
    s.Point(u"ArcStart", p.ArcStart);
    s.Point(u"ArcMid", p.ArcMid);
    s.Point(u"ArcEnd", p.ArcEnd);
  } else {
    s.Dist(u"EffectiveFlareLength", p.EffectiveFlareLength);
    s.Dist(u"SharpnessOfFlare", p.SharpnessOfFlare);
    s.Double(u"CentreLineTangent", p.CentreLineTangent);
    s.Double(u"EntryAngle", p.EntryAngle);
  }
  if (s.From(89501)) {
    s.Short(u"FlareLane", p.FlareLane);
    s.Point(u"FlareLaneStartPoint", p.FlareLaneStartPoint);
    s.Point(u"FlareLaneTaperStartPoint", p.FlareLaneTaperStartPoint);
  }
  // Two grips that closed the record until 190005.
  if (s.Below(190005)) {
    SkipGrip(s);
    SkipGrip(s);
  }
}

// The last four values of the older form are results that the lane no longer keeps, so they are
// read past.
template <typename S>
void Lane(S& s, JunctionArmLane& lane) {
  s.PLine(u"CalculatedAlignment", lane.CalculatedAlignment);
  s.PLine(u"LaneMarkingLine", lane.LaneMarkingLine);
  s.Long(u"Flags", lane.Flags);
  s.Dist(u"ArrowDistanceAlongCentre", lane.ArrowDistanceAlongCentre);
  if (s.Below(190003)) {
    s.SkipPoint(u"IntersectPoint");
    s.SkipDouble(u"IntersectAngle");
    s.SkipDist(u"FlareLaneLength");
    s.SkipDist(u"flareLaneTaperLength");
  }
}

// Several of these windows have an end as well as a start: ShortInnerLine, for example, exists
// only in 160012 to 190000. When a line is retired its Skip call must stay, with a Below() test
// for the first version without it.
template <typename S>
void CalculatedLines(S& s, JunctionArmCalculatedLines& l) {
  if (s.Below(160010)) s.SkipDist(u"KerbOffset");
  if (s.Below(190009)) s.SkipPLine(u"InnerLine");
  s.PLine(u"OuterDefinitionLine", l.OuterDefinitionLine);
  s.PLine(u"YieldLine", l.YieldLine);
  s.PLine(u"InnerDefinitionLine", l.InnerDefinitionLine);
  s.PLine(u"CentreLine", l.CentreLine);
  if (s.From(160012)) {
    if (s.Below(190001)) s.SkipPLine(u"ShortInnerLine");
    s.PLine(u"OuterCurbLine", l.OuterCurbLine);
  }
  if (s.From(160028)) {
    s.PLine(u"SlipLaneInnerDefinitionLine", l.SlipLaneInnerDefinitionLine);
    s.PLine(u"SlipLaneOuterDefinitionLine", l.SlipLaneOuterDefinitionLine);
    s.PLine(u"SlipLaneIslandCurbLine", l.SlipLaneIslandCurbLine);
    s.Point(u"SLPointA", l.SLPointA);
    s.Point(u"SLPointAC", l.SLPointAC);
    s.Point(u"SLPointTS", l.SLPointTS);
    s.Point(u"SLPointTE", l.SLPointTE);
    s.Point(u"SLPointMerge", l.SLPointMerge);
    s.Point(u"SLJoinArcCentre", l.SLJoinArcCentre);
    s.Point(u"SLMiddleArcCentre", l.SLMiddleArcCentre);
    // Data from 160028 to 180209 has the slip-lane points without this one. RoundaboutBody has it
    // worked out by a service after the arms are bound.
    if (s.From(180210)) s.Point(u"SLMiddleArcStart", l.SLMiddleArcStart);
    if (s.From(190008)) {
      s.Point(u"SLPointGL", l.SLPointGL);
      s.Point(u"SLPointFE", l.SLPointFE);
      s.Point(u"SLMiddleIslandFillet", l.SLMiddleIslandFillet);
    }
  }
  // The lanes are filed for all slots, used or not, with no count in front. The array lengths are
  // therefore part of the format, for the slip lanes below as well.
  for (JunctionArmLane& lane : l.Lanes) Lane(s, lane);
  if (s.From(180139))
    for (JunctionArmLane& lane : l.SlipLaneLanes) Lane(s, lane);
  if (s.From(90002)) {
    s.Double(u"YieldLineAngle", l.YieldLineAngle);
    if (s.Below(190008)) s.SkipDist(u"YieldLineRadius");
  }
}

// A fastest-line record; the legacy form of older data names its entry arm
// slot, which entrySlot receives.
template <typename S>
void FastestLine(S& s, JunctionArmFastestLineMinRadius& f, int32_t* entrySlot) {
  // The legacy form is met only when reading, through ReadLegacyFastestLines: Arm files these
  // records from 180206 on, and the writer of an older version files an empty list instead.
  if (s.Below(180206)) {
    s.SkipLong(u"EnableDisplay");
    // With no slot to receive it, the entry arm is still read into this local to keep the stream
    // in step. Otherwise the local starts from the caller's value, so a caller that passes -1 can
    // tell that nothing was read.
    int32_t entry = entrySlot ? *entrySlot : 0;
    s.Long(u"EntryArm", entry);
    if (entrySlot) *entrySlot = entry;
    s.SkipLong(u"EntryLane");
  }
  s.Long(u"ExitArm", f.ExitArm);
  if (s.Below(180206)) {
    s.SkipLong(u"ExitLane");
    s.SkipLong(u"CirculatoryLane");
  }
  s.Double(u"MaxSpeedAtMinRadius", f.MaxSpeedAtMinRadius);
  s.Dist(u"MinRadius", f.MinRadius);
  s.Point(u"MinRadiusPoint", f.MinRadiusPoint);
  // Legacy records have no centre, so the field keeps what the caller put there: zero in
  // ReadLegacyFastestLines.
  if (s.From(180206)) s.Point(u"MinRadiusCentre", f.MinRadiusCentre);
  s.PLine(u"Path", f.Path);
}

template <typename S>
void HudDataValue(S& s, HUDDataValue& h) {
  // The flag word is filed whole from 102000 on. Before that a single bit of it was filed, further
  // down, as 0 or 1.
  if (s.From(102000)) s.Long(u"Flags", h.Flags);
  s.Long(u"ValueType", h.ValueType);
  s.Double(u"Value", h.Value);
  s.Long(u"Colour", h.Colour);
  if (s.Below(102000)) {
    // Reduces the word to its 0x8 bit, so flags of 0x0B are filed as 1. On reading, a 1 sets the
    // bit and a 0 leaves the word as it is.
    int32_t legacy = (h.Flags & 0x8) ? 1 : 0;
    s.Long(u"temp", legacy);
    if constexpr (S::kReading)
      if (legacy) h.Flags |= 0x8;
  }
  s.Double(u"PercentFill", h.PercentFill);
  s.String(u"DisplayText", h.DisplayText, kHudDataTextUnits + 1);
}

// A path record of fixed size. HudValues relies on that when it reads surplus records into a
// scratch one to get past them.
template <typename S>
void PathRadius(S& s, JunctionArmPathRadius& p) {
  s.Bool(u"Active", p.Active);
  s.Dist(u"Radius", p.Radius);
  s.Double(u"Speed", p.Speed);
  s.Point(u"Centre", p.Centre);
  s.Point(u"Point", p.Point);
  s.Bool(u"CalcCentre", p.CalcCentre);
  s.Point(u"DisplayCentre", p.DisplayCentre);
}

template <typename S>
void HudValues(S& s, JunctionArm& arm) {
  JunctionArmHUDValues& h = arm.HUDValues;
  cHeadUpDisplay& d = arm.HeadUpDisplay;
  if (s.From(90100)) {
    // Worked on in a local so that a save does not strip the other bits from the live display.
    int32_t flags = d.HudFlags & kArmFlagsKept;
    s.Long(u"Flags", flags);
    // Replaces the whole word, so bits outside the mask are gone after a read. Arm adds the
    // rebuild bit afterwards for that reason.
    if constexpr (S::kReading) d.HudFlags = flags & kArmFlagsKept;
    s.Double(u"Ratio", d.Ratio);
    s.Double(u"OffsetAngle", d.OffsetAngle);
    s.Double(u"ZoomLevel", d.ZoomLevel);
    if (s.From(103000)) s.Double(u"Rotation", d.Rotation);
  }
  s.Double(u"V", h.V);
  s.Double(u"E", h.E);
  s.Double(u"L", h.L);
  s.Double(u"R", h.R);
  s.Double(u"D", h.D);
  s.Double(u"PHI", h.PHI);
  s.Bool(u"ExitOnly", h.ExitOnly);
  // From 90002 on the results are full records with colour, fill and text; PCU joined them at
  // 92200. Older data has bare numbers for four of them.
  if (s.From(90002)) {
    HudDataValue(s, h.LOS);
    HudDataValue(s, h.RFC);
    HudDataValue(s, h.Queue);
    HudDataValue(s, h.Delay);
    if (s.From(92200)) HudDataValue(s, h.PCU);
  } else {
    // The older form files this result as an integer, so its fraction is lost: 3.7 goes out as 3.
    // The key "temp" is used for three different values here, and only their order tells them
    // apart.
    int32_t los = TruncatedToInt32(h.LOS.Value);
    s.Long(u"temp", los);
    s.Double(u"Value.dVal", h.RFC.Value);
    s.Double(u"Value.dVal", h.Queue.Value);
    s.Double(u"Value.dVal", h.Delay.Value);
    int32_t rfcFlag = (h.RFC.Flags & 0x8) ? 1 : 0;
    s.Long(u"temp", rfcFlag);
    s.Long(u"temp", h.LOS.Colour);
    if constexpr (S::kReading) {
      h.LOS.Value = los;
      // Like the legacy flag in HudDataValue, a filed 1 sets the bit and a 0 does not clear it.
      if (rfcFlag) h.RFC.Flags |= 0x8;
    }
  }
  // The results a drawing was filed with are the last the capacity program
  // reported for the arm: they show again when it is opened, as they did
  // when it was saved, until the link reports anew (the word itself is not
  // filed).
  if constexpr (S::kReading) h.ResultsPresent = 1;
  s.Double(u"FastestLineSpeed", h.FastestLineSpeed);
  if (s.From(92000)) {
    s.Dist(u"x", d.Location.x);
    s.Dist(u"y", d.Location.y);
    // The file holds only x and y, so z is set here and cannot keep an earlier value.
    if constexpr (S::kReading) d.Location.z = 0;
    s.Dist(u"FastestLineRadius", h.FastestLineRadius);
    // The record always files its six paths: any count of six or less,
    // also one below zero, has the six records behind it.
    int32_t n = kArmPathRecords;
    s.Long(u"Paths", n);
    if constexpr (S::kReading) {
      // A filed 0 or -1 still reads the six records. A 9 reads nine, the last three into scratch,
      // and 1001 is refused as corrupt. SlotCount cannot be used here, since it would refuse the
      // negative count.
      if (n <= kArmPathRecords) {
        n = kArmPathRecords;
      } else if (n > kMaxFiledCount) {
        s.Fail();
        n = 0;
      }
    }
    for (int32_t i = 0; i < n && s.ok(); ++i) {
      if (i < kArmPathRecords) {
        PathRadius(s, h.Paths[i]);
      } else {
        JunctionArmPathRadius scratch{};
        PathRadius(s, scratch);
      }
    }
  } else {
    // Two distances that stood in each arm before 92000 and are not kept for the arm.
    s.SkipDist(u"FastestLineThreshold");
    s.SkipDist(u"FastestLineWarning");
  }
  // The system clock in milliseconds at the moment of reading. It is not filed, so it tells when
  // this arm was loaded and not when it was saved.
  if constexpr (S::kReading)
    h.ReadTime = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
}

// One crown value with the wrapping of older data: a flag word in front until 180142 and a grip
// behind until 180203. Version 180141 has flag, value and grip, 180150 has value and grip, and
// 180203 the value alone. "length" selects whether the value is filed as a distance or as a plain
// number.
template <typename S>
void CrownValue(S& s, const char16_t* key, double& value, bool length) {
  if (s.Below(180142)) s.SkipLong(u"Flags");
  if (length)
    s.Dist(key, value);
  else
    s.Double(key, value);
  if (s.Below(180203)) SkipGrip(s);
}

// Filed with the arm from 180207 on. Older data keeps these lines in a block at the end of the
// junction body, which ReadLegacyConstruction reads under other keys.
template <typename S>
void SurfaceConstruction(S& s, JunctionArmSurfaceConstruction& c) {
  s.PLine(u"ConstructionAlignment", c.ConstructionAlignment);
  s.PLine(u"ConstructionDiroraduvCrownLine", c.ConstructionDiroraduvCrownLine);
  s.PLine(u"ConstructionEntryDiroraduvCrownLine", c.ConstructionEntryDiroraduvCrownLine);
  s.PLine(u"ConstructionExitDiroraduvCrownLine", c.ConstructionExitDiroraduvCrownLine);
  s.PLine(u"ConstructionElevatedAlignment", c.ConstructionElevatedAlignment);
  s.PLine(u"ConstructionElevatedOuterETW", c.ConstructionElevatedOuterETW);
  s.PLine(u"ConstructionElevatedDiroraduvCrownline", c.ConstructionElevatedDiroraduvCrownline);
  s.PLine(u"ConstructionElevatedSlipLaneOuterLine", c.ConstructionElevatedSlipLaneOuterLine);
  s.PLine(u"ConstructionElevatedSlipLaneInnerLine", c.ConstructionElevatedSlipLaneInnerLine);
  s.PLine(u"ConstructionElevatedOuterKerb", c.ConstructionElevatedOuterKerb);
}

// The four radii of a side: newer data as distance and ratio pairs, older
// as the two roundel distances, each start distance twice its roundel's.
template <typename S>
void SideRadii(S& s, JunctionArmSideValues& side, const char16_t* island, const char16_t* line) {
  // The newer form files the distance through Double and the older one through Dist, so the two
  // branches are not interchangeable even where they name the same field.
  if (s.From(180209)) {
    for (ArmDistanceICRRatio* r : {&side.SplitterRoundelRadius, &side.SplitterStartRadius, &side.OuterRoundelRadius,
                                   &side.OuterStartRadius}) {
      s.Double(u"Distance", r->Distance);
      s.Double(u"Ratio", r->Ratio);
    }
    return;
  }
  s.Dist(island, side.SplitterRoundelRadius.Distance);
  s.Dist(line, side.OuterRoundelRadius.Distance);
  if constexpr (S::kReading) {
    // A roundel distance of 15 gives a start distance of 30. The ratios are not set here: Arm
    // derives them from the distances later, in its step for data before 180209.
    side.SplitterStartRadius.Distance = 2 * side.SplitterRoundelRadius.Distance;
    side.OuterStartRadius.Distance = 2 * side.OuterRoundelRadius.Distance;
  }
}

// The taper is kept as a ratio of the flare width. Data before 190002 files it as a length, so it
// is multiplied out for the writer and divided back for the reader.
template <typename S>
void FlareValues(S& s, JunctionArmSideValues& side, const char16_t* length, const char16_t* ratio,
                 const char16_t* taper, const char16_t* width) {
  s.Dist(length, side.FlareLaneLength);
  // Computed before anything is read, since it serves the writer only. For older data the read
  // below replaces it with the filed length.
  double t = side.FlareLaneTaperLengthRatio * side.FlareLaneWidth;
  if (s.From(190002))
    s.Double(ratio, side.FlareLaneTaperLengthRatio);
  else
    s.Dist(taper, t);
  s.Dist(width, side.FlareLaneWidth);
  // Must follow the read of the width, which stands behind the taper in the file. A taper of 15 at
  // a width of 3 gives a ratio of 5; a width of zero cannot be divided by and gives the fixed
  // ratio 5.
  if constexpr (S::kReading)
    if (s.Below(190002)) side.FlareLaneTaperLengthRatio = side.FlareLaneWidth > 0 ? t / side.FlareLaneWidth : 5.0;
}

// The six keys differ between entry and exit, so the caller passes them in. Index 2 is used from
// 180135 on and index 3 only before it; both name the taper, as a ratio and as a length.
template <typename S>
void KerbValues(S& s, JunctionArmSideValues& side, const Junction* j, const char16_t* const keys[6]) {
  // Data before 160009 has no kerb values for the sides. Arm fills in defaults after both calls.
  if (s.Below(160009)) return;
  s.Dist(keys[0], side.CurbOffset);
  s.Dist(keys[1], side.CurbTaperOffset);
  if (s.From(180135)) {
    s.Double(keys[2], side.CurbTaperLengthRatio);
  } else {
    // The taper bridges the difference between the side's kerb offset and the junction's. The
    // junction's own CurbOffset must therefore be read before its arms, as RoundaboutBody does.
    const double step = std::fabs(side.CurbOffset - (j ? j->CurbOffset : 0.0));
    double t = side.CurbTaperLengthRatio * step;
    s.Dist(keys[3], t);
    // Side offset 1.5, junction offset 0.5 and a filed length of 8 give a ratio of 8. With equal
    // offsets there is no step to divide by and the ratio becomes 10.
    if constexpr (S::kReading) side.CurbTaperLengthRatio = step > 0 ? t / step : 10.0;
  }
  s.Dist(keys[4], side.CurbTaperOuterRadius);
  s.Dist(keys[5], side.CurbTaperInnerRadius);
}

// The side's OuterCurbLine from its OuterDefinitionLine, for data that did
// not keep it.
void RebuildOuterCurbLine(Junction* j, JunctionArmSideValues& side, double sign) {
  JunctionArmCalculatedLines& l = side.CalculatedLines;
  DropsPLineVertexList(&l.OuterCurbLine);
  const double offset = j ? j->CurbOffset : 0.0;
  // Without an offset the kerb runs along the definition line, so a copy of it is enough and no
  // offset line has to be worked out.
  if (offset == 0) {
    CopyListStructsPline(&l.OuterCurbLine, &l.OuterDefinitionLine, kSource, __LINE__, false);
    return;
  }
  // The callers pass 1 for the entry and -1 for the exit. Under driving convention 2 the sides are
  // mirrored, so an entry is then offset by the negative distance.
  if (j && j->HostData.DrivingConvention == 2) sign = -sign;
  // If the offset cannot be made the line is left empty, so that no half-made result stays behind.
  if (!CreateOffsetsPline(&l.OuterCurbLine, &l.OuterDefinitionLine, sign * offset, false, false, false))
    DropsPLineVertexList(&l.OuterCurbLine);
}

// ---------------------------------------------------------------------------
// The arm record

template <typename S>
void Arm(S& s, Junction* j, JunctionArm& a, int32_t* fastestSlotsRead) {
  // The conversions for older data are spread through this walk, each placed behind the last value
  // it needs. Before moving one, check what it reads. Values of the junction itself, such as
  // CurbOffset and DrivingConvention, must already be in place when the arm is read.
  s.Long(u"ID", a.ID);
  if (s.From(160017)) s.Text(u"GUID", a.GUID);
  s.Text(u"Name", a.Name);
  s.Text(u"Description", a.Description);
  s.Text(u"Notes", a.Notes);
  if constexpr (S::kReading) {
    ConvertSpaceRunsToLineBreaks(s.s, &a.Description);
    ConvertSpaceRunsToLineBreaks(s.s, &a.Notes);
  }
  s.Long(u"ArmIndex", a.ArmIndex);
  s.Long(u"Flags", a.Flags);
  if (s.From(92200)) s.Long(u"Flags2", a.Flags2);
  // Before 160027 the slip-lane bit is taken from Flags2. It is both set and cleared, so that what
  // the Flags word itself held in that bit does not count. Flags2 must have been read first; data
  // before 92200 does not file it, and the arm's own value then decides.
  if constexpr (S::kReading)
    if (s.Below(160027)) {
      if (a.Flags2 & kArmFlags2SlipLanes)
        a.Flags |= kArmHasSlipLanes;
      else
        a.Flags &= ~kArmHasSlipLanes;
    }
  s.Point(u"IntersectPoint", a.IntersectPoint);
  if (s.From(89500)) s.Long(u"ArmNameIndex", a.ArmNameIndex);

  // The lane numbers go through accessors and not straight to fields. One local serves all four:
  // it is filled for the writer, replaced by the reader, and handed to the matching setter.
  int32_t lanes = JunctionArm::TotalApproachLanes(&a);
  s.Long(u"EntryRoadLanes", lanes);
  if constexpr (S::kReading) JunctionArm::SetApproachLanesValue(&a, lanes);
  s.Dist(u"EntryRoadLaneWidth", a.Entry.RoadLaneWidth);
  lanes = JunctionArm::EntryLanesValue(&a);
  s.Long(u"EntryLanes", lanes);
  if constexpr (S::kReading) JunctionArm::SetEntryLanesValue(&a, lanes);
  s.Dist(u"EntryLaneWidth", a.Entry.LaneWidth);
  if (s.From(89501)) s.Double(u"EntrySpeedLimit", a.Entry.SpeedLimit);
  SideRadii(s, a.Entry, u"EntryIslandRadius", u"EntryLineRadius");
  FlareValues(s, a.Entry, u"EntryFlareLaneLength", u"EntryFlareLaneTaperLengthRatio", u"EntryFlareLaneTaperLength",
              u"EntryFlareLaneWidth");
  Crossing(s, a.Entry.Crossing);
  // The stripe sets belong to the arm as a whole but are filed among its entry values, between the
  // entry crossing and the exit lanes.
  StripeSet(s, a.RumbleStrip);
  StripeSet(s, a.SpeedStriping);

  lanes = JunctionArm::TotalDepartLanes(&a);
  s.Long(u"ExitRoadLanes", lanes);
  if constexpr (S::kReading) JunctionArm::SetDepartLanesValue(&a, lanes);
  s.Dist(u"ExitRoadLaneWidth", a.Exit.RoadLaneWidth);
  lanes = JunctionArm::ExitLanesValue(&a);
  s.Long(u"ExitLanes", lanes);
  if constexpr (S::kReading) JunctionArm::SetExitLanesValue(&a, lanes);
  s.Dist(u"ExitLaneWidth", a.Exit.LaneWidth);
  if (s.From(89501)) s.Double(u"ExitSpeedLimit", a.Exit.SpeedLimit);
  SideRadii(s, a.Exit, u"ExitIslandRadius", u"ExitLineRadius");
  FlareValues(s, a.Exit, u"ExitFlareLaneLength", u"ExitFlareLaneTaperLengthRatio", u"ExitFlareLaneTaperLength",
              u"ExitFlareLaneWidth");

  // The order inside these tables is the one KerbValues indexes by. The two have to be changed
  // together.
  static const char16_t* const kEntryKerb[6] = {u"EntryCurbOffset", u"EntryCurbTaperOffset",
                                                u"EntryCurbTaperLengthRatio", u"EntryCurbTaperLength",
                                                u"EntryCurbTaperOuterRadius", u"EntryCurbTaperInnerRadius"};
  static const char16_t* const kExitKerb[6] = {u"ExitCurbOffset", u"ExitCurbTaperOffset",
                                               u"ExitCurbTaperLengthRatio", u"ExitCurbTaperLength",
                                               u"ExitCurbTaperOuterRadius", u"ExitCurbTaperInnerRadius"};
  KerbValues(s, a.Entry, j, kEntryKerb);
  KerbValues(s, a.Exit, j, kExitKerb);
  // Data without kerb values gets the junction's offset on both sides, so there is no step in the
  // kerb, with a taper offset of 5 metres and a ratio of 10. KerbValues has left the fields
  // untouched for these versions.
  if constexpr (S::kReading)
    if (s.Below(160009)) {
      for (JunctionArmSideValues* side : {&a.Entry, &a.Exit}) {
        side->CurbOffset = j ? j->CurbOffset : 0.0;
        side->CurbTaperOffset = Metres(j, 5);
        side->CurbTaperLengthRatio = 10;
      }
    }

  Crossing(s, a.Exit.Crossing);
  // Before 160007 the exit side had two stripe sets as well. Both go through one scratch record,
  // and the writer files two empty sets in their place.
  if (s.Below(160007)) {
    JunctionArmStripeSet scratch{};
    StripeSet(s, scratch);
    StripeSet(s, scratch);
    // The scratch record does not belong to an arm, so the vertices its stripes took up have to be
    // dropped here.
    for (sPLine& line : scratch.Stripes) DropsPLineVertexList(&line);
  }

  JunctionArmLaneTurnArrows& arrows = a.LaneTurnArrows;
  // The arrow values were added in steps: the record at 160003 and the distance after the
  // crosswalk at 160018. Data between the two takes the distance before the crosswalk for both.
  if (s.From(160003)) {
    s.Dist(u"OffsetFromIntersect", arrows.OffsetFromIntersect);
    s.Dist(u"DistanceBeforeCrossWalk", arrows.DistanceBeforeCrossWalk);
    if (s.From(160018))
      s.Dist(u"DistanceAfterCrossWalk", arrows.DistanceAfterCrossWalk);
    else if constexpr (S::kReading)
      arrows.DistanceAfterCrossWalk = arrows.DistanceBeforeCrossWalk;
    s.Dist(u"Length", arrows.Length);
    s.Dist(u"Width", arrows.Width);
    for (int32_t i = 0; i < kArmLaneArrows; ++i) {
      // The key ends in a single digit, index 3 giving "FiveLaneArrowType3". The scheme therefore
      // holds for ten slots at most.
      const std::u16string key = u"FiveLaneArrowType" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      s.Byte(key.c_str(), arrows.ArrowTypes[i]);
    }
  } else if constexpr (S::kReading) {
    // Data before 160003 gets fixed defaults: 50 metres from the intersection, 25 before and 5
    // after the crosswalk, and arrows of 3.5 by 1 metres. They are scaled to the junction's
    // drawing units.
    if (j) {
      arrows.OffsetFromIntersect = Metres(j, 50);
      arrows.DistanceBeforeCrossWalk = Metres(j, 25);
      arrows.DistanceAfterCrossWalk = Metres(j, 5);
      arrows.Length = Metres(j, 3.5);
      arrows.Width = Metres(j, 1);
      for (uint8_t& type : arrows.ArrowTypes) type = 6;
    }
  }

  // Data without the slip-lane record had no slip lanes: none of the values
  // a new arm took from its standard stands.
  if (s.From(160019))
    SlipLane(s, a.SlipLane);
  else if constexpr (S::kReading)
    a.SlipLane = JunctionArmSlipLane{};
  if (s.Below(160026)) s.SkipDist(u"MinimumDefinitionLineLength");
  s.Dist(u"RoadCentreGapWidth", a.RoadCentreGapWidth);
  // Filed only before 160002. They are held until the end of the arm, where the alignment is
  // rebuilt from them.
  double targetAngle = 0, targetLength = 0;
  // As with the side radii, the newer form is a distance and ratio pair filed as plain numbers.
  // The ratio for older data is derived further down.
  if (s.From(190006)) {
    s.Double(u"Distance", a.EntryExitRadius.Distance);
    s.Double(u"Ratio", a.EntryExitRadius.Ratio);
  } else {
    s.Dist(u"EntryExitRadius", a.EntryExitRadius.Distance);
    if (s.Below(160002)) {
      s.Double(u"TargetPointAngle", targetAngle);
      s.Dist(u"TargetPointLength", targetLength);
    }
  }
  if (s.From(160000)) s.Dist(u"Deflection", a.Deflection);
  if (s.From(180134)) s.Dist(u"StraightSectionAdditionalLength", a.StraightSectionAdditionalLength);
  if (s.From(180137)) s.Dist(u"TransitionArcRadius", a.TransitionArcRadius);
  if (s.From(102000)) {
    s.Long(u"Flags", a.YieldLine.Flags);
    s.Long(u"YieldLineType", a.YieldLine.YieldLineType);
    s.Dist(u"EntryOffset", a.YieldLine.EntryOffset);
    s.Dist(u"ExitOffset", a.YieldLine.ExitOffset);
  }
  SplitterIsland(s, a);
  s.PLine(u"Alignment", a.Alignment);
  if (s.From(160032)) s.Dist(u"AlignmentOffset", a.AlignmentOffset);
  // The blend point came with 92200 and the deviation point with 92500, so data between the two
  // has only the first.
  if (s.From(92200)) {
    s.Point(u"BlendPoint", a.BlendPoint);
    s.Double(u"BlendPointAngle", a.BlendPointAngle);
    if (s.Below(160020)) s.SkipDist(u"BlendPointOffset");
  }
  if (s.From(92500)) {
    s.Point(u"DeviationPoint", a.DeviationPoint);
    s.Double(u"DeviationPointAngle", a.DeviationPointAngle);
    s.Dist(u"DeviationPointOffset", a.DeviationPointOffset);
  }
  if constexpr (S::kReading) {
    // In data before 160020 an arm with this bit blends at its deviation point, so the deviation
    // values become the blend values and the offset is taken as used up. Both points must have
    // been read.
    if (s.Below(160020) && (a.Flags2 & kArmFlags2BlendAtDeviation)) {
      a.BlendPoint = a.DeviationPoint;
      a.BlendPointAngle = a.DeviationPointAngle;
      a.DeviationPointOffset = 0;
    }
    // The counterpart for arms without the bit, up to 160024: the service works the arm out anew
    // from its deviation point. The point is passed as a copy, so that what the service writes to
    // the arm's own field cannot change its argument midway.
    if (s.Below(160025) && !(a.Flags2 & kArmFlags2BlendAtDeviation) && gServices.ProcessArmDeviationGrip && j) {
      const sPoint deviation = a.DeviationPoint;
      gServices.ProcessArmDeviationGrip(j, &a, &deviation);
    }
  }
  if (s.From(180209)) {
    s.Long(u"SplitterTargetMode", a.SplitterTargetMode);
    s.Long(u"SplitterCalculationMode", a.SplitterCalculationMode);
    s.Long(u"OuterETWCalculationMode", a.OuterETWCalculationMode);
    s.Bool(u"UseConstructionRatios", a.UseConstructionRatios);
    s.Bool(u"ExtendStraightSection", a.ExtendStraightSection);
    for (ArmDistanceICRRatio* r : {&a.ConstructionTriangleWidth, &a.ConstructionTriangleLength,
                                   &a.ConstructionTriangleStartOffset, &a.ConstructionTriangleICDOffset}) {
      s.Double(u"Distance", r->Distance);
      s.Double(u"Ratio", r->Ratio);
    }
  }
  if constexpr (S::kReading) {
    // Data before 180209 has no modes and no construction triangle. The triangle gets 4 metres of
    // width and 20 of length, with no offsets.
    if (s.Below(180209)) {
      a.SplitterTargetMode = 1;
      a.SplitterCalculationMode = 0;
      a.OuterETWCalculationMode = 0;
      a.UseConstructionRatios = 0;
      a.ExtendStraightSection = 0;
      a.ConstructionTriangleWidth.Distance = Metres(j, 4);
      a.ConstructionTriangleLength.Distance = Metres(j, 20);
      a.ConstructionTriangleStartOffset.Distance = 0;
      a.ConstructionTriangleICDOffset.Distance = 0;
      // Gives each of the twelve pairs a ratio that fits its distance. It has to come after the
      // last distance is set: the side radii were filled by SideRadii, the triangle just above.
      for (ArmDistanceICRRatio* r :
           {&a.Entry.SplitterRoundelRadius, &a.Entry.SplitterStartRadius, &a.Entry.OuterRoundelRadius,
            &a.Entry.OuterStartRadius, &a.Exit.SplitterRoundelRadius, &a.Exit.SplitterStartRadius,
            &a.Exit.OuterRoundelRadius, &a.Exit.OuterStartRadius, &a.ConstructionTriangleWidth,
            &a.ConstructionTriangleLength, &a.ConstructionTriangleStartOffset, &a.ConstructionTriangleICDOffset})
        ArmDistanceICRRatio::SetFromDistance(r, j, r->Distance);
    }
    // Older data filed the entry-exit radius as a distance alone: its ratio
    // follows the distance also for an arm that works in ratios, whose
    // ratio would otherwise replace the filed distance.
    if (s.Below(190006)) ArmDistanceICRRatio::SetFromDistance(&a.EntryExitRadius, j, a.EntryExitRadius.Distance);
  }
  s.Long(u"CalculationFlags", a.CalculationFlags);
  // Cleared in the record after the read, so the file may hold these bits without any effect on
  // the arm.
  if constexpr (S::kReading) a.CalculationFlags &= ~kArmCalculationFlagsClearedOnRead;
  s.PLine(u"AdjustedAlignment", a.AdjustedAlignment);
  IntersectPoints(s, a.Entry.IntersectPoints);
  IntersectPoints(s, a.Exit.IntersectPoints);
  CalculatedLines(s, a.Entry.CalculatedLines);
  CalculatedLines(s, a.Exit.CalculatedLines);
  // Must wait for CalculatedLines, which reads the definition lines the kerb lines are offset
  // from. After a failed read those lines may be missing, so nothing is built then.
  if constexpr (S::kReading)
    if (s.Below(160012) && s.ok()) {
      RebuildOuterCurbLine(j, a.Entry, 1);
      RebuildOuterCurbLine(j, a.Exit, -1);
    }
  if (s.From(180207)) SurfaceConstruction(s, a.SurfaceConstruction);
  if (s.From(180206)) {
    // Only slots that hold a path are filed, so the gaps close: paths in slots 0 and 2 are written
    // as two records and come back in slots 0 and 1. A slot number is no lasting name for a path.
    int32_t used = 0;
    for (const JunctionArmFastestLineMinRadius& f : a.FastestLines)
      if (f.Path.FirstVertex) ++used;
    // Empties the slots before reading, so that a file with fewer paths does not leave older ones
    // standing behind them.
    if constexpr (S::kReading) FreeArmFastestPaths(&a);
    const int32_t n = SlotCount(s, u"FastestLines", used);
    int32_t slot = 0;
    for (int32_t i = 0; i < n && s.ok(); ++i) {
      if constexpr (S::kReading) {
        // Records past the arm's slots are read into a scratch record, whose path is dropped
        // again.
        if (i < kArmFastestPaths) {
          FastestLine(s, a.FastestLines[i], nullptr);
        } else {
          JunctionArmFastestLineMinRadius scratch{};
          FastestLine(s, scratch, nullptr);
          DropsPLineVertexList(&scratch.Path);
        }
      } else {
        while (slot < kArmFastestPaths && !a.FastestLines[slot].Path.FirstVertex) ++slot;
        // The loop above has moved to the next filled slot. It cannot run out of slots, since n is
        // exactly the number of filled ones.
        FastestLine(s, a.FastestLines[slot++], nullptr);
      }
    }
    if (fastestSlotsRead) *fastestSlotsRead = std::min(n, kArmFastestPaths);
  }
  // Data before 89501 has these values only when bit 0x1 of the roundabout's ArcadyFlags is set.
  // The flags must therefore be read before the arms, or the walk takes the wrong branch.
  const JunctionRoundabout* r = AsRoundabout(j);
  if (s.From(89501) || (r && (r->ArcadyFlags & 0x1))) HudValues(s, a);
  // For data before 92000 the method and its automatic choice are set to 1 and the method in use
  // to 0.
  if (s.From(92000)) {
    s.Long(u"ConflictMethod", a.ConflictMethod);
    s.Long(u"ConflictMethodAuto", a.ConflictMethodAuto);
    s.Long(u"ConflictMethodUsed", a.ConflictMethodUsed);
  } else if constexpr (S::kReading) {
    a.ConflictMethod = 1;
    a.ConflictMethodAuto = 1;
    a.ConflictMethodUsed = 0;
  }
  if (s.From(92300)) {
    CrownValue(s, u"Offset", a.CrownOffsets[0], true);
    CrownValue(s, u"Offset", a.CrownOffsets[1], true);
    CrownValue(s, u"Fraction", a.CrownFractions[0], false);
    CrownValue(s, u"Fraction", a.CrownFractions[1], false);
  }
  if (s.From(92500)) {
    s.Long(u"Flags", a.ElevationFlags);
    s.Double(u"GradeAtStart", a.GradeAtStart);
    s.Dist(u"ElevationAtStart", a.ElevationAtStart);
    s.Double(u"CrownToEntrySideCrossSlope", a.CrownToEntrySideCrossSlope);
    s.Double(u"CrownToExitSideCrossSlope", a.CrownToExitSideCrossSlope);
  }
  // Added at 150052 in the middle of the elevation values, which is why the block from 92500 on is
  // split in two around it.
  if (s.From(150052)) s.Double(u"VerticalTransitionRadius", a.VerticalTransitionRadius);
  if (s.From(92500)) {
    s.PLine(u"UserDefinedElevations", a.UserDefinedElevations);
    s.ObjectID(u"AlignmentCADObjectID", a.AlignmentCADObjectID);
    s.ObjectID(u"ProfileCADObjectID", a.ProfileCADObjectID);
  }
  // Data from 92500 to 180201 has elevations but no transition modes and gets mode 3 on both
  // sides. Still older data keeps the modes the arm was created with.
  if (s.From(180202)) {
    s.Long(u"EntryTransitionMode", a.EntryTransitionMode);
    s.Dist(u"EntryTransitionDistance", a.EntryTransitionDistance);
    s.Long(u"ExitTransitionMode", a.ExitTransitionMode);
    s.Dist(u"ExitTransitionDistance", a.ExitTransitionDistance);
  } else if constexpr (S::kReading) {
    if (s.From(92500)) a.EntryTransitionMode = a.ExitTransitionMode = 3;
  }
  if constexpr (S::kReading) {
    // The last conversion, as it needs the whole arm: before 160002 the alignment is rebuilt from
    // the target point values read above. The service returns a deflection that is taken as it is
    // under driving convention 1 and negated otherwise, so 2 becomes -2.
    if (s.Below(160002) && !(a.Flags2 & kArmFlags2BlendAtDeviation) && gServices.RebuildArmAlignmentAfterRead && j &&
        s.ok()) {
      double d = 0;
      if (gServices.RebuildArmAlignmentAfterRead(j, &a, targetAngle, targetLength, &d))
        a.Deflection = j->HostData.DrivingConvention == 1 ? d : -d;
    }
    a.HeadUpDisplay.HudFlags |= kHudRebuild;
  }
}

// ---------------------------------------------------------------------------
// Junction lists

// A location's placement values, in the order the sign-location standards
// file the same record.
template <typename S>
void SignageConfigValues(S& s, SignageConfig& c) {
  s.Long(u"PositionMethod", c.PositionMethod);
  s.Long(u"LateralMethod", c.LateralMethod);
  s.Long(u"LongitudalMethod", c.LongitudalMethod);
  s.Long(u"HeightMethod", c.HeightMethod);
  s.Dist(u"LateralOffset", c.LateralOffset);
  s.Dist(u"LongitudalOffset", c.LongitudalOffset);
  s.Dist(u"ViewpointOffset", c.ViewpointOffset);
  s.Dist(u"Height", c.Height);
  s.Long(u"NumberOfPosts", c.NumberOfPosts);
  s.Dist(u"PostSeparation", c.PostSeparation);
  s.Dist(u"PostRadius", c.PostRadius);
}

// The values of one sign. The structID in front and the links to its junction and location are
// left to the list readers and writers, since only they know the owner.
template <typename S>
void Sign(S& s, Signage& g) {
  s.Long(u"UniqueID", g.UniqueID);
  s.Text(u"Name", g.Name);
  s.Text(u"ExtendedName", g.ExtendedName);
  s.Text(u"Notes", g.Notes);
  s.Text(u"Reference", g.Reference);
  s.Text(u"BlockName", g.BlockName);
  s.Long(u"Type", g.Type);
  // The record keeps the flags unsigned while the stream files a signed number. The casts carry
  // the bits over unchanged, so a set top bit goes out as a negative number and comes back as the
  // same bit.
  int32_t flags = static_cast<int32_t>(g.Flags);
  s.Long(u"Flags", flags);
  if constexpr (S::kReading) g.Flags = static_cast<uint32_t>(flags);
  s.Long(u"StandardID", g.StandardID);
  s.Long(u"EntityID", g.EntityID);
  s.Long(u"SubEntityID", g.SubEntityID);
  s.Long(u"LocationID", g.LocationID);
  s.Long(u"EntityLevel", g.EntityLevel);
  s.Double(u"Rotation", g.Rotation);
  s.Dist(u"Width", g.Width);
  s.Dist(u"Height", g.Height);
  s.Dist(u"MountHeight", g.MountHeight);
  s.Dist(u"MountOffset", g.MountOffset);
  s.Long(u"SizeMethod", g.SizeMethod);
  s.Long(u"Shape", g.Shape);
  // Until 160021 every sign was followed by a display record of its own. Nothing of it is kept,
  // but its full length has to be walked.
  if (s.Below(160021)) {
    s.SkipLong(u"structID");
    s.SkipLong(u"ID");
    s.SkipLong(u"Flags");
    // One pointer takes the three texts in turn and is released once after the last. For the
    // writer it stays null.
    sChar* dropped = nullptr;
    for (const char16_t* key : {u"Name", u"DisplayText", u"ToolTipText"}) s.Text(key, dropped);
    if constexpr (S::kReading)
      if (dropped) ReleaseMemory(dropped, kSource, __LINE__);
    for (const char16_t* key : {u"Centre", u"BottomRight", u"BottomLeft", u"TopRight", u"TopLeft"}) s.SkipPoint(key);
    for (int32_t i = 0; i < 3; ++i) SkipGrip(s);
    s.SkipDouble(u"ZoomLevel");
    s.SkipDouble(u"RotationAngle");
    s.SkipDist(u"BoxHeight");
    s.SkipDist(u"BoxWidth");
    s.SkipPoint(u"LeaderPoint");
    s.SkipDist(u"LeaderLength");
    s.SkipDouble(u"LeaderAngle");
    s.SkipLong(u"ParentID");
  }
}

// Covers the location's own values only. Its signs follow in the file with a count of their own,
// so a value added at the end of this walk lands between the location and that count.
template <typename S>
void SignLocationValues(S& s, JunctionSignageLocation& l) {
  s.Long(u"UniqueID", l.UniqueID);
  s.Text(u"Name", l.Name);
  s.Text(u"Reference", l.Reference);
  s.Long(u"Type", l.Type);
  int32_t flags = static_cast<int32_t>(l.Flags);
  s.Long(u"Flags", flags);
  if constexpr (S::kReading) l.Flags = static_cast<uint32_t>(flags);
  s.Long(u"StandardID", l.StandardID);
  s.Long(u"EntityID", l.EntityID);
  s.Long(u"SubEntityID", l.SubEntityID);
  s.Long(u"LocationID", l.LocationID);
  s.Long(u"EntityLevel", l.EntityLevel);
  SignageConfigValues(s, l.SignageConfig);
  s.Point(u"Location", l.Location);
  s.Point(u"AssociateLocation", l.AssociateLocation);
  s.Point(u"DatumPoint", l.DatumPoint);
  s.Point(u"BaselinePoint", l.BaselinePoint);
  s.Point(u"OriginPoint", l.OriginPoint);
  s.Double(u"Alignment", l.Alignment);
  s.Double(u"Rotation", l.Rotation);
  s.Double(u"TrafficDirection", l.TrafficDirection);
  if (s.Below(160021))
    for (int32_t i = 0; i < 3; ++i) SkipGrip(s);
}

// Each list is filed as a count followed by its records, and each record starts with its structID.
// The reader checks the ID to notice when it has fallen out of step.
void WriteSignage(Out& s, Junction* j) {
  s.Long(u"Flags", j->Signage.Flags);
  s.Long(u"count", CountLListElements(&j->Signage.Locations));
  for (auto* l = static_cast<JunctionSignageLocation*>(j->Signage.Locations.Head); l && s.ok();
       l = static_cast<JunctionSignageLocation*>(l->Header.Next)) {
    s.Long(u"structID", kStructIdJunctionSignageLocation);
    SignLocationValues(s, *l);
    s.Long(u"count", CountLListElements(&l->Signs));
    for (auto* g = static_cast<Signage*>(l->Signs.Head); g && s.ok(); g = static_cast<Signage*>(g->Header.Next)) {
      s.Long(u"structID", kStructIdSignage);
      Sign(s, *g);
    }
  }
}

void ReadSignage(In& s, Junction* j) {
  s.Long(u"Flags", j->Signage.Flags);
  int32_t count = 0;
  s.Long(u"count", count);
  // The signs go into lists and not into fixed slots, so the count has no upper limit here. A
  // count that is too large ends when the stream fails; a negative one reads nothing.
  for (int32_t i = 0; i < count && s.ok(); ++i) {
    int32_t structId = 0;
    s.Long(u"structID", structId);
    if (!s.ok()) break;
    // A wrong ID means that the position in the stream is no longer right, so reading on would
    // only fill the record with misplaced values.
    if (structId != kStructIdJunctionSignageLocation) {
      s.Fail();
      break;
    }
    JunctionSignageLocation* l = nullptr;
    if (CallService<slot::NewSignageLocation>(&l, static_cast<int32_t>(kStructIdJunctionSignageLocation), nullptr,
                                              kSource, __LINE__) != 1 ||
        !l) {
      s.Fail();
      break;
    }
    // Set before the values are read, and before any sign is added below.
    l->Junction = j;
    SignLocationValues(s, *l);
    int32_t signs = 0;
    s.Long(u"count", signs);
    for (int32_t k = 0; k < signs && s.ok(); ++k) {
      s.Long(u"structID", structId);
      if (!s.ok()) break;
      if (structId != kStructIdSignage) {
        s.Fail();
        break;
      }
      Signage* g = nullptr;
      if (CallService<slot::NewSignage>(&g, static_cast<int32_t>(kStructIdSignage), nullptr, kSource, __LINE__) != 1 ||
          !g) {
        s.Fail();
        break;
      }
      // The sign joins its location before it is read, so if its values fail it is already in the
      // list of the location that is dropped below.
      AddToLList(g, &l->Signs);
      g->Junction = j;
      g->SignLocation = l;
      Sign(s, *g);
    }
    // A location read in part is not kept.
    if (!s.ok()) {
      CallService<slot::DropSignageLocation>(l);
      break;
    }
    // Linked only after its signs are complete. This is the opposite order to visibilities and
    // markings, which join the junction first and stay there when a read fails.
    AddToLList(l, &j->Signage.Locations);
  }
}

// One end of a sight line. The subject and the object share this layout.
template <typename S>
void VisibilityEnd(S& s, VisibilityLocation& e) {
  s.Long(u"Symbol", e.Symbol);
  s.Bool(u"Active", e.Active);
  s.Point(u"Point", e.Point);
  s.Dist(u"Height", e.Height);
  s.Double(u"Range", e.Range);
  s.Dist(u"SymbolHeight", e.SymbolHeight);
  s.Double(u"Direction", e.Direction);
  s.Point(u"Grip", e.Grip);
  s.Bool(u"GripSet", e.GripSet);
}

template <typename S>
void Visibility(S& s, CorvaldVisibility& v) {
  s.Long(u"ID", v.ID);
  s.Text(u"Name", v.Name);
  s.Text(u"Notes", v.Notes);
  s.Long(u"Type", v.Type);
  s.Long(u"Flags", v.Flags);
  s.Long(u"ArmIndex", v.ArmIndex);
  s.Long(u"LaneIndex", v.LaneIndex);
  s.Double(u"VehicleSpeed", v.VehicleSpeed);
  s.Double(u"GapTime", v.GapTime);
  s.Long(u"StandardID", v.StandardID);
  VisibilityEnd(s, v.Subject);
  VisibilityEnd(s, v.Object);
  s.Lines(u"SplayLineList", v.SplayLineList);
  s.Lines(u"VisibilityAreaList", v.VisibilityAreaList);
}

template <typename S>
void VisibilityOption(S& s, JunctionVisibilityOption& o) {
  s.Long(u"ItemLevel", o.ItemLevel);
  s.Long(u"ItemIndex", o.ItemIndex);
  s.Bool(u"Active", o.Active);
  s.Bool(u"Expanded", o.Expanded);
}

// Two lists one after the other, the visibilities and then their options, each with its own count.
// The reader uses one variable for both counts.
void WriteVisibility(Out& s, Junction* j) {
  s.Long(u"count", CountLListElements(&j->HostData.Visibilities));
  for (auto* v = static_cast<CorvaldVisibility*>(j->HostData.Visibilities.Head); v && s.ok();
       v = static_cast<CorvaldVisibility*>(v->Header.Next)) {
    s.Long(u"structID", kStructIdVisibility);
    Visibility(s, *v);
  }
  s.Long(u"count", CountLListElements(&j->HostData.VisibilityOptions));
  for (auto* o = static_cast<JunctionVisibilityOption*>(j->HostData.VisibilityOptions.Head); o && s.ok();
       o = static_cast<JunctionVisibilityOption*>(o->Header.Next)) {
    s.Long(u"structID", kStructIdJunctionVisibilityOption);
    VisibilityOption(s, *o);
  }
}

void ReadVisibility(In& s, Junction* j) {
  int32_t count = 0;
  s.Long(u"count", count);
  for (int32_t i = 0; i < count && s.ok(); ++i) {
    // The ID is read past and not compared: the writer files kStructIdVisibility, while the
    // records made here carry kStructIdJunctionVisibility.
    s.SkipLong(u"structID");
    CorvaldVisibility* v = nullptr;
    if (CallService<slot::NewVisibility>(&v, static_cast<int32_t>(kStructIdJunctionVisibility), nullptr, kSource,
                                         __LINE__) != 1 ||
        !v) {
      s.Fail();
      break;
    }
    // Linked before its values are read, so a visibility that fails halfway stays in the
    // junction's list and is owned by it.
    AddToLList(v, &j->HostData.Visibilities);
    v->OwnerObject = j;
    Visibility(s, *v);
  }
  // If this read fails, the count may still hold the number of the first list. The test of ok() in
  // the loop keeps it from being used.
  s.Long(u"count", count);
  for (int32_t i = 0; i < count && s.ok(); ++i) {
    s.SkipLong(u"structID");
    auto* o = AllocateRecord<JunctionVisibilityOption>(kStructIdJunctionVisibilityOption, kSource, __LINE__);
    if (!o) {
      s.Fail();
      break;
    }
    AddToLList(o, &j->HostData.VisibilityOptions);
    VisibilityOption(s, *o);
  }
}

template <typename S>
void MarkingPolyline(S& s, LinagePolyline& p) {
  s.Long(u"Flags", p.Flags);
  s.Long(u"HatchStyle", p.HatchStyle);
  s.Double(u"HatchShadeFactor", p.HatchShadeFactor);
  s.Double(u"HatchOffsetAngle", p.HatchOffsetAngle);
  s.PLine(u"pLine", p.PLine);
}

template <typename S>
void MarkingValues(S& s, Linage& m) {
  s.Long(u"Type", m.Type);
  s.Long(u"SubType", m.SubType);
  s.Long(u"ID", m.ID);
  s.Long(u"ParentID", m.ParentID);
  s.Text(u"Name", m.Name);
  s.Text(u"ExtendedName", m.ExtendedName);
  s.Text(u"Reference", m.Reference);
  s.Text(u"Notes", m.Notes);
  s.Long(u"Flags", m.Flags);
  s.Long(u"Options", m.Options);
  s.Long(u"StyleID", m.StyleID);
  s.Long(u"EntityID", m.EntityID);
  s.Long(u"SubEntityID", m.SubEntityID);
  s.Long(u"LocationID", m.LocationID);
  s.Long(u"EntityLevel", m.EntityLevel);
  s.Long(u"StandardID", m.StandardID);
  // Markings as such are filed from 103000 on, so 103000 is the one version whose markings lack
  // these values.
  if (s.From(103001)) {
    s.Short(u"SolutionMode", m.SolutionMode);
    s.Short(u"SolutionCtrl", m.SolutionCtrl);
    s.Long(u"SolutionID", m.SolutionID);
    s.Text(u"InfoName", m.InfoName);
    s.Text(u"Filter", m.Filter);
  }
  s.Dist(u"LongitudinalOffset", m.LongitudinalOffset);
  s.Dist(u"LateralOffset", m.LateralOffset);
  s.Double(u"AngularOffset", m.AngularOffset);
  s.Double(u"TangentialOffset", m.TangentialOffset);
  s.Double(u"Percent", m.Percent);
  s.Long(u"LateralOffsetMethod", m.LateralOffsetMethod);
  s.Long(u"LongitudalOffsetMethod", m.LongitudalOffsetMethod);
}

// A marking has a structID in front and its polylines have none, so a reader that has lost its
// place notices it at the next marking.
void WriteMarkings(Out& s, Junction* j) {
  s.Long(u"Flags", j->Linage.Flags);
  s.Long(u"count", CountLListElements(&j->Linage.Lines));
  for (auto* m = static_cast<Linage*>(j->Linage.Lines.Head); m && s.ok(); m = static_cast<Linage*>(m->Header.Next)) {
    s.Long(u"structID", kStructIdLinage);
    MarkingValues(s, *m);
    s.Long(u"count", CountLListElements(&m->Polylines));
    for (auto* p = static_cast<LinagePolyline*>(m->Polylines.Head); p && s.ok();
         p = static_cast<LinagePolyline*>(p->Header.Next))
      MarkingPolyline(s, *p);
  }
}

void ReadMarkings(In& s, Junction* j) {
  s.Long(u"Flags", j->Linage.Flags);
  int32_t count = 0;
  s.Long(u"count", count);
  for (int32_t i = 0; i < count && s.ok(); ++i) {
    int32_t structId = 0;
    s.Long(u"structID", structId);
    if (!s.ok()) break;
    if (structId != kStructIdLinage) {
      s.Fail();
      break;
    }
    Linage* m = nullptr;
    if (CallService<slot::NewLinage>(&m, nullptr, kSource, __LINE__) != 1 || !m) {
      s.Fail();
      break;
    }
    // The marking belongs to the junction from here on, also when the rest of it cannot be read.
    AddToLList(m, &j->Linage.Lines);
    m->Junction = j;
    MarkingValues(s, *m);
    int32_t pieces = 0;
    s.Long(u"count", pieces);
    for (int32_t k = 0; k < pieces && s.ok(); ++k) {
      auto* p = AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, kSource, __LINE__);
      if (!p) {
        s.Fail();
        break;
      }
      // Linked first for the same reason as the marking: whatever is read of it then has an owner.
      AddToLList(p, &m->Polylines);
      MarkingPolyline(s, *p);
    }
  }
}

// Passes an empty text on for a null source, so a caller need not test the optional texts of a
// marking.
void CopyText(sChar** destination, const sChar* source) {
  CopyTosChar(kSource, __LINE__, destination, source ? sCharString(source).c_str() : u"");
}

// Markings of older data had no slip-lane kinds: each entry or exit marking
// of an arm whose slip lanes it borders gains a slip-lane copy. The copies
// follow the arm-table slots, and within a slot the order of the markings
// they are made from.
void AddSlipLaneMarkings(In& s, Junction* j) {
  // "from" and "to" are values of a marking's Type, and "name" replaces the name of the marking
  // that is copied.
  struct Conversion {
    int32_t from, to;
    const char16_t* name;
  };
  // Copies made for an arm that has slip lanes itself: its marking of type 100 gains one of type
  // 230.
  static constexpr Conversion kEntry[] = {{100, 230, u"Slip Lane Entry Marking (Nearside)"},
                                          {111, 232, u"Slip Lane Entry Separator"},
                                          {106, 234, u"Slip Lane Entry Curb Marking (Offside)"}};
  // Copies made when the preceding entry arm has slip lanes: the arm's marking of type 101 gains
  // one of type 231.
  static constexpr Conversion kExit[] = {{101, 231, u"Slip Lane Exit Marking (Nearside)"},
                                         {112, 233, u"Slip Lane Exit Separator"},
                                         {107, 235, u"Slip Lane Exit Curb Marking (Offside)"}};
  // The copies are collected here and linked only after the loops. Linked at once, they would
  // lengthen the list being walked, and a failure halfway would leave some of them in the
  // junction.
  std::vector<Linage*> added;
  // The copy of m as the conversion's kind; false when it cannot be made.
  auto copy = [&](const Linage* m, const Conversion& c) {
    Linage* n = nullptr;
    if (CallService<slot::NewLinage>(&n, nullptr, kSource, __LINE__) != 1 || !n) {
      s.Fail();
      return false;
    }
    // Recorded before the first value is set, so that the clean-up at the end also covers a copy
    // made just before a failure.
    added.push_back(n);
    n->Type = c.to;
    CopyTosChar(kSource, __LINE__, &n->Name, c.name);
    // The settings are copied one by one, and each text gets a copy of its own, so the two
    // markings can be changed and released independently. The polylines are not taken over.
    n->SubType = m->SubType;
    n->ID = m->ID;
    n->ParentID = m->ParentID;
    CopyText(&n->ExtendedName, m->ExtendedName);
    CopyText(&n->Reference, m->Reference);
    CopyText(&n->Notes, m->Notes);
    n->Flags = m->Flags;
    n->Options = m->Options;
    n->StyleID = m->StyleID;
    n->EntityID = m->EntityID;
    n->SubEntityID = m->SubEntityID;
    n->LocationID = m->LocationID;
    n->EntityLevel = m->EntityLevel;
    n->StandardID = m->StandardID;
    n->LongitudinalOffset = m->LongitudinalOffset;
    n->LateralOffset = m->LateralOffset;
    n->AngularOffset = m->AngularOffset;
    n->TangentialOffset = m->TangentialOffset;
    n->Percent = m->Percent;
    n->LateralOffsetMethod = m->LateralOffsetMethod;
    n->LongitudalOffsetMethod = m->LongitudalOffsetMethod;
    n->Junction = j;
    // The same limit as From(103001) in MarkingValues: below it these five values were not in the
    // file.
    if (s.v > 103000) {
      n->SolutionMode = m->SolutionMode;
      n->SolutionCtrl = m->SolutionCtrl;
      n->SolutionID = m->SolutionID;
      CopyText(&n->InfoName, m->InfoName);
      CopyText(&n->Filter, m->Filter);
    }
    return true;
  };
  // The copies of m whose source kind it is (one at most of each table).
  auto convert = [&](const Linage* m, const Conversion (&table)[3]) {
    // The "from" types in a table differ, so at most one entry matches. Returning false stops the
    // walk, with the status already set by copy.
    for (const Conversion& c : table)
      if (m->Type == c.from && !copy(m, c)) return false;
    return true;
  };
  const int32_t arms = GetArmCount(j);
  for (int32_t slot = 0; slot < arms && slot < kJunctionMaxArms && s.ok(); ++slot) {
    const JunctionArm* arm = j->ArmTable[slot].Arm;
    if (!arm) continue;
    // A slip lane joins two arms: it leaves from one and ends at the next. The exit markings of
    // this arm therefore depend on the slip lanes of the arm before it.
    const JunctionArm* preceding = JunctionArm::GetPrecedingEntryArm(arm, j);
    const bool entry = JunctionArm::HasSlipLanes(arm);
    const bool exit = preceding && JunctionArm::HasSlipLanes(preceding);
    for (auto* m = static_cast<Linage*>(j->Linage.Lines.Head); m && s.ok(); m = static_cast<Linage*>(m->Header.Next)) {
      // Markings are tied to an arm by its ArmIndex and not by its slot in the table, so the list
      // is searched anew for each slot.
      if (m->SubEntityID != arm->ArmIndex) continue;
      if (entry && !convert(m, kEntry)) break;
      if (exit && !convert(m, kExit)) break;
    }
  }
  // All or nothing: if any copy failed, none is linked and each one is released with its texts.
  for (Linage* m : added) {
    if (s.ok()) {
      AddToLList(m, &j->Linage.Lines);
      continue;
    }
    // The copies own texts only.
    for (sChar* text : {m->Name, m->ExtendedName, m->Reference, m->Notes, m->InfoName, m->Filter})
      if (text) ReleaseMemory(text, kSource, __LINE__);
    ReleaseMemory(m, kSource, __LINE__);
  }
}

// ---------------------------------------------------------------------------
// The roundabout body

template <typename S>
void DesignVehicle(S& s, JunctionDesignVehicle& d) {
  s.Long(u"Flags", d.Flags);
  if (s.From(92500)) s.Long(u"TypeID", d.TypeID);
  s.Text(u"Name", d.Name);
  s.Dist(u"OverallWidth", d.OverallWidth);
  s.Dist(u"FrontOverhang", d.FrontOverhang);
  s.Dist(u"RearOverhang", d.RearOverhang);
  s.Dist(u"TractorWheelbase", d.TractorWheelbase);
  s.Dist(u"TrailerWheelbase", d.TrailerWheelbase);
  s.Dist(u"KingpinOffset", d.KingpinOffset);
  s.Dist(u"DrawbarLength", d.DrawbarLength);
}

// What the legacy construction block of older data keeps of one arm slot.
void ReadLegacyConstruction(In& s, JunctionArm* arm) {
  // A slot without an arm still has its full block in the file. It is read into the scratch
  // record, so that the next slot starts at the right place.
  JunctionArmSurfaceConstruction scratch;
  JunctionArmSurfaceConstruction& c = arm ? arm->SurfaceConstruction : scratch;
  // Needed as well as the dropping in PLine: a version that does not file a certain line would
  // otherwise leave the arm's earlier one standing.
  if (arm) DropJunctionArmSurfaceConstruction(&c);
  s.PLine(u"ArmConstructionAlignment", c.ConstructionAlignment);
  // The many windows in this block mirror how it grew and shrank before it moved into the arm at
  // 180207. The lines the arm no longer keeps are read past at their place.
  if (s.From(92500) && s.Below(180204)) s.SkipPLine(u"ArmConstructionAlignmentElevation");
  s.PLine(u"ArmConstructionDiroraduvCrownLine", c.ConstructionDiroraduvCrownLine);
  s.PLine(u"ArmConstructionEntryDiroraduvCrownLine", c.ConstructionEntryDiroraduvCrownLine);
  s.PLine(u"ArmConstructionExitDiroraduvCrownLine", c.ConstructionExitDiroraduvCrownLine);
  if (s.Below(180205)) s.SkipPLine(u"ArmConstructionOuterETWLine");
  if (s.Below(180201)) s.SkipPLine(u"ArmConstructionInnerLine");
  if (s.From(160001)) {
    s.PLine(u"ArmConstructionElevatedAlignment", c.ConstructionElevatedAlignment);
    s.PLine(u"ArmConstructionElevatedOuterETW", c.ConstructionElevatedOuterETW);
    s.PLine(u"ArmConstructionElevatedCrownline", c.ConstructionElevatedDiroraduvCrownline);
    if (s.Below(180205)) s.SkipPLine(u"ArmConstructionEntryElevatedAlignment");
  }
  if (s.From(160031)) {
    if (s.Below(180205)) s.SkipPLine(u"ArmConstructionOuterKerbLine");
    s.PLine(u"ArmConstructionElevatedSlipLaneOuterLine", c.ConstructionElevatedSlipLaneOuterLine);
    s.PLine(u"ArmConstructionElevatedSlipLaneInnerLine", c.ConstructionElevatedSlipLaneInnerLine);
    if (s.Below(180138)) {
      s.SkipPLine(u"ArmConstructionElevatedSlipLaneNearside");
      s.SkipPLine(u"ArmConstructionElevatedSlipLaneOffside");
    }
    s.PLine(u"ArmConstructionElevatedOuterKerb", c.ConstructionElevatedOuterKerb);
  }
  if (s.Below(160000)) {
    s.SkipPLine(u"ArmConstructionOffsideEntryLine");
    s.SkipPLine(u"ArmConstructionOffsideExitLine");
    s.SkipPLine(u"ArmConstructionSplitterLine");
  }
  // The count is one of pairs, so a 3 is followed by six polylines. They are all dropped, but the
  // count still has to be sound, since it decides how far the stream moves.
  auto pairs = [&](const char16_t* count, const char16_t* kerb, const char16_t* crown) {
    int32_t n = 0;
    s.Long(count, n);
    if (s.ok() && (n < 0 || n > kMaxFiledCount)) s.Fail();
    for (int32_t i = 0; i < n && s.ok(); ++i) {
      s.SkipPLine(kerb);
      s.SkipPLine(crown);
    }
  };
  pairs(u"ArmConstructionSplitterIslandKerbLines", u"ArmConstructionSplitterIslandKerbLine",
        u"ArmConstructionSplitterIslandCrownLine");
  if (s.From(160031))
    pairs(u"ArmConstructionSlipLaneIslandKerbLines", u"ArmConstructionSlipLaneIslandKerbLine",
          u"ArmConstructionSlipLaneIslandCrownLine");
  // The scratch lines have no owner and are dropped here. With an arm, its own record keeps them.
  if (!arm) DropJunctionArmSurfaceConstruction(&scratch);
}

// The legacy junction-level fastest lines: each goes into the first free
// slot of its entry arm.
void ReadLegacyFastestLines(In& s, Junction* j) {
  // Empties every arm first, so that "first free slot" below starts from slot 0.
  for (int32_t slot = 0; slot < kJunctionMaxArms; ++slot)
    if (j->ArmTable[slot].Arm) FreeArmFastestPaths(j->ArmTable[slot].Arm);
  int32_t n = 0;
  s.Long(u"Lines", n);
  if (s.ok() && (n < 0 || n > kMaxFiledCount)) s.Fail();
  for (int32_t i = 0; i < n && s.ok(); ++i) {
    JunctionArmFastestLineMinRadius record{};
    // Starts at -1, which matches no slot, so a record whose entry arm was not read is not given
    // to the arm in slot 0.
    int32_t entry = -1;
    FastestLine(s, record, &entry);
    JunctionArm* arm = entry >= 0 && entry < kJunctionMaxArms ? j->ArmTable[entry].Arm : nullptr;
    // The record is kept only when both its arms lie within the table and it has a path. A slot
    // counts as free while its path has no vertices, so storing a record without a path would
    // leave the slot free.
    if (s.ok() && i < kLegacyFastestLines && arm && record.ExitArm >= 0 && record.ExitArm < kJunctionMaxArms &&
        record.Path.FirstVertex) {
      for (JunctionArmFastestLineMinRadius& f : arm->FastestLines) {
        if (f.Path.FirstVertex) continue;
        // The path is copied, so the record's own one can be dropped after every round, stored or
        // not. If all slots of the arm are taken the record is simply lost.
        CopyListStructsPline(&f.Path, &record.Path, kSource, __LINE__, false);
        f.ExitArm = record.ExitArm;
        f.MaxSpeedAtMinRadius = record.MaxSpeedAtMinRadius;
        f.MinRadius = record.MinRadius;
        f.MinRadiusPoint = record.MinRadiusPoint;
        f.MinRadiusCentre = record.MinRadiusCentre;
        break;
      }
    }
    DropsPLineVertexList(&record.Path);
  }
}

// The pointer to the arm is not filed: the index stands for it, and ReadArms finds the arm again
// by its ArmIndex.
template <typename S>
void TableEntry(S& s, JunctionArmTableEntry& e) {
  s.Long(u"Index", e.Index);
  s.Double(u"OrdinalAngle", e.OrdinalAngle);
  s.Double(u"RotationAngle", e.RotationAngle);
}

void WriteArms(Out& s, Junction* j) {
  const int32_t arms = CountLListElements(&j->Arms);
  s.Long(u"Arms", arms);
  for (auto* a = static_cast<JunctionArm*>(j->Arms.Head); a && s.ok(); a = static_cast<JunctionArm*>(a->Header.Next))
    Arm(s, j, *a, nullptr);
  // The table is looked at only as far as there are arms, and never past its own length.
  const int32_t slots = std::min(arms, kJunctionMaxArms);
  int32_t filled = 0;
  for (int32_t i = 0; i < slots; ++i)
    if (j->ArmTable[i].Arm) ++filled;
  // Counts filled slots and not slots looked at, since the loop below leaves the empty ones out.
  // The two loops must agree or the reader falls out of step.
  s.Long(u"ArmsInArray", filled);
  for (int32_t i = 0; i < slots && s.ok(); ++i) {
    // A copy, so that the index can be brought up to date from the arm without touching the live
    // table.
    JunctionArmTableEntry e = j->ArmTable[i];
    if (!e.Arm) continue;
    e.Index = e.Arm->ArmIndex;
    TableEntry(s, e);
  }
}

// The arm table binds to the arms by their ArmIndex, and every user of the
// table takes its first entries, as many as hold an arm, for arms. So a
// table that names an arm the junction does not hold, binds one arm twice,
// names an index two arms carry or has more entries than the file has arms
// cannot be bound: the junction is corrupt. Only an entry that names an arm
// the junction refused while it was read (a seventeenth arm, an arm without
// an alignment) is passed over, with the entries after it moving up, since
// that arm is no part of the junction.
void ReadArms(In& s, Junction* j) {
  // Works in two passes: first all arms are read and offered to the junction, then the table
  // entries are matched to the arms it accepted. The entries can only be bound once the whole list
  // is known.
  int32_t arms = 0;
  s.Long(u"Arms", arms);
  if (s.ok() && (arms < 0 || arms > kMaxFiledCount)) s.Fail();
  std::vector<int32_t> refused;
  for (int32_t i = 0; i < arms && s.ok(); ++i) {
    JunctionArm* arm = nullptr;
    // The arm comes from the service already furnished with values. That is why Arm speaks of
    // defaults that stand when a version does not file a field.
    if (CallService<slot::CreateJunctionArm>(static_cast<CorvaldCadEntity*>(j), &arm, u"JunctionArms",
                                             static_cast<const char16_t*>(nullptr)) != 1 ||
        !arm) {
      s.Fail();
      break;
    }
    // The arm reads into a record that owns its name already.
    Arm(s, j, *arm, nullptr);
    // Taken before the arm is offered, because a refused arm is dropped below and can no longer be
    // asked.
    const int32_t filedIndex = arm->ArmIndex;
    const bool added = s.ok() && CallService<slot::AddJunctionArm>(static_cast<CorvaldCadEntity*>(j), arm, 0,
                                                                   static_cast<const sPoint*>(nullptr),
                                                                   static_cast<const sPLine*>(nullptr),
                                                                   kAddJunctionArmAsFiled) == 1;
    // A refusal by the junction is no error of the stream, so the status stays 1 and the index is
    // remembered for the table. After a failed read there is nothing to remember.
    if (!added && s.ok()) refused.push_back(filedIndex);
    // An arm that was not added has no owner, whether it was refused or could not be read, and is
    // given back here.
    if (!added && gServices.DropJunctionArm) gServices.DropJunctionArm(&arm);
  }
  const int32_t n = SlotCount(s, u"ArmsInArray", 0);
  if (s.ok() && n > arms) s.Fail();
  // Runs apart from i so that refused arms leave no gap: entries for the arms 0, 1 and 2 with arm
  // 1 refused fill the slots 0 and 1.
  int32_t slot = 0;
  for (int32_t i = 0; i < n && s.ok(); ++i) {
    JunctionArmTableEntry e{};
    TableEntry(s, e);
    // Entries past the table's length are read but neither bound nor checked.
    if (!s.ok() || i >= kJunctionMaxArms) continue;
    // Goes through the whole list instead of stopping at the first hit, to notice two arms with
    // the same index.
    int32_t matches = 0;
    for (auto* a = static_cast<JunctionArm*>(j->Arms.Head); a; a = static_cast<JunctionArm*>(a->Header.Next))
      if (a->ArmIndex == e.Index) {
        e.Arm = a;
        ++matches;
      }
    if (!e.Arm && std::find(refused.begin(), refused.end(), e.Index) != refused.end()) continue;
    bool bound = false;
    // Only the slots filled so far are compared. A null e.Arm is refused by the test below
    // whatever this finds.
    for (int32_t k = 0; k < slot; ++k) bound = bound || j->ArmTable[k].Arm == e.Arm;
    if (!e.Arm || matches > 1 || bound) {
      s.Fail();
      break;
    }
    j->ArmTable[slot++] = e;
  }
}

template <typename S>
void RoundaboutBody(S& s, JunctionRoundabout* r) {
  // The same object under its base type: j for what junctions share, r for what only a roundabout
  // has.
  Junction* j = r;
  s.Long(u"Flags", j->Flags);
  if (s.From(92200)) s.Long(u"Flags2", j->Flags2);
  s.Point(u"Location", j->Location);
  s.Long(u"StandardID", j->StandardID);
  // Masked in a local, so that writing leaves the upper bits of the live record alone.
  int32_t arcady = r->ArcadyFlags & kArcadyFiledFlags;
  s.Long(u"ArcadyFlags", arcady);
  if constexpr (S::kReading) r->ArcadyFlags = arcady & kArcadyFiledFlags;
  s.Long(u"BaseArmIndex", j->BaseArmIndex);
  cHeadUpDisplay& hud = j->HUD.Display;
  // The display is filed in full from 92000 on. Versions from 90100 up to that have its zoom level
  // only, and older ones nothing.
  if (s.From(92000)) {
    s.Long(u"Flags", j->HUD.Flags);
    if (s.From(92200)) s.Long(u"Flags2", j->HUD.Flags2);
    s.Double(u"ZoomLevel", hud.ZoomLevel);
    if (s.From(103000)) s.Double(u"Rotation", hud.Rotation);
    s.Point(u"Location", hud.Location);
    Grip(s, hud.MoveGrip);
    Grip(s, hud.ZoomGrip);
    if (s.From(160016)) s.Long(u"HudFlags", hud.HudFlags);
    if constexpr (S::kReading) {
      hud.HudFlags &= kHudKeptFlags;
      // Data before 160015 gets bit 0x4 unless it has bit 0x10: flags of 0x1 become 0x5, flags of
      // 0x11 stay.
      if (s.Below(160015) && !(j->HUD.Flags & 0x10)) j->HUD.Flags |= 0x4;
    }
  } else if (s.From(90100)) {
    double zoom = hud.ZoomLevel;
    s.Double(u"zoom", zoom);
    // Brings the older zoom into the range 10 to 500: a filed 5 becomes 10 and 900 becomes 500.
    // The later form is taken as filed.
    if constexpr (S::kReading) hud.ZoomLevel = std::clamp(zoom, 10.0, 500.0);
  }
  // Behind the mask above, which could otherwise take the bit away again, and set also for data
  // that files no display.
  if constexpr (S::kReading) hud.HudFlags |= kHudRebuild;

  JunctionFastestPathSettings& f = j->FastestPathSettings;
  s.Long(u"Flags", f.Flags);
  s.Dist(u"InnerRadius", f.InnerRadius);
  s.Dist(u"OuterRadius", f.OuterRadius);
  s.Dist(u"Threshold", f.Threshold);
  s.Dist(u"WarningThreshold", f.WarningThreshold);
  s.Dist(u"GammaX", f.GammaX);
  s.Dist(u"GammaY", f.GammaY);
  s.Dist(u"Tension", f.Tension);
  s.Long(u"ArcadyType", r->ArcadyType);
  // Older data files an id here until 160005 and the inscribed diameter
  // until 160014, the diameter also in the versions after the id was gone.
  double inscribed = 0;
  if (s.Below(160005)) s.SkipLong(u"ID");
  if (s.Below(160014)) s.Dist(u"InscribedDiameter", inscribed);
  s.Dist(u"CentreIslandDiameter", r->CentreIslandDiameter);
  s.Dist(u"ApronWidth", r->ApronWidth);
  // Must come before the arms, whose kerb values and rebuilt kerb lines are worked out from this
  // offset.
  s.Dist(u"CurbOffset", j->CurbOffset);
  if (s.From(160004)) s.Dist(u"InsideLaneOffset", r->InsideLaneOffset);
  JunctionVehiclePathSettings& p = j->VehiclePaths;
  if (s.From(89500)) s.Dist(u"VehiclePathClearance", p.VehiclePathClearance);
  if (s.From(89502)) {
    s.Dist(u"SeparatorLineOffset", p.SeparatorLineOffset);
    s.Dist(u"EntryTurnRadius", p.EntryTurnRadius);
    s.Dist(u"ExitTurnRadius", p.ExitTurnRadius);
    s.Dist(u"Turn270Radius", p.Turn270Radius);
    s.Short(u"Flags", p.Flags);
  }
  // These two radii are newer than the ones above and are filed behind the flags, not beside the
  // other turn radii.
  if (s.From(92000)) {
    s.Dist(u"Turn90Radius", p.Turn90Radius);
    s.Dist(u"Turn180Radius", p.Turn180Radius);
    // The file may hold more pairs than the record has slots. The surplus is read into the two
    // locals and forgotten.
    const int32_t n = SlotCount(s, u"Percentages", kJunctionWarningPercentages);
    for (int32_t i = 0; i < n && s.ok(); ++i) {
      double radius = i < kJunctionWarningPercentages ? r->RadiusWarningPercentage[i] : 0;
      double speed = i < kJunctionWarningPercentages ? r->SpeedWarningPercentage[i] : 0;
      s.Double(u"RadiusWarningPercentage", radius);
      s.Double(u"SpeedWarningPercentage", speed);
      if constexpr (S::kReading)
        if (i < kJunctionWarningPercentages) {
          r->RadiusWarningPercentage[i] = radius;
          r->SpeedWarningPercentage[i] = speed;
        }
    }
  }
  if (s.From(89502)) {
    if constexpr (S::kReading) {
      // The vehicles form a list, so their number is not limited as slot counts are. The loop ends
      // with the stream's status if the count is too large.
      int32_t n = 0;
      s.Long(u"VehicleCount", n);
      for (int32_t i = 0; i < n && s.ok(); ++i) {
        auto* d = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, kSource, __LINE__);
        if (!d) {
          s.Fail();
          break;
        }
        AddToLList(d, &j->DesignVehicles);
        DesignVehicle(s, *d);
        // Cleared only after the whole record is read, since Flags is the first value in it.
        d->Flags &= ~kDesignVehicleClearedOnRead;
      }
    } else {
      s.Long(u"VehicleCount", CountLListElements(&j->DesignVehicles));
      for (auto* d = static_cast<JunctionDesignVehicle*>(j->DesignVehicles.Head); d && s.ok();
           d = static_cast<JunctionDesignVehicle*>(d->Header.Next))
        DesignVehicle(s, *d);
    }
  }
  // A negative apron width is made positive and the island reduced by it on both sides: -3 with a
  // diameter of 40 becomes 3 with a diameter of 34. The lane conversion below needs the corrected
  // values.
  if constexpr (S::kReading)
    if (r->ApronWidth < 0) {
      const double w = std::fabs(r->ApronWidth);
      r->ApronWidth = w;
      r->CentreIslandDiameter -= 2 * w;
    }
  s.Long(u"CirculatoryLanes", r->CirculatoryLanes);
  // The widths of all slots are filed, whatever CirculatoryLanes says, so the array length is part
  // of the format.
  for (double& width : r->CirculatoryLaneWidths) s.Dist(u"CirculatoryLaneWidths", width);
  // Before 160014 the inscribed diameter was filed and is matched by widening the lanes. With an
  // outside radius of 20, a diameter of 44 and two lanes, each lane grows by (44 - 40) / 4 = 1.
  // Differences of up to one millimetre are left alone.
  if constexpr (S::kReading)
    if (s.Below(160014) && inscribed > 0 && r->CirculatoryLanes > 0) {
      const double outside = JunctionRoundabout::OutsideETWRadius(r);
      if (std::fabs(2 * outside - inscribed) > CorvaldCadEntity::_1mm(r)) {
        // The growth is shared among all lanes, but only those with a slot for their width can
        // take it.
        const int32_t lanes = std::min(r->CirculatoryLanes, kCirculatoryLaneWidths);
        const double grow = (inscribed - 2 * outside) / (2.0 * r->CirculatoryLanes);
        for (int32_t i = 0; i < lanes; ++i) r->CirculatoryLaneWidths[i] += grow;
      }
    }
  JunctionFastestLineSettings& l = j->FastestLine;
  s.Dist(u"StartDistanceFromIntersect", l.StartDistanceFromIntersect);
  s.Dist(u"StartOffset", l.StartOffset);
  s.Dist(u"EntryOffset", l.EntryOffset);
  s.Dist(u"ExitOffset", l.ExitOffset);
  s.Dist(u"IslandOffset", l.IslandOffset);
  s.Dist(u"RadiusCalculationLength", l.RadiusCalculationLength);
  s.Dist(u"EndDistanceFromIntersect", l.EndDistanceFromIntersect);
  s.Dist(u"EndOffset", l.EndOffset);
  s.Long(u"CalculationType", l.CalculationType);

  if constexpr (S::kReading) {
    // Everything of the junction that the arms refer to has been read by now, and the conversions
    // below need the finished arm table. The order cannot be changed.
    ReadArms(s, j);
    // Turns the older slip-lane distances round, from one end of the alignment to the other: a
    // length of 100 and a filed 30 give 70. It waits for the table because the exit value belongs
    // to the preceding arm while the length is this arm's.
    if (s.ok() && s.Below(180143)) {
      for (int32_t slot = 0; slot < kJunctionMaxArms; ++slot) {
        JunctionArm* arm = j->ArmTable[slot].Arm;
        if (!arm) continue;
        const double length = sPLineLength(&arm->AdjustedAlignment, nullptr);
        arm->SlipLane.Entry.EntryDistanceFromRoundel = length - arm->SlipLane.Entry.EntryDistanceFromRoundel;
        if (JunctionArm* preceding = JunctionArm::GetPrecedingEntryArm(arm, j))
          preceding->SlipLane.Exit.ExitDistanceFromRoundel = length - preceding->SlipLane.Exit.ExitDistanceFromRoundel;
      }
    }
    // Data before 180210 does not file the start of the middle arc, so a service works it out from
    // the arm that was read. It runs after the distances above have been converted.
    if (s.ok() && s.Below(180210) && gServices.RebuildSlipLaneAfterRead) {
      for (int32_t slot = 0; slot < kJunctionMaxArms; ++slot) {
        JunctionArm* arm = j->ArmTable[slot].Arm;
        if (!arm) continue;
        // The arm's entry half, and its exit half (the slip lane of its
        // preceding entry arm): each point into the half it belongs to.
        gServices.RebuildSlipLaneAfterRead(j, arm, 1, &arm->Entry.CalculatedLines.SLMiddleArcStart);
        gServices.RebuildSlipLaneAfterRead(j, arm, 0, &arm->Exit.CalculatedLines.SLMiddleArcStart);
      }
    }
    // The legacy list follows the arms directly in the file. The conversions above read nothing
    // from the stream, so they may stand in between.
    if (s.From(89501) && s.Below(180206)) ReadLegacyFastestLines(s, j);
  } else {
    WriteArms(s, j);
    // An older version expects the list here. An empty one keeps the layout right, though the
    // arms' paths are not carried over.
    if (s.From(89501) && s.Below(180206)) s.Long(u"Lines", 0);
  }

  if (s.From(90100)) {
    s.Lines(u"VehicleConflictPathList", j->VehicleConflictPathList);
    s.Lines(u"VehicleConflictTangentList", j->VehicleConflictTangentList);
  }
  JunctionSurfaceValues& v = j->Surface;
  // The surface lines were retired at different versions, 180145 and 180147, so they need separate
  // tests: a file of 180146, for example, still has PrimaryCrown and MergeLine but none of the
  // others.
  if (s.From(92300)) {
    s.Long(u"Flags", v.Flags);
    for (double& fraction : v.Fraction) CrownValue(s, u"Fraction", fraction, false);
    if (s.Below(180145))
      for (const char16_t* key : {u"ICDLine", u"IslandLine", u"ApronLine"}) s.SkipPLine(key);
    if (s.Below(180147)) s.SkipPLine(u"PrimaryCrown");
    if (s.Below(180145)) s.SkipPLine(u"SecondaryCrown");
    if (s.From(92500) && s.Below(180147)) s.SkipPLine(u"MergeLine");
    if (s.From(92500) && s.Below(180145)) s.SkipPLine(u"MergeLineElevation");
  }
  if constexpr (S::kReading) {
    const auto crown = gServices.CrownFractionFromPoint;
    // A crown fraction says how far across the ring the crown lies, and the ring's limits have
    // changed. The old fraction becomes a point, and the service gives the fraction that point has
    // now. An inner radius of 10, a span of 20 and a fraction of 0.5 give a point 20 along x from
    // Location. A fraction of zero stays as it is.
    auto reexpress = [&](double inner, double span) {
      for (double& fraction : v.Fraction) {
        if (fraction == 0 || !crown) continue;
        const sPoint point{j->Location.x + span * fraction + inner, j->Location.y, 0};
        fraction = crown(j, &point);
      }
    };
    // Here the old ring reached from the edge of the central island to the inscribed circle.
    if (s.Below(160014) && inscribed > 0) {
      const double c = r->CentreIslandDiameter / 2;
      reexpress(c, inscribed / 2 - c);
    }
    // Until 180144 the ring reached from the outer edge of the apron to the outside radius plus
    // the kerb offset. Data from before 160014 that has a diameter goes through both steps, the
    // second one working on the result of the first.
    if (s.Below(180144)) {
      const double a = r->CentreIslandDiameter / 2 + r->ApronWidth;
      reexpress(a, JunctionRoundabout::OutsideETWRadius(r) + j->CurbOffset - a);
    }
  }
  if (s.From(92500)) {
    s.Long(u"Flags", v.LevelFlags);
    // This bit may be filed, but it is not taken over from the file.
    if constexpr (S::kReading) v.LevelFlags &= ~0x4000;
    s.Dist(u"ElevationAtCenter", v.ElevationAtCenter);
    s.Double(u"CrossSlopeDirection", v.CrossSlopeDirection);
    s.Double(u"CrossSlope", v.CrossSlope);
    s.Double(u"ApronCrossSlope", v.ApronCrossSlope);
    s.Double(u"ApronToCrownCrossSlope", v.ApronToCrownCrossSlope);
    s.Double(u"InterCrownCrossSlope", v.InterCrownCrossSlope);
    s.Double(u"CrownToICDCrossSlope", v.CrownToICDCrossSlope);
  } else if constexpr (S::kReading) {
    // Data before 92500 has no levels. Bit 0x100 is its starting value, and the step for data
    // before 180142 just below adds to it.
    v.LevelFlags = 0x100;
  }
  // In data before 180142 the bit 0x400000 is derived as the opposite of 0x100000. The default
  // 0x100 from above therefore becomes 0x400100.
  if constexpr (S::kReading)
    if (s.Below(180142)) {
      if (v.LevelFlags & 0x100000)
        v.LevelFlags &= ~0x400000;
      else
        v.LevelFlags |= 0x400000;
    }
  // The blocks follow the order of the arm table, so it must be bound first. The slots past the
  // table and those without an arm are read into nothing. The writer files a count of zero, which
  // older readers take as an empty block.
  if (s.Below(180207)) {
    if constexpr (S::kReading) {
      int32_t n = 0;
      s.Long(u"armCount", n);
      if (s.ok() && (n < 0 || n > kMaxFiledCount)) s.Fail();
      for (int32_t i = 0; i < n && s.ok(); ++i)
        ReadLegacyConstruction(s, i < kJunctionMaxArms ? j->ArmTable[i].Arm : nullptr);
    } else {
      s.Long(u"armCount", 0);
    }
  }
}

// The legacy head of data that the current host data writer no longer
// writes, for WriteJunctionDetailsAsVersion.
void WriteHostDataAsVersion(WriteStreamDetails* w, HostInterfaceData* h, int32_t version) {
  // Every test here mirrors the head as the named version had it. It is the counterpart of the
  // current host data writer, which WriteJunction uses when no older version is asked for.
  WriteLongToStream(w, u"DataVersion", version);
  // Needed for everything that follows: WriteJunction takes the version for the rest of the walk
  // from the writer, so without this the body would be filed in another layout than its head.
  w->DataVersion = version;
  WriteLongToStream(w, u"SystemBetaVersion", 0);
  // Before 160001 the version details are written out value by value. The serial numbers are given
  // as a count of zero, so nothing follows them.
  if (version < 160001) {
    BeginStreamObject(w, u"VersionData");
    WriteLongToStream(w, u"OriginalFileVersion", version);
    WriteStringToStream(w, u"SourceVersion", u"");
    WriteStringToStream(w, u"OSVersion", u"");
    WriteStringToStream(w, u"HostDetails", h->Version.HostDetails);
    WriteVersionListToStream(w, u"SavedVersions", h->Version.SavedVersions, 0, kSavedVersionsEntries);
    WriteLongToStream(w, u"SavedSerialNumbers", 0);
    EndStreamObject(w);
  } else {
    WriteVersionDataToStream(w, u"VersionData", &h->Version);
  }
  WriteLongToStream(w, u"ID", h->ID);
  WriteLongToStream(w, u"ReportingStyleID", h->ReportingStyleID);
  // The five texts share one key, so only their order tells them apart.
  for (sChar* text : {h->Title, h->Comment, h->Draftsman, h->Description, h->StatusText})
    WriteSCharToStream(w, u"Text", text);
  // The conventions were int32 before 89501 and int16 from then on, with the two counters between
  // and behind them. The widths matter, since a wrong one shifts all that follows.
  if (version < 89501) {
    WriteLongToStream(w, u"DrivingConvention", h->DrivingConvention);
    WriteLongToStream(w, u"LayeringConvention", h->LayeringConvention);
  } else {
    WriteShortToStream(w, u"DrivingConvention", h->DrivingConvention);
    WriteShortToStream(w, u"UpdateCounter", h->UpdateCounter);
    WriteShortToStream(w, u"LayeringConvention", h->LayeringConvention);
    WriteShortToStream(w, u"UpdateCounterAtLastAudit", h->UpdateCounterAtLastAudit);
  }
  WriteLongToStream(w, u"LevelNumber", h->LevelNumber);
  if (version < 150050) {
    // The unit as a record of its own, which the reader looks up by its old
    // name resource: none here.
    for (const char16_t* key : {u"TypeFlag", u"DefaultFlags", u"CoreResourceNameID", u"CoreResourceAbbreviationID",
                                u"Dummy"})
      WriteLongToStream(w, key, 0);
    WriteStringToStream(w, u"Name", u"");
    WriteStringToStream(w, u"Abbreviation", u"");
    WriteDoubleToStream(w, u"UnitToDatabaseUnitFactor", 1.0);
  } else {
    WriteUnitToStream(w, u"DrawingUnits", h->DrawingUnits);
  }
  WriteDistanceToStream(w, u"DBUnitToDwgDistanceFactor", h->DBUToDUFactorDistance);
  WriteDoubleToStream(w, u"UnitToDUFactor", h->UnitToDUFactor);
  // Three values that left the head at 160008 and are filed as zeros here.
  if (version < 160008) {
    const sPoint zero{};
    WritePointToStream(w, u"RandomizedDistance", &zero);
    WriteDistanceToStream(w, u"VerticalAngleFactor", 0);
    WriteDistanceToStream(w, u"HorozantalAngleFactor", 0);
  }
  // Fields of 89501 and later, with one that existed only below 90001 and two object ids added at
  // 92300.
  if (version >= 89501) {
    if (version < 90001) WriteShortToStream(w, u"Junction", 0);
    WriteShortToStream(w, u"LinkedFlags", 0);
    WriteLongToStream(w, u"SurfaceFlags", h->SurfaceFlags);
    if (version >= 92300) {
      WriteCADObjectIDToStream(w, u"SurfaceCADObjectID", &h->SurfaceCADObjectID);
      WriteCADObjectIDToStream(w, u"EGSurfaceCADObjectID", &h->EGSurfaceCADObjectID);
    }
  }
  // Filed in the binary form only; the JSON form goes without it.
  if (!w->Json) WriteLongToStream(w, u"ObjectType", 0);
}

// Shared by the current and the as-version writer. The parts go out in a fixed order: host data,
// type, body, signage, visibility, markings, a closing zero and the trailer.
int32_t WriteJunction(WriteStreamDetails* writer, CorvaldCadEntity* record, int32_t version) {
  if (!writer) return -1;
  // A writer that has failed before is left alone and its status handed back, so that several
  // records can be written in a row and checked once.
  if (writer->Status != 1) return writer->Status;
  Junction* j = AsJunction(record);
  if (!j) {
    writer->Status = -1;
    return -1;
  }
  j->Flags &= ~kJunctionFlagsClearedOnWrite;
  // The current version leaves the head to the common host data writer. Any other version takes
  // the hand-written head, which also sets the writer's version.
  if (version == kCurrentDataVersion)
    WriteHostDataToStream(writer, u"HostData", &j->HostData);
  else
    WriteHostDataAsVersion(writer, &j->HostData, version);
  // Made only after the head has been written, because the head determines the writer's
  // DataVersion.
  Out s{writer, std::abs(static_cast<int64_t>(writer->DataVersion))};
  s.Long(u"Type", j->Type);
  // Both the class and the kind must say roundabout. Other junctions are filed without a body,
  // with their type and lists alone.
  if (JunctionRoundabout* r = AsRoundabout(j); r && j->Type == kJunctionKindRoundabout) RoundaboutBody(s, r);
  if (s.From(92300)) WriteSignage(s, j);
  if (s.From(92200)) WriteVisibility(s, j);
  if (s.From(103000)) WriteMarkings(s, j);
  // A zero in front of the trailer. The reader expects it and takes it off before it checks the
  // trailer.
  s.Long(u"0", 0);
  return WriteStreamTrailer(writer, StreamTrailerKind::Junction);
}

// The drawing-opened handler of the junction kind, once per drawing, when
// the host is the product that runs it and the reader does not hold it off.
void RunDrawingOpenedHook(Junction* j) {
  if (!Settings || Settings->HostProductCode != 5) return;
  DrawingSettings* drawing = j->HostData.DrawingSettings;
  // Without drawing settings there is nothing to tell the handler or to remember the run in. A
  // hold-off does not mark the handler as run, so a later junction of the drawing can still start
  // it.
  if (!drawing || drawing->SuppressDrawingOpenedHooks || drawing->DrawingOpenedHooksRun) return;
  if (!drawing->DrawingFileName[0]) CallService<slot::PreCommandHostEnviromentCheck>();
  DwgExternalEntityFunctions* functions = CallService<slot::FindExternalFuncFromID>(kJunctionKindFunctions);
  if (functions && functions->DrawingOpenedFunc) {
    using DrawingOpenedFn = int32_t (*)(DrawingSettings*, const char16_t*);
    // The function table keeps the handler under another pointer type. The cast must name the
    // signature the handler really has.
    reinterpret_cast<DrawingOpenedFn>(functions->DrawingOpenedFunc)(drawing, drawing->DrawingFileName);
  }
  // Set also when no handler was found, so the search is made only once for each drawing.
  drawing->DrawingOpenedHooksRun = 1;
}

}  // namespace

int32_t RegisterJunctionStreamServices(const JunctionStreamServices* services) {
  // The set is copied, so the caller's structure need not stay alive. Passing null takes all
  // services away.
  gServices = services ? *services : JunctionStreamServices{};
  return 1;
}

const JunctionStreamServices& GetJunctionStreamServices() { return gServices; }

// Returns the previous state so that the caller can put it back afterwards, which keeps nested
// hold-offs working.
uint8_t SuppressDrawingOpenedHooks(DrawingSettings* settings, uint8_t suppress) {
  if (!settings) return 0;
  const uint8_t previous = settings->SuppressDrawingOpenedHooks;
  settings->SuppressDrawingOpenedHooks = suppress;
  return previous;
}

int32_t WriteJunctionDetailsToStream(WriteStreamDetails* writer, const char16_t*, CorvaldCadEntity* junction) {
  return WriteJunction(writer, junction, kCurrentDataVersion);
}

int32_t WriteJunctionDetailsAsVersion(WriteStreamDetails* writer, CorvaldCadEntity* junction, int32_t version) {
  return WriteJunction(writer, junction, version);
}

int32_t ReadJunctionDetailsFromStream(ReadStreamDetails* reader, const char16_t*, CorvaldCadEntity* record) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  Junction* j = AsJunction(record);
  if (!j) {
    reader->Status = -1;
    return -1;
  }
  // Nothing of the junction has been dropped yet at this point, so a version that cannot be read
  // leaves its contents in place.
  if (ReadDataVersionFromStream(reader, &j->HostData) != 1) return reader->Status;
  // From here to the reset near the end there is no return, so the mark cannot be left standing.
  j->HostData.BeingRead = 1;
  // Empties the record before the first value, since the lists below are appended to and not
  // replaced.
  CallService<slot::DropJunctionData>(record);
  In s{reader, StreamVersion(reader)};
  // Data before 88001 has a short head in an order of its own, so it is read value by value and
  // not by the common host data reader.
  if (s.Below(88001)) {
    HostInterfaceData& h = j->HostData;
    ReadVersionDataFromStream(reader, u"VersionData", &h.Version);
    ReadUnitFromStream(reader, u"DrawingUnits", &h.DrawingUnits);
    ReadDistanceFromStream(reader, u"DBUnitToDwgDistanceFactor", &h.DBUToDUFactorDistance);
    ReadDoubleFromStream(reader, u"UnitToDUFactor", &h.UnitToDUFactor);
    // The file has an int32 here and the record an int16, so the value passes through a local.
    int32_t layering = 0;
    ReadLongFromStream(reader, u"LayeringConvention", &layering);
    h.LayeringConvention = static_cast<int16_t>(layering);
    ReadLongFromStream(reader, u"LevelNumber", &h.LevelNumber);
    s.SkipDouble(u"Distance");
    s.SkipDouble(u"Distance");
    // Within this branch that is the single version 88000.
    if (s.From(88000)) {
      s.Text(u"Title", h.Title);
      s.Text(u"Comment", h.Comment);
      s.Text(u"Draftsman", h.Draftsman);
      s.Text(u"StatusText", h.StatusText);
      ConvertSpaceRunsToLineBreaks(reader, &h.Comment);
      ConvertSpaceRunsToLineBreaks(reader, &h.Description);
    }
  } else {
    ReadHostDataFromStream(reader, u"HostData", &j->HostData, j->Header.StructID);
  }
  int32_t type = 0;
  s.Long(u"Type", type);
  // Only a roundabout record holds a roundabout body.
  if (s.ok() && type != j->Type) s.Fail();
  if (s.ok() && type == kJunctionKindRoundabout) {
    if (s.Below(89501)) s.SkipLong(u"temp");
    RoundaboutBody(s, AsRoundabout(j));
  }
  if (s.ok() && s.From(92300)) ReadSignage(s, j);
  // Data before 92200 has no visibilities, and its option flags are not touched.
  if (s.From(92200)) {
    if (s.ok()) ReadVisibility(s, j);
    // A failed read keeps the word's other bits.
    if (s.ok())
      j->HostData.VisibilityOptionFlags = kOptionTreeFlagsAfterRead;
    else
      j->HostData.VisibilityOptionFlags |= kOptionTreeFlagsAfterRead;
  }
  if (s.ok() && s.From(103000)) {
    ReadMarkings(s, j);
    // Runs after the arms and markings are complete, since it looks up which arms have slip lanes.
    // Newer data brings the slip-lane markings in the file.
    if (s.ok() && s.Below(180140)) AddSlipLaneMarkings(s, j);
  }
  // Marks data from before 180141. It is outside the ok() tests, so a junction read only in part
  // gets the bit as well.
  if (s.Below(180141)) j->Surface.LevelFlags |= 0x40000000;
  // The zero and the trailer are the last check that the walk has stayed in step with the file.
  if (s.ok()) {
    s.SkipLong(u"0");
    if (s.ok()) ReadStreamTrailer(reader, StreamTrailerKind::Junction, kSource);
  }
  // Only a junction read whole goes on to validation. A failed validation is logged, but the
  // function still returns the status of the stream.
  if (!s.ok()) {
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
  } else if (CallService<slot::PostFilereadValidateJunction>(record) != 1) {
    // The validation takes roundabouts only: an intersection, read whole,
    // is logged as failing it.
    EventLog(kSource, __LINE__, u"Data validation failed", nullptr, nullptr, nullptr);
  }
  // Cleared before the opened handler runs, so that the handler meets a junction no longer marked
  // as being read. Both steps are taken after a failed read too.
  j->HostData.BeingRead = 0;
  RunDrawingOpenedHook(j);
  return reader->Status;
}
