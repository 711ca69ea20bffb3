// Proxy graphics: an entity's world draw as a stream of commands that a
// reader without the entity's class draws in its place (written with the
// entities of modules' classes), and the drawing of such a stream kept with
// an entity the host does not model.
//
// The stream: uint32 byte count of the whole, uint32 count of commands, then
// each command as uint32 byte count (its own eight bytes included), uint32
// type and its data, padded to four bytes. Numbers are little-endian, points
// three doubles in world coordinates.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "entitydraw.h"
#include "internal.h"
#include "kovex/girecording.h"

namespace kovex {

namespace {

enum Command : uint32_t {
  kExtents = 1,
  kCircle = 2,
  kCircle3P = 3,
  kArc = 4,
  kArc3P = 5,
  kPolyline = 6,
  kPolygon = 7,
  kText = 10,
  kColor = 14,
  kLayer = 16,
  kLinetype = 18,
  kFill = 20,
  kTrueColor = 22,
  kLineWeight = 23,
  kLinetypeScale = 24,
  kUnicodeText = 36,
};

// Streams larger than this are neither written nor drawn.
constexpr size_t kMostBytes = size_t{1} << 28;
constexpr uint32_t kMostPoints = 1u << 24;

// Whether three points fix one circle through them: no two alike, not in a
// line (within the rounding of their coordinates).
bool FixACircle(const KvGePoint3d* p) {
  const KvGeVector3d a = p[1] - p[0], b = p[2] - p[0], c = p[2] - p[1];
  const double la = a.length(), lb = b.length(), lc = c.length();
  if (!(la > 0) || !(lb > 0) || !(lc > 0)) return false;
  return a.cross(b).length() > 1e-12 * la * lb;
}

class Encoder {
 public:
  void Begin(Command type) {
    start_ = bytes_.size();
    Put<uint32_t>(0);
    Put<uint32_t>(type);
    ++count_;
  }
  void End() {
    while (bytes_.size() % 4) bytes_.push_back(0);
    const auto size = static_cast<uint32_t>(bytes_.size() - start_);
    std::memcpy(bytes_.data() + start_, &size, 4);
  }
  template <typename T>
  void Put(T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes_.insert(bytes_.end(), raw, raw + sizeof(T));
  }
  void Point(const KvGePoint3d& p) {
    Put(p.x);
    Put(p.y);
    Put(p.z);
  }
  void Vector(const KvGeVector3d& v) {
    Put(v.x);
    Put(v.y);
    Put(v.z);
  }
  std::vector<uint8_t> Finish() {
    // Sized once and filled in place: the head, then the commands.
    std::vector<uint8_t> whole(bytes_.size() + 8);
    const auto size = static_cast<uint32_t>(whole.size());
    std::memcpy(whole.data(), &size, 4);
    std::memcpy(whole.data() + 4, &count_, 4);
    std::copy(bytes_.begin(), bytes_.end(), whole.begin() + 8);
    return whole;
  }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  size_t start_ = 0;
  uint32_t count_ = 0;
};

// The colour as the stream's true-colour value: the method in the top byte.
uint32_t RawColour(const KvCmColor& colour) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(colour.method) & 0xFF) << 24) |
         (colour.method == KvCmColor::kByColor ? colour.rgb & 0xFFFFFF
                                                : static_cast<uint32_t>(static_cast<uint16_t>(colour.colorIndex())));
}

}  // namespace

