// The extents of a spine unit: the box of its body outline (plan) and of
// its body with the wheels, with the axle centre line, the overhangs and the
// wheelbase derived from them. A unit without shapes has a zero body box;
// its overall box still spans its wheels, its rear coupling and its datum.
#include <algorithm>
#include <cmath>

#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"
#include "drv/DRV_SPINEVH.h"
#include "drv/DRV_ShapeOutlines.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kBodyOutline = -2;
constexpr int32_t kBodyDetail = -13;
constexpr int32_t kFarEndReference = -62;
constexpr int32_t kTandemBogies = -30;
// The axle arrays are filled from slot 1, so the last usable index is one less than the number of
// slots; the axle counts are cut to this before a loop reads the arrays.
constexpr int32_t kMostAxles = kSpineAxleSlots - 1;

double Angle(int32_t thousandths) { return modAngle(LibraryAngleToRadians(thousandths)); }

// Widens the box by one shape. The point p arrives already in drawing units, so the factor f goes
// to the dimensions and vertices alone. As p is a copy, the far-end shift below stays inside this
// call.
void AddShape(const Shape& shape, const ObjectMapEntry& entry, sPoint p, double f,
              ExtentsBox& box) {
  Shape drawn{};
  const int32_t type = shape.General.TypeID;
  const bool farEnd = entry.MyFeatureID == kFarEndReference;
  switch (type) {
    case -41:  // rectangle
    case -46:  // tram or rail car body
    case -55:  // aircraft body
    case -59: {  // tractor body
      const double length = shape.Dim1 * f;
      const double width = shape.Dim2 * f;
      // A rectangle with neither length nor width adds nothing, so the box can stay empty and the
      // caller can fall back on another group type. With one of the two set it still counts, as a
      // line.
      if (length == 0 && width == 0) return;
      // A shape placed by its far end is drawn back from there: with p.x 12 and length 5 it covers
      // 7 to 12.
      if (farEnd) p.x -= length;
      box.Add(p.x, p.y - width / 2);
      box.Add(p.x + length, p.y + width / 2);
      return;
    }
    case -43: {  // circle
      const double radius = shape.Dim1 * f;
      box.Add(p.x - radius, p.y - radius);
      box.Add(p.x + radius, p.y + radius);
      return;
    }
    case -44:  // circular arc
      AddArcExtents(&p, shape.Dim3 * f, Angle(shape.Dim1), Angle(shape.Dim2), &box);
      return;
    case -45: {  // arc segment: a field of vision from a base of a width
      const double base = shape.Dim1 * f;
      const double direction = Angle(shape.Dim2);
      const double sweep = Angle(shape.Dim3);
      const double reach = shape.Dim4 * f;
      sPoint centre = p;
      double radius = reach;
      // With a base of some width the sight lines meet behind it. Base 2 and a sweep of 90 degrees
      // put that centre 1 behind p; a reach of 10 then gives a radius of 11, which is still 10
      // ahead of the base.
      if (base != 0) {
        const double behind = (base / 2) / std::tan(sweep / 2);
        VectorEnd(&p, behind, direction + kPi, &centre);
        radius = behind + reach;
      }
      AddArcExtents(&centre, radius, direction - sweep / 2, direction + sweep / 2, &box);
      // The ends of the base lie square to the viewing direction; with a base of 0 both fall on p,
      // so the apex is in the box as well.
      for (double side : {direction - kHalfPi, direction + kHalfPi}) {
        sPoint corner{0, 0, 0};
        VectorEnd(&p, base / 2, side, &corner);
        box.Add(corner.x, corner.y);
      }
      return;
    }
    case -42:  // line
      // A list holds one point more than FurtherPoints, hence the inclusive bound; the vertices
      // are offsets from p.
      for (const VertexList* list = shape.FirstVertexList; list; list = list->NextInShape)
        for (int32_t i = 0; i <= list->FurtherPoints; ++i) {
          const VertexPoint& point = PointsOf(list)[i];
          box.Add(p.x + point.x * f, p.y + point.y * f);
        }
      return;
    case -60: {  // jet blast contour, drawn mirrored about the centre line too
      CalculateDefaultValues(&shape, nullptr, nullptr, &drawn, nullptr);
      const double length = drawn.Dim1 * f;
      const double width = drawn.Dim2 * f;
      if (farEnd) p.x -= length;
      // The box takes the contour and its mirror image: p.y 3 and width 4 give 1 to 5 and -5 to
      // -1, together -5 to 5.
      box.Add(p.x, std::min(p.y - width / 2, -p.y - width / 2));
      box.Add(p.x + length, std::max(p.y + width / 2, -p.y + width / 2));
      return;
    }
    default:
      return;
  }
}

