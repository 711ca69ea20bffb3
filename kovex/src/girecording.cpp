// The recording of drawn primitives, the host's draw driver and the canonical
// text of a recording.
#include "kovex/girecording.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "kovex/kved.h"
#include "platform/text.h"

namespace kovex {

// Handed to a drawable's worldDraw. It keeps no state of its own: the recording itself serves as
// traits, geometry and context, so whatever the drawable sets or draws lands there directly.
class GiRecording::World final : public KvGiWorldDraw {
 public:
  explicit World(GiRecording& r) : r_(r) {}
  KvGiRegenType regenType() const override { return r_.options_.regenType; }
  // Lets a long-running drawable ask whether to give up; it turns true as soon as a limit stops
  // the recording.
  bool regenAbort() const override { return r_.stopped_; }
  bool isDragging() const override { return r_.options_.dragging; }
  KvGiSubEntityTraits& subEntityTraits() override { return r_; }
  KvGiGeometry& geometry() override { return r_; }
  KvGiContext* context() override { return &r_; }

 private:
  GiRecording& r_;
};

// The counterpart for viewportDraw, which DrawOne calls when worldDraw returned false. It differs
// in also offering a viewport, again the recording itself.
class GiRecording::Viewport final : public KvGiViewportDraw {
 public:
  explicit Viewport(GiRecording& r) : r_(r) {}
  KvGiRegenType regenType() const override { return r_.options_.regenType; }
  bool regenAbort() const override { return r_.stopped_; }
  bool isDragging() const override { return r_.options_.dragging; }
  KvGiSubEntityTraits& subEntityTraits() override { return r_; }
  KvGiGeometry& geometry() override { return r_; }
  KvGiContext* context() override { return &r_; }
  KvGiViewport& viewport() override { return r_; }

