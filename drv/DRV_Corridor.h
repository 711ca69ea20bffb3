#pragma once
// The corridor model: the engine's picture of a road-design corridor for
// driving along it. A corridor has alignments; each alignment has the
// stretches of its baselines, and each baseline the corridor's feature lines
// sorted into ten kinds by their feature-line code. Beside them the model
// holds the lane and vehicle dimensions, the options of a drive and the
// working data of three drive paths (at the start point, at the end point,
// and the two joined).
//
// The classes live on the ordinary heap (new/delete), not in the tracked
// allocator; each starts with a zeroed record header used only to link it
// into a LinkedList. Polylines are DwgEntityPLine entities or bare sPLines;
// every feature line is a DwgEntityPLine that the model links but does not
// own (whoever extracted it frees it after the model has dropped it).
//
// Lengths are drawing units; the feature-line "codes" are the host's names of
// the corridor's feature lines for each code index.
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"
#include "dwg/DWG_Drawing.h"
#include "lib_dwg.h"
#include "sPoint.h"

struct VehiclePathData;

constexpr int32_t kCorridorCodes = 10;
// A feature-line code keeps at most this many characters.
constexpr int32_t kCorridorCodeChars = 255;
// BuildArray keeps at most this many lines.
constexpr int32_t kFeatureLineArrayEntries = 50;

// Code indexes by their use in the lane search.
constexpr int32_t kCodeCentreLine = 0;
constexpr int32_t kCodeNearsideEdge = 1;
constexpr int32_t kCodeOffsideEdge = 2;
constexpr int32_t kCodeRoadEdge = 3;
constexpr int32_t kCodeLaneSeparator = 4;

// cCorridorData::Options bits.
constexpr int32_t kCorridorDrawPathLines = 0x1;
constexpr int32_t kCorridorTraceSearch = 0x2;
constexpr int32_t kCorridorTraceLanes = 0x4;
constexpr int32_t kCorridorTraceExtenders = 0x8;
constexpr int32_t kCorridorDriveDiagnostics = 0x10;
constexpr int32_t kCorridorNoExtenders = 0x20;
constexpr int32_t kCorridorKeepWholePath = 0x40;
constexpr int32_t kCorridorDrawSearch = 0x100;
constexpr int32_t kCorridorDrawJoined = 0x200;

// The key written before each code in the code text; empty keys are unused.
extern const char16_t* const FeatureLineCodeKey[kCorridorCodes];

// Appends a copy of the source's vertices (point, bulge, user data, station).
void CopyPLine(sPLine* target, const sPLine* source);
// Appends the source's vertices in reverse order, each bulge carried to the
// segment's new start vertex and negated so that arcs keep their shape.
void ReversePLine(sPLine* target, const sPLine* source);

// A zeroed header and one spare field; the base of the model's records.
struct cCorvaldObject {
  StructHeader Header{};
  uint64_t Spare = 0;
};

// A polyline owned by the model.
class cCorvaldPath {
 public:
  cCorvaldPath();
  ~cCorvaldPath();
  cCorvaldPath(const cCorvaldPath&) = delete;
  cCorvaldPath& operator=(const cCorvaldPath&) = delete;

  DwgEntityPLine* GetPath() { return &Path; }
  sPLine* Line() { return &Path.PLine; }
  const sPLine* Line() const { return &Path.PLine; }
  void ClearPath();
  void Assign(const DwgEntityPLine* source);
  void Assign(const sPLine* source);
  void Add(const DwgEntityPLine* source);
  void Add(const sPLine* source);
  void Add(const sPoint* point);
  void Reverse();
  // Removes every vertex that follows a kept vertex by less than t in
  // |dx| + |dy| (only for t above 0).
  void Tidy(double t);
  // Whether the line runs the way the side s says: at its vertex nearest p,
  // the side of the next vertex against p -> q equals s (at the last vertex,
  // the side of the vertex two before, or one before, differs from s).
  bool CheckDirection(const sPoint* p, const sPoint* q, int32_t s);

  StructHeader Header{};
  uint64_t Spare = 0;
  DwgEntityPLine Path;
};

class cStationData : public cCorvaldPath {
 public:
  double Value = 0;
  int32_t Index = 0;
};

class cCorridorAlignment;
class cCorridorData;
class cDrivePathData;

// One stretch of an alignment with its feature lines.
class cBaseLine {
 public:
  cBaseLine() = default;
  ~cBaseLine() { Drop(); }
  cBaseLine(const cBaseLine&) = delete;
  cBaseLine& operator=(const cBaseLine&) = delete;

