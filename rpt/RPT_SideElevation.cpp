// The side elevation of a vehicle (request kind -39): per unit its elevation
// shape groups, else its built-in default drawing stretched at the drawing's
// cutlines to the unit's real sizes, else its chassis line at its base
// height. Side views keep the unit frame: x rearward, y the height.
#include <algorithm>
#include <cmath>
#include <vector>

#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "drv/DRV_SPINEVH.h"
#include "rpt/RPT_DefaultElevations.h"
#include "rpt/RPT_GearValues.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

// Adds one unit's side view to the outline model from the first source that yields something:
// shape groups, default drawing or chassis line. AddSideElevation steers this. Base height and
// cutline tables sit in the shared ShapeOutlines model that the drawing calls receive, so the
// tables must be filled and their shifts distributed before the shapes they stretch are added.
// Both are reset after the unit, so nothing carries over to the next.
constexpr int32_t kGroundLine = -56;  // the stretch line kind of the ground and the front axle

double AngleOf(int32_t thousandths) { return modAngle(LibraryAngleToRadians(thousandths)); }

bool IsLengthCut(int32_t type) { return type == kCutlineFront || type == kCutlineMiddle || type == kCutlineRear; }
bool IsHeightCut(int32_t type) { return type == kCutlineUpper || type == kCutlineLower; }

double TargetLength(const SpineUnit& u, int32_t type) {
  if (type == kCutlineFront) return u.TargetFrontLength;
  if (type == kCutlineMiddle) return u.TargetMiddleLength;
  return u.TargetRearLength;
}
double TargetHeight(const SpineUnit& u, int32_t type) {
  return type == kCutlineUpper ? u.TargetUpperHeight : u.TargetLowerHeight;
}

// Appends to a cutline table, keeping the last slot for its end; the table
// stays ended after every entry.
struct CutlineFill {
  OutlineCutline* Table;
  int32_t Count = 0;
  void Add(int32_t kind, double position, double drawn, double target) {
    // One slot stays free for the end mark, so a cutline that finds the table full is dropped. If
    // nothing is added at all, the end mark is the one ClearCutlines wrote, which is why both
    // users clear first.
    if (Count >= kCutlineSlots - 1) return;
    Table[Count++] = OutlineCutline{kind, position, 0, drawn, target};
    Table[Count].Kind = 0;
  }
};

void ClearCutlines(ShapeOutlines* model) {
  model->LengthCutlines[0].Kind = 0;
  model->HeightCutlines[0].Kind = 0;
}

// The largest x of the unit's front axles, 0 without any.
double FrontAxleReference(const SpineUnit& u) {
  const int32_t n = AxleCount(u, true);
  if (n == 0) return 0;
  double x = u.FrontAxles[1].Offset.x;
  for (int32_t i = 2; i <= n; ++i) x = std::max(x, u.FrontAxles[i].Offset.x);
  return x;
}

// The cutlines of one elevation group into the model's tables (height cuts
// only with a target), shifts shared out.
void FillGroupCutlines(const OutlineBuild& b, int32_t unit, ObjectMapEntry* group) {
  SpineUnit& u = b.Unit(unit);
  ShapeOutlines* model = b.Model;
  CutlineFill lengths{model->LengthCutlines};
  CutlineFill heights{model->HeightCutlines};
  ClearCutlines(model);
  for (ObjectMapEntry* e = GetNextOrderedChild(b.Library, group, 1, kStructIdShape, nullptr); e;
       e = GetNextOrderedChild(b.Library, group, 1, kStructIdShape, e)) {
    const auto* shape = MappedRecordAs<const Shape>(b.Library, e, kStructIdShape);
    if (!shape) continue;
    const int32_t type = shape->General.TypeID;
    if (!IsLengthCut(type) && !IsHeightCut(type)) continue;
    sPoint p{0, 0, 0};
    CalcOffsetFromSpineDatum(b.Library, u.UnitOMID, e, &p, b.Scale, &u.OffsetAdjustment);
    // The drawn size is scaled here, while the target goes in as the unit holds it. A length cut
    // is entered even with a target of 0; a height cut also needs ObjectStatus -1.
    if (IsLengthCut(type)) {
      lengths.Add(type, p.x, shape->Dim1 * b.Scale, TargetLength(u, type));
    } else if (e->ObjectStatus == -1 && TargetHeight(u, type) != 0) {
      heights.Add(type, p.y, shape->Dim1 * b.Scale, TargetHeight(u, type));
    }
  }
  DistributeCutlineShifts(model);
}