 private:
  GiRecording& r_;
};

// Both adapters keep a reference to this object, so a recording must stay at its address while
// they are in use. Their constructors merely store it.
GiRecording::GiRecording(GiOptions options)
    : options_(options), world_(std::make_unique<World>(*this)), viewport_(std::make_unique<Viewport>(*this)) {}
// Defined here because destroying the two adapters needs their complete types.
GiRecording::~GiRecording() = default;

KvGiWorldDraw& GiRecording::worldDraw() { return *world_; }
KvGiViewportDraw& GiRecording::viewportDraw() { return *viewport_; }

// Empties the recording for another run but keeps the options and the accept and nameOf callbacks.
// Primitives refer to the other arrays by index, so these must be cleared together.
void GiRecording::clear() {
  primitives_.clear();
  points_.clear();
  traits_.clear();
  texts_.clear();
  loopCounts_.clear();
  polylineExtras_.clear();
  frames_.clear();
  entities_.clear();
  transforms_.clear();
  drawing_.clear();
  current_ = GiTraits{};
  currentRecorded_ = false;
  frame_ = -1;
  reported_ = false;
  calls_ = drawables_ = 0;
  dropped_ = 0;
  stopped_ = capped_ = false;
  askedForPixels_ = false;
}

// ---------------------------------------------------------------------------
// The draw driver

bool GiRecording::drawEntity(KvGiDrawable& drawable) {
  // Opens the entity's range of primitives at the present end of the list; the end is filled in
  // after drawing. Nested drawables add to the same range.
  entities_.push_back({drawable.drawableId(), static_cast<uint32_t>(primitives_.size()), 0, 0});
  // An index survives growth of the vector, where a reference might not.
  const size_t index = entities_.size() - 1;
  // Allows one message about dropped primitives per entity.
  reported_ = false;
  DrawOne(drawable);
  entities_[index].endPrimitive = static_cast<uint32_t>(primitives_.size());
  // True means go on, the opposite sense of draw and the geometry calls, where true means stop.
  return !stopped_;
}

// Runs one drawable, nested or not: default traits, setAttributes, the accept filter, worldDraw
// and, if that returns false, viewportDraw. Traits and transform depth are put back afterwards, so
// a drawable cannot affect its siblings.
bool GiRecording::DrawOne(KvGiDrawable& drawable) {
  // Nested drawables count too, so a block that contains itself also runs into the limit. With a
  // limit of 1000 the 1001st is not drawn.
  if (++drawables_ > options_.mostDrawables) Cap(options_.mostDrawables, u"entities, blocks within blocks counted");
  if (stopped_) return false;
  const GiTraits saved = current_;
  const size_t transformDepth = transforms_.size();
  // The stack of drawables under way: draw reads the innermost from its back, Drop the outermost
  // from its front.
  drawing_.push_back(drawable.drawableId());
  // A nested drawable starts from default traits, not those of the one around it; draw has noted
  // the outer ones in a frame.
  current_ = GiTraits{};
  currentRecorded_ = false;
  const uint32_t flags = drawable.setAttributes(this);
  // The filter runs after setAttributes, so it sees the traits the drawable gave itself. An unset
  // filter accepts.
  const bool accepted = !(flags & kKvGiDrawableInvisible) && (!accept || accept(drawable, current_));
  // stopped_ is tested again after worldDraw, which may itself have reached a limit.
  if (accepted && !stopped_ && !drawable.worldDraw(world_.get()) && !stopped_) drawable.viewportDraw(viewport_.get());
  drawing_.pop_back();
  // A drawable that left transforms pushed does not move what follows it.
  transforms_.resize(transformDepth);
  current_ = saved;
  // The last entry of traits_ may now belong to the nested drawable, so the restored traits must
  // be looked up again before the next primitive.
  currentRecorded_ = false;
  return !stopped_;
}

// Called by drawables to draw others inside themselves. Null draws nothing, and a call while
// nothing is being drawn is handled as an entity of its own.
bool GiRecording::draw(KvGiDrawable* drawable) {
  if (!drawable) return stopped_;
  if (drawing_.empty()) return !drawEntity(*drawable);
  // The frame notes the outer traits, the enclosing frame and the outer drawable. It must be made
  // before DrawOne replaces the current traits. Frames form a chain: a block in a block gives
  // frame 0 with parent -1 and frame 1 with parent 0.
  frames_.push_back({TraitsIndex(), frame_, drawing_.back()});
  const int32_t outer = frame_;
  frame_ = static_cast<int32_t>(frames_.size() - 1);
  DrawOne(*drawable);
  // What the outer drawable draws next belongs to its own frame again.
  frame_ = outer;
  return stopped_;
}

// ---------------------------------------------------------------------------
// Traits

uint32_t GiRecording::TraitsIndex() {
  // Traits are stored when a primitive or frame needs them, not when they are set. While
  // currentRecorded_ holds, the last entry of traits_ equals current_, so its index can be
  // returned.
  if (!currentRecorded_) {
    // Setting the same value again adds no entry, since the set is compared with the last one
    // stored.
    if (traits_.empty() || !(traits_.back() == current_)) traits_.push_back(current_);
    currentRecorded_ = true;
  }
  return static_cast<uint32_t>(traits_.size() - 1);
}

void GiRecording::setColor(int16_t index) {
  // What is no index colour draws as 7.
  current_.color = KvCmColor::fromIndex(index >= 0 && index <= 256 ? index : int16_t{7});
  // Each setter clears this flag; otherwise the next primitive would be filed under the traits
  // stored before the change.
  currentRecorded_ = false;
}
void GiRecording::setTrueColor(const KvCmColor& color) {
  current_.color = color;
  currentRecorded_ = false;
}
void GiRecording::setLayer(const KvDbObjectId& layer) {
  current_.layer = layer;
  currentRecorded_ = false;
}
void GiRecording::setLineType(const KvDbObjectId& lineType) {
  current_.lineType = lineType;
  currentRecorded_ = false;
}
void GiRecording::setLineTypeScale(double scale) {
  current_.lineTypeScale = scale;
  currentRecorded_ = false;
}
void GiRecording::setLineWeight(int32_t weight) {
  current_.lineWeight = weight;
  currentRecorded_ = false;
}
void GiRecording::setFillType(KvGiFillType type) {
  current_.fill = type;
  currentRecorded_ = false;
}
void GiRecording::setSelectionMarker(int64_t marker) {
  current_.marker = marker;
  currentRecorded_ = false;
}
// Derives an index from whatever colour is current, including one given through setTrueColor.
int16_t GiRecording::color() const { return kvcmIndexOf(current_.color); }
KvCmColor GiRecording::trueColor() const { return current_.color; }
KvDbObjectId GiRecording::layerId() const { return current_.layer; }
KvDbObjectId GiRecording::lineTypeId() const { return current_.lineType; }
double GiRecording::lineTypeScale() const { return current_.lineTypeScale; }
int32_t GiRecording::lineWeight() const { return current_.lineWeight; }
KvGiFillType GiRecording::fillType() const { return current_.fill; }

// ---------------------------------------------------------------------------
// Context and viewport

KvDbDatabase* GiRecording::database() const { return options_.database; }
bool GiRecording::isPlotGeneration() const { return options_.plotGeneration; }
bool GiRecording::isPostScriptOut() const { return options_.postScript; }

// The point is ignored: one scale holds everywhere. The flag remembers until clear that a drawable
// asked for it.
void GiRecording::getNumPixelsInUnitSquare(const KvGePoint3d&, KvGePoint2d& pixelArea, bool) const {
  askedForPixels_ = true;
  pixelArea = {options_.pixelsPerUnit, options_.pixelsPerUnit};
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

bool Finite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool Finite(const KvGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Opens each geometry call and counts it, even if nothing is then recorded. With stopAfter 5 the
// fifth call sets stopped_ but is still recorded, as the callers test capped_; with mostCalls 5
// the sixth caps the recording and is left out.
bool GiRecording::Call() {
  ++calls_;
  if (options_.stopAfter > 0 && calls_ >= options_.stopAfter) stopped_ = true;
  if (calls_ > options_.mostCalls) Cap(options_.mostCalls, u"primitives");
  return stopped_;
}

// Ends recording until clear. The first limit reached wins, so the message appears once.
void GiRecording::Cap(int64_t most, const char16_t* what) {
  if (capped_) return;
  capped_ = stopped_ = true;
  if (options_.reportDropped)
    kvutPrintf(u"The drawing draws more than the host draws at once (more than " +
               platform::Utf8ToUtf16(std::to_string(most)) + u" " + what + u"); what fits is drawn.\n");
}

KvGePoint3d GiRecording::ToWorld(const KvGePoint3d& p) const {
  return transforms_.empty() ? p : transforms_.back().apply(p);
}
KvGeVector3d GiRecording::ToWorld(const KvGeVector3d& v) const {
  return transforms_.empty() ? v : transforms_.back().apply(v);
}

// Copies the points and transforms them in place, all or none. False means either the vertex
// limit, with nothing added, or a coordinate that is not finite, with the points taken off again;
// Drop tells the two apart by capped_.
bool GiRecording::AppendPoints(const KvGePoint3d* points, int32_t count) {
  const size_t start = points_.size();
  // The sum is taken in 64 bits and tested before copying. With a limit of 100 and 98 held, a
  // circle's three points are refused as a whole.
  if (static_cast<int64_t>(start) + count > options_.mostVertices) {
    Cap(options_.mostVertices, u"vertices");
    return false;
  }
  points_.insert(points_.end(), points, points + count);
  KvGePoint3d* at = points_.data() + start;
  bool finite = true;
  if (transforms_.empty()) {
    for (int32_t i = 0; i < count; ++i) finite &= Finite(at[i]);
  } else {
    const KvGeMatrix3d& m = transforms_.back();
    for (int32_t i = 0; i < count; ++i) {
      at[i] = m.apply(at[i]);
      // Tested after the transform, because finite input can overflow in it.
      finite &= Finite(at[i]);
    }
  }
  if (!finite) points_.resize(start);
  return finite;
}

// Fills what the kinds have in common; the caller sets extra and loops where its kind uses them.
// The reference holds until the next primitive is added.
GiPrimitive& GiRecording::Add(GiKind kind, uint32_t first, uint32_t count) {
  GiPrimitive& p = primitives_.emplace_back();
  p.kind = kind;
  p.traits = TraitsIndex();
  p.frame = frame_;
  p.first = first;
  p.count = count;
  return p;
}

void GiRecording::Drop() {
  // A primitive past the bound of vertices is not one of bad coordinates.
  if (capped_) return;
  ++dropped_;
  // Outside an entity's drawing there is no entity to charge, so only the total grows.
  if (!entities_.empty() && !drawing_.empty()) ++entities_.back().dropped;
  if (reported_ || !options_.reportDropped) return;
  reported_ = true;
  // Names the outermost drawable, even when a nested one drew the primitive.
  const KvDbObjectId id = drawing_.empty() ? KvDbObjectId{} : drawing_.front();
  std::u16string who = u"A drawing";
  if (!id.isNull()) {
    char handle[32];
    std::snprintf(handle, sizeof handle, "%" PRIX64, id.handle);
    who = u"Entity " + platform::Utf8ToUtf16(handle);
  }
  kvutPrintf(who + u" drew a primitive whose coordinates are not finite numbers; it is left out.\n");
}

bool GiRecording::circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) {
  const bool stop = Call();
  // With recording off a call does no more than count towards the limits.
  if (!options_.record || capped_) return stop;
  const KvGePoint3d three[3] = {first, second, third};
  // Taken before the points are added, since it is the index of the first of them.
  const uint32_t start = static_cast<uint32_t>(points_.size());
  if (AppendPoints(three, 3))
    Add(GiKind::kCircle, start, 3);
  else
    Drop();
  return stop;
}

bool GiRecording::circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end) {
  const bool stop = Call();
  if (!options_.record || capped_) return stop;
  const KvGePoint3d three[3] = {start, point, end};
  const uint32_t first = static_cast<uint32_t>(points_.size());
  if (AppendPoints(three, 3))
    Add(GiKind::kCircularArc, first, 3);
  else
    Drop();
  return stop;
}

bool GiRecording::polyline(int32_t count, const KvGePoint3d* points, const KvGeVector3d* normal,
                           int64_t subEntityMarker) {
  const bool stop = Call();
  if (!options_.record || capped_) return stop;
  // Such a call has been counted, but it is neither recorded nor reported as dropped.
  if (count <= 0 || count > kMaxPoints || !points) return stop;
  KvGeVector3d worldNormal;
  if (normal) worldNormal = ToWorld(*normal).normal();
  const uint32_t first = static_cast<uint32_t>(points_.size());
  if (!AppendPoints(points, count) || (normal && !Finite(worldNormal))) {
    // The points may have been accepted while the normal was not, so they are removed here.
    points_.resize(first);
    Drop();
    // AppendPoints may have reached the vertex limit after stop was read, so capped_ is asked as
    // well.
    return stop || capped_;
  }
  GiPrimitive& p = Add(GiKind::kPolyline, first, static_cast<uint32_t>(count));
  // A plain polyline keeps extra at kNone, and dump then prints the default values.
  if (normal || subEntityMarker != -1) {
    p.extra = static_cast<uint32_t>(polylineExtras_.size());
    polylineExtras_.push_back({normal != nullptr, worldNormal, subEntityMarker});
  }
  return stop;
}

bool GiRecording::polygon(int32_t count, const KvGePoint3d* points) {
  const bool stop = Call();
  if (!options_.record || capped_) return stop;
  if (count <= 0 || count > kMaxPoints || !points) return stop;
  const uint32_t first = static_cast<uint32_t>(points_.size());
  if (AppendPoints(points, count))
    Add(GiKind::kPolygon, first, static_cast<uint32_t>(count));
  else
    Drop();
  return stop || capped_;
}

// Stores the loops' points one after another and their counts in loopCounts_. Counts 4 and 3 give
// one primitive of 7 points whose second loop starts at first + 4.
bool GiRecording::polyPolygon(int32_t loops, const int32_t* counts, const KvGePoint3d* points) {
  const bool stop = Call();
  if (!options_.record || capped_) return stop;
  if (loops <= 0 || loops > kMaxPoints || !counts || !points) return stop;
  int64_t total = 0;
  for (int32_t i = 0; i < loops; ++i) {
    // One empty loop refuses the whole primitive. The running total is checked at each step,
    // before any point is read.
    if (counts[i] <= 0) return stop;
    total += counts[i];
    if (total > kMaxPoints) return stop;
  }
  const uint32_t first = static_cast<uint32_t>(points_.size());
  if (!AppendPoints(points, static_cast<int32_t>(total))) {
    Drop();
    return stop || capped_;
  }
  GiPrimitive& p = Add(GiKind::kPolyPolygon, first, static_cast<uint32_t>(total));
  p.extra = static_cast<uint32_t>(loopCounts_.size());
  p.loops = static_cast<uint32_t>(loops);
  loopCounts_.insert(loopCounts_.end(), counts, counts + loops);
  return stop;
}

// Records a text by its position and folds the current transform into height, width factor and
// directions. Scaling x by 2 and y by 3 turns height 1 and factor 1 into height 3 and factor 2/3,
// so the width doubles.
bool GiRecording::text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                       double height, double widthFactor, double oblique, std::u16string_view string) {
  const bool stop = Call();
  if (!options_.record || capped_) return stop;
  GiText t;
  const KvGePoint3d at = ToWorld(position);
  t.direction = direction.normal();
  t.normal = normal.normal();
  t.height = height;
  t.widthFactor = widthFactor;
  t.oblique = oblique;
  if (!transforms_.empty()) {
    // The transform scales the text's height along its upright direction and
    // its width along its base line.
    const KvGeVector3d up = t.normal.cross(t.direction).normal();
    const KvGeVector3d along = ToWorld(t.direction), upright = ToWorld(up);
    const double scaleAlong = along.length(), scaleUp = upright.length();
    t.height = height * scaleUp;
    // A transform that flattens the upright direction leaves height 0; the factor is then kept to
    // avoid dividing by zero.
    if (scaleUp > 0) t.widthFactor = widthFactor * scaleAlong / scaleUp;
    t.direction = along.normal();
    // Rebuilt from the transformed axes, so a mirroring transform turns the normal round: along
    // (-1,0,0) and upright (0,1,0) give (0,0,-1).
    const KvGeVector3d turned = along.cross(upright).normal();
    if (turned.length() > 0) t.normal = turned;
  }
  // Texts do not go through AppendPoints, so they need their own test, which covers the derived
  // values too.
  if (!Finite(at) || !Finite(t.direction) || !Finite(t.normal) || !std::isfinite(t.height) ||
      !std::isfinite(t.widthFactor) || !std::isfinite(t.oblique)) {
    Drop();
    return stop;
  }
  t.string.assign(string);
  const uint32_t first = static_cast<uint32_t>(points_.size());
  points_.push_back(at);
  GiPrimitive& p = Add(GiKind::kText, first, 1);
  // The index is taken before the push, when the size equals the place the text will have.
  p.extra = static_cast<uint32_t>(texts_.size());
  texts_.push_back(std::move(t));
  return stop;
}