  cBaseLine* GetNext() const { return static_cast<cBaseLine*>(Header.Next); }
  bool IsUsed() const { return Used != 0; }
  static bool VerifyLineType(int32_t i) { return i >= 0 && i < kCorridorCodes; }
  // The first line of list i; null for an index outside 0..9.
  DwgEntityPLine* FeatureLine(int32_t i) const;
  int32_t LineTypeCount(int32_t i) const;
  // Appends a feature line to list i (the line is linked, not owned); false
  // for a bad index or a line already in a list.
  bool AddFeatureLine(int32_t i, DwgEntityPLine* line);
  // The side of p against the segment at vertex v: from its previous vertex
  // (or itself) to its next vertex (or itself).
  static int32_t SideOfVertex(const sPLineVertex* v, const sPoint* p);
  // Whether the baseline suits drive mode m (0 and 2 need code type 1, 1 and
  // 3 code type 3, 9 takes any, others -1; a negative code type suits all).
  bool CheckAlignmentType(int32_t mode) const;
  // The lane search's choice of a line of the lists (see DRV_CorridorLanes);
  // `choice` and `codeOut` carry the choice over from earlier lists.
  DwgEntityPLine* FindFeatureLine(int32_t code, const sPoint* p, const sPoint* reference, double* distance,
                                  sPoint* nearest, DwgEntityPLine** choice, int32_t* codeOut, bool farther,
                                  int32_t side);
  DwgEntityPLine* FindFeatureLine(const int32_t* codes, int32_t count, const sPoint* p, const sPoint* reference,
                                  double* distance, sPoint* nearest, DwgEntityPLine** choice, int32_t* codeOut,
                                  bool farther, int32_t side);
  // Alignment type -1, alignment cleared and every feature line's vertices
  // dropped; the feature-line entities stay with their owner.
  void Drop();
  void DropUnused() {
    if (!IsUsed()) Drop();
  }

  StructHeader Header{};
  uint64_t Spare = 0;
  CADObjectIdentifier HostId{};
  DwgEntityPLine* Alignment = nullptr;  // the owning alignment's polyline
  int32_t AlignmentType = -1;
  int32_t CodeType = -1;  // the alignment type when the baseline's "{Alignment}" code names the alignment
  LinkedList FeatureLines[kCorridorCodes];
  double StartStation = 0;
  double EndStation = 0;
  int16_t Spare2 = 0;
  uint8_t Used = 0;
};

class cCorridorAlignment {
 public:
  cCorridorAlignment();
  ~cCorridorAlignment();
  cCorridorAlignment(const cCorridorAlignment&) = delete;
  cCorridorAlignment& operator=(const cCorridorAlignment&) = delete;

  cCorridorAlignment* GetNext() const { return static_cast<cCorridorAlignment*>(Header.Next); }
  // Takes a copy of the polyline with the id and type; whether a polyline
  // was given.
  bool SetAlignment(const CADObjectIdentifier* id, const DwgEntityPLine* polyline, int32_t type);
  void SetChainage(double value) { Chainage = value; }
  // The plan distance from the alignment's first vertex to the point.
  void SetChainage(const sPoint* point);
  // A new baseline over the stations, appended.
  cBaseLine* AddBaseLine(double startStation, double endStation);
  // An existing baseline, given the alignment's id and appended; null for
  // none or one already in a list.
  cBaseLine* AddBaseLine(cBaseLine* baseline);
  cBaseLine* AddBaseLine(const CADObjectIdentifier* id, const DwgEntityPLine* polyline, int32_t type,
                         double startStation, double endStation);
  cBaseLine* FirstBaseLine() const { return static_cast<cBaseLine*>(BaseLines.Head); }
  // Baselines dropped and deleted, station polylines emptied.
  void Drop();

  StructHeader Header{};
  uint64_t Spare = 0;
  CADObjectIdentifier HostId{};
  DwgEntityPLine Alignment;
  int32_t AlignmentType = -1;
  LinkedList BaseLines;
  cStationData Stations[2];
  double Chainage = 0;
};

// The working record of one drive path.
class cDrivePathData {
 public:
  cDrivePathData() = default;
  cDrivePathData(const cDrivePathData&) = delete;
  cDrivePathData& operator=(const cDrivePathData&) = delete;

