// The drawing of a parking row: its definition line, aisle lines, flow
// arrows and boundary lines, every bay's markings and furniture, numbers and
// symbols, and its island polygons, each with its own attribute set of the
// row's standard; the previews of a row being created or offset; and the
// layer names of the row's elements.
//
// Sizes are stored micrometres times the row's distance factor, so a row
// looks the same in a metre and a millimetre drawing.
#include "prk/PRK_DRAW.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"
#include "prk/PRK_Recalc.h"

// ---------------------------------------------------------------------------
// The layer table

namespace {

// One entry of the layer table: an element of the row and the two names it can go under. Its
// element number isn't stored; it's the entry's position plus one.
struct ElementLayers {
  const char16_t* Separate;  // conventions 1 and 2
  const char16_t* Grouped;   // conventions 3 and 4
};

// The order here is the numbering: an attribute set's AttribType minus one indexes this array, so
// entries can't be moved or inserted without changing the numbers used elsewhere. Types 11 and 12
// share RowDefinitionLines, and DefinitionLine uses 11 by number when the row has no standard.
constexpr ElementLayers kElementLayers[20] = {
    {u"BaySafetyZones", u"Bays"},          {u"Bays", u"Bays"},
    {u"BaySidelines", u"Bays"},            {u"BayBaselines", u"Bays"},
    {u"BayEntranceLines", u"Bays"},        {u"BayTBars", u"Bays"},
    {u"BaySymbols", u"Bays"},              {u"BayText", u"Bays"},
    {u"RowFlowDirection", u"BayConstruction"}, {u"RowAisleWidthLines", u"BayConstruction"},
    {u"RowDefinitionLines", u"BayConstruction"}, {u"RowDefinitionLines", u"BayConstruction"},
    {u"BayNumbers", u"Bays"},              {u"BayKerbNumbers", u"Bays"},
    {u"BayWheelStops", u"Bays"},           {u"BayPrivacyPosts", u"Bays"},
    {u"BaySafetyPosts", u"Bays"},          {u"BayParkingMeters", u"Bays"},
    {u"RowEndIslands", u"Islands"},        {u"RowBendIslands", u"Islands"},
};

// Spreads the 20 entries over conventions 0 to 4, which makes 100 rows with element e of
// convention c at index c * 20 + e - 1. Element 19 under convention 3 is therefore row 78 and
// named Islands. Being constexpr, an index past the end of the array stops the build instead of
// writing outside it.
constexpr std::array<ParkingLayerRow, kParkingLayerRowCount> MakeLayerRows() {
  std::array<ParkingLayerRow, kParkingLayerRowCount> rows{};
  int32_t n = 0;
  for (int32_t convention = 0; convention <= 4; ++convention)
    for (int32_t element = 1; element <= 20; ++element) {
      const ElementLayers& names = kElementLayers[element - 1];
      // Convention 0 keeps its rows but with an empty name, so a lookup succeeds and RowLayerName
      // then falls back to the wrapper's layer.
      const char16_t* name = convention == 0 ? u"" : convention <= 2 ? names.Separate : names.Grouped;
      rows[n++] = ParkingLayerRow{element, convention, 0, name};
    }
  return rows;
}

constexpr std::array<ParkingLayerRow, kParkingLayerRowCount> kLayerRows = MakeLayerRows();

// Checks the record's StructID before the cast, so a null or a record of another kind comes back
// as null and can't be read as a row.
ParkingRowDetails* RowOf(void* record) {
  if (!record || HeaderOf(record)->StructID != kStructIdParkingRowDetails) return nullptr;
  return static_cast<ParkingRowDetails*>(record);
}

}  // namespace

// A plain array can't be initialised from a std::array, so the rows are listed one by one. A
// change in the number of conventions or elements has to be followed here as well as in
// MakeLayerRows.
const ParkingLayerRow kParkingLayerRows[kParkingLayerRowCount] = {
#define PRK_LAYER_ROW(i) kLayerRows[i]
    PRK_LAYER_ROW(0),  PRK_LAYER_ROW(1),  PRK_LAYER_ROW(2),  PRK_LAYER_ROW(3),  PRK_LAYER_ROW(4),
    PRK_LAYER_ROW(5),  PRK_LAYER_ROW(6),  PRK_LAYER_ROW(7),  PRK_LAYER_ROW(8),  PRK_LAYER_ROW(9),
    PRK_LAYER_ROW(10), PRK_LAYER_ROW(11), PRK_LAYER_ROW(12), PRK_LAYER_ROW(13), PRK_LAYER_ROW(14),
    PRK_LAYER_ROW(15), PRK_LAYER_ROW(16), PRK_LAYER_ROW(17), PRK_LAYER_ROW(18), PRK_LAYER_ROW(19),
    PRK_LAYER_ROW(20), PRK_LAYER_ROW(21), PRK_LAYER_ROW(22), PRK_LAYER_ROW(23), PRK_LAYER_ROW(24),
    PRK_LAYER_ROW(25), PRK_LAYER_ROW(26), PRK_LAYER_ROW(27), PRK_LAYER_ROW(28), PRK_LAYER_ROW(29),
    PRK_LAYER_ROW(30), PRK_LAYER_ROW(31), PRK_LAYER_ROW(32), PRK_LAYER_ROW(33), PRK_LAYER_ROW(34),
    PRK_LAYER_ROW(35), PRK_LAYER_ROW(36), PRK_LAYER_ROW(37), PRK_LAYER_ROW(38), PRK_LAYER_ROW(39),
    PRK_LAYER_ROW(40), PRK_LAYER_ROW(41), PRK_LAYER_ROW(42), PRK_LAYER_ROW(43), PRK_LAYER_ROW(44),
    PRK_LAYER_ROW(45), PRK_LAYER_ROW(46), PRK_LAYER_ROW(47), PRK_LAYER_ROW(48), PRK_LAYER_ROW(49),
    PRK_LAYER_ROW(50), PRK_LAYER_ROW(51), PRK_LAYER_ROW(52), PRK_LAYER_ROW(53), PRK_LAYER_ROW(54),
    PRK_LAYER_ROW(55), PRK_LAYER_ROW(56), PRK_LAYER_ROW(57), PRK_LAYER_ROW(58), PRK_LAYER_ROW(59),
    PRK_LAYER_ROW(60), PRK_LAYER_ROW(61), PRK_LAYER_ROW(62), PRK_LAYER_ROW(63), PRK_LAYER_ROW(64),
    PRK_LAYER_ROW(65), PRK_LAYER_ROW(66), PRK_LAYER_ROW(67), PRK_LAYER_ROW(68), PRK_LAYER_ROW(69),
    PRK_LAYER_ROW(70), PRK_LAYER_ROW(71), PRK_LAYER_ROW(72), PRK_LAYER_ROW(73), PRK_LAYER_ROW(74),
    PRK_LAYER_ROW(75), PRK_LAYER_ROW(76), PRK_LAYER_ROW(77), PRK_LAYER_ROW(78), PRK_LAYER_ROW(79),
    PRK_LAYER_ROW(80), PRK_LAYER_ROW(81), PRK_LAYER_ROW(82), PRK_LAYER_ROW(83), PRK_LAYER_ROW(84),
    PRK_LAYER_ROW(85), PRK_LAYER_ROW(86), PRK_LAYER_ROW(87), PRK_LAYER_ROW(88), PRK_LAYER_ROW(89),
    PRK_LAYER_ROW(90), PRK_LAYER_ROW(91), PRK_LAYER_ROW(92), PRK_LAYER_ROW(93), PRK_LAYER_ROW(94),
    PRK_LAYER_ROW(95), PRK_LAYER_ROW(96), PRK_LAYER_ROW(97), PRK_LAYER_ROW(98), PRK_LAYER_ROW(99),
#undef PRK_LAYER_ROW
};

// Looks up the layer for the element whose attributes are current, under the layering convention
// of the row in CoreObject. Both outputs are cleared first, so on every failure the name is empty
// and the level 0. The result is -1 for missing attributes, a missing row, element 0 or a pair not
// in the table, and 1 otherwise, even when the name stays empty.
int32_t GetParkingRowLayerName(DoFuncData* context, char16_t* layerName, int32_t* level) {
  if (layerName) layerName[0] = u'\0';
  if (level) *level = 0;
  const EntityAttribDetails* attributes = context ? context->CurrentAttributes : nullptr;
  const ParkingRowDetails* row = context ? RowOf(context->CoreObject) : nullptr;
  const int32_t element = attributes ? attributes->AttribType : 0;
  if (!attributes || !row || element == 0) {
    debugPrintf(u"Attrib Error (Not set)");
    return -1;
  }
  // Negative types are the temporary attributes that UseTemporary sets for previews. They have no
  // table row, and that counts as success with an empty name, not as an error worth logging.
  if (element < 0) return 1;
  const int32_t convention = row->HostData.LayeringConvention;
  const ParkingLayerRow* found = nullptr;
  for (const ParkingLayerRow& r : kParkingLayerRows)
    if (r.Element == element && r.Convention == convention) found = &r;
  if (!found) {
    debugPrintf(u"Attrib Error (Not found)");
    return -1;
  }
  if (level) *level = found->Level;
  std::u16string name = found->Name;
  const DrawingSettings* settings = row->HostData.DrawingSettings;
  // An empty name gets no prefix, since a bare prefix would no longer look empty to RowLayerName
  // and would block its fallback. With XRefName Site, the layer Bays becomes Site|Bays.
  if (!name.empty() && settings && settings->XRefLayerNames) {
    // The scan stops at the size of the buffer, so a name that fills it without a terminator is
    // still read within bounds.
    size_t length = 0;
    while (length < kDrawingSettingsPathChars && settings->XRefName[length]) ++length;
    name = std::u16string(settings->XRefName, length) + u"|" + name;
  }
  if (layerName) CopyText(layerName, kStyleLayerNameChars, name);
  return 1;
}

