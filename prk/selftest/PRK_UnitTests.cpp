// The parking module's self-test suite: the checks of the parking standards
// files in the global pool, the standard P of the root folder's "US_1400.kts"
// with its lists, and the conversions of that file between the binary
// container and JSON in each unit system, and a parking row of P laid out,
// moved, bent and drawn in each of its modes against counts of what it
// draws.
#include <cmath>
#include <string>

#include "DrawingSettings.h"
#include "Parking.h"
#include "DoFuncData.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "clay/selftest/CLAY_StandardFileChecks.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "db/DB_Records.h"
#include "platform/paths.h"
#include "prk/PRK_DRAW.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/selftest/PRK_RowExpectations.h"

namespace {

// Runs the parking checks in a fixed order: the generic file checks by way of ParkingTraits, then
// standard P, the file conversions and the row test. The tests share one set of counters; a test
// asks StartUnitTest whether to run and reports through EndUnitTestWith, with finer results as
// numbered sub-tests. A standards file is either borrowed from the pool or read by the test, and
// just the latter is dropped by it. Drawings are measured by installing CountPrimitive as the sink
// of a DoFuncData and comparing its totals with kDraws.
constexpr int32_t kParkingStandardFiles = 16;
constexpr char16_t kUsStandardsFile[] = u"US_1400.kts";
constexpr char16_t kStandardP[] = u"8e98d3c9-c7dd-4a9a-b5e2-1d4b363521e2";
// The standards "US_1400.kts" holds.
constexpr int32_t kUsStandards = 2;

// Unit systems of the parking standards writer.
constexpr int32_t kBinary = 0;
constexpr int32_t kMetricKmh = 1;
constexpr int32_t kMetricMph = 2;
constexpr int32_t kImperial = 3;

// A file's Items list mixes standards and groups, so a walk must test StructID before it casts an
// item.
constexpr int32_t kStructIdParkingLayoutStandard = 1251;
constexpr int32_t kStructIdParkingLayoutStandardGroup = 1261;

// The hooks that RunStandardFileChecks is instantiated with. They take untyped list items, so each
// cast holds only for the matching record: the list walks below call IsStandard before they read a
// GUID.
struct ParkingTraits {
  using File = ParkingLayoutStandardFile;
  static constexpr const char16_t* kCountTitle = u"Parking Standard File Count Test";
  static constexpr const char16_t* kLockTitle = u"Starting PRK None-Locked Standard Check";
  static constexpr const char16_t* kNotLockedText =
      u"=====================> Library is NOT a BRDL Locked parking standard:- %ls\n";
  static constexpr const char16_t* kUnsetTitle = u"parking Standards with unset GUID Test";
  static constexpr const char16_t* kUnsetText = u"=====================> Parking Standard has UNSET GUIDS:- %ls\n";
  static constexpr const char16_t* kDuplicatedTitle = u"Parking Standard Duplicated GUID Test";
  static constexpr const char16_t* kWriteReadTitle = u"Parking Standard New File Format write-read test";
  static constexpr const char16_t* kTestFileFormat = u"%ls%lsParkingStandard%li.kts";