  void Reset();
  void SetPath(bool set) {
    Set = set ? 1 : 0;
    Reversed = 0;
  }
  void SetPath(cBaseLine* baseline) {
    BaseLine = baseline;
    Set = baseline ? 1 : 0;
  }
  void SetOffside(bool set) { OffsideSet = set ? 1 : 0; }
  void SetNearside(bool set) { NearsideSet = set ? 1 : 0; }
  bool IsSet() const { return Set != 0; }
  bool IsOffsideSet() const { return OffsideSet != 0; }
  bool IsNearsideSet() const { return NearsideSet != 0; }
  // The feature line in use for code i (null for an index outside 0..9).
  DwgEntityPLine* FeatureLine(int32_t i) const { return cBaseLine::VerifyLineType(i) ? FeatureLines[i] : nullptr; }
  DwgEntityPLine* FeatureLine(int32_t i, DwgEntityPLine* line) {
    if (!cBaseLine::VerifyLineType(i)) return nullptr;
    return FeatureLines[i] = line;
  }
  // Temporary path i, emptied and, with a source, filled with its copy.
  cCorvaldPath* TempPath(int32_t i, const DwgEntityPLine* source = nullptr);

  sPoint Point{};
  int32_t Side = 0;  // side of the offside line the point lies on
  cCorvaldPath OffsidePath;
  cCorvaldPath NearsidePath;
  int32_t OffsideCode = kCodeOffsideEdge;
  int32_t NearsideCode = kCodeNearsideEdge;
  cBaseLine* BaseLine = nullptr;
  uint8_t Reversed = 0;
  DwgEntityPLine* FeatureLines[kCorridorCodes] = {};
  cCorvaldPath TempPaths[kCorridorCodes];
  double DrivingSide = -1;  // -1 keeping left, 1 keeping right
  double RoadWidth = 0;
  double LaneWidth = 0;
  int32_t Unused = 4;
  int32_t LaneNumber = 0;  // from 1, counted from the offside line
  int32_t LaneCount = 0;
  uint8_t Set = 0;
  uint8_t OffsideSet = 0;
  uint8_t NearsideSet = 0;
};

// State of GetFeaturePLine.
struct cCorridorFind {
  cCorridorAlignment* Alignment = nullptr;
  int32_t Index = -1;
  cBaseLine* BaseLine = nullptr;
  DwgEntityPLine* Line = nullptr;
  int32_t Code = 0;
  void Reset() { *this = cCorridorFind{}; }
};

// A point with its alignment station and signed lane number.
struct cCorridorStation {
  void* Reserved = nullptr;  // must be null
  sPoint Point{};
  CADObjectIdentifier Alignment{};
  double Station = 0;  // distance along the alignment polyline
  int16_t Lane = 0;    // driving side x lane number
};

struct LineArrayData_t {
  int32_t Code = 0;
  DwgEntityPLine* Line = nullptr;
  sPoint Nearest{};
  double Distance = 0;
  double Width = 0;  // filled by nothing
};

// The lines of a baseline sorted by their distance from a reference point.
class cFeatureLineArray {
 public:
  int32_t GetCount() const { return Count; }
  void Reset() {
    Count = 0;
    NotEmpty = 0;
  }
  // Ascending (order 1) or descending (2) by distance.
  void Sort(int32_t order);
  bool GetData(int32_t i, DwgEntityPLine** line, int32_t* code, sPoint* point, double* distance,
               double* width) const;
  double DistanceToLine(int32_t i) const { return i >= 0 && i < Count ? Entries[i].Distance : 0; }
  // Distance of entry j (i + 1 for a negative j) minus that of i.
  double GetLineToLineWidth(int32_t i, int32_t j) const;
  double GetMidLineDistance(int32_t i) const;
  // The lines of entries i - 1 and i (null where missing); false for i above
  // the count.
  bool GetLine(int32_t i, DwgEntityPLine** before, DwgEntityPLine** after) const;
  bool GetLane(int32_t k, DwgEntityPLine** before, DwgEntityPLine** after) const;
  // The 1-based interval [previous distance, this distance) holding x,
  // starting from 0; count + 1 beyond the last.
  int32_t GetLineNumber(double x) const;
  double SummateWidths(bool addLargest) const;
  double GetMaxWidth() const;
  // Appends an entry; false when full.
  bool Add(const LineArrayData_t& entry);

  uint8_t NotEmpty = 0;
  LineArrayData_t Entries[kFeatureLineArrayEntries];
  int32_t Count = 0;
};

class cCorridorData {
 public:
  cCorridorData() { Finder.Reset(); }
  ~cCorridorData();
  cCorridorData(const cCorridorData&) = delete;
  cCorridorData& operator=(const cCorridorData&) = delete;

