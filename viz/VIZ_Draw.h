#pragma once
// The drawing of sight-line records: for each calculated, active record the
// viewpoint and target symbols, the sight lines and the clear area with its
// hatch, each a display element of the owner's style (21000 subject symbol,
// 21001 object symbol, 21002 sight lines, 21003 clear area) so the user can
// switch it off or restyle it.
//
// DrawVisibility (slot 1501, declared in Slots.h: entity, draw context) draws
// every record of the entity's visibility list (struct ids 1600, 1601): -1
// for no entity or an erased one, 1 otherwise (also without a context).
#include <cstdint>

struct CorvaldCadEntity;
struct CorvaldVisibility;
struct DoFuncData;
struct EntityAttribDetails;
struct VisibilityLocation;
struct sPLine;
struct sPoint;
struct StyleAttrib;

inline constexpr int32_t kVisibilitySubjectElement = 21000;
inline constexpr int32_t kVisibilityObjectElement = 21001;
inline constexpr int32_t kVisibilitySplayLinesElement = 21002;
inline constexpr int32_t kVisibilityAreaElement = 21003;

// Symbol kinds of a sight line's end.
inline constexpr int32_t kVisibilitySymbolCircle = 1;
inline constexpr int32_t kVisibilitySymbolEye = 2;
inline constexpr int32_t kVisibilitySymbolVehicle = 3;

// The nominal symbol size in screen pixels.
inline constexpr double kVisibilityNominalPixels = 15.0;

// Drawing units per screen pixel of the host's current view: the view size
// over the screen height in pixels, over 500 when the pixel height is not
// positive, 1.5 when the view size is not positive (or unknown).
double VisibilityUnitsPerPixel();

// Clears the attributes, then takes them from the element's attribute in the
// entity's style (colour, line weight, line type and scale); without one (or
// without an entity) the colour is blue and the attribute flags say that
// colour, scale and line type are not the attribute's. The attribute, or null.
const StyleAttrib* SetElementAttributes(EntityAttribDetails* attributes, CorvaldCadEntity* entity, int32_t elementId);

// Draws one record: nothing unless its Flags have both 0x1 (active) and 0x2
// (calculated).
void DrawOneVisibility(DoFuncData* context, CorvaldCadEntity* entity, const CorvaldVisibility* record);
// One end's symbol; the nominal size is in drawing units.
void DrawVisibilitySymbol(DoFuncData* context, const CorvaldVisibility* record, const VisibilityLocation* location,
                          double nominalSize);
// An eye looking along the direction from P: its lid lines meet w/2 either
// side of P behind it, with the eyeball and the pupil arcs; nothing when w
// or r is 0.
void DrawEyeSymbol(DoFuncData* context, const sPoint* point, double direction, double width, double radius);
// A rectangle whose front edge is centred on P, facing the direction, with
// rounded corners (radius held within 0..min(w, L)/2); one closed polyline.
void DrawRoundedRectangle(DoFuncData* context, const sPoint* frontCentre, double direction, double width,
                          double length, double cornerRadius);
// A closed four-sided outline: front width a at P, back width b at h behind.
void DrawTrapezium(DoFuncData* context, const sPoint* frontCentre, double direction, double frontWidth,
                   double backWidth, double length);
// Appends the arc turning about a centre k behind the last vertex (seen
// along the start direction), in 10-degree steps (whole steps of |sweep|;
// none for less than one); nothing for an empty polyline.
void AppendCornerArc(sPLine* polyline, double startDirection, double radius, double sweep);
// Points the context's current attributes at `attributes`, filled from the
// element's style attribute of the entity (colour, line type and scale, line
// weight); an element without one is blue with attribute flags 21. A
// negative colour override replaces the colour with its negation. The style
// attribute found (or null) is returned.
const StyleAttrib* SetVisibilityHatchStyle(DoFuncData* context, CorvaldCadEntity* entity, int32_t elementId,
                                           int32_t colourOverride, EntityAttribDetails* attributes);
