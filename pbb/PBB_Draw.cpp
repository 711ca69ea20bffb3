// The drawing of an airport stand. Sizes of the marks (crosses, labels,
// canopy, stairs) are micrometres through the stand's factor, so that a
// stand looks the same in a metre and a millimetre drawing; the ticks of the
// movement sectors are drawing units.
#include "pbb/PBB_Draw.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "DoFuncData.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Text.h"
#include "lib_geom.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Kinematics.h"
#include "pbb/PBB_Library.h"
#include "rpt/RPT_DrawContext.h"

namespace {

constexpr int32_t kBlue = 5;
// Colour, line-type scale and line type not taken from an attribute: the
// marks of a component the style does not know.
constexpr int16_t kNoStyleAttribFlags = 21;

constexpr double kOriginCross = 1000000;      // half the arm of the origin cross
constexpr double kServiceCross = 750000;      // half the arm of a service cross
constexpr double kLabelDistance = 3000000;    // from the anchor to the label's centre
constexpr double kLabelHeight = 1000000;
constexpr double kLabelCharWidth = 0.8;       // estimated width of a character per height
constexpr double kNarrowerPerOutline = 150000;
constexpr double kCanopyDepth = 400000;
constexpr int32_t kCanopyFolds = 6;
constexpr double kSectorTick = 0.25;
constexpr double kSectorStep = 0.3;
constexpr double kSameAngle = 1e-9;  // radians
// The most step lines drawn across a flight of stairs; the count is the
// definition's and comes from a file.
constexpr int32_t kMostStairSteps = 200;

// Angles are radians, anticlockwise from the x axis. A negative length steps backwards, which the
// callers use to get the far end of a line; z is carried over unchanged.
sPoint Ahead(const sPoint& from, double length, double angle) {
  return {from.x + length * std::cos(angle), from.y + length * std::sin(angle), from.z};
}

// A point of a slot's frame: x along the direction from the origin, y to
// its left.
sPoint InFrame(const sPoint& origin, double direction, double x, double y) {
  // With origin (10, 5), direction 0, x 2 and y 1 this steps to (12, 5) and then a quarter turn
  // left to (12, 6). A negative y lands on the right.
  return Ahead(Ahead(origin, x, direction), y, direction + kHalfPi);
}

// Turns the parts of one stand into context primitives. Component() picks the style, and each
// primitive emitted after it carries that style until the next call, so it has to come before the
// shapes it governs. The shapes share the context's single work line and its primitive fields, so
// one must be emitted before the next is built. The emitters do nothing once the context is
// aborted, and the longer loops test for that to stop early.
class StandDrawer {
 public:
  // The context is given the address of a member of this object. That is why the destructor clears
  // the pointer and copying is deleted: a copy's destructor would detach the attributes while the
  // first drawer was still in use.
  StandDrawer(DoFuncData* context, AirportStand* stand)
      : context_(context), stand_(stand), f_(StandDistanceFactor(stand)) {
    context_->CurrentAttributes = &attributes_;
  }
  ~StandDrawer() { context_->CurrentAttributes = nullptr; }
  StandDrawer(const StandDrawer&) = delete;
  StandDrawer& operator=(const StandDrawer&) = delete;

  bool Aborted() const { return context_->Abort != 0; }
  double Factor() const { return f_; }

  void Component(int32_t id) {
    // Starts from blank attributes so that nothing of the previous component remains, notably its
    // layer, line type and line weight when the style lookup finds nothing and only flags and
    // colour are set.
    attributes_ = EntityAttribDetails{};
    attributes_.OwnerRecord = stand_;
    attributes_.AttribType = id;
    const StyleAttrib* style = CallService<slot::GetReportStyleAttrib>(
        stand_->HostData.DrawingSettings, reinterpret_cast<CorvaldCadEntity*>(stand_), id);
    if (!style) {
      attributes_.AttribFlags = kNoStyleAttribFlags;
      attributes_.RGB = GetRGBColour(kBlue);
      return;
    }
    attributes_.AttribFlags = style->AttribFlags;
    attributes_.RGB = style->RGB;
    attributes_.LineType = style->LineType;
    attributes_.LineTypeScale = style->LineTypeScale;
    attributes_.LineWeightID = style->LineWeightID;
    attributes_.LineWeight = style->LineWeight;
    attributes_.LayerName = style->LayerName;
  }

