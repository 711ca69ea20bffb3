#pragma once
// The 3D clearance analysis of a path against its terrain surface: the
// geometric helpers it is built from (a ground line cut by a body face,
// profile elevations, gaps and grounded stretches), the min/max profile
// analyser, the unit bodies, the units' elevation on the terrain and the
// analysis itself. The records are those of Paths.h (PathClearanceData ...).
#include <cstdint>
#include <map>
#include <vector>

#include "Paths.h"
#include "UnitBodySlices.h"
#include "lib_dwg.h"

// Where the plan segment s-t enters and leaves the quadrilateral face c[0..3]
// (edges 0-1, 1-2, 2-3, 3-0), with the face plane's height at both points.
// False when the segment does not cross exactly two edge points in plan or
// the face stands vertical.
bool SegmentOverFace(const sPoint* s, const sPoint* t, const sPoint corners[4], sPoint* entry, sPoint* exit);

// The largest penetration of a body edge below a ground profile and its
// largest gap above it, both profiles (station, elevation). Only larger
// values replace the running ones the caller gives (0 for a fresh
// measurement); each comes with its station and the ground elevation there.
// -1 when either profile is missing or empty.
int32_t MeasureProfileGaps(const sPLine* ground, const sPLine* edge, double* penetration, double* penetrationStation,
                           double* penetrationGround, double* gap, double* gapStation, double* gapGround);

// Adds the station range [min(a, b), max(a, b)] to a list of
// PathCrossSectionGroundedSection kept sorted and free of overlaps:
// sections it touches are merged into one. 1, or -1 when no record could be
// made.
int32_t AddGroundedSection(LinkedList* sections, double a, double b);

// ---------------------------------------------------------------------------
// The min/max profile analyser: collects the cuts of body faces with ground
// lines (segments in a line's profile plane, x the station, y the elevation)
// per key and turns them into the lower envelope (mode 1, the underside of
// the swept vehicle) or the upper envelope (mode 2, its top).

struct ProfileSegment {
  sPoint Start;
  sPoint End;
  int32_t PointNumber;  // the path point of the cut; 0 joining pieces; + 1,000,000 pieces split off crossings
  int16_t UnitNo;
  int16_t FaceNo;
  int16_t Visits;  // times the walk stood on it
  uint8_t Skip;    // degenerate: left out of the profile
};

// The steps GetProfileLine runs, a bit set.
enum ProfileAnalyserStep : int32_t {
  kProfileResolveCrossed = 1,
  kProfileCheckPoints = 2,
  kProfileSort = 4,
  kProfileResolveOverlap = 8,
  kProfileSimpleBuild = 32,
  kProfileWalkBuild = 64,
  kProfileAddFacePlates = 128,
  kProfileDefaultSteps = kProfileCheckPoints | kProfileSort | kProfileWalkBuild,
};

class ProfileAnalyser {
 public:
  static constexpr int32_t kMinimum = 1;
  static constexpr int32_t kMaximum = 2;

  ProfileAnalyser() = default;
  ProfileAnalyser(const ProfileAnalyser&) = delete;
  ProfileAnalyser& operator=(const ProfileAnalyser&) = delete;

  // The mode, and the steps when given (>= 0).
  void SetUp(int32_t mode, int32_t steps = -1);
  int32_t Mode() const { return mode_; }
  // Stores the cut (start, end) under the key; false when a point is
  // missing or both have the same plan position.
  bool AddData(const void* key, const sPoint* start, const sPoint* end, int32_t pointNumber, int16_t unitNo,
               int16_t faceNo);
  // Appends the envelope of the key's cuts to the polyline: 1, or -1 when
  // there is no polyline, no data for the key, or the walk went back and
  // forth without end (the polyline is then emptied).
  int32_t GetProfileLine(const void* key, sPLine* profile);
  // The cuts stored for a key (after GetProfileLine: as its steps left them).
  const std::vector<ProfileSegment>* Segments(const void* key) const;

  // Prints the timing record of a mode when GetProfileLine has run in it;
  // with `reset` the record is cleared afterwards.
  static void TimingReport(int32_t mode, bool reset);
  static void ResetTiming();

