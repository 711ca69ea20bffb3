// A roundabout's construction quantities and their listing.
#include "jtn/JTN_Quantities.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "jtn/JTN_RoadSurface.h"
#include "platform/lock.h"

namespace {

// Measures a roundabout's areas and kerb lengths into one table of values shared by the whole
// process, and answers values, costs, names and a printed listing from it. A measurement joins the
// arms' surface lines into a closed outline, takes its area, and subtracts the islands and apron
// to leave the carriageway. Lines built for one measurement are held by a local object, while
// their offsets outlive it in a small cache. The table describes the roundabout measured last, so
// a caller has to measure the one it wants before reading. Locks nest in one order: listing, then
// values, then the offset cache.
constexpr double kPi = std::numbers::pi;
// Arms left out of the measured outline: freed, excluded, without entry, or
// passed over as an exit.
constexpr int32_t kAreaArmMask = 0x1403;

struct QuantityRow {
  int32_t Id;
  int32_t Dimension;
  int32_t NameMessage;
};

// The row with Id 0 ends the table, and the search loops rely on it. A new quantity needs a row
// here and in gValues, and kQuantityRows raised to match.
constexpr QuantityRow kQuantityTable[kQuantityRows + 1] = {
    {kQuantityIslandArea, 2, 10235},      {kQuantityIslandKerb, 1, 10236},
    {kQuantityApronArea, 2, 10237},       {kQuantityApronKerb, 1, 10238},
    {kQuantityArmIslandArea, 2, 10146},   {kQuantityArmIslandKerb, 1, 10232},
    {kQuantityArmOffsideArea, 2, 10233},  {kQuantityArmOffsideKerb, 1, 10234},
    {kQuantityCarriagewayArea, 2, 10231}, {kQuantityNearsideKerb, 1, 10230},
    {kQuantityTotalArea, 2, 10229},       {kQuantityExtendedTotalArea, 2, 10148},
    {kQuantityElevationChange, 3, 10147}, {0, 0, 0},
};

struct ValueRow {
  int32_t Id;
  int32_t Rate;
  double Value;
};

// The listing walks these rows from the top, so their order is the printed order.
ValueRow gValues[kQuantityRows + 1] = {
    {kQuantityIslandArea, 0, 0},      {kQuantityIslandKerb, 0, 0},      {kQuantityApronArea, 0, 0},
    {kQuantityApronKerb, 0, 0},       {kQuantityArmIslandArea, 0, 0},   {kQuantityArmIslandKerb, 0, 0},
    {kQuantityArmOffsideArea, 0, 0},  {kQuantityArmOffsideKerb, 0, 0},  {kQuantityCarriagewayArea, 0, 0},
    {kQuantityNearsideKerb, 0, 0},    {kQuantityTotalArea, 0, 0},       {kQuantityExtendedTotalArea, 0, 0},
    {kQuantityElevationChange, 0, 0}, {0, 0, 0},
};

struct ValueLockTag {};
struct ListingLockTag {};
platform::CriticalSection& ValueLock() { return platform::KeptCriticalSection<ValueLockTag>(); }
platform::CriticalSection& ListingLock() { return platform::KeptCriticalSection<ListingLockTag>(); }

// Stops at the row with Id 0, so 0 itself is not found as an id.
const QuantityRow* FindQuantity(int32_t id) {
  for (const QuantityRow* row = kQuantityTable; row->Id != 0; ++row)
    if (row->Id == id) return row;
  return nullptr;
}

ValueRow* FindValue(int32_t id) {
  for (ValueRow* row = gValues; row->Id != 0; ++row)
    if (row->Id == id) return row;
  return nullptr;
}

// An id without a row is ignored. The lock is taken again inside a measurement that already holds
// it, which works only because the lock is re-entrant.
void SetValue(int32_t id, double value) {
  platform::ScopedLock lock(ValueLock());
  if (ValueRow* row = FindValue(id)) row->Value = value;
}

double Value(int32_t id) {
  platform::ScopedLock lock(ValueLock());
  const ValueRow* row = FindValue(id);
  return row ? row->Value : 0.0;
}

// The area of a polyline taken as closed; 0 without two distinct ends.
double Area(const sPLine* line) {
  if (!sPLine::IsALine(line)) return 0.0;
  // Two vertices on the same spot enclose nothing. A longer line that returns to its start passes
  // on, since its first vertex has more than one vertex after it.
  if (line->FirstVertex->x == line->LastVertex->x && line->FirstVertex->y == line->LastVertex->y &&
      !line->FirstVertex->Next->Next)
    return 0.0;
  sPLine* measured = const_cast<sPLine*>(line);
  // The line belongs to the caller, often to an arm, so its closed flag is put back after the area
  // is taken with the flag set.
  const uint8_t closed = measured->Closed;
  measured->Closed = 1;
  double area = 0.0;
  if (!PolylineArea(measured, &area)) area = 0.0;
  measured->Closed = closed;
  // The absolute value makes the result independent of the direction in which the line was drawn,
  // so areas of several islands add up instead of cancelling.
  return std::fabs(area);
}

double Length(const sPLine* line) { return sPLine::IsALine(line) ? sPLineLength(line, nullptr) : 0.0; }

double OuterKerbRadius(const Junction* junction) {
  return JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
}

std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// The arms' surface lines, each built when first asked for and kept for the
// rest of one measurement: nothing moves them while the quantities are
// measured, and the nearside kerb and both areas ask for the same lines.
class SurfaceLines {
 public:
  explicit SurfaceLines(Junction* junction) : junction_(junction) {}
  ~SurfaceLines() {
    for (int32_t i = 0; i < count_; ++i) sPLine::Drop(&kept_[i].Line);
    sPLine::Drop(&spare_);
  }
  SurfaceLines(const SurfaceLines&) = delete;
  SurfaceLines& operator=(const SurfaceLines&) = delete;