  void Polyline(std::initializer_list<sPoint> points, int32_t closed) {
    // The work line is emptied before filling as well as after emitting, because an aborted
    // EmitWorkLine returns early and leaves its points behind.
    sPLine::Empty(&context_->WorkLine);
    for (const sPoint& p : points) sPLine::Add(&context_->WorkLine, p.x, p.y, p.z);
    EmitWorkLine(closed);
  }
  // Emits whatever the caller has put in the context's work line, then empties it. The context's
  // PolyLine refers to that line only during the call, and the offset fields are zeroed so that
  // values left from another primitive have no effect.
  void EmitWorkLine(int32_t closed) {
    if (Aborted()) return;
    context_->Closed = closed;
    context_->OffsetMode = 0;
    context_->OffsetDistance = 0;
    context_->PolyLine = &context_->WorkLine;
    context_->PrimitiveKind = kPrimitivePolyline;
    EmitContextPrimitive(context_);
    context_->PolyLine = nullptr;
    context_->Closed = 0;
    sPLine::Empty(&context_->WorkLine);
  }
  void Line(const sPoint& a, const sPoint& b) { Polyline({a, b}, 0); }
  void Circle(const sPoint& centre, double radius) {
    if (Aborted()) return;
    context_->CircleCentre = centre;
    context_->CircleRadius = radius;
    context_->PrimitiveKind = kPrimitiveCircle;
    EmitContextPrimitive(context_);
  }
  void Arc(const sPoint& centre, double radius, double from, double to) {
    if (Aborted()) return;
    // The arc runs anticlockwise, so an end below the start is raised by whole turns. From 350 to
    // 10 degrees becomes 350 to 370, which puts the midpoint at 360 and not at 180 on the opposite
    // side. Equal angles stay an arc of no length.
    double end = to;
    while (end < from) end += kTwoPi;
    context_->ArcCentre = centre;
    context_->ArcRadius = radius;
    context_->ArcStartAngle = from;
    context_->ArcEndAngle = end;
    context_->ArcStartPoint = Ahead(centre, radius, from);
    context_->ArcMidPoint = Ahead(centre, radius, (from + end) / 2);
    context_->ArcEndPoint = Ahead(centre, radius, end);
    context_->PrimitiveKind = kPrimitiveArc;
    EmitContextPrimitive(context_);
  }

  // A label centred 3 m from the anchor along the angle; the text is drawn
  // as it stands (it is data, never a format).
  void Label(const sPoint& anchor, double angle, const sChar* own, const sChar* fallback) {
    // The stand's or item's own marking text wins; a missing or empty one gives way to the
    // fallback, and if that is empty too no label is drawn.
    const char16_t* text = sCharPtr(own);
    if (!text || !text[0]) text = sCharPtr(fallback);
    if (!text || !text[0] || Aborted()) return;
    size_t chars = 0;
    while (text[chars]) ++chars;
    const double h = kLabelHeight * f_;
    // The width is an estimate from the character count, not a measurement: five characters at a
    // factor of 1 give 0.8 * 1000000 * 5 = 4000000.
    const double w = kLabelCharWidth * h * static_cast<double>(chars);
    const sPoint centre = Ahead(anchor, kLabelDistance * f_, angle);
    // The text box is placed by two opposite corners, each half a diagonal from the centre. For a
    // box 4000000 wide and 1000000 high the diagonal rises about 14 degrees from the text
    // direction; adding the label's angle turns both corners with the text.
    const double half = std::hypot(h / 2, w / 2);
    const double corner = std::atan2(h, w) + angle;
    context_->TextPosition = Ahead(centre, -half, corner);
    context_->TextAlignPoint = Ahead(centre, half, corner);
    context_->TextHeight = h;
    context_->TextWidth = w;
    context_->TextAngle = angle;
    context_->TextString = text;
    context_->PrimitiveKind = kPrimitiveText;
    EmitContextPrimitive(context_);
    // The string belongs to the stand, so the context lets go of it once the primitive is out.
    context_->TextString = nullptr;
  }

