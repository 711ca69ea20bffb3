#pragma once
// Drawables for the graphics tests: a shape that draws through a function in
// its world draw (or, as the engine's custom entities do outside explode and
// proxy graphics, only in its viewport draw), and a block reference that
// draws other drawables under its transform.
#include <functional>
#include <string>
#include <vector>

#include "kovex/kvgi.h"

namespace gi_test {

struct Shape : KvGiDrawable {
  using Body = std::function<void(KvGiCommonDraw&)>;
  Body body;
  KvCmColor colour = KvCmColor::fromIndex(7);
  KvDbObjectId layer, lineType;
  double lineTypeScale = 1;
  int32_t lineWeight = kKvGiLineWeightByDefault;
  uint32_t flags = kKvGiDrawableNone;
  bool viewDependent = false;  // draws in its viewport draw outside regeneration types 5 and 6
  KvDbObjectId id;
  std::vector<std::string> calls;  // "world", "viewport" in the order received

  explicit Shape(Body b = {}) : body(std::move(b)) {}
  uint32_t setAttributes(KvGiSubEntityTraits* traits) override {
    traits->setTrueColor(colour);
    traits->setLayer(layer);
    traits->setLineType(lineType);
    traits->setLineTypeScale(lineTypeScale);
    traits->setLineWeight(lineWeight);
    return flags;
  }
  bool worldDraw(KvGiWorldDraw* draw) override {
    calls.push_back("world");
    if (viewDependent && draw->regenType() != kKvGiForExplode && draw->regenType() != kKvGiSaveWorldDrawForProxy)
      return false;
    if (body) body(*draw);
    return true;
  }
  void viewportDraw(KvGiViewportDraw* draw) override {
    calls.push_back("viewport");
    if (body) body(*draw);
  }
  KvDbObjectId drawableId() const override { return id; }
};

// Draws its drawables under a transform, as a block reference draws its
// block's entities.
struct Insert : Shape {
  KvGeMatrix3d transform;
  std::vector<KvGiDrawable*> inner;
  Insert() {
    body = [this](KvGiCommonDraw& draw) {
      draw.geometry().pushModelTransform(transform);
      for (KvGiDrawable* d : inner)
        if (draw.geometry().draw(d)) break;
      draw.geometry().popModelTransform();
    };
  }
};

// An id of a database that is no longer there (for traits and names).
inline KvDbObjectId Id(uint64_t handle) { return KvDbObjectId{0xD0, handle}; }

}  // namespace gi_test