  // Dereferences the global Settings, which RunPRKUnitTests tests before it starts any check.
  static LinkedList& Pool() { return Settings->ParkingStandards; }
  static bool IsStandard(const void* item) { return HeaderOf(item)->StructID == kStructIdParkingLayoutStandard; }
  static bool IsGroup(const void* item) { return HeaderOf(item)->StructID == kStructIdParkingLayoutStandardGroup; }
  static int32_t ItemID(const void* item) { return static_cast<const ParkingStandardTreeItem*>(item)->ID; }
  static int32_t ItemParentID(const void* item) { return static_cast<const ParkingStandardTreeItem*>(item)->ParentID; }
  static const sChar* ItemGUID(const void* item) { return static_cast<const ParkingLayoutStandard*>(item)->GUID; }
  static const sChar* ItemName(const void* item) { return static_cast<const ParkingLayoutStandard*>(item)->Name; }
  static const sChar* UserName(const void* user) { return static_cast<const User*>(user)->General.Name; }
  static int32_t UserAccessLevel(const void* user) { return static_cast<const User*>(user)->AccessLevel; }
  static int32_t Write(File* file, const char16_t* path) { return WriteOutParkingStandard(file, path, kBinary); }
  static int32_t Read(const char16_t* path, File** file) { return ReadInParkingStandard(path, 0, nullptr, file); }
  static void Drop(File** file) { DropParkingLayoutStandardFile(file); }
};

// Groups in the list are passed over; a null file counts as an empty one and gives 0.
int32_t CountStandards(const ParkingLayoutStandardFile* file) {
  int32_t count = 0;
  for (const void* item = file ? file->Items.Head : nullptr; item; item = HeaderOf(item)->Next)
    if (ParkingTraits::IsStandard(item)) ++count;
  return count;
}

// The result points into the file's own list, so it must not be used once that file is dropped.
// The first match wins; a null file gives null.
ParkingLayoutStandard* FindStandard(ParkingLayoutStandardFile* file, const char16_t* guid) {
  for (void* item = file ? file->Items.Head : nullptr; item; item = HeaderOf(item)->Next)
    if (ParkingTraits::IsStandard(item) && sCharString(ParkingTraits::ItemGUID(item)) == guid)
      return static_cast<ParkingLayoutStandard*>(item);
  return nullptr;
}

// The root folder's "US_1400.kts": the pool's file of that name, else the
// file read (then owned by the caller: `read` is set).
ParkingLayoutStandardFile* UsStandardsFile(const std::u16string& path, bool* read) {
  *read = false;
  // Only the file name is compared, without regard to case, so a pool file of that name matches
  // whatever folder it was loaded from.
  const std::u16string name = platform::FileNameOf(path);
  for (auto* file = static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head); file;
       file = static_cast<ParkingLayoutStandardFile*>(HeaderOf(file)->Next))
    if (standard_file_checks::SameNameNoCase(platform::FileNameOf(file->FilePath), name.c_str())) return file;
  ParkingLayoutStandardFile* file = nullptr;
  // A read that does not answer 1 may still have set the file, which is dropped here. The `read`
  // flag below is taken from the pointer, so it relies on the drop having set it to null.
  if (ReadInParkingStandard(path.c_str(), 0, nullptr, &file) != 1 && file) DropParkingLayoutStandardFile(&file);
  *read = file != nullptr;
  return file;
}

// The expected size of each list of standard P.
struct ListCount {
  const char16_t* Title;
  // A pointer to member lets one loop count lists whose records are of different types.
  LinkedList ParkingLayoutStandard::*List;
  int32_t Expected;
};
// These sizes describe the content of P itself; a change to P in the standards file needs the same
// change here.
constexpr ListCount kStandardPLists[] = {
    {u"SafetyZone count", &ParkingLayoutStandard::SafetyZones, 2},
    {u"BayMarking count", &ParkingLayoutStandard::BayMarkings, 1},
    {u"BaySymbol count", &ParkingLayoutStandard::BaySymbols, 2},
    {u"BayType count", &ParkingLayoutStandard::BayTypes, 2},
    {u"ServiceType count", &ParkingLayoutStandard::ServiceTypes, 4},
    {u"VehicleClass count", &ParkingLayoutStandard::VehicleClasses, 2},
    {u"ValidAngle count", &ParkingLayoutStandard::ValidAngles, 4},
    {u"BaySize; count", &ParkingLayoutStandard::BaySizes, 32},
};

void StandardTests(const UnitTestCounters& c, const char16_t* root, const char16_t* options) {
  const std::u16string path = FormatUnitTestMessage(u"%ls/%ls", root, kUsStandardsFile);
  bool owned = false;
  ParkingLayoutStandardFile* file = UsStandardsFile(path, &owned);
  // A file that could not be found or read counts 0 standards, not 2, and so fails here.
  if (StartUnitTest(c.Started, u"Count US Standards in default file", options) == 1)
    EndUnitTestWith(c, CountStandards(file) == kUsStandards);

  if (StartUnitTest(c.Started, u"Check default standard exists", options) == 1) {
    DrawingSettings* drawing = CurrentDrawingSettingsPtr();
    ParkingLayoutStandard* standard = drawing ? FindStandard(drawing->ParkingStandardPool, kStandardP) : nullptr;
    // The current drawing's own copy of P is preferred; the file is searched only when there is no
    // drawing or its pool lacks P.
    if (!standard) standard = FindStandard(file, kStandardP);
    if (standard) {
      // SubUnitTest gets this counter by address, so one number runs through all the list checks
      // of this test.
      uint32_t sub = 0;
      for (const ListCount& list : kStandardPLists)
        SubUnitTest(c.Result, *c.Started, c.Failed, &sub, list.Title,
                    CountLListElements(&(standard->*list.List)) == list.Expected ? 1 : 0);
    }
    // Passes on P being found alone: a wrong list size shows up in its sub-test and not here.
    EndUnitTestWith(c, standard != nullptr);
  }
  // Dropped only after the last use of `standard`, which may point into this file. A pool file
  // stays with Settings.
  if (owned) DropParkingLayoutStandardFile(&file);
}