  // A cross of lines through the point at the angles, `half` to each side,
  // and a circle of two thirds of that.
  void Cross(const sPoint& at, double half, std::initializer_list<double> degrees) {
    for (const double angle : degrees) {
      const double a = angle * kDegreesToRadians;
      // Each angle gives a full line through the point, so {45, -45} makes a cross of four arms
      // and {45, -45, 90, 0} a star of eight.
      Line(Ahead(at, -half, a), Ahead(at, half, a));
    }
    Circle(at, 2 * half / 3);
  }

  void Bridge(const AirportStandBoardingBridge* bridge, const BoardingBridgeLegPose* slot, double parentRadius);
  void Stop(AirportStandCentreLine* line, AirportStandStopPoint* stop);
  void Service(const AirportStandService* service);

 private:
  void Tunnel(const BoardingBridgeLegPose& slot, double r, double d);
  void Canopy(const BoardingBridgeLegPose& slot);
  void Stairs(const BoardingBridgeLegPose& slot);
  void Extents(const AirportStandBoardingBridge* bridge, const BoardingBridgeLegPose& slot, double r);
  void Sector(const sPoint& centre, double radius, double from, double to);
  void Aircraft(AirportStandCentreLine* line, AirportStandStopPoint* stop, AirportStandAircraft* aircraft);