  // The arm's line as GetArmSurfaceLine2 gives it, and true where that
  // answered 1; the line is valid until this object goes.
  bool Of(JunctionArm* arm, const sPLine** line) {
    // Arms are matched by pointer. A failed build is found here too, so it is not tried again
    // during the same measurement.
    for (int32_t i = 0; i < count_; ++i)
      if (kept_[i].Arm == arm) {
        *line = &kept_[i].Line;
        return kept_[i].Made;
      }
    // More arms than a junction holds are not kept; the spare line is
    // rebuilt for each of them.
    Kept* slot = count_ < kKept ? &kept_[count_++] : nullptr;
    // A line in the spare lasts only until the next arm that is not kept asks for its own. Callers
    // here finish with one line before asking for another.
    sPLine* target = slot ? &slot->Line : &spare_;
    const bool made = GetArmSurfaceLine2(junction_, arm, target) == 1;
    if (slot) {
      slot->Arm = arm;
      slot->Made = made;
    }
    *line = target;
    return made;
  }

 private:
  static constexpr int32_t kKept = 2 * kJunctionMaxArms;
  struct Kept {
    JunctionArm* Arm = nullptr;
    bool Made = false;
    sPLine Line;
  };
  Junction* junction_;
  Kept kept_[kKept];
  int32_t count_ = 0;
  sPLine spare_;
};

// The arms' surface lines offset for the extended area, kept from one
// measurement to the next. A line that folds under the offset (an inside
// corner whose neighbours turn the other way) is offset as the boundary of
// the region it sweeps, which costs milliseconds, and a recalculation mostly
// hands the quantities the lines it handed them before: an offset is taken
// again only for a line not the same, vertex for vertex and bit for bit, as
// one offset by the same distance before. The most recently used are kept,
// for every junction alike.
class KeptOffsets {
 public:
  // The offset as CreateOffsetsPline gives it with loops and spikes
  // removed, into an empty `out`; false where it made none.
  static bool Offset(const sPLine* line, double distance, sPLine* out) {
    // The key is made before the lock is taken, so copying a long line holds up nobody else.
    Entry wanted;
    wanted.Distance = std::bit_cast<uint64_t>(distance);
    wanted.Closed = line->Closed;
    Read(line, &wanted.Source);
    {
      platform::ScopedLock lock(Lock());
      Table& table = Kept();
      for (Entry& entry : table.Entries)
        if (entry.Distance == wanted.Distance && entry.Closed == wanted.Closed && entry.Source == wanted.Source) {
          // The clock only counts up, so a larger Used means a more recent use. That is what picks
          // the entry to replace below.
          entry.Used = ++table.Clock;
          return Write(entry, out);
        }
    }
    // The lock is free during this slow step. Two threads may therefore offset the same line and
    // both store it; the search then simply answers with the first match.
    const bool made = CreateOffsetsPline(out, line, distance, true, false, true);
    // A failure is stored like a success, so a line that cannot be offset costs the attempt only
    // once while its entry is kept.
    wanted.Made = made;
    Read(out, &wanted.Result);
    wanted.ResultClosed = out->Closed;
    platform::ScopedLock lock(Lock());
    Table& table = Kept();
    wanted.Used = ++table.Clock;
    if (table.Entries.size() < kMostKept) {
      table.Entries.push_back(std::move(wanted));
    } else {
      // With the table full, the entry with the smallest Used gives way. The table thus stays at
      // kMostKept entries.
      Entry* oldest = &table.Entries.front();
      for (Entry& entry : table.Entries)
        if (entry.Used < oldest->Used) oldest = &entry;
      *oldest = std::move(wanted);
    }
    return made;
  }