// ---------------------------------------------------------------------------
// Numerals

std::u16string ParkingNumberText(int32_t number, bool roman) {
  if (!roman) return DecimalText(number);
  if (number <= 0) return u"";
  // The largest sign is M for 1000, so big numbers would just grow a longer string of Ms. 4999 is
  // the last one written out, as MMMMCMXCIX; from 5000 on a question mark stands in.
  if (number > 4999) return u"?";
  struct Numeral {
    int32_t Value;
    const char16_t* Text;
  };
  // Values run from high to low with the subtractive pairs in their places, which lets the greedy
  // loop below work. 1994 gives M and leaves 994, CM leaves 94, XC leaves 4, and IV ends it:
  // MCMXCIV. Out of order, 4 would come out as IIII.
  constexpr Numeral kNumerals[] = {{1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"},
                                   {90, u"XC"},  {50, u"L"},   {40, u"XL"}, {10, u"X"},   {9, u"IX"},
                                   {5, u"V"},    {4, u"IV"},   {1, u"I"}};
  std::u16string text;
  for (const Numeral& n : kNumerals)
    while (number >= n.Value) {
      text += n.Text;
      number -= n.Value;
    }
  return text;
}

// ---------------------------------------------------------------------------
// Emitters

namespace {

// Hands the primitive described in the context to the callback and returns its result: 0 if
// drawing was aborted, 1 if there is no callback. PrimitiveKind is reset either way, so a stale
// kind can't be taken for a new primitive.
int32_t Emit(DoFuncData* context) {
  if (context->Abort) {
    context->PrimitiveKind = kPrimitiveNone;
    return 0;
  }
  int32_t result = context->EmitPrimitive ? context->EmitPrimitive(context) : 1;
  context->PrimitiveKind = kPrimitiveNone;
  return result;
}

// The point at a distance along an angle in radians, in plan; z is carried over unchanged. A
// negative distance goes the opposite way, which the callers use often.
sPoint Along(const sPoint& from, double angle, double distance) {
  return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}

sPoint Mid(const sPoint& a, const sPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// The circle through three points; false when they lie in a line.
bool CircleThrough(const sPoint& a, const sPoint& b, const sPoint& c, sPoint* centre, double* radius) {
  // Four times the signed area of the triangle, so it vanishes when the points lie in a line. For
  // (1,0), (0,1) and (-1,0) it is 4, and the formulas below give centre (0,0) and radius 1.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  // The tolerance grows with the coordinates of the first point, since rounding in the products
  // grows with them too. Points this close to a line would give a huge, unstable circle, so the
  // caller draws a straight line instead.
  if (std::fabs(d) < 1e-12 * (1 + std::fabs(a.x) + std::fabs(a.y))) return false;
  const double a2 = a.x * a.x + a.y * a.y;
  const double b2 = b.x * b.x + b.y * b.y;
  const double c2 = c.x * c.x + c.y * c.y;
  centre->x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
  centre->y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
  centre->z = a.z;
  *radius = Distance2D(centre, &a);
  return std::isfinite(*radius);
}

}  // namespace

// Copies the points into the context's shared WorkLine and emits it. Fewer than two points count
// as done and return 1, so callers may pass runs of any length; a missing context or an abort
// returns 0. The points must not lie in WorkLine itself, because it is emptied before they are
// read.
int32_t EmitParkingPolyline(DoFuncData* context, const sPoint* points, size_t count, int32_t closed) {
  if (!context || context->Abort || !points || count < 2) return context && !context->Abort ? 1 : 0;
  sPLine::Empty(&context->WorkLine);
  for (size_t i = 0; i < count; ++i) sPLine::Add(&context->WorkLine, points[i].x, points[i].y, points[i].z);
  context->Closed = closed;
  // The offset fields are shared context state too, so they are zeroed here to keep an earlier
  // primitive's offset from being applied to this line.
  context->OffsetMode = 0;
  context->OffsetDistance = 0;
  context->PolyLine = &context->WorkLine;
  context->PrimitiveKind = kPrimitivePolyline;
  const int32_t result = Emit(context);
  // PolyLine only borrows WorkLine for this one call. The pointer, the closed flag and the points
  // are dropped so that the next primitive can't pick them up.
  context->PolyLine = nullptr;
  context->Closed = 0;
  sPLine::Empty(&context->WorkLine);
  return result;
}

int32_t EmitParkingCircle(DoFuncData* context, const sPoint& centre, double radius) {
  if (!context || context->Abort) return 0;
  context->CircleCentre = centre;
  context->CircleRadius = radius;
  context->PrimitiveKind = kPrimitiveCircle;
  return Emit(context);
}

// Emits the arc from start to end that passes through middle. Points in a line have no circle, so
// they become a straight line from start to end, and the middle is dropped.
int32_t EmitParkingArcThrough(DoFuncData* context, const sPoint& start, const sPoint& middle, const sPoint& end) {
  if (!context || context->Abort) return 0;
  sPoint centre{};
  double radius = 0;
  if (!CircleThrough(start, middle, end, &centre, &radius)) {
    const sPoint line[2] = {start, end};
    return EmitParkingPolyline(context, line, 2, 0);
  }
  // Arcs run through increasing angles: a middle left of the chord from
  // start to end makes the arc turn clockwise from start, so it is given
  // from end to start.
  const bool fromEnd = SideOfLine(&start, &end, &middle) > 0;
  const sPoint& from = fromEnd ? end : start;
  const sPoint& to = fromEnd ? start : end;
  // The end angle is raised by full turns until it isn't below the start. From 350 to 10 degrees
  // becomes 350 to 370, a sweep of 20 degrees rather than one of 340 backwards.
  double a0 = CalcAngle(&centre, &from);
  double a1 = CalcAngle(&centre, &to);
  while (a1 < a0) a1 += kTwoPi;
  context->ArcCentre = centre;
  context->ArcRadius = radius;
  context->ArcStartAngle = a0;
  context->ArcEndAngle = a1;
  context->ArcStartPoint = from;
  // The middle lies on the arc whichever end it is read from, so only the two end points are
  // swapped with the direction.
  context->ArcMidPoint = middle;
  context->ArcEndPoint = to;
  context->PrimitiveKind = kPrimitiveArc;
  return Emit(context);
}

// ---------------------------------------------------------------------------
// The row drawer

namespace {

constexpr double kOutlineSkip = 300000;  // outline vertices closer than 0.3 m to the last kept one
constexpr double kMeet = 9000;           // side lines meeting within 9 mm are one
// One metre in stored micrometres. It is half of the arrow's shaft, which runs this far each way
// from its centre; the strokes of the head are 0.8 of it.
constexpr double kArrowSize = 1000000;
constexpr double kArrowHeadAngle = 0.3490658503988659;  // 20 degrees
// A height beyond this, up or down, is taken as meaningless by the definition line and replaced by
// 0.
constexpr double kFarCoordinate = 1e8;
constexpr int32_t kRed = 1;

// Bay marking flags.
constexpr int32_t kMarkHatch = 0x2;
// Has an effect only together with the hatch flag, because the second hatch is drawn inside the
// branch for the first.
constexpr int32_t kMarkCrossHatch = 0x4;
constexpr int32_t kMarkSideLines = 0x8;
constexpr int32_t kMarkBaseline = 0x10;
constexpr int32_t kMarkEntrance = 0x20;
constexpr int32_t kMarkTBars = 0x40;
// Draws every part of the marking with the marking's global attributes instead of each part's own
// set.
constexpr int32_t kMarkGlobal = 0x80;
// Keeps the side line next to an end or bend island, which is otherwise left out.
constexpr int32_t kMarkIslandSideLine = 0x100;
// Bay type flags read here.
constexpr int32_t kTypeNumber = 0x4;
constexpr int32_t kTypeCurbNumber = 0x8;
constexpr int32_t kTypeWheelStop = 0x20;
constexpr int32_t kTypeSafetyPost = 0x40;
constexpr int32_t kTypePrivacyPost = 0x80;
constexpr int32_t kTypeMeter = 0x100;
// Island flags of a vertex read by the markings.
constexpr int32_t kNoBarAtStart = 0x200;
constexpr int32_t kNoBarAtEnd = 0x400;

// Angles of the standard are stored in thousandths of a degree, so 90000 is a right angle.
double Radians(int32_t thousandths) { return thousandths / 1000.0 * kDegreesToRadians; }

// Holds the state of one pass over one row. Each drawing method first sets the attributes, then
// the element tag, and then emits, so the host can find the layer and the kind of item for every
// primitive. The context points at this object's own attributes_, so the drawer has to live as
// long as anything is being emitted, and copying it is forbidden.
class RowDrawer {
 public:
  // Context and row must not be null; the row's standard may be, and the methods that need it
  // return early then. The scale factor, layout mode and segment ends are worked out once here, so
  // the row must not be laid out again while the drawer exists.
  RowDrawer(DoFuncData* context, ParkingRowDetails* row)
      : c_(context),
        row_(row),
        s_(row->Standard),
        f_(ParkingRowFactor(row)),
        mode_(GetParkingRowLayoutMode(row)),
        ends_(row) {}
  // CurrentAttributes points into this object, so it has to be cleared before the object goes
  // away. This also covers the early returns of DrawParkingRow.
  ~RowDrawer() {
    c_->CurrentAttributes = nullptr;
    c_->ElementTag = 0;
  }
  RowDrawer(const RowDrawer&) = delete;
  RowDrawer& operator=(const RowDrawer&) = delete;

  bool Aborted() const { return c_->Abort != 0; }
  // Outline drawing thins vertices that lie close together, reduces each bay to its bare shape and
  // leaves out hatches. It has to be set before the first drawing method runs.
  void SetOutline(bool outline) { outline_ = outline; }

  void DefinitionLine();
  void AisleLines();
  void FlowArrows();
  void BoundaryLines();
  void Markings();
  void WheelStops();
  void PrivacyPosts();
  void SafetyPosts();
  void Meters();
  void BayNumbers();
  void CurbNumbers();
  void Symbols();
  void Polygons();
  void CreatePreview();
  void OffsetPreview();

 private:
  // Works on a copy, so stamping the type and the owner doesn't touch the shared standard. The
  // type is what GetParkingRowLayerName looks the layer up by, which is why it must be set before
  // anything is emitted.
  void Use(const NamedEntityAttribDetails& a) {
    attributes_ = a.Attributes;
    attributes_.AttribType = a.Type;
    attributes_.OwnerRecord = row_;
    c_->CurrentAttributes = &attributes_;
  }
  // Plain red attributes for previews. The type of -1 belongs to no element and makes the layer
  // lookup leave the name empty.
  void UseTemporary() {
    attributes_ = EntityAttribDetails{};
    attributes_.AttribType = -1;
    attributes_.OwnerRecord = row_;
    attributes_.RGB = GetRGBColour(kRed);
    c_->CurrentAttributes = &attributes_;
  }
  // The tag stays in force until it is changed, so code that switches it for a hatch has to set it
  // back before drawing lines again.
  void Item(int32_t code) { c_->ElementTag = code; }
  // Turns a size stored in the standard into drawing units: with a factor of 0.000001, 300000
  // becomes 0.3. Lengths kept on a bay, such as those of its side lines, are used as they stand
  // and must not be scaled again.
  double L(double stored) const { return stored * f_; }

  void Line(const sPoint& a, const sPoint& b) {
    const sPoint points[2] = {a, b};
    EmitParkingPolyline(c_, points, 2, 0);
  }
  void Poly(const std::vector<sPoint>& points, int32_t closed) {
    EmitParkingPolyline(c_, points.data(), points.size(), closed);
  }
  // A closed outline hatched at the angle, by the context's hatcher.
  void Hatch(const std::vector<sPoint>& points, double angle, double gap) {
    // Written as a negated comparison so that a gap that isn't a number is refused along with zero
    // and negative ones. An outline needs three points to enclose anything.
    if (Aborted() || points.size() < 3 || !(gap > 0)) return;
    sPLine::Empty(&c_->WorkLine);
    for (const sPoint& p : points) sPLine::Add(&c_->WorkLine, p.x, p.y, p.z);
    c_->PolyLine = &c_->WorkLine;
    c_->Closed = 1;
    // The hatcher is called directly and not through Emit, so the context has to be prepared
    // before the call and reset after it by hand, PrimitiveKind included.
    CallService<slot::HatchDataLine>(c_, angle, gap, 1.0);
    c_->PolyLine = nullptr;
    c_->Closed = 0;
    c_->PrimitiveKind = kPrimitiveNone;
    sPLine::Empty(&c_->WorkLine);
  }
  // A closed rectangle centred on the point: `length` along the angle,
  // `width` across it.
  void Rectangle(const sPoint& centre, double angle, double length, double width) {
    // Starts from the corner that is back along the angle and to its right. With centre (0,0),
    // angle 0, length 4 and width 2 the corners are a (-2,-1), b (2,-1), e (2,1) and d (-2,1);
    // they are passed as a, b, e, d, because any other order would cross the outline.
    const sPoint a = Along(Along(centre, angle, -length / 2), angle + kHalfPi, -width / 2);
    const sPoint b = Along(a, angle, length);
    const sPoint d = Along(a, angle + kHalfPi, width);
    const sPoint e = Along(b, angle + kHalfPi, width);
    Poly({a, b, e, d}, 1);
  }
  // A text centred on the anchor, sized as the bay numbers are: a width of
  // 0 takes half the height per character, a height of 0 twice the width per
  // character.
  void CentredText(const std::u16string& text, const sPoint& anchor, double rotation, double width, double height) {
    if (text.empty() || Aborted()) return;
    const double n = static_cast<double>(text.size());
    // Each character counts as half as wide as it is high. Two characters of height 500 with no
    // width give a width of 500; three characters of width 600 with no height give a height of
    // 400. If both are set, both are kept.
    if (width == 0) width = n * height / 2;
    if (height == 0) height = 2 * width / n;
    // The position is the lower left corner of the text box in the text's own direction, and the
    // align point is the opposite corner. Moving back by half of each size is what centres the
    // text on the anchor.
    const sPoint insert = Along(Along(anchor, rotation, -width / 2), rotation + kHalfPi, -height / 2);
    c_->TextPosition = insert;
    c_->TextAlignPoint = Along(Along(insert, rotation, width), rotation + kHalfPi, height);
    c_->TextHeight = height;
    c_->TextWidth = width;
    c_->TextAngle = rotation;
    c_->TextString = text.c_str();
    c_->PrimitiveKind = kPrimitiveText;
    Emit(c_);
    // The context borrowed the characters of the caller's string, which may be a temporary, so the
    // pointer must not outlive the call.
    c_->TextString = nullptr;
  }
  // The arc concentric with the vertex's segment from a to b.
  void ConcentricArc(const ParkingVertexDetails* vertex, const sPoint& a, const sPoint& b) {
    const ParkingVertexDetails* next = NextParkingVertex(vertex);
    // On a straight segment, or at the last vertex where no segment starts, a plain line is
    // already parallel to the row.
    if (!next || vertex->Bulge == 0) return Line(a, b);
    sPoint centre{};
    double radius = 0;
    double start = 0;
    double end = 0;
    CalcPLineBulgeArc(&vertex->Point, &next->Point, vertex->Bulge, &centre, &radius, &start, &end, 0, nullptr);
    // The radius is taken from a alone, so b should lie at the same distance from the centre. If
    // it doesn't, the arc still ends at b but is no longer concentric with the segment.
    const double r = Distance2D(&centre, &a);
    const double aa = CalcAngle(&centre, &a);
    double ab = CalcAngle(&centre, &b);
    // The middle of the shorter way round from a to b, on the same circle.
    if (vertex->Bulge > 0) {
      while (ab < aa) ab += kTwoPi;
    } else {
      while (ab > aa) ab -= kTwoPi;
    }
    // The angle of b was first moved to the side the bulge turns to. With a positive bulge, a at
    // 350 and b at 20 degrees, b becomes 380 and the middle 365, which is 5 degrees. Without that
    // step the middle would be at 185, on the far side of the circle.
    const sPoint middle = Along(centre, (aa + ab) / 2, r);
    EmitParkingArcThrough(c_, a, middle, b);
  }

  // Points of a bay: the back and entrance ends of its side lines.
  sPoint Back(ParkingBayDetails* bay, int32_t line) const { return bay->SideLines[line].Point; }
  // A side line is stored from its back end, with its angle pointing to the entrance. Moving by a
  // positive distance along that angle therefore goes from the back towards the aisle.
  sPoint Entrance(ParkingBayDetails* bay, int32_t line) const {
    const ParkingBaySideLine& s = bay->SideLines[line];
    return Along(s.Point, s.Angle, s.Length);
  }
  ParkingLayoutStandardBayType* TypeOf(const ParkingBayDetails* bay) const { return bay->BayType; }
  int32_t TypeFlags(const ParkingBayDetails* bay) const { return bay->BayType ? bay->BayType->Flags : 0; }
  // False when the bay has no side or the side no angle, as well as for an angle of 0. Wheel stops
  // and safety posts are drawn only for bays that pass.
  bool SideAngled(const ParkingBayDetails* bay) const {
    const ParkingSideDetails* side = bay->Side;
    return side && side->Angle && side->Angle->Angle != 0;
  }
  double Depth(const ParkingBayDetails* bay) const { return ParkingBayDepthDirection(row_, bay); }
  // The first and last bays in list order of a vertex and side (any side
  // under -1) that are numbered and whose type has the flag: found for every
  // vertex and side in one walk over the bays, the first time the flag is
  // asked for.
  using BayRun = std::pair<ParkingBayDetails*, ParkingBayDetails*>;
  using NumberedEnds = std::map<std::pair<const ParkingVertexDetails*, int32_t>, BayRun>;
  // Returns a reference into the cache, which stays valid when other flags are added later because
  // a std::map doesn't move its entries. The answers hold only as long as the bays keep their
  // order, numbers and types.
  const NumberedEnds& NumberedEndsOf(int32_t typeFlag) const {
    const auto known = numberedEnds_.find(typeFlag);
    if (known != numberedEnds_.end()) return known->second;
    // The entry is created before the walk, so a flag that no bay carries is remembered as empty
    // and not searched for again for every bay.
    NumberedEnds& ends = numberedEnds_[typeFlag];
    auto note = [&](ParkingBayDetails* bay, int32_t side) {
      BayRun& run = ends[{bay->Vertex, side}];
      if (!run.first) run.first = bay;
      run.second = bay;
    };
    for (void* item = row_->Bays.Head; item; item = HeaderOf(item)->Next) {
      auto* bay = static_cast<ParkingBayDetails*>(item);
      if (bay->Number == 0 || !(TypeFlags(bay) & typeFlag)) continue;
      // Under any side, and under its own side if it has one.
      note(bay, -1);
      if (ParkingBaySide(bay) >= 0) note(bay, ParkingBaySide(bay));
    }
    return ends;
  }
  bool IsFirstOfSegment(ParkingBayDetails* bay) const {
    return ends_.First(ParkingBaySide(bay), bay->Vertex) == bay;
  }
  bool IsLastOfSegment(ParkingBayDetails* bay) const {
    return ends_.Last(ParkingBaySide(bay), bay->Vertex) == bay;
  }
  // Whether a bay is numbered under the first/last/other flags.
  bool Numbered(ParkingBayDetails* bay, int32_t flags, int32_t typeFlag) const;
  void MarkingOf(ParkingBayDetails* bay, ParkingBayDetails* previous);
  void SideLine(ParkingBayDetails* bay, int32_t line, double separation);
  void Arrow(const sPoint& at, double direction, int32_t travel);

  DoFuncData* c_;
  ParkingRowDetails* row_;
  ParkingLayoutStandard* s_;
  double f_;
  int32_t mode_;
  // The first and last bays of each segment; the drawing leaves the bays as
  // they are.
  const ParkingBayEnds ends_;
  // Mutable so that the const lookup in Numbered can fill it on first use.
  mutable std::map<int32_t, NumberedEnds> numberedEnds_;  // by type flag
  bool outline_ = false;
  EntityAttribDetails attributes_{};
};

// Draws the row's own line as polylines broken at each arc segment: straight stretches gather in a
// run, and the run is flushed when an arc begins. This is the one element that is drawn even
// without a standard.
void RowDrawer::DefinitionLine() {
  if (!s_) {
    attributes_ = EntityAttribDetails{};
    attributes_.AttribType = 11;
    attributes_.OwnerRecord = row_;
    c_->CurrentAttributes = &attributes_;
  } else {
    Use(s_->RowDefinitionLineAttribs);
  }
  Item(kParkingItemDefinitionLine);
  auto plain = [](sPoint p) {
    if (std::fabs(p.z) > kFarCoordinate) p.z = 0;
    return p;
  };
  const double skip = L(kOutlineSkip);
  std::vector<sPoint> run;
  for (void* item = row_->Vertices.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    const ParkingVertexDetails* next = NextParkingVertex(vertex);
    const sPoint p = plain(vertex->Point);
    const bool last = !next;
    // In outline drawing, a vertex closer than the skip distance to the last kept one is left out.
    // The first of a run, the last of the row and any vertex that starts an arc are kept, since
    // dropping them would open a gap in the line.
    if (!outline_ || run.empty() || last || vertex->Bulge != 0 || Distance2D(&run.back(), &p) >= skip)
      run.push_back(p);
    // The run ends where the arc starts and begins again empty, so the vertex at the arc's far end
    // becomes its first point. Between two arcs in a row the run holds a single point, which Poly
    // draws as nothing.
    if (next && vertex->Bulge != 0) {
      Poly(run, 0);
      run.clear();
      sPoint centre{};
      double radius = 0;
      double a0 = 0;
      double a1 = 0;
      CalcPLineBulgeArc(&vertex->Point, &next->Point, vertex->Bulge, &centre, &radius, &a0, &a1, 0, nullptr);
      // A bulge is the tangent of a quarter of the sweep, positive for counterclockwise. A bulge
      // of 1 gives a half circle and one of -0.4142 a quarter turn clockwise, so adding half of
      // the signed sweep to the start angle lands on the middle of the arc.
      const double q = 4 * std::atan(vertex->Bulge);  // signed sweep
      const double mid = CalcAngle(&centre, &vertex->Point) + q / 2;
      EmitParkingArcThrough(c_, p, Along(centre, mid, radius), plain(next->Point));
    }
  }
  // Flushes the last straight stretch. When the row ends in an arc, the run holds just the last
  // vertex and nothing is drawn.
  Poly(run, 0);
}

void RowDrawer::AisleLines() {
  if (!s_) return;
  Use(s_->AsleWidthAttribs);
  Item(kParkingItemAisleLine);
  for (void* item = row_->Vertices.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    // Centred rows have one run of bays with an aisle on either side, so both lines are built from
    // the same first and last bay, whichever side these belong to. The other modes treat each
    // enabled side on its own.
    if (mode_ == kParkingModeCentred) {
      ParkingBayDetails* first = ends_.First(-1, vertex);
      ParkingBayDetails* last = ends_.Last(-1, vertex);
      // A segment without bays has no points to measure from, so it gets no aisle line.
      if (!first || !last) continue;
      sPoint a{};
      sPoint b{};
      GetBaySidePoints(row_, first, 0, 0, 1, 0, nullptr, ParkingSideAisleWidth(row_, 0), &a);
      GetBaySidePoints(row_, last, 1, 0, 1, 0, nullptr, ParkingSideAisleWidth(row_, 0), &b);
      ConcentricArc(vertex, a, b);
      GetBaySidePoints(row_, first, 0, 0, 1, ParkingSideAisleWidth(row_, 1), &a, 0, nullptr);
      GetBaySidePoints(row_, last, 1, 0, 1, ParkingSideAisleWidth(row_, 1), &b, 0, nullptr);
      ConcentricArc(vertex, a, b);
      continue;
    }
    for (int32_t side = 0; side < 2; ++side) {
      if (!row_->Sides[side].Enabled) continue;
      ParkingBayDetails* first = ends_.First(side, vertex);
      ParkingBayDetails* last = ends_.Last(side, vertex);
      if (!first || !last) continue;
      const double aisle = ParkingSideAisleWidth(row_, side);
      sPoint a{};
      sPoint b{};
      GetBaySidePoints(row_, first, 0, 0, 1, 0, nullptr, aisle, &a);
      GetBaySidePoints(row_, last, 1, 0, 1, 0, nullptr, aisle, &b);
      ConcentricArc(vertex, a, b);
    }
  }
}

// Draws the arrow centred on the point. Travel 1 points with the row and 2 against it; any other
// value means two-way traffic and gives a pair of opposite half arrows.
void RowDrawer::Arrow(const sPoint& at, double direction, int32_t travel) {
  const double c = L(kArrowSize);
  if (travel == 1 || travel == 2) {
    const double a = travel == 1 ? direction : direction + kPi;
    const sPoint tip = Along(at, a, c);
    Line(Along(at, a, -c), tip);
    // The two head strokes run from the tip backwards, 20 degrees to either side of the shaft.
    Line(Along(tip, a + kPi + kArrowHeadAngle, 0.8 * c), tip);
    Line(Along(tip, a + kPi - kArrowHeadAngle, 0.8 * c), tip);
    return;
  }
  // Two-way flow: two half arrows 0.2c apart, each with its head stroke on
  // its outer side. Traffic keeps to the left under left-hand driving, so
  // the left arrow points with the row there.
  const bool leftHand = row_->HostData.DrivingConvention == 2;
  for (int32_t k = 0; k < 2; ++k) {
    const bool left = k == 0;
    const double offset = (left ? 1 : -1) * 0.1 * c;
    const sPoint centre = Along(at, direction + kHalfPi, offset);
    // Under right-hand driving the left arrow comes out false and points against the row, while
    // the right one points with it. Under left-hand driving both are reversed.
    const bool forwards = left == leftHand;
    const double a = forwards ? direction : direction + kPi;
    const sPoint tip = Along(centre, a, c);
    Line(Along(centre, a, -c), tip);
    // The outer side of the left arrow is to the left of the row.
    const bool outerIsLeftOfArrow = left == forwards;
    // For an arrow pointing along 0 degrees, 180 minus 20 is 160 degrees, which lies to its left,
    // and 200 lies to its right. That is why the outer stroke takes the minus sign when the outer
    // side is on the arrow's left.
    Line(Along(tip, a + kPi + (outerIsLeftOfArrow ? -kArrowHeadAngle : kArrowHeadAngle), 0.8 * c), tip);
  }
}

void RowDrawer::FlowArrows() {
  if (!s_) return;
  Use(s_->FlowDirectionAttribs);
  Item(kParkingItemFlowArrow);
  // Places one arrow for a run of bays. On a straight segment it sits at the middle of the aisle
  // that ParkingRunAisleMiddle returns; on an arc that point would be off the curve, so it is
  // worked out again from the circle.
  auto place = [&](ParkingVertexDetails* vertex, ParkingBayDetails* first, ParkingBayDetails* last, int32_t side,
                   bool back) {
    sPoint a{};
    sPoint at = ParkingRunAisleMiddle(row_, first, last, side, back, &a);
    double direction = GetParkingVertexAngle(vertex);
    const ParkingVertexDetails* next = NextParkingVertex(vertex);
    if (next && vertex->Bulge != 0) {
      // On the concentric arc through the aisle, at its middle, along its
      // tangent.
      sPoint centre{};
      double radius = 0;
      double a0 = 0;
      double a1 = 0;
      CalcPLineBulgeArc(&vertex->Point, &next->Point, vertex->Bulge, &centre, &radius, &a0, &a1, 0, nullptr);
      // The point a lies on the aisle's arc, so its distance from the centre is the radius on
      // which the arrow has to sit.
      const double r = Distance2D(&centre, &a);
      const double q = 4 * std::atan(vertex->Bulge);
      const double mid = CalcAngle(&centre, &vertex->Point) + q / 2;
      at = Along(centre, mid, r);
      // The tangent is square to the radius: a quarter turn on for a counterclockwise sweep, a
      // quarter turn back for a clockwise one, so that the arrow still points from this vertex to
      // the next.
      direction = mid + (q > 0 ? kHalfPi : -kHalfPi);
    }
    Arrow(at, direction, row_->Sides[side].DirectionOfTravel);
  };
  for (void* item = row_->Vertices.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    if (mode_ == kParkingModeCentred) {
      ParkingBayDetails* first = ends_.First(-1, vertex);
      ParkingBayDetails* last = ends_.Last(-1, vertex);
      if (!first || !last) continue;
      place(vertex, first, last, 0, false);
      // The second aisle of a centred row is asked for with the last argument set, using the same
      // bays as the first.
      place(vertex, first, last, 1, true);
      continue;
    }
    for (int32_t side = 0; side < 2; ++side) {
      if (!row_->Sides[side].Enabled) continue;
      ParkingBayDetails* first = ends_.First(side, vertex);
      ParkingBayDetails* last = ends_.Last(side, vertex);
      if (first && last) place(vertex, first, last, side, false);
    }
  }
}

void RowDrawer::BoundaryLines() {
  if (!s_) return;
  Use(s_->LotBoundaryLineAttribs);
  Item(0);
  auto* first = static_cast<ParkingVertexDetails*>(row_->Vertices.Head);
  auto* last = static_cast<ParkingVertexDetails*>(row_->Vertices.Tail);
  // A row with a single vertex has the same record as head and tail; it has no length and so no
  // ends to mark.
  if (!first || first == last) return;
  for (ParkingVertexDetails* vertex : {first, last}) {
    sPoint handle0{};
    sPoint handle1{};
    sPoint unused{};
    ParkingCornerHandlePoints(row_, vertex, 0, &unused, &handle0);
    ParkingCornerHandlePoints(row_, vertex, 1, &unused, &handle1);
    Poly({handle0, vertex->Point, handle1}, 0);
  }
  // The first bay's first side line runs on into the aisle, unless the
  // bays cannot be angled.
  const ParkingLayoutStandardValidAngle* firstAngle =
      static_cast<const ParkingLayoutStandardValidAngle*>(s_->ValidAngles.Head);
  // A row set to stagger counts here even where its sides lay out aligned.
  const bool fewAngles =
      row_->BayInterlockMode == kParkingModeStaggered || s_->ValidAngles.Head == s_->ValidAngles.Tail;
  // A missing first angle counts as not angled, like 0 and 90 degrees. The extension is left out
  // only when this holds and the row is staggered or has at most one valid angle.
  const bool squareOnly = !firstAngle || firstAngle->Angle == 0 || firstAngle->Angle == 90000;
  if (fewAngles && squareOnly) return;
  for (int32_t side = 0; side < 2 && !Aborted(); ++side) {
    ParkingBayDetails* bay = ends_.First(side, nullptr);
    if (!bay) continue;
    const ParkingBaySideLine& line = bay->SideLines[0];
    const sPoint from = Entrance(bay, 0);
    // The extension is an eighth of the side line plus the safety zone's depth. Both come from the
    // bay, already in drawing units, so neither goes through L.
    Line(from, Along(from, line.Angle, line.Length / 8 + bay->SafetyZoneDepth));
  }
}

// With a separation the line becomes a hairpin: two parallel lines, half the separation to each
// side of the true one, joined at the back and open at the entrance.
void RowDrawer::SideLine(ParkingBayDetails* bay, int32_t line, double separation) {
  const sPoint back = Back(bay, line);
  const sPoint entrance = Entrance(bay, line);
  if (separation == 0) return Line(back, entrance);
  const double across = bay->SideLines[line].Angle + kHalfPi;
  const double h = separation / 2;
  Poly({Along(entrance, across, -h), Along(back, across, -h), Along(back, across, h), Along(entrance, across, h)},
       0);
}

// Draws the marking of one bay, part by part, as the marking's flags allow. The previous bay in
// the list is needed only in outline drawing, to avoid drawing a common side line twice. A bay
// without a type or marking is skipped.
void RowDrawer::MarkingOf(ParkingBayDetails* bay, ParkingBayDetails* previous) {
  ParkingLayoutStandardBayType* type = TypeOf(bay);
  ParkingLayoutStandardBayMarking* marking = type ? type->BayMarking : nullptr;
  if (!marking) return;
  const int32_t flags = marking->Flags;
  auto use = [&](const NamedEntityAttribDetails& own) { Use(flags & kMarkGlobal ? marking->GlobalAttribs : own); };
  Item(kParkingItemMarking);
  if (outline_) {
    Use(marking->GlobalAttribs);
    // Two side lines that meet are drawn once.
    bool shared = false;
    if (previous && previous->Vertex == bay->Vertex && ParkingBaySide(previous) == ParkingBaySide(bay)) {
      const sPoint a = Back(bay, 0);
      const sPoint b = Back(previous, 1);
      // Neighbours on a staggered row always share the line. In other modes the back ends have to
      // lie within 9 mm of each other; a wider gap means there are two separate lines.
      shared = mode_ == kParkingModeStaggered || Distance2D(&a, &b) <= L(kMeet);
    }
    if (!shared) Line(Back(bay, 0), Entrance(bay, 0));
    Line(Back(bay, 1), Entrance(bay, 1));
    Line(Entrance(bay, 0), Entrance(bay, 1));
    return;
  }
  const ParkingVertexDetails* vertex = bay->Vertex;
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  const bool first = IsFirstOfSegment(bay);
  const bool last = IsLastOfSegment(bay);
  const int32_t startFlags = vertex ? vertex->IslandData.Flags : 0;
  const int32_t endFlags = next ? next->IslandData.Flags : 0;
  // Entry 0 concerns the first bay of the segment and its first side line, entry 1 the last bay
  // and its second one. The flags work only where the vertex has no island, and they suppress the
  // side line as well as its T-bar.
  const bool noBar[2] = {first && (startFlags & kNoBarAtStart) && !(startFlags & kIslandAtVertex),
                         last && (endFlags & kNoBarAtEnd) && !(endFlags & kIslandAtVertex)};
  const double separation = L(marking->SidelineHairpinSeparation);
  // T-bars at the entrance end of each side line, turned away from the bay
  // so that neighbours complete each other's bars.
  if ((flags & kMarkTBars) && (marking->TBarWidth != 0 || marking->TBarLength != 0)) {
    use(marking->TBarAttribs);
    const double along = CalcAngle(&bay->SideLines[0].Point, &bay->SideLines[1].Point);
    for (int32_t line = 0; line < 2 && !Aborted(); ++line) {
      if (noBar[line]) continue;
      const ParkingBaySideLine& s = bay->SideLines[line];
      const sPoint entrance = Entrance(bay, line);
      double turn = s.Angle + kHalfPi;
      if (std::cos(turn - along) * (line == 0 ? -1 : 1) < 0) turn += kPi;
      Poly({Along(entrance, s.Angle, -L(marking->TBarLength)), entrance,
            Along(entrance, turn, L(marking->TBarWidth) / 2)},
           0);
      // A centred bay opens onto an aisle at its back as well, so the bar is repeated there. The
      // stem's sign is reversed, because the bay lies ahead of the back end but behind the
      // entrance.
      if (mode_ == kParkingModeCentred)
        Poly({Along(Back(bay, line), s.Angle, L(marking->TBarLength)), Back(bay, line),
              Along(Back(bay, line), turn, L(marking->TBarWidth) / 2)},
             0);
    }
  }
  if ((flags & kMarkHatch) && marking->BayMarkingHatchGap != 0) {
    // The hatch takes the global attributes whether or not the global flag is set. Parts drawn
    // later choose their own attributes again through use.
    Use(marking->GlobalAttribs);
    Item(kParkingItemBayHatch);
    sPoint p[4];
    GetBaySidePoints(row_, bay, 0, -separation / 2, 0, 0, &p[0], 0, &p[1]);
    // The outputs are stored as p[3] and p[2], so the outline runs back, entrance, entrance, back.
    // In plain order the outline would cross itself.
    GetBaySidePoints(row_, bay, 1, -separation / 2, 0, 0, &p[3], 0, &p[2]);
    const std::vector<sPoint> outline{p[0], p[1], p[2], p[3]};
    // Hatch angles are relative to the direction of the segment, so the pattern turns with the
    // row.
    const double base = vertex ? GetParkingVertexAngle(vertex) : 0;
    Hatch(outline, base + Radians(marking->BayMarkingHatchAngle), L(marking->BayMarkingHatchGap));
    if ((flags & kMarkCrossHatch) && marking->BayMarkingCrossHatchAngle != marking->BayMarkingHatchAngle)
      Hatch(outline, base + Radians(marking->BayMarkingCrossHatchAngle), L(marking->BayMarkingHatchGap));
    // The side lines, baseline and entrance line that follow must not be tagged as hatch.
    Item(kParkingItemMarking);
  }
  if (flags & kMarkSideLines) {
    use(marking->SidelineAttribs);
    for (int32_t line = 0; line < 2 && !Aborted(); ++line) {
      const ParkingVertexDetails* at = line == 0 ? vertex : next;
      // Only the outer line of the first or last bay of a segment can lie beside an island; side
      // lines between bays don't qualify.
      const bool end = line == 0 ? first : last;
      // The island's edge takes the place of the side line beside it.
      const bool island = end && at && (at->IslandData.Flags & kIslandAtVertex) && !at->Tangential &&
                          bay->SideLines[line].SafetyZoneCurbWidth == 0 && !(flags & kMarkIslandSideLine);
      if (island || noBar[line]) continue;
      SideLine(bay, line, separation);
    }
  }
  if (flags & kMarkBaseline) {
    use(marking->BaselineAttribs);
    const double gap = marking->SidelineOffset != 0 ? 0 : -separation / 2;
    sPoint a{};
    sPoint b{};
    GetBaySidePoints(row_, bay, 0, gap, 0, 0, &a, 0, nullptr);
    GetBaySidePoints(row_, bay, 1, gap, 0, 0, &b, 0, nullptr);
    // The baseline follows the curve of the segment, unlike the entrance line below, which is
    // straight even on an arc.
    ConcentricArc(vertex, a, b);
  }
  if (flags & kMarkEntrance) {
    use(marking->EntranceLineAttribs);
    Line(Entrance(bay, 0), Entrance(bay, 1));
    // The back of a centred bay faces the second aisle, so it is an entrance too.
    if (mode_ == kParkingModeCentred) Line(Back(bay, 0), Back(bay, 1));
  }
}

void RowDrawer::Markings() {
  ParkingBayDetails* previous = nullptr;
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    MarkingOf(bay, previous);
    previous = bay;
  }
}

// Decides whether a bay shows its number: 0x8 admits the first of a run, 0x10 the last and 0x20
// the ones between. For bays 5 to 9, 0x18 numbers 5 and 9, 0x20 numbers 6 to 8 and 0x38 numbers
// all five. A run of one bay is both first and last, so either end flag is enough.
bool RowDrawer::Numbered(ParkingBayDetails* bay, int32_t flags, int32_t typeFlag) const {
  // In these modes the bays of both sides are counted as one run, so the ends are looked up under
  // side -1. Otherwise each side has its own first and last bay.
  const bool anySide = mode_ == kParkingModeCentred || mode_ == kParkingModeAlternateFrom0 ||
                       mode_ == kParkingModeAlternateFrom1;
  const int32_t side = anySide ? -1 : ParkingBaySide(bay);
  const NumberedEnds& ends = NumberedEndsOf(typeFlag);
  const auto run = ends.find({bay->Vertex, side < 0 ? -1 : side});
  ParkingBayDetails* first = run != ends.end() ? run->second.first : nullptr;
  ParkingBayDetails* last = run != ends.end() ? run->second.second : nullptr;
  const bool isFirst = bay == first;
  const bool isLast = bay == last;
  // When just the ends are numbered, an end at a tangential vertex isn't treated as one, and the
  // bay stays without a number.
  if (!(flags & 0x20)) {
    const ParkingVertexDetails* next = NextParkingVertex(bay->Vertex);
    if (isFirst && bay->Vertex && bay->Vertex->Tangential) return false;
    if (isLast && next && next->Tangential) return false;
  }
  if (isFirst && (flags & 0x8)) return true;
  if (isLast && (flags & 0x10)) return true;
  return !isFirst && !isLast && (flags & 0x20);
}

void RowDrawer::BayNumbers() {
  // One of the two sizes is enough, since CentredText derives the other; with both at 0 there is
  // nothing to draw.
  if (!s_ || (s_->BayNumberWidth == 0 && s_->BayNumberHeight == 0)) return;
  Use(s_->BayNumberAttribs);
  Item(kParkingItemBayNumber);
  const int32_t flags = s_->BayNumberFlags;
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    if (bay->Number == 0 || !(TypeFlags(bay) & kTypeNumber) || !Numbered(bay, flags, kTypeNumber)) continue;
    // The offset is added from the back and subtracted from the entrance, because this angle
    // points to the entrance. A positive offset therefore moves the number into the bay in both
    // cases.
    const double angle = bay->SideLines[0].Angle;
    sPoint anchor{};
    if (flags & 0x4)
      anchor = Along(Mid(Back(bay, 0), Back(bay, 1)), angle, L(s_->BayNumberOffset));
    else if (flags & 0x80)
      anchor = Mid(Back(bay, 0), Entrance(bay, 1));
    else
      anchor = Along(Mid(Entrance(bay, 0), Entrance(bay, 1)), angle, -L(s_->BayNumberOffset));
    const double h = Depth(bay);
    const double turn = kHalfPi + Radians(s_->BayNumberRotation);
    // The extra rotation is mirrored between the sides. With none, both give h + 90 degrees; with
    // 30 degrees, side 0 gives h + 120 and side 1 gives h + 60.
    const double rotation = modAngle(ParkingBaySide(bay) == 0 ? h + turn : h + kPi - turn);
    CentredText(ParkingNumberText(bay->Number, flags & 0x40), anchor, rotation, L(s_->BayNumberWidth),
                L(s_->BayNumberHeight));
  }
}

void RowDrawer::CurbNumbers() {
  if (!s_ || mode_ == kParkingModeStaggered || mode_ == kParkingModeCentred) return;
  if (s_->CurbBayNumberWidth == 0 && s_->CurbBayNumberHeight == 0) return;
  Use(s_->CurbBayNumberAttribs);
  Item(kParkingItemCurbNumber);
  const int32_t flags = s_->CurbBayNumberFlags;
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    if (bay->Number == 0 || !(TypeFlags(bay) & kTypeCurbNumber) || !Numbered(bay, flags, kTypeCurbNumber))
      continue;
    const int32_t side = ParkingBaySide(bay);
    sPoint anchor{};
    // Starts from the line with the same number as the side. Driving convention 2 and flag 0x100
    // each swap it, so with both set the swaps cancel out.
    int32_t line = side;
    if (row_->HostData.DrivingConvention == 2) line = 1 - line;
    if (flags & 0x100) line = 1 - line;
    const double h = Depth(bay);
    if (flags & 0x2) {
      anchor = Mid(Back(bay, 0), Back(bay, 1));
    } else {
      // The bearing from the chosen line to the other one, so that the offset moves into the bay
      // whichever line was chosen.
      const double into = CalcAngle(&bay->SideLines[line].Point, &bay->SideLines[1 - line].Point);
      anchor = Along(Back(bay, line), into, L(s_->CurbBayNumberOffsetFromSideline));
    }
    anchor = Along(anchor, flags & 0x40 ? bay->SideLines[line].Angle : h, L(s_->CurbBayNumberOffset));
    const double turn = kHalfPi + Radians(s_->CurbBayNumberRotation);
    const double rotation = modAngle(side == 0 ? h + turn : h + kPi - turn);
    CentredText(ParkingNumberText(bay->Number, flags & 0x80), anchor, rotation, L(s_->CurbBayNumberWidth),
                L(s_->CurbBayNumberHeight));
  }
}