  DoFuncData* context_;
  AirportStand* stand_;
  // Multiplies the stored micrometre sizes into drawing units. It is read once at construction and
  // holds for the whole draw.
  double f_;
  EntityAttribDetails attributes_{};
};

// Steps back from the leg's far end by its plan length. The result has the z of the rotunda point,
// whatever the height at which the leg begins.
sPoint StartOf(const BoardingBridgeLegPose& slot) { return Ahead(slot.RotundaPoint, -slot.PlanLength, slot.Angle); }

// Draws one slot and then, by recursion, the legs that hang on it. The slots must have been posed
// first, since points and angles are taken from them as they stand. parentRadius is the radius of
// the rotunda the leg starts from, and 0 for the first slot, which starts at the bridge's own
// location.
void StandDrawer::Bridge(const AirportStandBoardingBridge* bridge, const BoardingBridgeLegPose* slot,
                         double parentRadius) {
  if (!slot || !slot->Leg || Aborted()) return;
  const sPoint from = slot->Parent ? slot->Parent->RotundaPoint : bridge->Location;
  Line(from, slot->RotundaPoint);
  // A cabin buffer has no rotunda, so its radius is 0 and its tunnel outline runs right up to the
  // rotunda point. The circle below is drawn only where another leg follows.
  const double d = slot->IsCabinBuffer ? 0.0 : slot->Leg->RotundaDiamater * f_ / 2;
  if (slot->Next || slot->SecondHead) Circle(slot->RotundaPoint, d);
  Tunnel(*slot, parentRadius, d);
  if (slot->IsCabinBuffer) Canopy(*slot);
  Stairs(*slot);
  Extents(bridge, *slot, parentRadius);
  // The slots form a tree of at most kBoardingBridgePoseSlots slots, so the
  // recursion is as shallow.
  Bridge(bridge, slot->Next, d);
  // Both branches start from the same rotunda, hence the same radius as for Next.
  Bridge(bridge, slot->SecondHead, d);
}

// Draws up to n nested boxes along the leg, each narrower than the one before; r and d are the
// radii of the rotundas at its start and end. With a factor of 1, a width of 400000 gives boxes of
// 400000, 250000 and 100000, and the loop ends there even if n is larger, because the next width
// would be negative.
void StandDrawer::Tunnel(const BoardingBridgeLegPose& slot, double r, double d) {
  const int32_t n = TunnelOutlineCount(&slot);
  const sPoint start = StartOf(slot);
  double c = slot.Leg->TunnelWidth * f_;
  for (int32_t k = 0; k < n && c > 0 && !Aborted(); ++k, c -= kNarrowerPerOutline * f_) {
    const double half = c / 2;
    // The side walls begin where they meet the rotunda circle, not at its centre. With r = 1500
    // and half = 900 that is sqrt(1500² - 900²) = 1200 ahead of the start. A box at least as wide
    // as the circle begins at the start itself, which also keeps the root from a negative
    // argument.
    const double ahead = half < r ? std::sqrt(r * r - half * half) : 0.0;
    const double behind = half < d ? std::sqrt(d * d - half * half) : 0.0;
    const sPoint s = Ahead(start, ahead, slot.Angle);
    const sPoint e = Ahead(slot.RotundaPoint, -behind, slot.Angle);
    const double left = slot.Angle + kHalfPi;
    Polyline({Ahead(s, half, left), Ahead(e, half, left), Ahead(e, -half, left), Ahead(s, -half, left)}, 1);
  }
}

void StandDrawer::Canopy(const BoardingBridgeLegPose& slot) {
  const double hw = slot.Leg->BufferWidth * f_ / 2;
  const double depth = kCanopyDepth * f_;
  // One fold's length, used both as the pitch along the canopy and as the depth of each notch in
  // its sides.
  const double s = depth / kCanopyFolds;
  const auto at = [&](double x, double y) { return InFrame(slot.RotundaPoint, slot.Angle, x, y); };
  sPLine& line = context_->WorkLine;
  sPLine::Empty(&line);
  const auto add = [&](const sPoint& p) { sPLine::Add(&line, p.x, p.y, p.z); };
  // The outline goes out along the left side, alternating between notch (hw - s) and full width
  // (hw), crosses over at the full depth, and returns along the right side in mirror image. It
  // ends at (0, -hw), so closing it draws the edge against the cabin.
  add(at(0, hw));
  for (int32_t k = 0; k < kCanopyFolds; ++k) {
    add(at(k * s + s / 2, hw - s));
    add(at((k + 1) * s, hw));
  }
  add(at(depth, -hw));
  for (int32_t k = kCanopyFolds; k > 0; --k) {
    add(at(k * s - s / 2, -hw + s));
    add(at((k - 1) * s, -hw));
  }
  EmitWorkLine(1);
  // The fold lines join opposite notches. They must come after EmitWorkLine, because Line()
  // refills the same work line that held the outline.
  for (int32_t k = 0; k < kCanopyFolds; ++k) Line(at(s / 2 + k * s, hw - s), at(s / 2 + k * s, -(hw - s)));
}

void StandDrawer::Stairs(const BoardingBridgeLegPose& slot) {
  const BoardingBridgeLeg& leg = *slot.Leg;
  if (slot.IsCabinBuffer || !(leg.Flags & kLegServicePlatform)) return;
  // Mirrors everything to the leg's left (+1) or right (-1), so the distances below are written
  // once, as for the left side.
  const double q = (leg.Flags & kLegServiceOnLeft) ? 1.0 : -1.0;
  const auto at = [&](double x, double y) { return InFrame(slot.RotundaPoint, slot.Angle, x, y); };
  // x counts back from the rotunda point: the platform begins at x0 and ends at t, and the stairs
  // carry on from t away from the rotunda.
  const double x0 = -leg.ServicePlatformOffset * f_;
  const double t = x0 - leg.ServicePlatformLength * f_;
  const double inner = leg.TunnelWidth * f_ / 2;
  const double outer = inner + leg.ServicePlatformWidth * f_;
  Polyline({at(x0, q * inner), at(t, q * inner), at(t, q * outer), at(x0, q * outer)}, 1);
  const double length = leg.ServiceStairsLength * f_;
  // The stairs are set in from the platform's outer edge and extend inwards from there. With outer
  // 2200000, a stairs offset of 100000 and a width of 900000, they lie between 2100000 and 1200000
  // from the leg's axis.
  const double y1 = q * (outer - leg.ServiceStairsOffset * f_);
  const double y2 = y1 - q * leg.ServiceStairsWidth * f_;
  Polyline({at(t, y1), at(t - length, y1), at(t - length, y2), at(t, y2)}, 1);
  const int32_t steps = std::min(leg.ServiceStairNumberOfSteps, kMostStairSteps);
  // A count of one, zero or less leaves the flight without step lines.
  if (steps <= 1) return;
  for (int32_t k = 1; k <= steps && !Aborted(); ++k) {
    // The lines divide the flight into steps + 1 equal parts, leaving out both ends because the
    // outline already draws them: four steps on a length of 5 give lines at 1, 2, 3 and 4 from the
    // platform.
    const double x = t - k * length / (steps + 1);
    Line(at(x, y1), at(x, y2));
  }
}

// Draws two arms from the centre, each a tick longer than the radius, and the arc between them.
// The arc runs anticlockwise, so callers pass the clockwise-most direction first.
void StandDrawer::Sector(const sPoint& centre, double radius, double from, double to) {
  Polyline({Ahead(centre, radius + kSectorTick, from), centre, Ahead(centre, radius + kSectorTick, to)}, 0);
  Arc(centre, radius, from, to);
}

void StandDrawer::Extents(const AirportStandBoardingBridge* bridge, const BoardingBridgeLegPose& slot, double r) {
  const BoardingBridgeLeg& leg = *slot.Leg;
  const BoardingBridgeLimit& limits = slot.IsCabinBuffer ? leg.BufferHorizontalAngleLimits : leg.HorizontalAngleLimits;
  const sPoint start = StartOf(slot);
  // The direction from which the leg's turn is measured: that of the leg before it, or the cill
  // angle for the first leg.
  const double c = slot.Parent ? slot.Parent->Angle : bridge->CillAngle;
  const bool physical = (limits.LimitDefined & kLimitPhysical) != 0;
  // Limits are kept in thousandths of a degree, so -87500 becomes -87.5 degrees before the
  // conversion to radians.
  const double low = limits.MinPhysical / 1000.0 * kDegreesToRadians;
  const double high = limits.MaxPhysical / 1000.0 * kDegreesToRadians;
  const double relative = slot.HorizontalAngle;
  double a = 1.25 * r;
  // A leg turned to a bound stands at it although its angle and the bound
  // come from different conversions of the same milli-degrees.
  const auto atBound = [relative](double bound) { return std::fabs(relative - bound) <= kSameAngle; };
  // The sector of the current turn is left out when the leg is straight, or when it stands at a
  // physical bound, whose own sector below covers the same angle.
  if (relative != 0 && slot.Angle != c && (!physical || (!atBound(low) && !atBound(high)))) {
    if (relative > 0)
      Sector(start, a, c, slot.Angle);
    else
      Sector(start, a, slot.Angle, c);
    // Moves the limit sectors outside the one just drawn so that their arcs do not coincide.
    a += kSectorStep;
  }
  if (!physical) return;
  // A bound of zero lies on the reference direction itself and encloses no angle, so it gets no
  // sector.
  if (high != 0) Sector(start, a, c, c + high);
  if (low != 0) Sector(start, a, c + low, c);
}

void StandDrawer::Stop(AirportStandCentreLine* line, AirportStandStopPoint* stop) {
  // The position is derived from the line on each draw, and before the hidden test, so a hidden
  // stop point on a visible line is brought up to date too. The label and the aircraft below rely
  // on it.
  stop->Location = Ahead(line->Location, stop->Offset, line->Angle);
  if (stop->DrawFlags & kStandItemHidden) return;
  const double across = line->Angle + kHalfPi;
  const double half = stand_->StopPointMarkerLength * f_ / 2;
  Component(kStandComponentStopLine);
  Line(Ahead(stop->Location, -half, across), Ahead(stop->Location, half, across));
  Component(kStandComponentStopLabel);
  Label(stop->Location, across, stop->Marking.ApronText, stop->Name);
  for (void* item = stop->Aircraft.Head; item && !Aborted(); item = HeaderOf(item)->Next)
    Aircraft(line, stop, static_cast<AirportStandAircraft*>(item));
}

void StandDrawer::Aircraft(AirportStandCentreLine* line, AirportStandStopPoint* stop, AirportStandAircraft* aircraft) {
  if (aircraft->DrawFlags & kAircraftHidden) return;
  // The Drawn marks live in the outlines and survive from the last draw. Without this reset
  // nothing would be drawn the second time.
  for (void* o = aircraft->Outlines.Head; o; o = HeaderOf(o)->Next)
    static_cast<AirportStandAircraftOutline*>(o)->Drawn = 0;
  // The kinds in their order, then every outline not drawn yet.
  constexpr int16_t kPasses[] = {kOutlineSimple, kOutlineWheels, kOutlineIdleJetBlastVelocity,
                                 kOutlineIdleJetBlastTemperature, kOutlineSafetyZone, 0};
  // Each pass goes through the whole list, so the drawing order follows the kinds and not the
  // list. Kind 0 comes last and takes whatever is left, including data types not named above,
  // under the general outline component.
  for (const int16_t kind : kPasses) {
    Component(kind == 0 ? kStandComponentAircraftOutline : kStandComponentAircraftOutline + kind);
    for (void* o = aircraft->Outlines.Head; o && !Aborted(); o = HeaderOf(o)->Next) {
      auto* outline = static_cast<AirportStandAircraftOutline*>(o);
      if (outline->Drawn || (kind != 0 && outline->DataType != kind)) continue;
      outline->Drawn = 1;
      if (outline->NumberOfVertexes <= 0) continue;
      sPLine::Empty(&context_->WorkLine);
      const AircraftOutlineVertex* v = VertexesOf(outline);
      for (int32_t i = 0; i < outline->NumberOfVertexes; ++i) {
        // Vertexes are stored as distance and angle from the stop point, relative to the centre
        // line, so turning the line turns the aircraft with it.
        const sPoint p = Ahead(stop->Location, v[i].Distance, v[i].Angle + line->Angle);
        sPLine::Add(&context_->WorkLine, p.x, p.y, p.z);
      }
      EmitWorkLine(outline->Closed ? 1 : 0);
    }
  }
  Component(kStandComponentAircraftAttributes);
  for (void* a = aircraft->Attributes.Head; a && !Aborted(); a = HeaderOf(a)->Next) {
    const auto* attribute = static_cast<const AirportStandObjectAttrib*>(a);
    Component(StandAttributeComponent(attribute->Data.ObjectAttribTypeID));
    CallService<slot::DrawObjectAttribData>(context_, int32_t{0}, f_, &stop->Location, line->Angle, &attribute->Data);
  }
  if (context_->TempRecords.Head)
    CallService<slot::ReleaseListMemory>(context_->TempRecords.Head, nullptr, "..\\pbb\\PBB_Draw", __LINE__);
  // The list is reset after its records are released, so that the context does not keep a head
  // pointing at freed memory.
  context_->TempRecords = LinkedList();
  Component(kStandComponentDockedBridge);
  for (int32_t i = kAircraftDoorSlots - 1; i >= 0 && !Aborted(); --i) {
    DockedBridge& docked = aircraft->DockedBridges[i];
    // A slot without docked doors is unused. One whose bridge ID is no longer found on the stand
    // is passed over further down.
    if (!docked.DockedDoors) continue;
    auto* bridge = static_cast<AirportStandBoardingBridge*>(
        FindStandItemByUniqueID(&stand_->Bridges, docked.BridgeUniqueID));
    if (!bridge) continue;
    // Posed into the docking's own slots, so the bridge's parked pose stays as it is, and one
    // bridge can be drawn both parked and docked.
    PoseBoardingBridge(stand_, bridge, docked.Poses);
    if (!(bridge->DrawFlags & kStandItemHidden)) Bridge(bridge, &docked.Poses[0], 0.0);
  }
}

void StandDrawer::Service(const AirportStandService* service) {
  if (service->DrawFlags & kStandItemHidden) return;
  Component(kStandComponentService);
  Cross(service->Location, kServiceCross * f_, {45, -45, 90, 0});
  if (service->MaxDistance != 0) {
    Component(kStandComponentServiceMaximum);
    Circle(service->Location, service->MaxDistance * f_);
  }
  // A warning circle is drawn only if it lies strictly inside the permitted range: with a maximum
  // of 20 m a warning at 18 m shows, one at 20 m or more does not. The minimum below mirrors this,
  // its warning having to exceed the minimum.
  if (service->MaxWarningDistance != 0 && service->MaxWarningDistance < service->MaxDistance) {
    Component(kStandComponentServiceMaximumWarning);
    Circle(service->Location, service->MaxWarningDistance * f_);
  }
  if (service->MinWarningDistance != 0 && service->MinWarningDistance > service->MinDistance) {
    Component(kStandComponentServiceMinimumWarning);
    Circle(service->Location, service->MinWarningDistance * f_);
  }
  if (service->MinDistance != 0) {
    Component(kStandComponentServiceMinimum);
    Circle(service->Location, service->MinDistance * f_);
  }
  Component(kStandComponentServiceLabel);
  Label(service->Location, 0, service->Marking.ApronText, service->Name);
}

// The layer callback handed to the context: it answers layer "0" whatever the context, and accepts
// a null buffer.
int32_t StandLayerName(DoFuncData*, char16_t* layerName) {
  if (layerName) CopyText(layerName, kStyleLayerNameChars, u"0");
  return 1;
}

}  // namespace