// The default drawing's cutlines, then its elements; false when the tables
// hold no drawing of the unit's id.
bool DrawDefaultElevation(const OutlineBuild& b, int32_t unit, double xa) {
  const SpineUnit& u = b.Unit(unit);
  const DefaultElevationTables& tables = CurrentDefaultElevations();
  const DefaultElevationRow* first = FindDefaultElevation(tables, u.DefaultElevationID);
  if (!first) return false;
  ShapeOutlines* model = b.Model;
  const double s = b.Scale;
  const sPolarPoint zero = LocationAt(0, 0);
  CutlineFill lengths{model->LengthCutlines};
  CutlineFill heights{model->HeightCutlines};
  ClearCutlines(model);
  // The rows of one drawing lie together, and the walk stops only at a row with another id, so the
  // table has to hold such a row after its last drawing.
  auto rowsOfDrawing = [&](auto visit) {
    for (const DefaultElevationRow* r = first; r->ElevationID == u.DefaultElevationID; ++r) visit(*r);
  };
  // The first pass only collects cutlines and the second adds shapes, because a shape may stand
  // before a cutline row and the shifts are known only once all cutlines are in.
  rowsOfDrawing([&](const DefaultElevationRow& r) {
    if (IsLengthCut(r.Type)) {
      // Front and rear parts of a unit without a body keep their drawn size.
      const bool sized = r.Type == kCutlineMiddle || u.BodyLength != 0;
      // Adding xa moves the drawing's origin to the front axle reference: X 100 at scale 2 with xa
      // 50 gives 250.
      lengths.Add(r.Type, r.X * s + xa, sized ? r.Dim1 * s : 0, sized ? TargetLength(u, r.Type) : 0);
    } else if (IsHeightCut(r.Type)) {
      const int32_t locked = r.Type == kCutlineUpper ? u.UpperHeightLocked : u.LowerHeightLocked;
      // A locked height keeps its cut out of the table, but its stretch line is still added in the
      // second pass.
      if (locked == 0) heights.Add(r.Type, r.Y * s, r.Dim1 * s, TargetHeight(u, r.Type));
    }
  });
  DistributeCutlineShifts(model);
  rowsOfDrawing([&](const DefaultElevationRow& r) {
    const sPoint P{r.X * s + xa, r.Y * s, r.Z * s};
    switch (r.Type) {
      case SH_TYPE_CutlineFront:
      case SH_TYPE_CutlineMiddle:
      case SH_TYPE_CutlineRear: AddStretchLineAcross(model, unit, b.CalcOnly, &zero, P.x, s, r.Type); break;
      case SH_TYPE_CutlineUpper:
      case SH_TYPE_CutlineLower: AddStretchLineAlong(model, unit, b.CalcOnly, &zero, P.y, s, r.Type); break;
      // The two arc kinds use their dimensions differently: the wedge takes its angles from Dim2
      // and Dim3, the arc from Dim1 and Dim2 with Dim3 as a scaled length.
      case SH_TYPE_ArcSegment:
        AddShapeWedge(model, unit, b.CalcOnly, &zero, &P, r.Dim1 * s, AngleOf(r.Dim2), AngleOf(r.Dim3), r.Dim4 * s);
        break;
      case SH_TYPE_Arc:
        AddShapeArc(model, unit, b.CalcOnly, &zero, kAttachHeading, &P, r.Dim3 * s, AngleOf(r.Dim1),
                    AngleOf(r.Dim2));
        break;
      case SH_TYPE_Circle: AddShapeCircle(model, unit, b.CalcOnly, &zero, kAttachHeading, -1, &P, r.Dim1 * s); break;
      case SH_TYPE_Polyline: {
        std::vector<sPoint> points;
        const DefaultElevationVertex* v = r.VertexCount > 0 ? FindDefaultElevationVertices(tables, r.ShapeID) : nullptr;
        // Vertices are relative to the row's own point. The run ends at VertexCount or at the
        // first vertex of another shape, whichever comes first.
        for (int32_t i = 0; v && i < r.VertexCount && v->ShapeID == r.ShapeID; ++i, ++v)
          points.push_back({v->X * s + P.x, v->Y * s + P.y, v->Z * s + P.z});
        PolylineSpec spec;
        spec.Unit = unit;
        AddPolylinePoints(model, b.CalcOnly, spec, points);
        break;
      }
      case SH_TYPE_Rectangle: {
        const double L = r.Dim1 * s;
        const double H = r.Dim2 * s;
        if (L == 0 && H == 0) break;
        PolylineSpec spec;
        spec.Unit = unit;
        // P is the middle of the edge at the lower x, and the first corner is repeated to close
        // the outline. P (10, 20) with L 8 and H 6 runs (18, 23), (18, 17), (10, 17), (10, 23),
        // (18, 23).
        AddPolylinePoints(model, b.CalcOnly, spec,
                          {{P.x + L, P.y + H / 2, 0},
                           {P.x + L, P.y - H / 2, 0},
                           {P.x, P.y - H / 2, 0},
                           {P.x, P.y + H / 2, 0},
                           {P.x + L, P.y + H / 2, 0}});
        break;
      }
      default: break;
    }
  });
  return true;
}

}  // namespace