// Adds the active groups of one type; whether a shape was added.
bool AddGroupsOfType(LibraryFileDetails* library, const SpineUnit& unit, ObjectMapEntry* unitEntry, double f,
                     int32_t groupType, ExtentsBox& box) {
  // The answer is true just when this call takes the box from empty to filled, so a caller that
  // wants to know has to pass an empty box.
  const bool wasEmpty = box.Empty;
  ForEachOrderedChild(library, unitEntry, kStructIdShapeGroup, [&](ObjectMapEntry* groupEntry) {
    const auto* group = MappedRecordAs<const ShapeGroup>(library, groupEntry, kStructIdShapeGroup);
    if (groupEntry->ObjectStatus == kEntryActive && group && group->General.TypeID == groupType)
      AddShapeGroupExtents(groupEntry, &unit, f, &box);
  });
  return wasEmpty && !box.Empty;
}

}  // namespace

void ExtentsBox::Add(double x, double y) {
  // The first point sets all four limits; otherwise the starting values of the box would count as
  // a point of their own.
  if (Empty) {
    MinX = MaxX = x;
    MinY = MaxY = y;
    Empty = false;
    return;
  }
  MinX = std::min(MinX, x);
  MaxX = std::max(MaxX, x);
  MinY = std::min(MinY, y);
  MaxY = std::max(MaxY, y);
}

int32_t AddArcExtents(const sPoint* centre, double radius, double startAngle, double endAngle, ExtentsBox* box) {
  if (!centre || !box) return 1;
  auto add = [&](double angle) {
    const sPoint point = PointOnCircle(*centre, radius, angle);
    box->Add(point.x, point.y);
  };
  add(startAngle);
  // The middle of the counter-clockwise arc.
  add((startAngle + endAngle) / 2 + (startAngle > endAngle ? kPi : 0));
  add(endAngle);
  // ArcHolds compares angles within one turn. An arc from 350 to 20 degrees has a1 above a2 and
  // holds the axis at 0, which adds the point at centre.x plus the radius.
  const double a1 = FullTurnAngle(startAngle);
  const double a2 = FullTurnAngle(endAngle);
  for (double axis : {0.0, kHalfPi, kPi, 3 * kHalfPi})
    if (ArcHolds(a1, a2, axis)) add(axis);
  return 1;
}

int32_t AddShapeGroupExtents(ObjectMapEntry* groupEntry, const SpineUnit* unit, double factor, ExtentsBox* box) {
  if (!groupEntry || !unit || !box) return 1;
  LibraryFileDetails* library = groupEntry->General.Library;
  ForEachOrderedChild(library, groupEntry, kStructIdShape, [&](ObjectMapEntry* shapeEntry) {
    const auto* shape = MappedRecordAs<const Shape>(library, shapeEntry, kStructIdShape);
    if (!shape || shapeEntry->ObjectStatus != kEntryActive) return;
    sPoint p{0, 0, 0};
    CalcOffsetFromSpineDatum(library, groupEntry->ParentOMID, shapeEntry, &p, factor, &unit->OffsetAdjustment);
    AddShape(*shape, *shapeEntry, p, factor, *box);
  });
  return 1;
}

int32_t GetShapeGroupExtents(LibraryFileDetails* library, SpineUnit* unit, double factor, int32_t groupType,
                             double* minX, double* minY, double* maxX, double* maxY) {
  ExtentsBox box;
  // The limits are written on failure too, as the box then stands, and a caller may pass null for
  // those it does not need.
  auto answer = [&](int32_t status) {
    if (minX) *minX = box.MinX;
    if (minY) *minY = box.MinY;
    if (maxX) *maxX = box.MaxX;
    if (maxY) *maxY = box.MaxY;
    return status;
  };
  ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(library, unit);
  if (!unitEntry || !GetNextOrderedChild(library, unitEntry, 0, kStructIdShapeGroup, nullptr)) return answer(-1);
  return answer(AddGroupsOfType(library, *unit, unitEntry, factor, groupType, box) ? 1 : -1);
}