// Maps an attribute type to its style component. The two numbered ranges keep their order, so
// 10305 gives 10635 and 10412 gives 10762; a type outside the listed ones falls back to the
// general aircraft attribute component.
int32_t StandAttributeComponent(int32_t type) {
  if (type == 103) return 10630;
  if (type >= 10301 && type <= 10309) return 10631 + (type - 10301);
  if (type == 10350) return 10640;
  if (type == 104) return 10750;
  if (type >= 10401 && type <= 10412) return 10751 + (type - 10401);
  if (type == 10450) return 10770;
  return kStandComponentAircraftAttributes;
}

namespace {

// Estimates how many telescoping boxes to show from how far the length can vary. No limits at all
// means a fixed length and one outline.
int32_t OutlinesFromLimits(const BoardingBridgeLimit& limits) {
  if (!(limits.LimitDefined & (kLimitPhysical | kLimitRecommended | kLimitPreferred))) return 1;
  const double most = GetBoardingBridgeLimitValue(&limits, 1);
  const double least = GetBoardingBridgeLimitValue(&limits, 0);
  // Without a positive least length the ratio has no meaning: two outlines,
  // the drawn and the retracted box.
  if (!(least > 0)) return 2;
  const double g = 1.2 * (most - least);
  if (!(g > least)) return 2;
  // This is 1.2 times the travel over the least length, rounded to the nearest whole number, plus
  // one. Least 10 and most 30 give g = 24, then 2.4 + 1.5 = 3.9, so 3 outlines. The clamp comes
  // before the cast because a tiny least length could give a ratio too large for an int32_t.
  const double n = std::trunc(g / least + 1.5);
  return static_cast<int32_t>(std::clamp(n, 2.0, static_cast<double>(kMostTunnelOutlines)));
}

}  // namespace

