// Row operations: extending and trimming, vertex insertion and removal with
// the special-bay overrides that address vertices by position, and the
// transform of a whole row.
#include "prk/PRK_Commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "DrawingSettings.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_BulgeArcs.h"
#include "lib_geom.h"
#include "prk/PRK_LayoutStandard.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/PRK_Recalc.h"

namespace {

constexpr double kTrimTolerance = 1e-6;

// Overrides address vertices by position: moves those above `from` by `by`
// and, for a removal, drops those on the position itself.
void ShiftOverrides(ParkingRowDetails* row, int32_t from, int32_t by, bool dropAt) {
  for (void* item = row->SpecialBays.Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* special = static_cast<ParkingSpecialBayDetails*>(item);
    if (dropAt && special->VertexNumber == from) {
      DropParkingSpecialBayDetails(&special);
    } else if (special->VertexNumber > from) {
      special->VertexNumber += by;
    }
    item = next;
  }
}

// Rewrites the vertices' positions after an insertion or removal.
void Renumber(ParkingRowDetails* row) {
  int32_t n = 0;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next)
    static_cast<ParkingVertexDetails*>(item)->Number = ++n;
}

ParkingVertexDetails* First(ParkingRowDetails* row) { return static_cast<ParkingVertexDetails*>(row->Vertices.Head); }
ParkingVertexDetails* Last(ParkingRowDetails* row) { return static_cast<ParkingVertexDetails*>(row->Vertices.Tail); }

// The point projected onto the line or circle of the segment from a to b.
sPoint Project(const sPoint& a, const sPoint& b, double bulge, const sPoint& point) {
  if (bulge != 0) {
    sPoint centre{};
    double radius = 0;
    double start = 0;
    double end = 0;
    CalcPLineBulgeArc(&a, &b, bulge, &centre, &radius, &start, &end, 0, nullptr);
    const double angle = CalcAngle(&centre, &point);
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), point.z};
  }
  sPoint projected{};
  NearestPointOnLine(&a, &b, 0, &point, &projected, nullptr);
  projected.z = point.z;
  return projected;
}

double SegmentDistanceSquared(const ParkingVertexDetails* vertex, const sPoint& point) {
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (!next) return Distance2DSQRD(&vertex->Point, &point);
  return DistanceToLine2DSQRD(&vertex->Point, &next->Point, 1, &point);
}

}  // namespace

int32_t ParkingVertexPosition(const ParkingRowDetails* row, const ParkingVertexDetails* vertex) {
  if (!row || !vertex) return 0;
  int32_t n = 0;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) {
    ++n;
    if (item == vertex) return n;
  }
  return 0;
}

ParkingVertexDetails* InsertParkingVertexAfter(ParkingRowDetails* row, ParkingVertexDetails* vertex) {
  if (!row) return nullptr;
  const int32_t k = vertex ? ParkingVertexPosition(row, vertex) : 0;
  if (vertex && k == 0) return nullptr;
  ParkingVertexDetails* created = CreateParkingVertexDetails(row);
  if (!created) return nullptr;
  RemoveFromList(created);
  if (vertex) {
    created->Point = vertex->Point;
    InsertIntoLListAfterNode(created, vertex, &row->Vertices);
  } else {
    if (ParkingVertexDetails* first = First(row)) created->Point = first->Point;
    AddToLListStart(created, &row->Vertices);
  }
  ShiftOverrides(row, k, 1, false);
  Renumber(row);
  return created;
}

ParkingVertexDetails* InsertParkingVertexAtStart(ParkingRowDetails* row) { return InsertParkingVertexAfter(row, nullptr); }

int32_t DropParkingRowVertex(ParkingRowDetails* row, ParkingVertexDetails* vertex) {
  const int32_t k = ParkingVertexPosition(row, vertex);
  if (k == 0) return -1;
  // Bays laid out on the vertex's segment go with it, so that nothing keeps
  // pointing at it until the row is recalculated.
  for (void* item = row->Bays.Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* bay = static_cast<ParkingBayDetails*>(item);
    if (bay->Vertex == vertex) DropParkingBayDetails(&bay);
    item = next;
  }
  ShiftOverrides(row, k, -1, true);
  DropParkingVertexDetails(&vertex);
  Renumber(row);
  return 1;
}