void RowDrawer::WheelStops() {
  if (!s_ || mode_ == kParkingModeCentred) return;
  Use(s_->WheelStopAttribs);
  Item(kParkingItemWheelStop);
  const int32_t flags = s_->WheelStopFlags;
  // 0x10 asks for the full width and 0x4 just for centring. 0x8 asks for the width less the edge
  // offsets, but on its own it gives way to the sharing flag 0x2.
  const bool centred = (flags & 0x4) || (flags & 0x10) || ((flags & 0x8) && !(flags & 0x2));
  const bool fullWidth = (flags & 0x10) || ((flags & 0x8) && !(flags & 0x2));
  const double depth = L(s_->WheelStopWidth);
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    if (!SideAngled(bay) || !(TypeFlags(bay) & kTypeWheelStop)) continue;
    const double angle = bay->SideLines[0].Angle;
    const sPoint b0 = Back(bay, 0);
    const sPoint b1 = Back(bay, 1);
    const double across = CalcAngle(&b0, &b1);
    // The bay's width square to its side lines.
    const double width = std::fabs(Distance2D(&b0, &b1) * std::sin(across - angle));
    const double length = fullWidth ? width - ((flags & 0x8) ? 2 * L(s_->WheelStopEdgeOffset) : 0)
                                    : L(s_->WheelStopLength);
    sPoint front{};
    GetBayBoxPoints(row_, bay, L(s_->WheelStopOffset) + depth / 2, &front, 0, nullptr);
    // Square to the side lines and pointing from the first towards the second, so a positive
    // distance along it moves to the second line.
    const double unitAcross = angle + (std::sin(across - angle) >= 0 ? kHalfPi : -kHalfPi);
    sPoint centre = front;
    ParkingBayDetails* partner = nullptr;
    if (flags & 0x2) {
      // Square neighbours whose side lines meet share one stop on the line.
      auto* next = static_cast<ParkingBayDetails*>(HeaderOf(bay)->Next);
      if (next && next->Vertex == bay->Vertex && ParkingBaySide(next) == ParkingBaySide(bay) &&
          (TypeFlags(next) & kTypeWheelStop) && bay->Side && bay->Side->Angle &&
          bay->Side->Angle->Angle == 90000 && bay->SideLines[1].SafetyZoneCurbWidth == 0 &&
          next->SideLines[0].SafetyZoneCurbWidth == 0) {
        const sPoint p = next->SideLines[0].Point;
        if (Distance2D(&p, &b1) <= L(kMeet)) partner = next;
      }
    }
    if (partner) {
      centre = Along(b1, angle, L(s_->WheelStopOffset) + depth / 2);
      // Moves the loop on to the partner, which the loop then steps past, so the stop isn't drawn
      // twice. Sharing therefore goes in pairs: the first bay with the second, the third with the
      // fourth.
      item = partner;
    } else if (!centred) {
      // Pushes the stop towards the second side line until its end is the edge offset away from
      // it. With width 2500, edge offset 100 and length 1800 the shift is 1250 - 100 - 900 = 250.
      centre = Along(front, unitAcross, width / 2 - L(s_->WheelStopEdgeOffset) - length / 2);
    }
    Rectangle(centre, unitAcross, length, depth);
    const double wi = L(s_->WheelStopInnerBoxWidthIndent);
    const double li = L(s_->WheelStopInnerBoxLengthIndent);
    // The inner box has the same centre, and each indent is taken off both ends, hence the factor
    // of two.
    if (wi != 0 || li != 0) Rectangle(centre, unitAcross, length - 2 * li, depth - 2 * wi);
  }
}

