#pragma once
// Graphics part of the Kovex SDK: how a drawable (an entity) draws itself.
//
// The host draws a drawable in two steps. It first lets the drawable set its
// own traits (`setAttributes`), then calls `worldDraw` with a world draw; when
// that answers false, the drawable has view-dependent graphics and the host
// calls `viewportDraw` with a viewport draw as well. Both draws offer the
// sub-entity traits in force for the next primitives, the geometry that emits
// primitives, and the context of the drawing (plot or screen).
//
// Every geometry call answers true when the host asks the drawable to stop
// drawing (the user broke off, or the receiver has had enough); a drawable
// then returns at once.
#include <cstdint>
#include <string_view>

#include "kovex/kovex.h"
#include "kovex/kvcm.h"
#include "kovex/kvdb.h"
#include "kovex/kvge.h"

// Why the host draws.
enum KvGiRegenType : int32_t {
  kKvGiRegenTypeInvalid = 0,
  kKvGiStandardDisplay = 2,        // the screen
  kKvGiHideOrShadeCommand = 3,
  kKvGiShadedDisplay = 4,
  kKvGiForExplode = 5,             // the graphics become entities
  kKvGiSaveWorldDrawForProxy = 6,  // the graphics are saved with the drawing for readers without the drawable's module
};

// Whether closed primitives (polygons) are filled.
enum KvGiFillType : int32_t { kKvGiFillAlways = 1, kKvGiFillNever = 2 };

// Line weights: hundredths of a millimetre, or one of these.
enum KvGiLineWeight : int32_t {
  kKvGiLineWeightByLayer = -1,
  kKvGiLineWeightByBlock = -2,
  kKvGiLineWeightByDefault = -3,
};

// Flags that `setAttributes` answers.
enum KvGiDrawableFlags : uint32_t {
  kKvGiDrawableNone = 0,
  kKvGiDrawableInvisible = 1,  // the drawable is not drawn at all
};

class KvGiWorldDraw;
class KvGiViewportDraw;

// The properties of the primitives drawn next. A drawable may change them
// between primitives; the host restores them after the drawable.
class KOVEX_API KvGiSubEntityTraits {
 public:
  virtual ~KvGiSubEntityTraits();
  // An index colour (1-255; 0 by block, 256 by layer).
  virtual void setColor(int16_t index) = 0;
  // A colour of any method (192 by layer, 193 by block, 194 true colour,
  // 195 index colour).
  virtual void setTrueColor(const KvCmColor& color) = 0;
  virtual void setLayer(const KvDbObjectId& layer) = 0;
  virtual void setLineType(const KvDbObjectId& lineType) = 0;
  virtual void setLineTypeScale(double scale) = 0;
  // Hundredths of a millimetre, or a KvGiLineWeight.
  virtual void setLineWeight(int32_t weight) = 0;
  virtual void setFillType(KvGiFillType type) = 0;
  // The number by which a pick of the next primitives names them.
  virtual void setSelectionMarker(int64_t marker) = 0;

  // The index colour in force (for a true colour its nearest index colour).
  virtual int16_t color() const = 0;
  virtual KvCmColor trueColor() const = 0;
  virtual KvDbObjectId layerId() const = 0;
  virtual KvDbObjectId lineTypeId() const = 0;
  virtual double lineTypeScale() const = 0;
  virtual int32_t lineWeight() const = 0;
  virtual KvGiFillType fillType() const = 0;
};

// Something the host can draw.
class KOVEX_API KvGiDrawable {
 public:
  virtual ~KvGiDrawable();
  // Sets the drawable's own traits (layer, colour, line type and its scale,
  // line weight) before it draws; answers KvGiDrawableFlags.
  virtual uint32_t setAttributes(KvGiSubEntityTraits* traits) = 0;
  // View-independent graphics; false asks the host for `viewportDraw` too.
  virtual bool worldDraw(KvGiWorldDraw* draw) = 0;
  virtual void viewportDraw(KvGiViewportDraw* draw) = 0;
  // The database object drawn (null for a drawable that is no object).
  virtual KvDbObjectId drawableId() const { return {}; }
};

// The primitives. Points are in the drawable's model space, which the host
// takes to world space through the model transforms pushed so far.
class KOVEX_API KvGiGeometry {
 public:
  virtual ~KvGiGeometry();
  // The circle through three points.
  virtual bool circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) = 0;
  // The arc from `start` through `point` to `end`.
  virtual bool circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end) = 0;
  // Connected segments through `count` points; the normal (may be null) is
  // the plane the polyline is seen in, the marker names it for picks (-1:
  // the marker of the traits).
  virtual bool polyline(int32_t count, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                        int64_t subEntityMarker = -1) = 0;
  // A closed polygon through `count` points, filled when the fill type is
  // kKvGiFillAlways.
  virtual bool polygon(int32_t count, const KvGePoint3d* points) = 0;
  // Several closed loops filled as one area by the even-odd rule (a loop
  // inside another is a hole); `counts` holds each loop's number of points,
  // `points` all of them one loop after the other.
  virtual bool polyPolygon(int32_t loops, const int32_t* counts, const KvGePoint3d* points) = 0;
  // A line of text starting at `position` (the left end of its base line),
  // running along `direction`, upright along normal x direction; `height` is
  // the height of its capitals, `widthFactor` stretches it along the
  // direction, `oblique` (radians) slants it.
  virtual bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                    double height, double widthFactor, double oblique, std::u16string_view text) = 0;
  // Model transforms: what is drawn until the matching pop goes through the
  // transform (after those pushed before it).
  virtual bool pushModelTransform(const KvGeMatrix3d& transform) = 0;
  virtual bool popModelTransform() = 0;
  // Draws another drawable inside this one (a block reference draws the
  // entities of its block); by-block traits of the inner drawable take the
  // traits in force at this call.
  virtual bool draw(KvGiDrawable* drawable) = 0;
};

// What the drawing is for.
class KOVEX_API KvGiContext {
 public:
  virtual ~KvGiContext();
  virtual KvDbDatabase* database() const = 0;
  virtual bool isPlotGeneration() const = 0;
  virtual bool isPostScriptOut() const = 0;
};

// What world and viewport draws have in common.
class KOVEX_API KvGiCommonDraw {
 public:
  virtual ~KvGiCommonDraw();
  virtual KvGiRegenType regenType() const = 0;
  // True once the host wants the drawing to stop.
  virtual bool regenAbort() const = 0;
  // True while the drawable is dragged (a jig).
  virtual bool isDragging() const = 0;
  virtual KvGiSubEntityTraits& subEntityTraits() = 0;
  virtual KvGiGeometry& geometry() = 0;
  virtual KvGiContext* context() = 0;
};

class KOVEX_API KvGiWorldDraw : public KvGiCommonDraw {};

// The viewport being drawn into.
class KOVEX_API KvGiViewport {
 public:
  virtual ~KvGiViewport();
  // The number of pixels that a unit square at a world point covers, along x
  // and y.
  virtual void getNumPixelsInUnitSquare(const KvGePoint3d& point, KvGePoint2d& pixelArea,
                                        bool includePerspective = true) const = 0;
};

class KOVEX_API KvGiViewportDraw : public KvGiCommonDraw {
 public:
  virtual KvGiViewport& viewport() = 0;
};