// Reads a parking standards file; the file, or null.
ParkingLayoutStandardFile* ReadStandards(const char16_t* path) {
  ParkingLayoutStandardFile* file = nullptr;
  // A file left by an unsuccessful read is dropped, and callers then count on getting null for it.
  if (ReadInParkingStandard(path, 0, nullptr, &file) != 1 && file) DropParkingLayoutStandardFile(&file);
  return file;
}

// Passes a single held file along a chain: the binary source is written as imperial JSON and read
// back, that is written in both metric systems, and each metric file is read and written as
// imperial again. `held` carries both the data and the verdict from step to step.
void ConversionTests(const UnitTestCounters& c, const char16_t* root, const char16_t* output,
                     const char16_t* options) {
  const std::u16string source = FormatUnitTestMessage(u"%ls%ls%ls", root, u"\\", kUsStandardsFile);
  // All five files are made up front because the comparison at the end still reads three of them.
  TemporaryUnitTestFile imperial(output, u"PRKSTD");
  TemporaryUnitTestFile kmh(output, u"PRKSTD");
  TemporaryUnitTestFile mph(output, u"PRKSTD");
  TemporaryUnitTestFile fromKmh(output, u"PRKSTD");
  TemporaryUnitTestFile fromMph(output, u"PRKSTD");
  ParkingLayoutStandardFile* held = ReadStandards(source.c_str());
  // Each step passes when a standards file is held after it.
  auto step = [&](const char16_t* title, auto&& action) {
    // A step that is not started does not run its action either, so the next one works on whatever
    // was held before. Without the km/h read, for instance, the following write would take the
    // file from the imperial read.
    if (StartUnitTest(c.Started, title, options) != 1) return;
    action();
    EndUnitTestWith(c, held != nullptr);
  };
  // Failure is signalled by dropping the held file, which makes the step's null test fail. Later
  // writes then do nothing and fail too, until a read succeeds.
  auto write = [&](const TemporaryUnitTestFile& to, int32_t unitSystem) {
    if (held && (!to.Made() || WriteOutParkingStandard(held, to.Path(), unitSystem) != 1))
      DropParkingLayoutStandardFile(&held);
  };
  auto read = [&](const TemporaryUnitTestFile& from) {
    // The old file goes first, so that an unsuccessful read cannot pass on the strength of the
    // file held before it.
    if (held) DropParkingLayoutStandardFile(&held);
    held = ReadStandards(from.Path());
  };
  step(u"Convert Parking Standards: Binary Format to JSON Format", [&] { write(imperial, kImperial); });
  step(u"Reading JSON Parking Standards (Imperial)", [&] { read(imperial); });
  step(u"Convert JSON Parking Standards: Imperial to Metric: Meter|Km/h", [&] { write(kmh, kMetricKmh); });
  // Writing leaves the held file in place, so both metric files come from the same imperial read.
  step(u"Convert JSON Parking Standards: Imperial to Metric: Meter|Mph", [&] { write(mph, kMetricMph); });
  step(u"Reading JSON Parking Standards (Metric: Meter|Km/h)", [&] { read(kmh); });
  step(u"Write JSON Parking Standards (Imperial)", [&] { write(fromKmh, kImperial); });
  // Replaces the file that came from km/h, so the mph branch is tested on its own data.
  step(u"Reading JSON Parking Standards (Metric: Meter|mph)", [&] { read(mph); });
  step(u"Write JSON Parking Standards (Imperial)", [&] { write(fromMph, kImperial); });
  // The comparison needs only the files on disk.
  if (held) DropParkingLayoutStandardFile(&held);
  // Equal bytes mean that the trip through metric brought back the same text for each value, in
  // the same order. Both branches are held against the first imperial file, not against the binary
  // source.
  if (StartUnitTest(c.Started, u"Compare JSON format Parking Standards", options) == 1)
    EndUnitTestWith(c, CompareFilesByteForByte(imperial.Path(), fromKmh.Path()) == 1 &&
                           CompareFilesByteForByte(imperial.Path(), fromMph.Path()) == 1);
}