void RowDrawer::PrivacyPosts() {
  if (!s_ || mode_ == kParkingModeCentred) return;
  if (s_->PrivacyPostRadius == 0 && s_->PrivacyPostWidth == 0 && s_->PrivacyPostLength == 0) return;
  Use(s_->PrivacyPostAttribs);
  Item(kParkingItemPrivacyPost);
  const int32_t flags = s_->PrivacyPostFlags;
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    if (!(TypeFlags(bay) & kTypePrivacyPost)) continue;
    const double angle = bay->SideLines[0].Angle;
    // Flag 0x4 measures from the back, otherwise from the entrance. The signs differ so that a
    // positive offset leads into the bay from either end.
    const sPoint at = flags & 0x4 ? Along(Mid(Back(bay, 0), Back(bay, 1)), angle, L(s_->PrivacyPostOffset))
                                  : Along(Mid(Entrance(bay, 0), Entrance(bay, 1)), angle, -L(s_->PrivacyPostOffset));
    if (s_->PrivacyPostRadius != 0) EmitParkingCircle(c_, at, L(s_->PrivacyPostRadius));
    // Round and rectangular shapes are independent; a standard that sets both sizes gets both
    // drawn at the same point.
    if (s_->PrivacyPostWidth != 0 || s_->PrivacyPostLength != 0)
      Rectangle(at, flags & 0x2 ? Depth(bay) : angle, L(s_->PrivacyPostLength), L(s_->PrivacyPostWidth));
  }
}

