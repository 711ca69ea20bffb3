#pragma once
// A unit's 3D body cut into slices along its length: the plan outline gives
// each slice its lateral extent, the side elevation its height extent, and
// runs of equal slices become quadrilateral faces. The clearance analysis
// and the animation's vehicle model both build their bodies this way, each
// handing the faces to its own sink.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "DoFuncData.h"
#include "lib_geom.h"
#include "sPoint.h"

inline constexpr int32_t kMinBodySlices = 32;
inline constexpr int32_t kMaxBodySlices = 8192;

// Face kinds of a body.
inline constexpr int16_t kBodyFaceRear = 1;
inline constexpr int16_t kBodyFaceFront = 2;
inline constexpr int16_t kBodyFaceLeft = 3;
inline constexpr int16_t kBodyFaceRight = 4;
inline constexpr int16_t kBodyFaceTop = 5;
inline constexpr int16_t kBodyFaceBottom = 6;

// The slice count of a body of that length (drawing units) at the scale
// (drawing units per stored unit): doubled from 32 while a slice would be
// wider than 25 mm, at most 8,192; a longer body keeps the cap and wider
// slices. A length that is not finite gives the first count.
inline int32_t BodySliceCount(double length, double scale) {
  int32_t count = kMinBodySlices;
  if (!std::isfinite(length)) return count;
  while (count < kMaxBodySlices && length / count > 25000.0 * scale) count *= 2;
  return count;
}

class BodySlices {
 public:
  struct Slice {
    double X;
    int32_t MaxYStamp, MinYStamp;
    double MinY, MaxY;
    int32_t MaxZStamp, MinZStamp;
    double MinZ, MaxZ;
  };

  // Slices from minX to maxX, the first at minX and the last at maxX.
  BodySlices(double minX, double maxX, double scale) : minX_(minX) {
    const int32_t count = BodySliceCount(maxX - minX, scale);
    width_ = (maxX - minX) / (count - 1);
    half_ = width_ / 2;
    slices_.assign(static_cast<size_t>(count), Slice{});
    for (int32_t k = 0; k < count; ++k) slices_[static_cast<size_t>(k)].X = minX + k * width_;
  }

  // A straight piece of the plan outline (`plan`) or of the side elevation
  // (its y the height above the ground): every slice it crosses takes its
  // value there into its extent.
  void AddSegment(const sPoint& p0, const sPoint& q0, bool plan) {
    ++stamp_;
    const sPoint& p = p0.x <= q0.x ? p0 : q0;
    const sPoint& q = p0.x <= q0.x ? q0 : p0;
    auto take = [&](Slice& s, double v) {
      int32_t& minStamp = plan ? s.MinYStamp : s.MinZStamp;
      int32_t& maxStamp = plan ? s.MaxYStamp : s.MaxZStamp;
      double& low = plan ? s.MinY : s.MinZ;
      double& high = plan ? s.MaxY : s.MaxZ;
      if (!minStamp || low > v) {
        low = v;
        minStamp = stamp_;
      }
      if (!maxStamp || high < v) {
        high = v;
        maxStamp = stamp_;
      }
    };
    const int32_t first = IndexOf(p.x);
    const int32_t last = IndexOf(q.x);
    if (first == last) {
      take(slices_[static_cast<size_t>(first)], p.y);
      take(slices_[static_cast<size_t>(first)], q.y);
      return;
    }
    for (int32_t k = first; k <= last; ++k) {
      Slice& s = slices_[static_cast<size_t>(k)];
      double v = 0;
      if (YOnLineGivenX(&p, &q, s.X, &v) != 1) v = std::fabs(s.X - p.x) <= std::fabs(s.X - q.x) ? p.y : q.y;
      take(s, v);
    }
  }

  // A drawn primitive of an outline: arcs in steps of at most pi/16, circles
  // in 32 steps, polylines piece by piece; other primitives add nothing.
  void AddPrimitive(const DoFuncData& context, int32_t kind, bool plan) {
    auto add = [&](const sPoint& p, const sPoint& q) { AddSegment(p, q, plan); };
    switch (kind) {
      case kPrimitiveArc: {
        const double sweep = ClockWiseAngleBetween(context.ArcStartAngle, context.ArcEndAngle);
        const int32_t n = 2 + static_cast<int32_t>(std::floor(32 * sweep / kTwoPi));
        sPoint previous;
        VectorEnd(&context.ArcCentre, context.ArcRadius, context.ArcStartAngle, &previous);
        for (int32_t k = 1; k < n; ++k) {
          sPoint next;
          VectorEnd(&context.ArcCentre, context.ArcRadius, context.ArcStartAngle + sweep * k / (n - 1), &next);
          add(previous, next);
          previous = next;
        }
        break;
      }
      case kPrimitiveCircle: {
        sPoint previous;
        VectorEnd(&context.CircleCentre, context.CircleRadius, 0, &previous);
        for (int32_t k = 1; k <= 32; ++k) {
          sPoint next;
          VectorEnd(&context.CircleCentre, context.CircleRadius, kTwoPi * k / 32, &next);
          add(previous, next);
          previous = next;
        }
        break;
      }
      case kPrimitivePolyline: {
        const sPLine* line = context.PolyLine;
        if (!line || !line->FirstVertex) break;
        for (const sPLineVertex* v = line->FirstVertex; v->Next; v = v->Next) add(v->Point, v->Next->Point);
        if ((line->Closed || context.Closed) && line->FirstVertex != line->LastVertex)
          add(line->LastVertex->Point, line->FirstVertex->Point);
        break;
      }
      default: break;
    }
  }