  static void Forget() {
    platform::ScopedLock lock(Lock());
    Kept().Entries.clear();
  }

 private:
  // A vertex's fields as bits: x, y, z, bulge, station, the two user values.
  using Vertex = std::array<uint64_t, 6>;
  struct Entry {
    std::vector<Vertex> Source;
    uint64_t Distance = 0;
    uint8_t Closed = 0;
    bool Made = false;
    std::vector<Vertex> Result;
    uint8_t ResultClosed = 0;
    uint64_t Used = 0;
  };
  struct Table {
    std::vector<Entry> Entries;
    uint64_t Clock = 0;
  };
  // Every arm of the largest junction, twice over.
  static constexpr size_t kMostKept = 2 * kJunctionMaxArms;

  struct LockTag {};
  static platform::CriticalSection& Lock() { return platform::KeptCriticalSection<LockTag>(); }
  // The table is created on first use. Hold Lock() for as long as the reference is in use, as the
  // callers here do.
  static Table& Kept() {
    static Table table;
    return table;
  }

  // The two user values share one word, the first in the upper 16 bits: 1 and -1 give 0x1FFFF.
  // Going through uint16_t stops a negative second value from spreading its sign bits over the
  // first.
  static void Read(const sPLine* line, std::vector<Vertex>* vertices) {
    vertices->clear();
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next)
      vertices->push_back(Vertex{std::bit_cast<uint64_t>(v->x), std::bit_cast<uint64_t>(v->y),
                                 std::bit_cast<uint64_t>(v->z), std::bit_cast<uint64_t>(v->Bulge),
                                 std::bit_cast<uint64_t>(v->Station),
                                 (static_cast<uint64_t>(static_cast<uint16_t>(v->UserData1)) << 16) |
                                     static_cast<uint16_t>(v->UserData2)});
  }
  // Appends to what the target already holds, so the target must be empty. A vertex that cannot be
  // added ends the copy with false, even for an entry that was made.
  static bool Write(const Entry& entry, sPLine* out) {
    for (const Vertex& k : entry.Result) {
      sPLineVertex* v = sPLine::Add(out, std::bit_cast<double>(k[0]), std::bit_cast<double>(k[1]),
                                    std::bit_cast<double>(k[2]), std::bit_cast<double>(k[3]),
                                    static_cast<int16_t>(static_cast<uint16_t>(k[5] >> 16)),
                                    static_cast<int16_t>(static_cast<uint16_t>(k[5])));
      if (!v) return false;
      // The station is not among the arguments of Add and has to be restored separately.
      v->Station = std::bit_cast<double>(k[4]);
    }
    out->Closed = entry.ResultClosed;
    return entry.Made;
  }
};

