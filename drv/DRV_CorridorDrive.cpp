// Driving a path along a road-design corridor.
#include "drv/DRV_CorridorDrive.h"

#include <cmath>
#include <string>

#include "CorvaldCadEntity.h"
#include "Paths.h"
#include "Slots.h"
#include "SpineVehicle.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_CorridorLanes.h"
#include "drv/DRV_CorridorPath.h"
#include "drv/DRV_CorridorVehiclePath.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_TransitionCurve.h"
#include "drv/DRV_VRTCLEAR.h"
#include "lib_geom.h"

namespace {

// Host pens of the inspection drawing.
constexpr int32_t kCentrePen = 1;
// The corridor's first and second path lines share this pen, apart from the centre line and the
// diagnostic lines.
constexpr int32_t kPathLinePen = 4;
// Diagnostic line i is drawn with this pen plus i, so the five lines take pens 5 to 9.
constexpr int32_t kFirstDiagnosticPen = 5;
constexpr int32_t kDiagnosticLines = 5;

// The working data of one call, freed on every way out.
struct DriveWork {
  // Request holds the addresses of Centre, of entries of Diagnostics, and of RunLength and Radius,
  // so this struct must stay in place, uncopied, for as long as the request is used.
  VehiclePathData Request;
  sPLine Centre;
  sPLine Diagnostics[kDiagnosticLines];
  double RunLength = 0;
  double Radius = 0;
  // The request is reset before the lines it points to are dropped.
  ~DriveWork() {
    ResetVehiclePathData(&Request);
    Request.Trace.Drop();
    Centre.Drop();
    for (sPLine& line : Diagnostics) line.Drop();
  }
};

// A zero factor counts as 1, so lengths multiplied by the scale stay unscaled and do not collapse
// to zero.
double ScaleOf(const PathHeader* path) {
  const double s = path->HostData.DBUToDUFactorDistance;
  return s != 0 ? s : 1.0;
}

// The path point nearest the point in plan; the first of equally near ones.
PathPoint* NearestPathPoint(PathHeader* path, const sPoint* point) {
  // Squared distances order the points just as true distances would and need no root. A path
  // without points gives null, which the callers test before they cut.
  PathPoint* best = nullptr;
  double bestDistance = 0;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) {
    const double d = Distance2DSQRD(&p->Location[0], point);
    if (!best || d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

// The stored settings of a model (everything before its derived values).
struct StoredModel {
  PathModel Saved;
  explicit StoredModel(const PathModel* model) : Saved(*model) {}
  // Brings back the settings as they were before the drive but keeps the live header, section
  // chain, limits and modes, because the drive may have changed these since the copy was taken. A
  // new derived or linking field of PathModel must be added to this list, or the restore will
  // overwrite it with an old value.
  void RestoreInto(PathModel* model) const {
    PathModel restored = Saved;
    restored.Header = model->Header;
    restored.FirstSection = model->FirstSection;
    restored.MaxPathSectionSteps = model->MaxPathSectionSteps;
    restored.StorageIntervalInDU = model->StorageIntervalInDU;
    restored.MaxDriveToErrorInDU = model->MaxDriveToErrorInDU;
    restored.LastActiveSpineUnit = model->LastActiveSpineUnit;
    restored.Modes[0] = model->Modes[0];
    restored.Modes[1] = model->Modes[1];
    *model = restored;
  }
};

// The link record of a point: the corridor's id, its codes and options, and
// the point's station, signed lane and alignment.
void RecordLink(PathHeader* path, CommandDetails* record, cCorridorData* corridor, const sPoint* point,
                int16_t id) {
  // The id is written even when no station is found; Value, Section and SubID then keep what they
  // held.
  record->ID = id;
  CADObjectIdentifier alignment{};
  double station = 0;
  int16_t lane = 0;
  if (GetAlignmentStation(corridor, point, &alignment, &station, &lane)) {
    record->Value = station;
    record->Section = lane;
    record->SubID = static_cast<int16_t>(
        GetControllingObjectIDFromCADObjectID(reinterpret_cast<CorvaldCadEntity*>(path), &alignment));
  }
}

}  // namespace

int32_t DriveCorridorPath(PathHeader* path, cCorridorData* corridor, int32_t preview, uint8_t diagnostics,
                          const sPoint* start, const sPoint* end) {
  // A null end is no error here: it selects placing the path at the start.
  if (!path || !corridor || !start || !path->SpineVehicle || !FirstModel(path)) return -1;
  DriveWork work;
  VehiclePathData& request = work.Request;
  request.Header = &path->HostData;
  request.Path = path;
  request.CentreLine = &work.Centre;
  request.TraceCallback = TransitionCurveCallback;
  request.Model = FirstModel(path);
  // One length serves both trims. A vehicle 12 units long gives 60 units at either end.
  work.RunLength = 5 * path->SpineVehicle->OverallLength;
  request.TrimBeforeStart = &work.RunLength;
  request.TrimAfterEnd = &work.RunLength;
  const bool diagnosing = (corridor->Options & kCorridorDriveDiagnostics) || diagnostics;
  if (diagnosing && !preview) {
    request.CorridorDiagnostics = &work.Diagnostics[0];
    request.WidenedCentreLine = &work.Diagnostics[1];
    request.SliceDiagnostics = &work.Diagnostics[2];
    request.CorridorDrive = &work.Diagnostics[3];
  }
  PathModel* model = FirstModel(path);
  // Must run before the forward mode is read below for its minimum radius.
  CalculateModelValues(path, model);
  // Without a forward mode or a positive radius, the request keeps its own MinimumRadius setting.
  if (model->Modes[kForwards] && model->Modes[kForwards]->MinCenterLineRadius > 0) {
    work.Radius = model->Modes[kForwards]->MinCenterLineRadius;
    request.MinimumRadius = &work.Radius;
  }

  if (!end) {
    if (CreateVehiclePath(corridor, 0, start, &request) != 1) return -1;
    DwgEntityPLine route{};
    route.Header.StructID = kStructIdDwgEntityPLine;
    CopyPLine(&route.PLine, &work.Centre);
    // The route is a temporary copy of the centre line. It is dropped before the result is tested,
    // so the failing way out frees it too.
    const int32_t placed = PositionPathOnRouteDwgPline(path, nullptr, &route, start);
    route.PLine.Drop();
    if (placed != 1) return -1;
    // From where it stands the vehicle drives on along the lane.
    sPLine ahead;
    CopyPLine(&ahead, &work.Centre);
    TrimsPLineAtPoint(&ahead, &FirstPoint(path)->Location[kForwards], 0, true, true);
    DeleteToEndOfPath(path, FirstPoint(path), 1);
    // Taken after the old drive is deleted and put back whether or not the new one succeeds, so
    // the drive leaves no changed settings in the model.
    const StoredModel saved(model);
    const int32_t driven = sPLine::IsALine(&ahead) ? CreateFollowSegment(path, 1, 0, kForwards, 0, &ahead) : -1;
    saved.RestoreInto(model);
    ahead.Drop();
    return driven == 1 ? 1 : -1;
  }

  if (CreateVehiclePath(corridor, 1, end, &request) != 1) return -1;
  // A preview leaves the symbols of the drive it shows the change of.
  if (!preview) DropWarningSymbolList(&path->HostData.WarningSymbols);
  if (diagnosing && !preview) {
    CallService<slot::DebugExplodesPLineIntoDrawing>(&work.Centre, kCentrePen, nullptr);
    CallService<slot::DebugExplodesPLineIntoDrawing>(corridor->FirstPathLine.Line(), kPathLinePen, nullptr);
    CallService<slot::DebugExplodesPLineIntoDrawing>(corridor->SecondPathLine.Line(), kPathLinePen, nullptr);
    for (int32_t i = 0; i < kDiagnosticLines; ++i)
      CallService<slot::DebugExplodesPLineIntoDrawing>(&work.Diagnostics[i], kFirstDiagnosticPen + i, nullptr);
  }
  // The last way out before path points are deleted. The heading below reads the second vertex
  // without a test, so a centre line that is no line must stop here.
  if (!sPLine::IsALine(&work.Centre)) return -1;

  // No return may be added between here and the line near the end that puts the flag back.
  const uint8_t quiet = path->SuppressStatusText;
  path->SuppressStatusText = 1;
  DeleteToEndOfPath(path, FirstPoint(path), 1);
  const sPLineVertex* head = work.Centre.FirstVertex;
  // The vehicle starts on the first vertex of the centre line, heading along its first segment.
  PositionPathAtPoint(path, &head->Point, CalcAngle(&head->Point, &head->Next->Point));
  const StoredModel saved(model);
  const int32_t driven = CreateFollowSegment(path, 1, 0, kForwards, 0, &work.Centre);
  saved.RestoreInto(model);

  // The start is cut first, so the search for the end sees just the points that remain.
  if (PathPoint* near = NearestPathPoint(path, start)) DeleteFromStartOfPath(path, near, 0);
  if (PathPoint* near = NearestPathPoint(path, end)) DeleteToEndOfPath(path, near, 0);
  if (!(corridor->Options & kCorridorKeepWholePath)) {
    const double kept = kCorridorKeptDriveLength * ScaleOf(path);
    const PathPoint* first = FirstPoint(path);
    const PathPoint* last = LastPoint(path);
    // The first remaining point need not stand at distance 0 after the cut, so lengths are
    // measured from it. With the origin at 20, the last point at 170 and 100 to keep, the length
    // is 150 and the path is cut at the first point at 70 or beyond.
    const double origin = first ? first->DistanceFromStartofPathInDU : 0;
    const double length = last ? last->DistanceFromStartofPathInDU - origin : 0;
    if (length > kept) {
      PathPoint* from = FirstPoint(path);
      while (from && from->DistanceFromStartofPathInDU - origin < length - kept) from = NextPoint(from);
      if (from) DeleteFromStartOfPath(path, from, 0);
    }
  }

  if (!preview) {
    CommandDetails& link = path->ControllingObjectData;
    // A link already on the path is kept; repeated drives do not overwrite its options or station.
    if (link.ID == 0) {
      const int16_t id = static_cast<int16_t>(
          GetControllingObjectIDFromCADObjectID(reinterpret_cast<CorvaldCadEntity*>(path), &corridor->Corridor));
      const std::u16string options = corridor->GetFeatureLineCodes() + corridor->GetOptionValues();
      CopyTosChar(__FILE__, __LINE__, &link.Options, options.c_str());
      RecordLink(path, &link, corridor, start, id);
    }
    // The path's record takes the station of the start and the first section's record that of the
    // end, both under the same corridor id.
    PathSection* section = FirstSection(path);
    if (section && section->ControllingObjectData.ID == 0)
      RecordLink(path, &section->ControllingObjectData, corridor, end, link.ID);
    CapturePathOutlines(path, 0, 0, 0, 1, nullptr, corridor);
    FixupWarningSymbolPosition(reinterpret_cast<CorvaldCadEntity*>(path), &path->HostData.WarningSymbols, nullptr);
  }
  path->SuppressStatusText = quiet;
  return driven == 1 ? 1 : -1;
}