  // Drops the slices no plan outline reached, then walks the rest: the rear
  // end face, the side, top and bottom faces of every run of slices whose
  // extents come from the same outline pieces, and the front end face. Each
  // face goes to emit(kind, corners) with four corners (x along the unit, y
  // across it, z the height).
  template <typename Emit>
  void WalkFaces(Emit&& emit) {
    DropUnreached();
    if (slices_.empty()) return;
    EmitEnd(emit, kBodyFaceRear, slices_.front());
    const size_t last = slices_.size() - 1;
    size_t c = 0, ended = 0;
    for (size_t j = 0; j <= last; ++j) {
      if (j != last && SameStamps(slices_[j], slices_[c])) continue;
      // A run of one slice has no length: it gets no side faces of its own.
      if (j != 0 && c != j - 1) EmitSides(emit, slices_[c], slices_[j - 1]);
      if (j != 0) c = j - 1;
      if (c != j) EmitSides(emit, slices_[c], slices_[j]);
      ended = j;
      c = j;
    }
    EmitEnd(emit, kBodyFaceFront, slices_[ended]);
  }

  // The slices where the body's contour changes, rear to front: the first,
  // the last, and the two ends of every run of equal slices. Slices no plan
  // outline reached are dropped first.
  std::vector<Slice> Contour() {
    DropUnreached();
    std::vector<Slice> kept;
    for (size_t j = 0; j < slices_.size(); ++j) {
      const bool end = j == 0 || j + 1 == slices_.size() || !SameStamps(slices_[j], slices_[j - 1]) ||
                       !SameStamps(slices_[j], slices_[j + 1]);
      if (end) kept.push_back(slices_[j]);
    }
    return kept;
  }

  // Gives the slices the side elevation never reached the heights from
  // low to high.
  void FillMissingHeights(double low, double high) {
    for (Slice& s : slices_)
      if (!s.MinZStamp && !s.MaxZStamp) {
        s.MinZ = low;
        s.MaxZ = high;
      }
  }

  const std::vector<Slice>& Slices() const { return slices_; }

 private:
  static bool SameStamps(const Slice& a, const Slice& b) {
    return a.MaxYStamp == b.MaxYStamp && a.MinYStamp == b.MinYStamp && a.MaxZStamp == b.MaxZStamp &&
           a.MinZStamp == b.MinZStamp;
  }
  void DropUnreached() {
    std::erase_if(slices_, [](const Slice& s) { return !s.MaxYStamp && !s.MinYStamp && s.MinY == 0; });
  }
  int32_t IndexOf(double x) const {
    // The slice whose x lies in [x - half, x + half): a tie goes to the lower.
    if (!(width_ > 0)) return 0;
    const double k = std::ceil((x - half_ - minX_) / width_);
    return static_cast<int32_t>(std::clamp(k, 0.0, static_cast<double>(slices_.size() - 1)));
  }
  template <typename Emit>
  static void EmitEnd(Emit& emit, int16_t kind, const Slice& s) {
    const sPoint corners[4] = {{s.X, s.MinY, s.MinZ}, {s.X, s.MinY, s.MaxZ}, {s.X, s.MaxY, s.MaxZ}, {s.X, s.MaxY, s.MinZ}};
    emit(kind, corners);
  }
  template <typename Emit>
  static void EmitSides(Emit& emit, const Slice& a, const Slice& b) {
    const sPoint right[4] = {{a.X, a.MinY, a.MinZ}, {a.X, a.MinY, a.MaxZ}, {b.X, b.MinY, b.MaxZ}, {b.X, b.MinY, b.MinZ}};
    const sPoint left[4] = {{a.X, a.MaxY, a.MinZ}, {a.X, a.MaxY, a.MaxZ}, {b.X, b.MaxY, b.MaxZ}, {b.X, b.MaxY, b.MinZ}};
    const sPoint bottom[4] = {{a.X, a.MinY, a.MinZ}, {a.X, a.MaxY, a.MinZ}, {b.X, b.MaxY, b.MinZ}, {b.X, b.MinY, b.MinZ}};
    const sPoint top[4] = {{a.X, a.MinY, a.MaxZ}, {a.X, a.MaxY, a.MaxZ}, {b.X, b.MaxY, b.MaxZ}, {b.X, b.MinY, b.MaxZ}};
    emit(kBodyFaceRight, right);
    emit(kBodyFaceLeft, left);
    emit(kBodyFaceBottom, bottom);
    emit(kBodyFaceTop, top);
  }

  std::vector<Slice> slices_;
  double minX_, width_ = 0, half_ = 0;
  int32_t stamp_ = 0;
};