int32_t ExtendParkingRow(ParkingRowDetails* row, const sPoint* endPoint, const sPoint* point) {
  if (!row || !endPoint || !point) return -1;
  ParkingVertexDetails* first = First(row);
  ParkingVertexDetails* last = Last(row);
  if (!first || first == last) return -1;
  // 1. The segment nearest the point: the end vertices stand for the end
  // segments, then every segment by its distance.
  ParkingVertexDetails* nearest = PreviousParkingVertex(last);
  double best = Distance2DSQRD(&last->Point, point);
  if (const double d = Distance2DSQRD(&first->Point, point); d < best) {
    best = d;
    nearest = first;
  }
  for (ParkingVertexDetails* v = first; v && NextParkingVertex(v); v = NextParkingVertex(v))
    if (const double d = SegmentDistanceSquared(v, *point); d < best) {
      best = d;
      nearest = v;
    }
  ParkingVertexDetails* nearestEnd = NextParkingVertex(nearest);
  const bool atStart = Distance2DSQRD(endPoint, &first->Point) < Distance2DSQRD(endPoint, &last->Point);
  if (atStart) {
    // 2.
    while (First(row) != nearest) DropParkingRowVertex(row, First(row));
    const sPoint oldStart = nearest->Point;
    const sPoint moved = Project(oldStart, nearestEnd->Point, nearest->Bulge, *point);
    if (nearest->Bulge != 0) {
      double bulge = nearest->Bulge;
      if (TrimmedBulgeArcBulge(&oldStart, &nearestEnd->Point, nearest->Bulge, &moved, &nearestEnd->Point, &bulge,
                               kTrimTolerance))
        nearest->Bulge = bulge;
    }
    nearest->Point = moved;
  } else {
    // 3.
    while (Last(row) != nearestEnd) DropParkingRowVertex(row, Last(row));
    const sPoint oldEnd = nearestEnd->Point;
    const sPoint moved = Project(nearest->Point, oldEnd, nearest->Bulge, *point);
    if (nearest->Bulge != 0) {
      double bulge = nearest->Bulge;
      if (TrimmedBulgeArcBulge(&nearest->Point, &oldEnd, nearest->Bulge, &nearest->Point, &moved, &bulge,
                               kTrimTolerance))
        nearest->Bulge = bulge;
    }
    nearestEnd->Point = moved;
  }
  return 1;
}

int32_t TransformParkingRow(ParkingRowDetails* row, const sMatrix* matrix) {
  if (!row || !matrix) return -1;
  CallService<slot::TransformHostInterfaceData>(&row->HostData, matrix);
  // A mirroring matrix reverses the sense of every arc: the bulges change
  // sign so that the arcs still bend towards the mirrored side.
  const double* m = matrix->Levels[matrix->Level];
  const bool mirrored = m[0] * m[5] - m[1] * m[4] < 0;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    MatrixTransformPt(matrix, &vertex->Point);
    if (mirrored) vertex->Bulge = -vertex->Bulge;
  }
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    for (ParkingBaySideLine& line : bay->SideLines) {
      MatrixTransformAngle(matrix, &line.Point, &line.Angle);
      MatrixTransformPt(matrix, &line.Point);
    }
  }
  for (void* item = row->Polygons.Head; item; item = HeaderOf(item)->Next)
    for (void* v = static_cast<ParkingPolygonDetails*>(item)->Vertices.Head; v; v = HeaderOf(v)->Next)
      MatrixTransformPt(matrix, &static_cast<ParkingPolygonVertex*>(v)->Point);
  CallService<slot::UpdateControlEntities>(reinterpret_cast<CorvaldCadEntity*>(row), int32_t{1}, matrix);
  return 1;
}

// ---------------------------------------------------------------------------
// Starting the row commands

namespace {

constexpr int32_t kCreateRow = 7003;
constexpr int32_t kCreateRowAlong = 7004;
constexpr int32_t kChooseStandard = -1;
constexpr int32_t kLayoutSmallForView = 10247;
constexpr int32_t kLayoutLargeForView = 10248;
constexpr int32_t kScaleSizeBays = 5;

bool SameSource(const ParkingLayoutStandard* a, const ParkingLayoutStandard* b) {
  return a && b && sCharString(a->Source) == sCharString(b->Source);
}

// The standard a new row takes when none is given: the drawing's current one
// or the first of its pool that comes from the same source as the default,
// else the default itself; without a default the user picks one. Null when
// the user gives up.
ParkingLayoutStandard* ChooseStandard(DrawingSettings* settings) {
  ParkingLayoutStandardFile* pool = settings ? settings->ParkingStandardPool : nullptr;
  if (ParkingLayoutStandard* fallback = GetDefaultParkingLayoutStandard()) {
    if (pool && SameSource(pool->CurrentStandard, fallback)) return pool->CurrentStandard;
    if (pool)
      for (void* item = pool->Items.Head; item; item = HeaderOf(item)->Next)
        if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandard &&
            SameSource(static_cast<ParkingLayoutStandard*>(item), fallback))
          return static_cast<ParkingLayoutStandard*>(item);
    return fallback;
  }
  int32_t sub = kCreateRow;
  ParkingLayoutStandard* chosen = nullptr;
  if (ParkingLayoutExplorer(settings, kChooseStandard, &sub, &chosen) != 1) return nullptr;
  return chosen;
}

void PostCreationEvent(const ParkingLayoutStandard* standard) {
  const char16_t* keys[] = {u"ORV.STANDARD", u"ORV.OBJTYPE"};
  const std::u16string name = standard ? sCharString(standard->Name) : std::u16string();
  const char16_t* values[] = {name.c_str(), u"ParkingRow"};
  LogDesktopAnalyticsWayPoint(u"ORV.CREATEENTITY", u"ORV.CREATEENTITY_STATE", keys, values, 2);
}