// Reads the axle lists and coupling offsets, so these must be filled first; UnitBuild::Run calls
// it after the effective axles are known. x grows towards the rear, which is why the front
// overhang is the axle less BodyMinX and the rear one BodyMaxX less the axle.
int32_t CalculateSpineUnitBodyExtents(LibraryFileDetails* library, SpineUnit* unit, double factor) {
  if (!unit) return 1;
  SpineUnit& u = *unit;
  const int32_t fronts = std::min(u.TotalAxlesFront, kMostAxles);
  const int32_t rears = std::min(u.TotalAxlesRear, kMostAxles);
  // The axle height, and the front axle furthest back and the rear axle
  // furthest forward (the first of equals).
  double radii = 0;
  const SpineAxle* fa = nullptr;
  const SpineAxle* ra = nullptr;
  for (int32_t k = 1; k <= fronts; ++k) {
    radii += u.FrontAxles[k].TyreDiameter / 2;
    if (!fa || u.FrontAxles[k].Offset.x > fa->Offset.x) fa = &u.FrontAxles[k];
  }
  for (int32_t k = 1; k <= rears; ++k) {
    radii += u.RearAxles[k].TyreDiameter / 2;
    if (!ra || u.RearAxles[k].Offset.x < ra->Offset.x) ra = &u.RearAxles[k];
  }
  u.AxleCenterLine = fronts + rears > 0 ? radii / (fronts + rears) : 0;

  // The body: its outline, else its detail.
  ExtentsBox body;
  if (ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(library, &u))
    if (!AddGroupsOfType(library, u, unitEntry, factor, kBodyOutline, body))
      AddGroupsOfType(library, u, unitEntry, factor, kBodyDetail, body);
  u.BodyMaxX = body.MaxX;
  u.BodyMinX = body.MinX;
  u.BodyMaxY = body.MaxY;
  u.BodyMinY = body.MinY;
  u.BodyLength = u.BodyMaxX - u.BodyMinX;
  u.BodyWidth = u.BodyMaxY - u.BodyMinY;

  const double frontX = fa ? fa->Offset.x : 0;
  u.FrontOverhang = frontX - u.BodyMinX;
  if (ra)
    u.WheelBase = ra->Offset.x - frontX;
  else
    u.WheelBase = u.PhysicalRearCoupling ? u.RearCouplingOffset - frontX : u.BodyMaxX;
  // Without a body BodyMaxX says nothing about the rear end, and the difference would come out as
  // a meaningless overhang; it is set to 0 instead.
  if (ra && u.BodyLength != 0)
    u.RearOverhang = u.BodyMaxX - ra->Offset.x;
  else if (!ra && u.PhysicalRearCoupling && u.BodyLength != 0)
    u.RearOverhang = u.BodyMaxX - u.RearCouplingOffset;
  else
    u.RearOverhang = 0;

  // Body, wheels, rear coupling and datum along the unit; the body across.
  double minX = u.BodyMinX;
  double maxX = u.BodyMaxX;
  auto widen = [&](double x) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  };
  for (int32_t k = 1; k <= fronts; ++k) {
    const SpineAxle& a = u.FrontAxles[k];
    const double q = a.TyreDiameter / 2;
    widen(a.Offset.x + q);
    widen(a.Offset.x - q);
    // A tandem bogie of the front end reaches forward from its offset, one of the rear end
    // backward. Three axles 1.3 apart at offset 5 with tyres of 1 reach 5 - 2.6 - 0.5 = 1.9.
    if (a.Type == kTandemBogies) widen(a.Offset.x - (a.TotalBogieAxles - 1) * a.BogieAxleSpacing - q);
  }
  for (int32_t k = 1; k <= rears; ++k) {
    const SpineAxle& a = u.RearAxles[k];
    const double q = a.TyreDiameter / 2;
    widen(a.Offset.x + q);
    widen(a.Offset.x - q);
    if (a.Type == kTandemBogies) widen(a.Offset.x + (a.TotalBogieAxles - 1) * a.BogieAxleSpacing + q);
  }
  widen(u.RearCouplingOffset + u.RearCouplingLength);
  widen(0);
  u.OverallMaxX = maxX;
  u.OverallMinX = minX;
  u.OverallMaxY = u.BodyMaxY;
  u.OverallMinY = u.BodyMinY;
  u.OverallLength = maxX - minX;
  u.OverallWidth = u.OverallMaxY - u.OverallMinY;
  return 1;
}

int32_t CalculateSpineVehicleExtents(LibraryFileDetails* library, SpineVehicle* vehicle) {
  if (!vehicle) return 1;
  for (int32_t i = vehicle->NumberOfSpines - 1; i >= 0; --i)
    CalculateSpineUnitBodyExtents(library, &SpineUnitsOf(vehicle)[i], vehicle->DBUToDUFactor);
  return 1;
}