// ---------------------------------------------------------------------------
// The parking row test

// What one drawing of a row emits: each polyline with vertices counts once
// and once for each vertex, as construction geometry when its element is one
// that a grouped layering lays on the construction layer (flow arrows, aisle
// lines, definition and boundary lines), else as markings.
struct DrawCount {
  int32_t Markings = 0;
  int32_t Construction = 0;
};

// Both ends belong to the range: attribute types 9 to 12 count as construction, 8 and 13 as
// markings.
constexpr int32_t kFirstConstructionElement = 9;
constexpr int32_t kLastConstructionElement = 12;

// The sink that DrawCounted installs. It answers 1 for everything, including what it does not
// count, so it never reports a failure to the drawing code. A polyline of four vertices adds 1 + 4
// = 5.
int32_t CountPrimitive(DoFuncData* c) {
  if (c->PrimitiveKind != kPrimitivePolyline || !c->PolyLine) return 1;
  int32_t vertices = 0;
  for (const sPLineVertex* v = sPLine::GetFirstVertex(c->PolyLine); v; v = v->Next) ++vertices;
  if (vertices == 0) return 1;
  // SinkData must point to a DrawCount; DrawCounted sets it so.
  auto* count = static_cast<DrawCount*>(c->SinkData);
  // Without current attributes the element is 0, which falls under markings.
  const int32_t element = c->CurrentAttributes ? c->CurrentAttributes->AttribType : 0;
  const bool construction = element >= kFirstConstructionElement && element <= kLastConstructionElement;
  (construction ? count->Construction : count->Markings) += 1 + vertices;
  return 1;
}

// Draws the row through a counting context. Exploding draws while the
// drawing is being exploded; plotting asks for the reduced output of a plot.
int32_t DrawCounted(ParkingRowDetails* row, bool exploding, bool plotting, DrawCount* count) {
  DoFuncData context;
  context.Settings = row->HostData.DrawingSettings;
  context.EmitPrimitive = CountPrimitive;
  context.SinkData = count;
  // The plotting state lives in this context and ends with it, unlike the exploding state, which
  // belongs to the settings.
  context.RestrictedOutput = plotting ? 1 : 0;
  DrawingSettings* settings = row->HostData.DrawingSettings;
  // Remembered because the settings outlive this call: left set, the flag would carry over from
  // the exploding drawing into the plotting one after it.
  const uint8_t wasExploding = settings ? settings->ExplodeActive : 0;
  if (settings && exploding) settings->ExplodeActive = 1;
  const int32_t drawn = DrawParkingRow(row, &context);
  // Restored whatever the drawing answered.
  if (settings) settings->ExplodeActive = wasExploding;
  return drawn;
}

// Null for a number that the table lacks; RowTest::Draw then fails its count checks instead of
// reading through it.
const parking_row_expectations::DrawCounts* ExpectedDraw(int32_t number) {
  for (const auto& draw : parking_row_expectations::kDraws)
    if (draw.Row == number) return &draw;
  return nullptr;
}

// Numbers the sub-tests of one unit test. Sub reads *Started at each call, so StartUnitTest must
// have run before the first one, and the counters, held by reference, must outlive this object.
class RowTest {
 public:
  RowTest(const UnitTestCounters& c) : c_(c) {}

  void Sub(const std::u16string& title, bool pass) {
    SubUnitTest(c_.Result, *c_.Started, c_.Failed, &sub_, title.c_str(), pass ? 1 : 0);
  }
  // The number only chooses the title, so 1 serves both for the row as given and for the bulged
  // row.
  void Calculate(ParkingRowDetails* row, int32_t number) {
    Sub(number == 1 ? std::u16string(u"Calculate Row") : FormatUnitTestMessage(u"Calculate %li Row", number),
        RecalcParkingRow(row) == 1);
  }
  // Draws drawing `number` and checks its counts against the table.
  void Draw(ParkingRowDetails* row, int32_t number, const char16_t* mode = u"", bool exploding = false,
            bool plotting = false) {
    DrawCount count;
    const parking_row_expectations::DrawCounts* expected = ExpectedDraw(number);
    // Fills `count`, so it has to come before the comparisons below.
    Sub(FormatUnitTestMessage(u"Draw %li Row%ls", number, mode), DrawCounted(row, exploding, plotting, &count) == 1);
    Sub(FormatUnitTestMessage(u"Draw %li roadmarking count%ls", number, mode),
        expected && count.Markings == expected->Markings);
    // Drawings with a mode text are checked for their markings only.
    if (*mode) return;
    Sub(FormatUnitTestMessage(u"Draw %li construction line count", number),
        expected && count.Construction == expected->Construction);
  }
  void CalculateAndDraw(ParkingRowDetails* row, int32_t number) {
    Calculate(row, number);
    Draw(row, number);
  }