// A unit without its own height borrows from the unit before it, then from the one after. With
// heights 0, 0 and 900, unit 1 gets 900; the result is 0 when neither neighbour has one.
double ElevationBaseHeight(const SpineVehicle* spine, int32_t unit) {
  const SpineUnit* units = SpineUnitsOf(spine);
  double h = units[unit].BaseHeight;
  if (h == 0 && unit > 0) h = units[unit - 1].BaseHeight;
  if (h == 0 && unit < spine->NumberOfSpines - 1) h = units[unit + 1].BaseHeight;
  return h;
}

int32_t AddElevationChassisLine(const OutlineBuild& b, int32_t unit) {
  const SpineUnit& u = b.Unit(unit);
  const double h = ElevationBaseHeight(b.Spine, unit);
  PolylineSpec spec;
  spec.Unit = unit;
  return AddPolylinePoints(b.Model, b.CalcOnly, spec, {{ChassisEnd(u, true), h, 0}, {ChassisEnd(u, false), h, 0}});
}

int32_t AddSideElevation(const OutlineBuild& b, int32_t unit) {
  const SpineUnit& u = b.Unit(unit);
  ShapeOutlines* model = b.Model;
  const double s = b.Scale;
  const sPolarPoint zero = LocationAt(0, 0);
  const double xa = FrontAxleReference(u);
  AddStretchLineAcross(model, unit, b.CalcOnly, &zero, xa, s, kGroundLine);
  model->BaseHeight = ElevationBaseHeight(b.Spine, unit);
  int32_t status = 1;
  bool found = false;
  const ObjectMapEntry* unitEntry = b.ShapeGroups ? GetSpineUnitsOMEntry(b.Library, &b.Unit(unit)) : nullptr;
  if (unitEntry) {
    // The list ends with a null pointer and may hold groups of other units, which are passed over
    // by their parent id.
    for (ObjectMapEntry** g = b.ShapeGroups; *g; ++g) {
      if ((*g)->ParentOMID != unitEntry->General.ID) continue;
      found = true;
      FillGroupCutlines(b, unit, *g);
      // Every selected group of the unit, stretched by this group's cuts.
      status = DrawShapeGroups(b.Library, b.Spine, unit, 1, b.CalcOnly, b.ShapeGroups, model);
    }
  }
  if (found) {
    AddStretchLineAlong(model, unit, b.CalcOnly, &zero, 0, s, kGroundLine);
  } else {
    // A unit behind another that has a default drawing takes its front coupling height as base, if
    // set. This comes before the ground line and the drawing, since both calls receive the model.
    if (u.DefaultElevationID != 0 && unit > 0 && u.FrontCouplingHeight != 0) model->BaseHeight = u.FrontCouplingHeight;
    AddStretchLineAlong(model, unit, b.CalcOnly, &zero, 0, s, kGroundLine);
    found = DrawDefaultElevation(b, unit, xa);
  }
  // Reset before the fallback, so the chassis line is added with empty tables.
  ClearCutlines(model);
  model->BaseHeight = 0;
  if (!found) AddElevationChassisLine(b, unit);
  return status;
}