void RowDrawer::SafetyPosts() {
  if (!s_ || mode_ == kParkingModeStaggered || mode_ == kParkingModeCentred) return;
  if (s_->SafetyPostRadius == 0 && s_->SafetyPostWidth == 0 && s_->SafetyPostLength == 0) return;
  Use(s_->SafetyPostAttribs);
  Item(kParkingItemSafetyPost);
  const int32_t flags = s_->SafetyPostFlags;
  double offset = L(s_->SafetyPostOffset);
  // For posts at the back, a positive offset leads out behind the bay. Without a footpath there,
  // the post is held on the back line, while a negative offset, which leads into the bay, is kept.
  if ((flags & 0x4) && offset >= 0 && row_->FootPathWidth <= 0) offset = 0;
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    if (!SideAngled(bay) || !(TypeFlags(bay) & kTypeSafetyPost)) continue;
    const double angle = bay->SideLines[0].Angle;
    const sPoint base = flags & 0x4 ? Mid(Back(bay, 0), Back(bay, 1)) : Mid(Entrance(bay, 0), Entrance(bay, 1));
    const sPoint at = Along(base, angle, -offset);
    if (s_->SafetyPostRadius != 0) EmitParkingCircle(c_, at, L(s_->SafetyPostRadius));
    if (s_->SafetyPostWidth != 0 || s_->SafetyPostLength != 0)
      Rectangle(at, flags & 0x8 ? Depth(bay) : angle, L(s_->SafetyPostLength), L(s_->SafetyPostWidth));
  }
}