 private:
  const UnitTestCounters& c_;
  uint32_t sub_ = 0;
};

// Null when no vertex could be made. The calls below ignore that, and the vertex count check would
// show it.
ParkingVertexDetails* AddVertex(ParkingRowDetails* row, double x, double y) {
  ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
  if (vertex) vertex->Point = {x, y, 0};
  return vertex;
}

template <typename Record>
Record* LastOf(const LinkedList& list) {
  // An empty list's null tail comes back as null. The caller must name the record type that the
  // list really holds.
  return static_cast<Record*>(list.Tail);
}

// One unit test made of many sub-tests on a single row. The steps build on each other: every
// change stays in force unless it is undone, so the table's counts hold for this order only.
void ParkingRowTests(const UnitTestCounters& c, const char16_t* root, const char16_t* options) {
  // Leaves before anything is allocated, so there is nothing to release.
  if (StartUnitTest(c.Started, u"Create parking Row", options) != 1) return;
  RowTest t(c);
  using parking_row_expectations::kBays;

  // 1. The standard.
  const std::u16string path = FormatUnitTestMessage(u"%ls/%ls", root, kUsStandardsFile);
  bool owned = false;
  ParkingLayoutStandardFile* file = UsStandardsFile(path, &owned);
  DrawingSettings* current = CurrentDrawingSettingsPtr();
  ParkingLayoutStandard* standard = current ? FindStandard(current->ParkingStandardPool, kStandardP) : nullptr;
  if (!standard) standard = FindStandard(file, kStandardP);
  t.Sub(u"Get Standard", standard != nullptr);

  // 2. Drawing settings of their own, in metres, that no CAD drawing owns
  // (keyed by a local, so that the host's current drawing stays untouched),
  // and the row.
  int32_t owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ParkingRowDetails* row = nullptr;
  if (settings) {
    // The new settings keep their own unit when metres cannot be found.
    if (ScalingUnitDetails* metres = FindUnitFromAbreviation(kUnitLength, u"m")) settings->DrawingUnits = metres;
    settings->UnitsPerDrawingUnit = 1;
    // Traffic keeps right, as when the expected counts were recorded: a new
    // drawing's driving side follows the machine's locale, and the markings
    // of a row follow the driving side.
    settings->DrivingConvention = 1;
    if (CreateParkingRow(0, settings, &row) != 1) row = nullptr;
  }
  if (!standard || !row) {
    // Records the failure and goes on to the clean-up, which frees whichever of the objects were
    // made.
    t.Sub(u"Row Create Failed", false);
  } else {
    AssignParkingRowStandard(row, standard);
    AddVertex(row, 100, 100);
    AddVertex(row, 200, 100);
    AddVertex(row, 300, 200);

    // 3. The row as given.
    t.Calculate(row, 1);
    t.Sub(u"Vertex count", CountLListElements(&row->Vertices) == 3);
    t.Sub(u"Calculated bay/bays", CountLListElements(&row->Bays) == kBays.Straight);
    t.Sub(u"Polygon count", CountLListElements(&row->Polygons) == kBays.Polygons);

    // 4. Moved, and its first segment bent.
    sMatrix move;
    // The matrix is initialised before the translation is applied to it.
    MatrixInit(&move);
    MatrixTranslate(&move, 50, 50, 0);
    TransformParkingRow(row, &move);
    auto* first = static_cast<ParkingVertexDetails*>(row->Vertices.Head);
    // 100 + 50 = 150. Truncation lets a result a little above 150 pass, while one just below it
    // gives 149 and fails.
    t.Sub(u"x Move", first && std::trunc(first->Point.x) == 150);
    t.Sub(u"y Move", first && std::trunc(first->Point.y) == 150);
    // A vertex's bulge bends the segment that starts there. The layout follows only with the next
    // calculation.
    if (first) first->Bulge = 0.5;
    t.Calculate(row, 1);
    t.Sub(u"Calculated bay/bays", CountLListElements(&row->Bays) == kBays.Bulged);
    t.Sub(u"Polygon count", CountLListElements(&row->Polygons) == kBays.Polygons);

    // 5. Drawn.
    t.Draw(row, 1);

    // 6. 45 degree bays on both sides.
    ParkingLayoutStandardValidAngle* angle45 = nullptr;
    // Angles are held in thousandths of a degree, so 45000 is 45 degrees.
    for (void* a = standard->ValidAngles.Head; a; a = HeaderOf(a)->Next)
      if (static_cast<ParkingLayoutStandardValidAngle*>(a)->Angle == 45000)
        angle45 = static_cast<ParkingLayoutStandardValidAngle*>(a);
    t.Sub(u"Find 45 degree rows", angle45 != nullptr);
    for (ParkingSideDetails& side : row->Sides) {
      // Without a 45 degree angle the side keeps its own. Pointer and ID are set together so that
      // they name the same record.
      side.Angle = angle45 ? angle45 : side.Angle;
      side.AngleID = side.Angle ? side.Angle->ID : side.AngleID;
    }
    t.CalculateAndDraw(row, 2);

    // 7. One side at a time, then the interlock modes.
    ParkingSideDetails& side1 = row->Sides[0];
    ParkingSideDetails& side2 = row->Sides[1];
    side1.Enabled = 0;
    t.CalculateAndDraw(row, 3);
    // Side 1 is switched on again before side 2 goes off, so drawing 3 shows side 2 alone and
    // drawing 4 side 1 alone.
    side1.Enabled = 1;
    side2.Enabled = 0;
    t.CalculateAndDraw(row, 4);
    side2.Enabled = 1;
    int32_t number = 5;
    // Gives drawings 5 to 10 in this order; mode 6, for example, is drawing 8. Mode 0 comes last
    // so that the later steps have independent sides again.
    for (int32_t mode : {1, 2, 3, 6, 7, 0}) {
      row->BayInterlockMode = mode;
      t.CalculateAndDraw(row, number++);
    }

    // 8. A footpath, the bay types, the directions of travel.
    row->FootPathWidth = 1000000;
    // The width of 1000000 is 1 m, in millionths of a metre. It stays set for all later drawings.
    t.CalculateAndDraw(row, 11);
    side2.BayType = static_cast<ParkingLayoutStandardBayType*>(standard->BayTypes.Head);
    // P has two bay types, so first and last give each side a different one.
    side1.BayType = LastOf<ParkingLayoutStandardBayType>(standard->BayTypes);
    side2.BayTypeID = side2.BayType ? side2.BayType->ID : 0;
    side1.BayTypeID = side1.BayType ? side1.BayType->ID : 0;
    t.CalculateAndDraw(row, 12);
    number = 13;
    // Drawings 13, 14 and 15. Ending on 0 brings back the state of drawing 12, which is why the
    // table expects equal counts for 12 and 15.
    for (int32_t direction : {2, 1, 0}) {
      side1.DirectionOfTravel = direction;
      t.CalculateAndDraw(row, number++);
    }

    // 9. The last drawn again, exploding, plotting, and both.
    t.Draw(row, 15, u" (exploding)", true, false);
    // No recalculation is needed, as the row has not changed. All three modes must give the
    // markings of the plain drawing 15.
    t.Draw(row, 15, u" (plotting)", false, true);
    t.Draw(row, 15, u" (exploding & plotting)", true, true);
  }

  // 10. Freed; the sub tests carry the failures.
  if (row) DropParkingRow(&row);
  // Released after the row, which refers to these settings. The standards file goes last because
  // the row's sides point at P's angle and bay type records.
  if (settings) ReleaseDrawingSettings(&settings);
  if (owned) DropParkingLayoutStandardFile(&file);
  EndUnitTestWith(c, true);
}

}  // namespace

int32_t RunPRKUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                        const char16_t* rootFolder, const char16_t* outputFolder, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting PRK Unit tests\n");
  // The pool of standards is reached through Settings, so without it no test runs, yet the answer
  // is still 1.
  if (Settings) {
    standard_file_checks::RunStandardFileChecks<ParkingTraits>(c, outputFolder, options, kParkingStandardFiles);
    StandardTests(c, rootFolder, options);
    ConversionTests(c, rootFolder, outputFolder, options);
    ParkingRowTests(c, rootFolder, options);
  }
  PrintUnitTestMessage(u"Finishing PRK Unit tests\n");
  // Failures are reported through the counters only, never through this value.
  return 1;
}