// A result of 0 makes Tunnel() draw no box. A cabin buffer is judged by its buffer limits whatever
// its box sections, and a leg that states no box sections by its length limits.
int32_t TunnelOutlineCount(const BoardingBridgeLegPose* slot) {
  if (!slot || !slot->Leg) return 0;
  const BoardingBridgeLeg& leg = *slot->Leg;
  if (slot->IsCabinBuffer) return OutlinesFromLimits(leg.BufferLengthLimits);
  if (leg.TunnelBoxSections == 0) return OutlinesFromLimits(leg.LengthLimits);
  // A leg of two to four box sections has no outline of its own here.
  return leg.TunnelBoxSections == 1 ? 1 : 0;
}

// Answers -1 without a context or stand and otherwise 1, also when the draw was aborted or
// skipped; only the grips path returns the service's own result.
int32_t DrawAirportStand(DoFuncData* context, AirportStand* stand) {
  if (!context || !stand) return -1;
  HostInterfaceData& host = stand->HostData;
  // 1. A stand that is not to be drawn: its host object is erased or it is
  // being read.
  if (host.BeingRead) return 1;
  // 2.
  context->CoreObject = stand;
  context->Object = stand;
  context->ParentEntity = host.WrapperEntity;
  context->Settings = host.DrawingSettings;
  context->LayerNameCallback = &StandLayerName;
  // 3. A dragged copy that shows its grips alone.
  if (host.IsDragging && host.GripEditActive) {
    // No drawer exists on this path, so there are no component attributes for the context to refer
    // to.
    context->CurrentAttributes = nullptr;
    return CallService<slot::DrawCorvaldCadEntityGrips>(context, reinterpret_cast<CorvaldCadEntity*>(stand));
  }
  // 4.
  CallService<slot::UpdateEditStand>();
  StandDrawer drawer(context, stand);
  const double f = drawer.Factor();
  // 5. - 6.
  drawer.Component(kStandComponentOrigin);
  drawer.Cross(stand->Location, kOriginCross * f, {45, -45});
  drawer.Component(kStandComponentLabel);
  drawer.Label(stand->Location, 0, stand->Marking.ApronText, host.Title);
  // 7.
  for (void* item = stand->Bridges.Head; item && !drawer.Aborted(); item = HeaderOf(item)->Next) {
    auto* bridge = static_cast<AirportStandBoardingBridge*>(item);
    // Without slots of its own to fill, the pose goes into the bridge's Poses, which are drawn
    // below. It is done before the hidden test, so hidden bridges are posed as well.
    PoseBoardingBridge(stand, bridge, nullptr);
    if (bridge->DrawFlags & kStandItemHidden) continue;
    drawer.Component(kStandComponentParkedBridge);
    drawer.Bridge(bridge, &bridge->Poses[0], 0.0);
  }
  // 8.
  for (void* item = stand->CentreLines.Head; item && !drawer.Aborted(); item = HeaderOf(item)->Next) {
    auto* line = static_cast<AirportStandCentreLine*>(item);
    if (line->DrawFlags & kStandItemHidden) continue;
    drawer.Component(kStandComponentLine);
    // The line's length, like a stop point's offset, is already in drawing units and is not
    // multiplied by the factor.
    drawer.Line(line->Location, Ahead(line->Location, line->Length, line->Angle));
    for (void* stop = line->StopPoints.Head; stop && !drawer.Aborted(); stop = HeaderOf(stop)->Next)
      drawer.Stop(line, static_cast<AirportStandStopPoint*>(stop));
  }
  // 9.
  for (void* item = stand->Services.Head; item && !drawer.Aborted(); item = HeaderOf(item)->Next)
    drawer.Service(static_cast<const AirportStandService*>(item));
  return 1;
}