std::vector<uint8_t> ProxyGraphicsOf(const KvDbEntity& entity, const std::map<KvDbObjectId, uint32_t>& layers,
                                     const std::map<KvDbObjectId, uint32_t>& linetypes) {
  KvDbEntity* opened = nullptr;
  if (kvdbOpenObject(opened, entity.objectId(), Kv::kForRead) != Kv::eOk) return {};
  GiOptions options;
  options.database = entity.database();
  options.reportDropped = false;
  options.regenType = kKvGiSaveWorldDrawForProxy;
  GiRecording recording(options);
  recording.drawEntity(*opened);
  opened->close();

  const auto& points = recording.points();
  if (recording.primitives().empty()) return {};
  Encoder out;
  // The extents of what it draws.
  KvGePoint3d low = points.front(), high = points.front();
  for (const KvGePoint3d& p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  out.Begin(kExtents);
  out.Point(low);
  out.Point(high);
  out.End();

  bool first = true;
  GiTraits last;
  for (const GiPrimitive& p : recording.primitives()) {
    if (out.size() > kMostBytes) return {};
    const GiTraits& t = recording.traitsOf(p);
    if (first || !(t.color == last.color)) {
      if (t.color.method == KvCmColor::kByColor) {
        out.Begin(kTrueColor);
        out.Put<uint32_t>(RawColour(t.color));
      } else {
        out.Begin(kColor);
        out.Put<uint32_t>(static_cast<uint32_t>(t.color.colorIndex()));
      }
      out.End();
    }
    if (first || t.layer != last.layer) {
      if (const auto found = layers.find(t.layer); found != layers.end()) {
        out.Begin(kLayer);
        out.Put<uint32_t>(found->second);
        out.End();
      }
    }
    if (first || t.lineType != last.lineType) {
      if (const auto found = linetypes.find(t.lineType); found != linetypes.end()) {
        out.Begin(kLinetype);
        out.Put<uint32_t>(found->second);
        out.End();
      }
    }
    if (first || t.lineWeight != last.lineWeight) {
      out.Begin(kLineWeight);
      out.Put<int32_t>(t.lineWeight);
      out.End();
    }
    // Other readers take the fill for the next shape only, so every filled
    // shape is preceded by its own; an unfilled one after a filled one says
    // so for readers that keep it.
    if (first || t.fill != last.fill || t.fill == kKvGiFillAlways) {
      out.Begin(kFill);
      out.Put<uint32_t>(t.fill == kKvGiFillAlways ? 1 : 0);
      out.End();
    }
    first = false;
    last = t;
    const KvGePoint3d* at = points.data() + p.first;
    switch (p.kind) {
      case GiKind::kCircle:
      case GiKind::kCircularArc:
        // Three points that fix no circle (a circle of no radius drawn as a
        // point, or points in a line) cannot be read back as three points by
        // other readers: a point goes as a circle of radius 0, points in a
        // line as the polyline through them.
        if (FixACircle(at)) {
          out.Begin(p.kind == GiKind::kCircle ? kCircle3P : kArc3P);
          for (int32_t i = 0; i < 3; ++i) out.Point(at[i]);
          if (p.kind == GiKind::kCircularArc) out.Put<uint32_t>(0);  // an open arc
        } else if (at[0] == at[1] && at[1] == at[2]) {
          out.Begin(kCircle);
          out.Point(at[0]);
          out.Put(0.0);
          out.Vector(KvGeVector3d::kZAxis());
        } else {
          out.Begin(kPolyline);
          out.Put<uint32_t>(3);
          for (int32_t i = 0; i < 3; ++i) out.Point(at[i]);
        }
        out.End();
        break;
      case GiKind::kPolyline:
      case GiKind::kPolygon: {
        // A point is a polyline of one point drawn twice.
        const uint32_t count = std::max<uint32_t>(p.count, 2);
        out.Begin(p.kind == GiKind::kPolygon && p.count > 2 ? kPolygon : kPolyline);
        out.Put<uint32_t>(count);
        for (uint32_t i = 0; i < count; ++i) out.Point(at[std::min(i, p.count - 1)]);
        out.End();
        break;
      }
      case GiKind::kPolyPolygon: {
        // Each loop a polygon of its own.
        uint32_t index = 0;
        for (uint32_t loop = 0; loop < p.loops; ++loop) {
          const auto n = static_cast<uint32_t>(recording.loopCounts()[p.extra + loop]);
          out.Begin(kPolygon);
          out.Put<uint32_t>(n);
          for (uint32_t i = 0; i < n; ++i) out.Point(at[index + i]);
          out.End();
          index += n;
        }
        break;
      }
      case GiKind::kText: {
        const GiText& text = recording.texts()[p.extra];
        const bool ascii = std::all_of(text.string.begin(), text.string.end(), [](char16_t c) { return c < 0x80; });
        out.Begin(ascii ? kText : kUnicodeText);
        out.Point(at[0]);
        out.Vector(text.normal);
        out.Vector(text.direction);
        out.Put(text.height);
        out.Put(text.widthFactor);
        out.Put(text.oblique);
        if (ascii) {
          for (char16_t c : text.string) out.Put<uint8_t>(static_cast<uint8_t>(c));
          out.Put<uint8_t>(0);
        } else {
          for (char16_t c : text.string) out.Put<uint16_t>(c);
          out.Put<uint16_t>(0);
        }
        out.End();
        break;
      }
    }
  }
  return out.Finish();
}

namespace {

class Decoder {
 public:
  Decoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <typename T>
  bool Get(T* value) {
    if (size_ - at_ < sizeof(T)) return false;
    std::memcpy(value, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Point(KvGePoint3d* p) { return Get(&p->x) && Get(&p->y) && Get(&p->z); }
  bool Vector(KvGeVector3d* v) { return Get(&v->x) && Get(&v->y) && Get(&v->z); }
  size_t left() const { return size_ - at_; }
  const uint8_t* here() const { return data_ + at_; }
  void skip(size_t n) { at_ += std::min(n, left()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

bool DrawProxyGraphics(const std::vector<uint8_t>& graphics, KvGiWorldDraw* draw,
                       const std::vector<KvDbObjectId>& layers, const std::vector<KvDbObjectId>& linetypes) {
  if (graphics.size() < 8 || graphics.size() > kMostBytes) return false;
  Decoder whole(graphics.data(), graphics.size());
  uint32_t total = 0, commands = 0;
  whole.Get(&total);
  whole.Get(&commands);
  KvGiGeometry& g = draw->geometry();
  KvGiSubEntityTraits& traits = draw->subEntityTraits();
  std::vector<KvGePoint3d> points;
  for (uint32_t c = 0; c < commands && whole.left() >= 8; ++c) {
    uint32_t size = 0, type = 0;
    whole.Get(&size);
    whole.Get(&type);
    if (size < 8 || size - 8 > whole.left()) return false;
    Decoder in(whole.here(), size - 8);
    whole.skip(size - 8);
    bool stop = false;
    switch (type) {
      case kCircle3P:
      case kArc3P: {
        KvGePoint3d p[3];
        if (!in.Point(&p[0]) || !in.Point(&p[1]) || !in.Point(&p[2])) return false;
        stop = type == kCircle3P ? g.circle(p[0], p[1], p[2]) : g.circularArc(p[0], p[1], p[2]);
        break;
      }
      case kCircle: {
        KvGePoint3d centre;
        double radius = 0;
        KvGeVector3d normal;
        if (!in.Point(&centre) || !in.Get(&radius) || !in.Vector(&normal)) return false;
        KvGeVector3d x = (std::fabs(normal.x) < 1.0 / 64 && std::fabs(normal.y) < 1.0 / 64 ? KvGeVector3d::kYAxis()
                                                                                           : KvGeVector3d::kZAxis())
                             .cross(normal)
                             .normal();
        const KvGeVector3d y = normal.normal().cross(x);
        stop = g.circle(centre + x * radius, centre + y * radius, centre - x * radius);
        break;
      }
      case kPolyline:
      case kPolygon: {
        uint32_t count = 0;
        if (!in.Get(&count) || count > kMostPoints || count > in.left() / 24) return false;
        points.resize(count);
        for (KvGePoint3d& p : points) in.Point(&p);
        stop = type == kPolygon ? g.polygon(static_cast<int32_t>(count), points.data())
                                : g.polyline(static_cast<int32_t>(count), points.data());
        break;
      }
      case kText:
      case kUnicodeText: {
        KvGePoint3d at;
        KvGeVector3d normal, direction;
        double height = 0, width = 1, oblique = 0;
        if (!in.Point(&at) || !in.Vector(&normal) || !in.Vector(&direction) || !in.Get(&height) || !in.Get(&width) ||
            !in.Get(&oblique))
          return false;
        std::u16string text;
        if (type == kText) {
          uint8_t c = 0;
          while (in.Get(&c) && c) text += static_cast<char16_t>(c);
        } else {
          uint16_t c = 0;
          while (in.Get(&c) && c) text += static_cast<char16_t>(c);
        }
        stop = g.text(at, normal, direction, height, width, oblique, text);
        break;
      }
      case kColor: {
        uint32_t index = 0;
        if (in.Get(&index)) traits.setColor(static_cast<int16_t>(index <= 256 ? index : 7));
        break;
      }
      case kTrueColor: {
        uint32_t raw = 0;
        if (!in.Get(&raw)) break;
        const uint32_t method = raw >> 24;
        if (method == KvCmColor::kByColor - 0)
          traits.setTrueColor(KvCmColor{KvCmColor::kByColor, 0, raw & 0xFFFFFF});
        else if ((raw & 0xFFFF) <= 256)
          traits.setColor(static_cast<int16_t>(raw & 0xFFFF));
        break;
      }
      case kLayer: {
        uint32_t index = 0;
        if (in.Get(&index) && index < layers.size()) traits.setLayer(layers[index]);
        break;
      }
      case kLinetype: {
        uint32_t index = 0;
        if (in.Get(&index) && index < linetypes.size()) traits.setLineType(linetypes[index]);
        break;
      }
      case kLineWeight: {
        int32_t weight = 0;
        if (in.Get(&weight)) traits.setLineWeight(weight);
        break;
      }
      case kFill: {
        uint32_t fill = 0;
        if (in.Get(&fill)) traits.setFillType(fill ? kKvGiFillAlways : kKvGiFillNever);
        break;
      }
      default:
        break;  // what the host does not draw
    }
    if (stop) return true;
  }
  return true;
}

}  // namespace kovex