// The message for a row whose default bays would look too small or too
// large in the current view; 0 when they fit.
int32_t ScaleMessage(const ParkingRowDetails* row, const ParkingLayoutStandard* standard) {
  double viewHeight = 0, pixelHeight = 0, gripSize = 0, twist = 0;
  int32_t planView = 0;
  if (GetHostCadViewDetails(&viewHeight, &pixelHeight, &planView, &gripSize, &twist) != 1) return 0;
  const ParkingLayoutStandardVehicleClass* vehicle = standard ? standard->DefaultVehicleClass : nullptr;
  if (!vehicle) return 0;
  const double size =
      kScaleSizeBays * std::max(vehicle->DefaultBayLength, vehicle->DefaultBayWidth) * ParkingRowFactor(row);
  if (size < viewHeight / 100) return kLayoutSmallForView;
  if (size > 2 * viewHeight / 3) return kLayoutLargeForView;
  return 0;
}

int32_t NewRowWithStandard(DrawingSettings* settings, ParkingLayoutStandard* standard, ParkingRowDetails** row) {
  const int32_t made = CreateParkingRow(0, settings, row);
  if (made != 1 || !*row) return made == 1 ? -1 : made;
  AssignParkingRowStandard(*row, standard);
  return 1;
}

}  // namespace

int32_t CreateParkingRowInDrawing(ParkingLayoutStandard* standard, int32_t checkScale, ParkingRowDetails** row) {
  if (!row) return -1;
  *row = nullptr;
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings && standard && standard->File) settings = standard->File->DrawingSettings;
  if (!settings) return -1;
  // 1. The first object of a drawing asks about the drawing's scale.
  if (settings->AutoCheckScale && !settings->Objects.Head) {
    const int32_t checked = CheckDrawingScale(nullptr, settings, kStructIdParkingRowDetails);
    if (checked != 1) return checked;
  }
  // 2.
  const int32_t made = NewRowWithStandard(settings, standard, row);
  if (made != 1) return made;
  // 3. Once: a row that would look wrong in the view asks for the scale to
  // be confirmed and is made again at the scale then in force.
  if (checkScale && settings->PromptScale) {
    const int32_t message = ScaleMessage(*row, standard);
    if (message != 0 && ConfirmScale(nullptr, settings, message, 0) == 1) {
      DropParkingRow(row);
      return NewRowWithStandard(settings, standard, row);
    }
  }
  return 1;
}

namespace {

// The pre-selected object when it is a parking row.
ParkingRowDetails* PreSelectedRow(CorvaldCadEntity* entity) {
  if (!entity || entity->Header.StructID != kStructIdParkingRowDetails) return nullptr;
  return reinterpret_cast<ParkingRowDetails*>(entity);
}

}  // namespace

int32_t StartParkingRowCommand(DrawingSettings* settings, CorvaldCadEntity* entity, int32_t subCommand,
                               void* given) {
  // 1.
  if (subCommand != kCreateRow && subCommand != kCreateRowAlong)
    return StartInteractiveParkingRowCommandInHost(settings, PreSelectedRow(entity), subCommand, nullptr);
  // 2. A user who gives up choosing a standard ends the command; giving up
  // is not a failure.
  auto* standard = static_cast<ParkingLayoutStandard*>(given);
  if (!standard) standard = ChooseStandard(settings);
  if (!standard) return 1;
  // 3.
  ParkingLayoutStandardFile* pool = settings ? settings->ParkingStandardPool : nullptr;
  if (pool && standard->File != pool) {
    ParkingLayoutStandard* copy = NewParkingLayoutStandard(pool, nullptr, settings, standard);
    if (!copy) return -1;
    standard = copy;
    PromptForUniqueParkingStandardName(nullptr, standard);
  }
  // 4.
  ResetParkingStandardPointerIDs(standard);
  if (pool) pool->CurrentStandard = standard;
  if (settings) WriteDrawingSettingsToDrawing(settings);
  // 5.
  ParkingRowDetails* row = nullptr;
  const int32_t made = CreateParkingRowInDrawing(standard, 1, &row);
  if (made != 1 || !row) return made == 1 ? -1 : made;
  // 6. Without the interactive extension nothing takes the row over: it
  // goes, and nothing was created.
  ShowParkingRowPropertiesDialog(0, row, nullptr);
  const int32_t result = StartInteractiveParkingRowCommandInHost(settings, row, subCommand, PreSelectedRow(entity));
  if (result == kStatusNotAvailable) {
    KillParkingRowPropertiesDialog();
    DropParkingRow(&row);
  }
  // 7. The start of a creation is reported whatever the interactive command
  // answered; without the extension the report has nowhere to go.
  PostCreationEvent(standard);
  return result;
}
