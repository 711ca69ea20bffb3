#pragma once
// The host's receiver of graphics: a recording of every primitive a drawable
// draws, with the traits in force, in world coordinates. The screen display,
// the plots, the jigs' drag copies and the tests all draw into one.
//
// `drawEntity` is the host's draw driver: the drawable sets its traits, then
// world draw, then viewport draw when world draw answers false.
//
// A primitive with a coordinate, radius or height that is not a finite number
// is left out, with one transcript line for the drawable that drew it; a
// negative or oversized point count or a missing point array is ignored.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kovex/kvgi.h"

namespace kovex {

// The traits of recorded primitives.
struct GiTraits {
  KvCmColor color = KvCmColor::fromIndex(7);
  KvDbObjectId layer;
  KvDbObjectId lineType;
  double lineTypeScale = 1;
  int32_t lineWeight = kKvGiLineWeightByDefault;
  KvGiFillType fill = kKvGiFillNever;
  int64_t marker = 0;
  friend bool operator==(const GiTraits&, const GiTraits&) = default;
};

enum class GiKind : uint8_t { kCircularArc, kCircle, kPolyline, kPolygon, kPolyPolygon, kText };

struct GiText {
  KvGeVector3d normal, direction;
  double height = 0, widthFactor = 1, oblique = 0;
  std::u16string string;
};

// What a polyline was given besides its points.
struct GiPolylineExtra {
  bool hasNormal = false;
  KvGeVector3d normal;
  int64_t marker = -1;  // the sub-entity marker given
};

struct GiPrimitive {
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  GiKind kind;
  uint32_t traits = 0;  // index in GiRecording::traits()
  int32_t frame = -1;   // the block reference frame it was drawn in (-1: none)
  uint32_t first = 0;   // its points: GiRecording::points()[first, first + count)
  uint32_t count = 0;
  // text: index in texts(); polyPolygon: first index in loopCounts();
  // polyline: index in polylineExtras(), kNone without a normal or marker.
  uint32_t extra = kNone;
  uint32_t loops = 0;  // polyPolygon: number of loops
};

// A drawable drawn inside another (the entities of a block reference): the
// traits of the outer drawable at that moment, which by-block traits take.
struct GiFrame {
  uint32_t traits = 0;
  int32_t parent = -1;
  KvDbObjectId outer;  // the outer drawable
};

// A drawable drawn at the top level and its primitives.
struct GiEntity {
  KvDbObjectId id;
  uint32_t firstPrimitive = 0, endPrimitive = 0;
  uint32_t dropped = 0;  // primitives left out for a coordinate that is not finite
};

struct GiOptions {
  KvGiRegenType regenType = kKvGiStandardDisplay;
  bool dragging = false;
  bool plotGeneration = false;
  bool postScript = false;
  // What getNumPixelsInUnitSquare answers along x and y.
  double pixelsPerUnit = 1;
  // 0: never stop; n: geometry call n and every later one answer true.
  int64_t stopAfter = 0;
  KvDbDatabase* database = nullptr;
  // Whether primitives left out are reported on the transcript.
  bool reportDropped = true;
  // False: geometry calls are counted (and may answer "stop") but nothing
  // is kept, so that a drawable's own cost can be measured.
  bool record = true;
  // The most geometry calls, drawables and vertices one recording takes:
  // past any every call answers "stop" (said once on the transcript, naming
  // the bound), so that blocks inserted within blocks, or one polyline of
  // millions of vertices, cannot make a drawing's work unbounded. A
  // primitive whose vertices would pass the bound is left out whole.
  int64_t mostCalls = int64_t{1} << 21;
  int64_t mostDrawables = int64_t{1} << 21;
  int64_t mostVertices = int64_t{1} << 20;
};

class KOVEX_API GiRecording final : private KvGiGeometry,
                                    private KvGiSubEntityTraits,
                                    private KvGiContext,
                                    private KvGiViewport {
 public:
  // The most points one primitive may have.
  static constexpr int32_t kMaxPoints = 1 << 24;

  explicit GiRecording(GiOptions options = {});
  ~GiRecording() override;
  GiRecording(const GiRecording&) = delete;
  GiRecording& operator=(const GiRecording&) = delete;

  GiOptions& options() { return options_; }
  const GiOptions& options() const { return options_; }

  // The draws to hand a drawable.
  KvGiWorldDraw& worldDraw();
  KvGiViewportDraw& viewportDraw();
  KvGiGeometry& geometry() { return *this; }
  KvGiSubEntityTraits& traitsInForce() { return *this; }

  // The host's draw driver: the drawable's traits, world draw, viewport draw
  // when world draw answers false. False when the drawable stopped drawing.
  // `accept` (when set) may refuse a drawable once its traits are set (a
  // layer that is off), at the top level and inside block references alike.
  bool drawEntity(KvGiDrawable& drawable);
  // The same for an entity of a database (open while it is drawn).
  bool drawEntity(KvDbEntity& entity);
  std::function<bool(KvGiDrawable&, const GiTraits&)> accept;

  // Clears what was recorded (keeps the options).
  void clear();

  const std::vector<GiPrimitive>& primitives() const { return primitives_; }
  const std::vector<KvGePoint3d>& points() const { return points_; }
  const std::vector<GiTraits>& traits() const { return traits_; }
  const std::vector<GiText>& texts() const { return texts_; }
  const std::vector<int32_t>& loopCounts() const { return loopCounts_; }
  const std::vector<GiPolylineExtra>& polylineExtras() const { return polylineExtras_; }
  const std::vector<GiFrame>& frames() const { return frames_; }
  const std::vector<GiEntity>& entities() const { return entities_; }
  const GiTraits& traitsOf(const GiPrimitive& p) const { return traits_[p.traits]; }
  // Geometry calls received, recorded or not.
  int64_t calls() const { return calls_; }
  // Primitives left out for coordinates that are not finite.
  int64_t dropped() const { return dropped_; }
  bool stopped() const { return stopped_; }
  // Whether the recording stopped at its most calls or drawables.
  bool capped() const { return capped_; }
  // Whether a drawable asked for the pixels per unit (its graphics then
  // depend on them).
  bool askedForPixels() const { return askedForPixels_; }

  // The canonical text: one line per primitive, points rounded to 1e-6,
  // then its traits. Layers and line types are named by `nameOf` (when set),
  // by their records' names, or by their handles.
  std::string dump() const;
  std::function<std::u16string(const KvDbObjectId&)> nameOf;

 private:
  class World;
  class Viewport;

  // KvGiGeometry
  bool circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) override;
  bool circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end) override;
  bool polyline(int32_t count, const KvGePoint3d* points, const KvGeVector3d* normal,
                int64_t subEntityMarker) override;
  bool polygon(int32_t count, const KvGePoint3d* points) override;
  bool polyPolygon(int32_t loops, const int32_t* counts, const KvGePoint3d* points) override;
  bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction, double height,
            double widthFactor, double oblique, std::u16string_view text) override;
  bool pushModelTransform(const KvGeMatrix3d& transform) override;
  bool popModelTransform() override;
  bool draw(KvGiDrawable* drawable) override;

  // KvGiSubEntityTraits
  void setColor(int16_t index) override;
  void setTrueColor(const KvCmColor& color) override;
  void setLayer(const KvDbObjectId& layer) override;
  void setLineType(const KvDbObjectId& lineType) override;
  void setLineTypeScale(double scale) override;
  void setLineWeight(int32_t weight) override;
  void setFillType(KvGiFillType type) override;
  void setSelectionMarker(int64_t marker) override;
  int16_t color() const override;
  KvCmColor trueColor() const override;
  KvDbObjectId layerId() const override;
  KvDbObjectId lineTypeId() const override;
  double lineTypeScale() const override;
  int32_t lineWeight() const override;
  KvGiFillType fillType() const override;

  // KvGiContext
  KvDbDatabase* database() const override;
  bool isPlotGeneration() const override;
  bool isPostScriptOut() const override;

  // KvGiViewport
  void getNumPixelsInUnitSquare(const KvGePoint3d& point, KvGePoint2d& pixelArea,
                                bool includePerspective) const override;

  // Counts a geometry call; true when it is to answer "stop".
  bool Call();
  // Stops the recording for good, saying which bound it met: the most of
  // what.
  void Cap(int64_t most, const char16_t* what);
  // The index of the traits in force, appending them when they changed.
  uint32_t TraitsIndex();
  KvGePoint3d ToWorld(const KvGePoint3d& p) const;
  KvGeVector3d ToWorld(const KvGeVector3d& v) const;
  // Appends points in world space; false (nothing appended) when one is not
  // finite.
  bool AppendPoints(const KvGePoint3d* points, int32_t count);
  GiPrimitive& Add(GiKind kind, uint32_t first, uint32_t count);
  void Drop();
  bool DrawOne(KvGiDrawable& drawable);

  GiOptions options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Viewport> viewport_;
  GiTraits current_;
  bool currentRecorded_ = false;  // traits_.back() equals current_
  std::vector<GiPrimitive> primitives_;
  std::vector<KvGePoint3d> points_;
  std::vector<GiTraits> traits_;
  std::vector<GiText> texts_;
  std::vector<int32_t> loopCounts_;
  std::vector<GiPolylineExtra> polylineExtras_;
  std::vector<GiFrame> frames_;
  std::vector<GiEntity> entities_;
  std::vector<KvGeMatrix3d> transforms_;  // the products of the pushed transforms
  int32_t frame_ = -1;
  std::vector<KvDbObjectId> drawing_;  // the drawables being drawn, outermost first
  bool reported_ = false;  // the current top-level drawable's drop was reported
  int64_t calls_ = 0, drawables_ = 0;
  int64_t dropped_ = 0;
  bool stopped_ = false;
  bool capped_ = false;  // stopped for the most calls, drawables or vertices
  mutable bool askedForPixels_ = false;
};

}  // namespace kovex