 private:
  // The cuts of one key: their array grows GrowBy slots at a time; the
  // key's number in order of creation, from 1.
  struct ProfileLineData {
    std::vector<ProfileSegment> Segments;
    int32_t GrowBy = 100;
    int32_t Sequence = 0;
  };
  int32_t mode_ = kMinimum;
  int32_t steps_ = kProfileDefaultSteps;
  std::map<const void*, ProfileLineData> lines_;
};

// ---------------------------------------------------------------------------
// A unit's elevation, slope and tilt on the path's terrain surface.

// The ground contacts of one axle-group list of a unit: per axle group (a
// slot) the highest wheel on each side of the unit's axis.
struct AxleContactSet {
  static constexpr int32_t kSlots = 20;
  struct Contact {
    sPoint Point;
    uint8_t Set;
  };
  Contact Sides[kSlots][2] = {};
  int32_t Used = 0;
  sPoint AxisStart{};  // the unit's axis in plan: its point and the next unit location's
  sPoint AxisEnd{};

  void Clear();
  // A wheel's ground point (z the ground height) of a slot; ignored for a
  // slot outside 0..19.
  void Add(int32_t slot, const sPoint& ground);
  // The mean height of the slots with a contact (a side without one counts
  // with the other's height), and the middle of their plan extent; 0 when
  // there is none.
  double MeanHeight(sPoint* centre) const;
  // The mean roll angle over the slots with a contact: per slot the height
  // difference of its sides over their lateral spread (0 for a slot with
  // one side or level sides).
  double MeanTilt() const;
};

// ---------------------------------------------------------------------------
// The analysis's counts and phase times, one block for the process.

enum ClearancePhase : int32_t {
  kPhaseDropOldData,
  kPhaseCreate,
  kPhaseCreateBodies,
  kPhaseCreateABLines,
  kPhaseConvertProfiles,
  kPhaseExtractGroundElevations,
  kPhaseCalcFaceSlices,
  kPhaseAnalyseBottomEdges,
  kPhaseUnitTwist,
  kPhaseGroundingContours,
  kPhaseCreateEdges,
  kClearancePhases,
};

struct ClearanceStatistics {
  uint8_t Completed;
  int32_t PhaseTicks[kClearancePhases];  // performance-counter ticks, low 32 bits
  int32_t ABLines;
  int32_t PathPoints;
  int32_t ActualBottomFaceTests;
  int32_t SuccessfulBottomFaceHits;
  int32_t BottomFaces;
  int32_t TopFaces;
  int32_t LeftFaces;
  int32_t RightFaces;
  int32_t DroppedFaces;
  int32_t Bodies;
};

// The block itself; the analysis holds its lock while it runs.
ClearanceStatistics& ClearanceStats();
void ResetClearanceStatistics();
// One statistics line: the text padded to 30, the value and the unit text,
// and the value as a percentage of a non-zero reference.
void PrintClearanceStatisticsLine(const char* text, const char* unitText, int64_t reference, int64_t value);

// ---------------------------------------------------------------------------
// Unit bodies: each unit sliced along its length, the lateral extent of its
// plan outline and the height extent of its side elevation per slice, runs
// of equal slices turned into faces (kinds: 1 rear, 2 front, 3 left, 4 right,
// 5 top, 6 bottom).

// Turns the slices into faces appended to the body, numbered on from
// *faceCounter. Slices no plan outline reached are dropped first.
void BuildBodyFaces(BodySlices& slices, PathClearanceUnitBody* body, int32_t* faceCounter);

// Builds a body for every spine unit that has one, the last unit first,
// into the record's UnitBodies, then merges their top and bottom faces and
// counts bodies and faces into the statistics. 1, or -1 when no memory.
int32_t BuildUnitBodies(PathHeader* path, PathClearanceData* data);
// Joins each top (bottom) face with the next one of its kind where both are
// straight along the unit and meet; the count of faces dropped.
int32_t MergeBodyFaces(PathClearanceUnitBody* body, double scale);