void RowDrawer::Meters() {
  if (!s_ || row_->FootPathWidth <= 0 || mode_ == kParkingModeStaggered || mode_ == kParkingModeCentred) return;
  if (s_->ParkingMeterPostRadius == 0 && s_->ParkingMeterMeterWidth == 0 && s_->ParkingMeterMeterLength == 0) return;
  Use(s_->ParkingMeterAttribs);
  Item(kParkingItemMeter);
  const int32_t flags = s_->ParkingMeterFlags;
  const double radius = L(s_->ParkingMeterPostRadius);
  const double meterLength = L(s_->ParkingMeterMeterLength);
  const double meterWidth = L(s_->ParkingMeterMeterWidth);
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    if (!(TypeFlags(bay) & kTypeMeter)) continue;
    const int32_t side = ParkingBaySide(bay);
    const double h = Depth(bay);
    int32_t line = side;
    if (row_->HostData.DrivingConvention == 2) line = 1 - line;
    if (flags & 0x4) line = 1 - line;
    bool shared = false;
    sPoint anchor{};
    // A pair of meters on one post needs the next bay to be on the same segment and side, to carry
    // the meter flag too, to have no safety zone curb between them and to meet this one at the
    // back.
    if (flags & 0x2) {
      auto* next = static_cast<ParkingBayDetails*>(HeaderOf(bay)->Next);
      if (next && next->Vertex == bay->Vertex && ParkingBaySide(next) == side && (TypeFlags(next) & kTypeMeter) &&
          bay->SideLines[1].SafetyZoneCurbWidth == 0 && next->SideLines[0].SafetyZoneCurbWidth == 0) {
        const sPoint a = Back(bay, 1);
        const sPoint b = Back(next, 0);
        if (Distance2D(&a, &b) <= L(kMeet)) {
          shared = true;
          anchor = a;
          // The next bay is served by the shared post, so the loop must not stop at it again.
          item = next;
        }
      }
    }
    if (!shared) {
      if (flags & 0x8) {
        anchor = Mid(Back(bay, 0), Back(bay, 1));
      } else {
        const double into = CalcAngle(&bay->SideLines[line].Point, &bay->SideLines[1 - line].Point);
        anchor = Along(Back(bay, line), into, L(s_->ParkingMeterOffsetFromSideline));
      }
    }
    anchor = Along(anchor, line == 0 ? h : h + kPi, L(s_->ParkingMeterOffsetFromSideline));
    anchor = flags & 0x20 ? Along(anchor, bay->SideLines[line].Angle, -L(s_->ParkingMeterOffset))
                          : Along(anchor, h - kHalfPi, L(s_->ParkingMeterOffset));
    if (radius != 0) EmitParkingCircle(c_, anchor, radius);
    const double across = h + kHalfPi;
    if (!shared) {
      Rectangle(anchor, across, meterLength, meterWidth);
      continue;
    }
    // Puts the two boxes the separator apart. With a separator of 100 and a length of 200 the
    // centres are 150 from the post, the boxes reach from 50 to 250, and the gap between them is
    // 100.
    const double half = (L(s_->ParkingMeterMeterSeperator) + meterLength) / 2;
    const sPoint m0 = Along(anchor, across, -half);
    const sPoint m1 = Along(anchor, across, half);
    Rectangle(m0, across, meterLength, meterWidth);
    Rectangle(m1, across, meterLength, meterWidth);
    Line(Along(m0, h, radius), Along(m1, h, radius));
    Line(Along(m0, h, -radius), Along(m1, h, -radius));
  }
}