double AreaInside(Junction* junction, double x, SurfaceLines* lines) {
  const int32_t n = GetArmCount(junction);
  JunctionArm* first = nullptr;
  // The walk needs a usable arm to start from, and meeting that arm again is what ends it.
  for (int32_t i = 0; i < n && !first; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (arm && (arm->Flags & kAreaArmMask) == 0) first = arm;
  }
  if (!first) {
    if (junction->Type != kJunctionKindRoundabout) return 0.0;
    const double r = OuterKerbRadius(junction) + x;
    return kPi * r * r;
  }
  // Under convention 2 the sign is turned, so that a positive x still moves the outline outwards:
  // x = 1500 is offset by -1500 there.
  const double offset = junction->HostData.DrivingConvention == 2 ? -x : x;
  sPLine outline, moved;
  JunctionArm* arm = first;
  // The bound on visits ends the walk even if the chain of arms never leads back to the first one.
  for (int32_t visited = 0; arm && visited < kJunctionMaxArms; ++visited) {
    const sPLine* line = nullptr;
    if (lines->Of(arm, &line)) {
      const sPLine* source = line;
      // An arm whose offset fails contributes its line without the offset, which keeps the outline
      // joined. A zero offset skips the cache altogether.
      if (offset != 0.0 && KeptOffsets::Offset(line, offset, &moved)) source = &moved;
      for (const sPLineVertex* v = source->FirstVertex; v; v = v->Next) {
        // Copying the bulge keeps arcs as arcs; without it the area would be measured along their
        // chords.
        sPLineVertex* copy = sPLine::Add(&outline, v->x, v->y, v->z, v->Bulge);
        if (copy) {
          copy->UserData1 = v->UserData1;
          copy->UserData2 = v->UserData2;
        }
      }
    }
    // KeptOffsets::Offset needs an empty target, so this arm's vertices go before the next arm is
    // offset.
    sPLine::Drop(&moved);
    arm = GetNextArm(junction, arm, kAreaArmMask);
    if (arm == first) break;
  }
  outline.Closed = 1;
  double area = 0.0;
  if (!sPLine::IsALine(&outline) || !PolylineArea(&outline, &area)) area = 0.0;
  sPLine::Drop(&outline);
  return std::fabs(area);
}

}  // namespace

void ForgetKeptQuantityOffsets() { KeptOffsets::Forget(); }

// Works from its own set of lines and leaves the value table alone, so it can be asked about any
// junction without disturbing the last measurement.
double JunctionArea(CorvaldCadEntity* record, double x) {
  Junction* junction = AsJunction(record);
  if (!junction) return 0.0;
  SurfaceLines lines(junction);
  return AreaInside(junction, x, &lines);
}

int32_t CalculateRoundaboutQuantities(CorvaldCadEntity* record) {
  JunctionRoundabout* roundabout = AsRoundabout(record);
  if (!roundabout) return -1;
  Junction* junction = roundabout;
  // Held to the end, so no reader sees a table that mixes two roundabouts.
  platform::ScopedLock lock(ValueLock());
  const double mm = CorvaldCadEntity::_1mm(junction);
  const double r = roundabout->CentreIslandDiameter * 0.5;
  SetValue(kQuantityIslandArea, kPi * r * r);
  SetValue(kQuantityIslandKerb, 2.0 * kPi * r);
  // An apron of up to 1 mm counts as none. For diameter 20 and apron 2, r is 10 and a is 12: the
  // island has 314.16, the apron 452.39 - 314.16 = 138.23, and the apron kerb 75.40.
  const bool apron = std::fabs(roundabout->ApronWidth) > mm;
  const double a = r + roundabout->ApronWidth;
  // Reads the island area back from the table, so that value must already be set.
  SetValue(kQuantityApronArea, apron ? kPi * a * a - Value(kQuantityIslandArea) : 0.0);
  SetValue(kQuantityApronKerb, apron ? 2.0 * kPi * a : 0.0);
  const int32_t count = GetArmCount(junction);
  double kerbs = 0.0, islands = 0.0, nearside = 0.0;
  SurfaceLines lines(junction);
  for (int32_t i = 0; i < count; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    // Four outlines per arm count as islands: two of the splitter island and one slip-lane island
    // on each side. Those without a line add 0.
    for (const sPLine* p : {&arm->SplitterIsland.KerbLine0, &arm->SplitterIsland.KerbLine1,
                            &arm->Entry.CalculatedLines.SlipLaneIslandCurbLine,
                            &arm->Exit.CalculatedLines.SlipLaneIslandCurbLine}) {
      kerbs += Length(p);
      islands += Area(p);
    }
    const sPLine* line = nullptr;
    // Arms are taken here whatever their flags, unlike in AreaInside, which skips those in
    // kAreaArmMask.
    if (lines.Of(arm, &line)) nearside += Length(line);
  }
  SetValue(kQuantityArmIslandKerb, kerbs);
  SetValue(kQuantityArmIslandArea, islands);
  SetValue(kQuantityArmOffsideKerb, 0.0);
  SetValue(kQuantityArmOffsideArea, 0.0);
  // Without any arm line the nearside kerb is the full circle at the outer kerb radius.
  SetValue(kQuantityNearsideKerb, nearside != 0.0 ? nearside : 2.0 * kPi * OuterKerbRadius(junction));
  const double total = AreaInside(junction, 0.0, &lines);
  // All four subtracted values must have been set earlier in this same run, or figures from the
  // previous roundabout would enter the result.
  SetValue(kQuantityCarriagewayArea, total - Value(kQuantityArmOffsideArea) - Value(kQuantityArmIslandArea) -
                                         Value(kQuantityApronArea) - Value(kQuantityIslandArea));
  SetValue(kQuantityTotalArea, total);
  // The same outline moved outwards by 1500 mm, converted to drawing units.
  SetValue(kQuantityExtendedTotalArea, AreaInside(junction, 1500.0 * mm, &lines));
  SetValue(kQuantityElevationChange, 0.0);
  return 1;
}