  // Empties the vehicle path, deletes every alignment and frees the codes.
  void Drop();
  cCorridorAlignment* AddAlignment(const CADObjectIdentifier* id, const DwgEntityPLine* polyline, int32_t type);
  bool AddAlignment(cCorridorAlignment* alignment);
  cBaseLine* AddBaseLine(const CADObjectIdentifier* id, const DwgEntityPLine* polyline, int32_t type,
                         double startStation, double endStation);
  cCorridorAlignment* FirstAlignment() const { return static_cast<cCorridorAlignment*>(Alignments.Head); }
  static void CopyPolyLine(DwgEntityPLine* target, const DwgEntityPLine* source);
  void ClearDrivePath() { VehiclePath.ClearPath(); }

  bool SetFeatureLineCode(int32_t index, const char16_t* text, int32_t value);
  // Sets the code of every keyed index from "KEY=code" in the text (up to
  // the next comma); a key not in the text clears its code.
  int32_t SetFeatureLineCodes(std::u16string_view text);
  // "KEY=code" of every keyed index with a code, from index 9 down, joined
  // by ","; empty when there is none.
  std::u16string GetFeatureLineCodes() const;
  // The code of an index, empty when none.
  const std::u16string* FeatureLineCode(int32_t index) const;
  bool SetOptionValues(std::u16string_view text);
  std::u16string GetOptionValues() const;

  double GetRoadWidth() const { return RoadWidth; }
  double GetLaneWidth() const { return LaneWidth; }

  // The next feature line of code c (of every code for a negative c) over
  // every baseline of every alignment; `more` 0 starts again from the first.
  DwgEntityPLine* GetFeaturePLine(bool more, int32_t c);

  // For inspection, on the host's command line: every baseline that has its
  // alignment's polyline, numbered from 1, with its alignment type, and
  // each of its feature lines (numbered from 1 in the baseline) with its
  // code index, first and last vertex and, when a point is given, its plan
  // distance from the point. The baseline `skip` is left out (its number
  // stays its own).
  void EnumerateFeatureLines(const sPoint* point, const cBaseLine* skip) const;
  // For inspection: draws feature lines in host pens, from `pen` on, the pen
  // advancing by `penStep` after each line: of every baseline the list of
  // code index `code` (0..9), all ten lists (a negative index; below -1 the
  // baseline's alignment polyline too) or the alignment polylines alone (an
  // index above 9). Everything is drawn twice: at `z`, then 50 higher, where
  // each alignment polyline is drawn a further 10 higher than the one before.
  void Explode(int32_t code, int32_t pen, double z, int32_t penStep) const;
  // For inspection: the polyline through p1, p3, p2, p1 and p4 drawn in host
  // pen 7.
  static void ShowTailPoints(const sPoint* p1, const sPoint* p2, const sPoint* p3, const sPoint* p4);

  cDrivePathData& StartPath() { return DrivePaths[0]; }
  cDrivePathData& EndPath() { return DrivePaths[1]; }
  cDrivePathData& JoinedPath() { return DrivePaths[2]; }

  StructHeader Header{};
  uint64_t Spare = 0;
  int32_t Options = 0;
  CADObjectIdentifier Corridor{};
  LinkedList Alignments;
  std::u16string* Codes[kCorridorCodes] = {};
  int32_t CodeValues[kCorridorCodes] = {};
  double LargestExtension = 0;  // 0: no limit
  double Spare2 = 0;
  double RoadWidth = 0;
  double LaneWidth = 0;
  double VehicleWidth = 0;
  double VehicleLength = 0;
  cCorvaldPath VehiclePath;
  cCorvaldPath FirstPathLine;
  cCorvaldPath SecondPathLine;
  cDrivePathData DrivePaths[3];
  cCorridorFind Finder;
};

// A line measured for its nearness to a point: the line, a reference point
// and a value kept with it, and which end counts (its last vertex when the
// selector is negative, else its first).
struct PLineSortingData {
  const DwgEntityPLine* Line = nullptr;
  sPoint Reference{};
  double Value = 0;
  int32_t End = 0;
};

// A trace line of the corridor code, printf-formatted (at most 255
// characters), on the host's command line.
void CorridorTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A bounded set of lines from which the one whose chosen end lies nearest a
// point is picked.
class cPLineSorting {
 public:
  explicit cPLineSorting(int32_t capacity) : capacity_(capacity) {}

  // Appends an entry; false when the set holds its capacity (or has none).
  bool AddEntry(const DwgEntityPLine* line, const sPoint& reference, double value, int32_t end);
  // Sorts the entries by the squared plan distance from the point to each
  // line's chosen end (lines without a vertex last) and answers the nearest
  // line; null without entries.
  const DwgEntityPLine* FindObjNearestPoint(const sPoint& point);
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const PLineSortingData& Entry(int32_t i) const { return entries_[static_cast<size_t>(i)]; }

 private:
  int32_t capacity_;
  std::vector<PLineSortingData> entries_;
};