void RowDrawer::Symbols() {
  if (!s_) return;
  // The shape of the first segment decides for the whole row how the symbol's direction is found
  // further down, not the segment the bay lies on.
  const auto* firstVertex = static_cast<const ParkingVertexDetails*>(row_->Vertices.Head);
  const bool firstSegmentArc = firstVertex && firstVertex->Bulge != 0 && NextParkingVertex(firstVertex);
  Item(0);
  for (void* item = row_->Bays.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    ParkingLayoutStandardBayType* type = TypeOf(bay);
    ParkingLayoutStandardBaySymbol* symbol = type ? type->BaySymbol : nullptr;
    if (!symbol) continue;
    const int32_t flags = symbol->Flags;
    const int32_t side = ParkingBaySide(bay);
    const double angle = bay->SideLines[0].Angle;
    const sPoint entranceMid = Mid(Entrance(bay, 0), Entrance(bay, 1));
    const sPoint backMid = Mid(Back(bay, 0), Back(bay, 1));
    // The text is data: it is drawn as it stands.
    if (sCharLen(symbol->Text) > 0) {
      Use(symbol->TextAttribs);
      sPoint anchor{};
      double direction = 0;
      // These two flags put the text beside a side line; 0x10 also swaps which line that is.
      if (flags & (0x4 | 0x10)) {
        int32_t line = side;
        if (row_->HostData.DrivingConvention == 2) line = 1 - line;
        if (flags & 0x10) line = 1 - line;
        anchor = Mid(Back(bay, line), Entrance(bay, line));
        direction = CalcAngle(&bay->SideLines[line].Point, &bay->SideLines[1 - line].Point);
        // Uses the bearing to the other line only to choose a side, then takes the exact
        // perpendicular to this line, so the text is square to it on angled bays too.
        direction = bay->SideLines[line].Angle + (std::sin(direction - bay->SideLines[line].Angle) >= 0 ? kHalfPi
                                                                                                       : -kHalfPi);
      } else {
        anchor = flags & 0x8 ? backMid : flags & 0x80 ? Mid(Back(bay, 0), Entrance(bay, 1)) : entranceMid;
        if (flags & 0x20)
          direction = flags & 0x8 ? angle : angle + kPi;
        else
          direction = Depth(bay) + kHalfPi;
      }
      anchor = Along(anchor, direction, L(symbol->TextOffset));
      const double rotation =
          modAngle(direction + (flags & 0x40 ? 0 : kPi) + kHalfPi + Radians(symbol->TextRotation));
      CentredText(sCharString(symbol->Text), anchor, rotation, L(symbol->TextWidth), L(symbol->TextHeight));
    }
    // The text above is already drawn at this point, so a type can have text without a symbol.
    if (symbol->SymbolID == 0 || (symbol->SymbolWidth == 0 && symbol->SymbolHeight == 0)) continue;
    Use(symbol->SymbolAttribs);
    const double height = L(symbol->SymbolHeight);
    sPoint at{};
    if (flags & 0x1) {
      at = Mid(backMid, entranceMid);
    } else {
      // On an arc the side lines aren't parallel, so the bearing between the midpoints is used.
      // Otherwise the reversed side line angle gives the way from the entrance to the back.
      const double into = firstSegmentArc ? CalcAngle(&entranceMid, &backMid) : angle + kPi;
      at = Along(entranceMid, into, L(symbol->SymbolOffset));
      // Moved to a third of the bay back from the entrance when it fits
      // between the entrance and the back.
      const double length = Distance2D(&entranceMid, &backMid);
      auto within = [&](double reach) {
        const sPoint probe = Along(at, into, reach);
        const double t = Distance2DAlongBearing(&entranceMid, CalcAngle(&entranceMid, &backMid), &probe);
        return t >= 0 && t <= length;
      };
      // One fitting probe is enough. With a bay 5000 long, an offset of 1000 and a height of 1200
      // the first probe is at 1400, so the symbol moves to 1667. The stored offset holds only when
      // both probes fall outside the bay.
      if (within(height / 3) || within(2 * height / 3)) at = Along(entranceMid, into, length / 3);
    }
    DrawParkingSymbol(c_, symbol->SymbolID, at, angle + kHalfPi, height, L(symbol->SymbolWidth));
  }
}