int32_t CalculateJunctionQuantities(CorvaldCadEntity* record) {
  const Junction* junction = AsJunction(record);
  if (!junction || junction->Type != kJunctionKindRoundabout) return -1;
  return CalculateRoundaboutQuantities(record);
}

// The junction argument plays no part: the answer belongs to the roundabout measured last.
double GetJunctionQuantityValue(const CorvaldCadEntity*, int32_t id, int32_t kind) {
  platform::ScopedLock lock(ValueLock());
  const ValueRow* row = FindValue(id);
  if (!row) return 0.0;
  switch (kind) {
    case kQuantityValue:
    case kQuantityValueToo:
      return row->Value;
    case kQuantityRate:
      return row->Rate;
    case kQuantityCost:
      return row->Rate * row->Value;
    default:
      return 0.0;
  }
}

const char16_t* GetQuantityName(int32_t id, char16_t* text, int32_t capacity) {
  if (!text) return u"";
  if (capacity < 1) return text;
  text[0] = u'\0';
  const QuantityRow* row = FindQuantity(id);
  // The size is passed in bytes, hence the factor. A failed or empty lookup falls through to the
  // number.
  if (row && GetQZCoreString(row->NameMessage, text, capacity * static_cast<int32_t>(sizeof(char16_t)), nullptr,
                             nullptr, nullptr, nullptr) == 1 &&
      text[0])
    return text;
  char number[16];
  std::snprintf(number, sizeof number, "%d", id);
  const std::u16string wide = Widen(number);
  int32_t i = 0;
  // The number is cut to fit with its terminator: id 300 with a capacity of 3 gives "30".
  for (; i < capacity - 1 && i < static_cast<int32_t>(wide.size()); ++i) text[i] = wide[static_cast<size_t>(i)];
  text[i] = u'\0';
  return text;
}

int32_t GetQuantityDimension(int32_t id) {
  const QuantityRow* row = FindQuantity(id);
  return row ? row->Dimension : 0;
}

int32_t PrintQuantities(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  // Taken before the value lock. Taking the two in the opposite order elsewhere could deadlock
  // with a listing.
  platform::ScopedLock listing(ListingLock());
  // The table holds the roundabout measured last, which need not be this
  // one: measure the listed roundabout first, always.
  if (junction->Type == kJunctionKindRoundabout) CalculateRoundaboutQuantities(junction);
  platform::ScopedLock values(ValueLock());
  double total = 0.0;
  for (const ValueRow* row = gValues; row->Id != 0; ++row) {
    char16_t name[kQuantityLineCharacters + 1];
    GetQuantityName(row->Id, name, kQuantityLineCharacters + 1);
    const double cost = row->Rate * row->Value;
    char numbers[128];
    if (cost != 0.0) {
      std::snprintf(numbers, sizeof numbers, " = %.3f estimated cost = %.2f", row->Value, cost);
      total += cost;
    } else {
      std::snprintf(numbers, sizeof numbers, " = %.3f", row->Value);
    }
    std::u16string line = name;
    line += Widen(numbers);
    // The name alone may fill the 500 characters, so the joined line is cut back to that length,
    // losing figures from its end.
    if (line.size() > static_cast<size_t>(kQuantityLineCharacters)) line.resize(kQuantityLineCharacters);
    DisplayCADText(line.c_str());
  }
  if (total != 0.0) {
    char text[96];
    std::snprintf(text, sizeof text, "Total estimated cost = %.2f", total);
    DisplayCADText(Widen(text).c_str());
  }
  return 1;
}

int32_t ReportJunctionQuantities(CorvaldCadEntity* junction) {
  if (junction) PrintQuantities(junction);
  return 1;
}