bool GiRecording::pushModelTransform(const KvGeMatrix3d& transform) {
  // Each entry is the product of all transforms below it and itself, so the last one alone leads
  // to world coordinates and a pop restores the one before.
  transforms_.push_back(transforms_.empty() ? transform : transforms_.back() * transform);
  return stopped_;
}

bool GiRecording::popModelTransform() {
  // A pop without a matching push is ignored.
  if (!transforms_.empty()) transforms_.pop_back();
  return stopped_;
}

// ---------------------------------------------------------------------------
// The canonical text

namespace {

std::string Number(double value) {
  double rounded = std::round(value * 1e6) / 1e6;
  if (rounded == 0) rounded = 0;  // no "-0"
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", rounded);
  std::string s = text;
  const size_t dot = s.find('.');
  if (dot != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    // Stripping stops at the dot, so 100.000000 becomes 100, not 1.
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string Point(const KvGePoint3d& p) { return "(" + Number(p.x) + "," + Number(p.y) + "," + Number(p.z) + ")"; }
std::string Vector(const KvGeVector3d& v) {
  return "(" + Number(v.x) + "," + Number(v.y) + "," + Number(v.z) + ")";
}

// Escapes quotes, backslashes and control bytes, so a text with a line break still fills one line
// of the dump; a tab becomes \x09. Bytes of multi-byte characters pass unchanged, for which the
// cast to unsigned char is needed where char is signed.
std::string Quoted(const std::u16string& text) {
  std::string out = "\"";
  for (const char c : platform::Utf16ToUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Colour(const KvCmColor& c) {
  switch (c.method) {
    case KvCmColor::kByLayer:
      return "ByLayer";
    case KvCmColor::kByBlock:
      return "ByBlock";
    case KvCmColor::kByColor: {
      const KvCmRgb rgb = kvcmRgb(c);
      return "rgb(" + std::to_string(rgb.red) + "," + std::to_string(rgb.green) + "," + std::to_string(rgb.blue) + ")";
    }
    default:
      return std::to_string(c.index);
  }
}

}  // namespace

// Writes one line per primitive in drawing order: its geometry, a bar, then its traits and the
// drawable it was nested in.
std::string GiRecording::dump() const {
  auto name = [this](const KvDbObjectId& id) -> std::string {
    // The host's callback comes first and is asked about null ids as well.
    if (nameOf) return platform::Utf16ToUtf8(nameOf(id));
    if (id.isNull()) return "none";
    // A record of a table of a database that is there: its name.
    KvDbSymbolTableRecord* record = nullptr;
    if (kvdbOpenObject(record, id, Kv::kForRead) == Kv::eOk) {
      // The name is copied out before the record is closed.
      const std::string named = platform::Utf16ToUtf8(record->getName());
      record->close();
      return named;
    }
    // An id that does not open as a table record is shown by its handle in hexadecimal.
    char text[32];
    std::snprintf(text, sizeof text, "#%" PRIX64, id.handle);
    return text;
  };
  std::string out;
  for (const GiPrimitive& p : primitives_) {
    const KvGePoint3d* at = points_.data() + p.first;
    switch (p.kind) {
      case GiKind::kCircularArc:
        out += "circularArc " + Point(at[0]) + " " + Point(at[1]) + " " + Point(at[2]);
        break;
      case GiKind::kCircle:
        out += "circle " + Point(at[0]) + " " + Point(at[1]) + " " + Point(at[2]);
        break;
      case GiKind::kPolyline:
      case GiKind::kPolygon:
        out += (p.kind == GiKind::kPolyline ? "polyline " : "polygon ") + std::to_string(p.count);
        for (uint32_t i = 0; i < p.count; ++i) out += " " + Point(at[i]);
        if (p.kind == GiKind::kPolyline) {
          const GiPolylineExtra given = p.extra == GiPrimitive::kNone ? GiPolylineExtra{} : polylineExtras_[p.extra];
          out += " normal=" + (given.hasNormal ? Vector(given.normal) : std::string("none")) +
                 " marker=" + std::to_string(given.marker);
        }
        break;
      case GiKind::kPolyPolygon: {
        out += "polyPolygon " + std::to_string(p.loops);
        // Runs on across the loops, because their points lie in one stretch: with counts 4 and 3
        // the second loop reads points 4 to 6.
        uint32_t index = 0;
        for (uint32_t loop = 0; loop < p.loops; ++loop) {
          const int32_t n = loopCounts_[p.extra + loop];
          out += " [" + std::to_string(n);
          for (int32_t i = 0; i < n; ++i) out += " " + Point(at[index++]);
          out += "]";
        }
        break;
      }
      case GiKind::kText: {
        const GiText& t = texts_[p.extra];
        out += "text " + Point(at[0]) + " normal=" + Vector(t.normal) + " direction=" + Vector(t.direction) +
               " height=" + Number(t.height) + " width=" + Number(t.widthFactor) + " oblique=" + Number(t.oblique) +
               " " + Quoted(t.string);
        break;
      }
    }
    const GiTraits& t = traits_[p.traits];
    out += " | layer=" + name(t.layer) + " colour=" + Colour(t.color) + " linetype=" + name(t.lineType) +
           " ltscale=" + Number(t.lineTypeScale) + " lineweight=" + std::to_string(t.lineWeight) +
           " fill=" + (t.fill == kKvGiFillAlways ? "always" : "never") + " marker=" + std::to_string(t.marker);
    // Names the immediate outer drawable, not the whole chain of frames.
    if (p.frame >= 0) out += " in=" + name(frames_[p.frame].outer);
    out += "\n";
  }
  return out;
}

}  // namespace kovex