// Draws each island's edge as an open line through its vertices and then hatches it if asked. In
// outline drawing close vertices are thinned and hatches are left out.
void RowDrawer::Polygons() {
  const bool plain = outline_;
  for (void* item = row_->Polygons.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* polygon = static_cast<ParkingPolygonDetails*>(item);
    Use(polygon->PolygonAttribs);
    Item(kParkingItemPolygon);
    std::vector<sPoint> points;
    for (void* v = polygon->Vertices.Head; v; v = HeaderOf(v)->Next) {
      const sPoint p = static_cast<ParkingPolygonVertex*>(v)->Point;
      const bool last = !HeaderOf(v)->Next;
      // The last vertex is kept however close it is, so that the outline still ends where the
      // polygon does.
      if (plain && !points.empty() && !last && Distance2D(&points.back(), &p) < L(kOutlineSkip)) continue;
      points.push_back(p);
    }
    Poly(points, 0);
    if (plain || polygon->HatchGap == 0 || !(polygon->Flags & kParkingPolygonHatch)) continue;
    Item(kParkingItemPolygonHatch);
    const double gap = L(polygon->HatchGap);
    Hatch(points, polygon->HatchBaseAngle + Radians(polygon->HatchAngle), gap);
    if ((polygon->Flags & kParkingPolygonCrossHatch) && polygon->CrossHatchAngle != polygon->HatchAngle)
      Hatch(points, polygon->HatchBaseAngle + Radians(polygon->CrossHatchAngle), gap);
  }
}

// The grip size for the current view, or 0 when the service fails or gives nothing usable. The
// previews scale their marks by it, so they shrink to a point in that case.
double GripSize(DoFuncData* context, ParkingRowDetails* row) {
  double size = 0;
  double other = 0;
  if (CallService<slot::CalcCurrentViewGripSize>(context, row, &size, &other) != 1 || !(size > 0)) return 0;
  return size;
}

// Marks the end of the row that is nearer to the preview point with a circle and an arrowhead
// inside it pointing away from the row. With equal distances the start is taken.
void RowDrawer::CreatePreview() {
  UseTemporary();
  Item(kParkingItemCreatePreview);
  auto* first = static_cast<ParkingVertexDetails*>(row_->Vertices.Head);
  auto* last = static_cast<ParkingVertexDetails*>(row_->Vertices.Tail);
  if (!first) return;
  const double r = 10 * GripSize(c_, row_);
  const bool atEnd = last != first && Distance2DSQRD(&last->Point, &row_->PreviewPoint) <
                                          Distance2DSQRD(&first->Point, &row_->PreviewPoint);
  const sPoint end = atEnd ? last->Point : first->Point;
  double direction = 0;
  if (atEnd) {
    // Half a turn is added so that the direction leads from the end back into the row, just as it
    // does at the start. The previous vertex exists because first and last differ.
    direction = CalcAngle(&PreviousParkingVertex(last)->Point, &last->Point) + kPi;
  } else if (NextParkingVertex(first)) {
    direction = GetParkingVertexAngle(first);
  }
  EmitParkingCircle(c_, end, r);
  const sPoint behind = Along(end, direction, -r);
  Poly({Along(end, direction + kHalfPi, r), behind, Along(end, direction - kHalfPi, r)}, 0);
  Line(end, behind);
}

// Draws a half disc with an inner triangle at the middle of each segment, one for each enabled
// side and on that side, as a sign of where an offset would go.
void RowDrawer::OffsetPreview() {
  UseTemporary();
  Item(kParkingItemOffsetPreview);
  const double r = 8 * GripSize(c_, row_);
  for (void* item = row_->Vertices.Head; item && !Aborted(); item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    const ParkingVertexDetails* next = NextParkingVertex(vertex);
    // The last vertex starts no segment.
    if (!next) break;
    sPoint middle = Mid(vertex->Point, next->Point);
    double direction = CalcAngle(&vertex->Point, &next->Point);
    if (vertex->Bulge != 0) {
      sPoint centre{};
      double radius = 0;
      double a0 = 0;
      double a1 = 0;
      CalcPLineBulgeArc(&vertex->Point, &next->Point, vertex->Bulge, &centre, &radius, &a0, &a1, 0, nullptr);
      const double q = 4 * std::atan(vertex->Bulge);
      const double mid = CalcAngle(&centre, &vertex->Point) + q / 2;
      middle = Along(centre, mid, radius);
      direction = mid + (q > 0 ? kHalfPi : -kHalfPi);
    }
    for (int32_t side = 0; side < 2; ++side) {
      if (!row_->Sides[side].Enabled) continue;
      // Side 0 lies to the left of the row's direction and side 1 to the right.
      const double out = direction + (side == 0 ? kHalfPi : -kHalfPi);
      const sPoint sidePoint = Along(middle, out, r);
      const sPoint behind = Along(middle, direction, -r);
      const sPoint ahead = Along(middle, direction, r);
      EmitParkingArcThrough(c_, behind, sidePoint, ahead);
      Poly({behind, sidePoint, ahead}, 0);
      Line(middle, sidePoint);
    }
  }
}

// The layer of an element: from the table, else the wrapper's layer, else
// "0".
int32_t RowLayerName(DoFuncData* context, char16_t* layerName) {
  if (!layerName) return -1;
  // The result is ignored on purpose: an empty name is the one sign that a fallback is needed,
  // whether from an error, a preview or convention 0.
  GetParkingRowLayerName(context, layerName, nullptr);
  if (layerName[0]) return 1;
  const auto* wrapper = static_cast<const DwgEntity*>(context->ParentEntity);
  const DwgLayer* layer = wrapper ? wrapper->Attribs.Layer : nullptr;
  if (layer && sCharLen(layer->LayerName) > 0)
    CopyText(layerName, kStyleLayerNameChars, sCharPtr(layer->LayerName));
  else
    CopyText(layerName, kStyleLayerNameChars, u"0");
  return 1;
}

}  // namespace

// Draws the whole row. It returns -1 without a context, 0 when drawing was aborted and 1
// otherwise, including for a null row or one marked not to be drawn. The context is filled before
// anything is emitted, because the layer callback finds the row through CoreObject.
int32_t DrawParkingRow(ParkingRowDetails* row, DoFuncData* context) {
  if (!context) return -1;
  if (context->Abort) return 0;
  // 1.
  if (!row || row->DoNotDraw) return 1;
  HostInterfaceData& host = row->HostData;
  context->CoreObject = row;
  context->Object = row;
  context->ParentEntity = host.WrapperEntity;
  context->Settings = host.DrawingSettings;
  context->LayerNameCallback = &RowLayerName;
  context->CurrentAttributes = nullptr;
  // 2.
  const bool dragCopy = host.IsDragging != 0;
  // During a grip edit the drag copy shows just its grips, so none of the row's own elements are
  // drawn.
  if (dragCopy && host.GripEditActive)
    return CallService<slot::DrawCorvaldCadEntityGrips>(context, reinterpret_cast<CorvaldCadEntity*>(row));
  RowDrawer drawer(context, row);
  if (dragCopy && row->CreatePreviewMode) {
    drawer.CreatePreview();
    return context->Abort ? 0 : 1;
  }
  if (dragCopy && row->OffsetPreviewMode) {
    drawer.OffsetPreview();
    return context->Abort ? 0 : 1;
  }
  // A copy being dragged is drawn in outline whatever its settings, which keeps the number of
  // primitives down while it moves.
  const bool outline = dragCopy || row->OutlineOnly;
  drawer.SetOutline(outline);
  const ParkingLayoutStandard* standard = row->Standard;
  // 3.
  const bool empty = !row->Bays.Head && !row->Polygons.Head;
  // An empty row or one without a standard may have nothing else to show, so its line is drawn
  // even when the standard's flag for it is off.
  if (outline || empty || !standard || (standard->ConstructionFlags & 0x4)) drawer.DefinitionLine();
  // 4.
  if (standard) {
    if (outline || (standard->ConstructionFlags & 0x2)) drawer.AisleLines();
    if (outline || (standard->ConstructionFlags & 0x1)) drawer.FlowArrows();
    if (outline || (standard->ConstructionFlags & 0x8)) drawer.BoundaryLines();
  }
  // 5.
  drawer.Markings();
  // 6.
  if (standard && !outline) {
    drawer.WheelStops();
    drawer.PrivacyPosts();
    drawer.SafetyPosts();
    drawer.Meters();
    drawer.BayNumbers();
    drawer.CurbNumbers();
    drawer.Symbols();
  }
  // 7.
  drawer.Polygons();
  // 8.
  sPLine::Empty(&context->WorkLine);
  return context->Abort ? 0 : 1;
}
