#pragma once
// How the host draws the entities of its database: an entity as a drawable
// (its traits, then its world and viewport draws), the drawing of the host's
// own entity kinds, and the entities of a block in draw order.
#include <vector>

#include "kovex/girecording.h"

namespace kovex {

// An entity seen as a drawable. The entity must stay open while it is drawn.
class EntityDrawable final : public KvGiDrawable {
 public:
  explicit EntityDrawable(KvDbEntity& entity) : entity_(entity) {}
  uint32_t setAttributes(KvGiSubEntityTraits* traits) override;
  bool worldDraw(KvGiWorldDraw* draw) override { return entity_.worldDraw(draw); }
  void viewportDraw(KvGiViewportDraw* draw) override { entity_.viewportDraw(draw); }
  KvDbObjectId drawableId() const override { return entity_.objectId(); }

 private:
  KvDbEntity& entity_;
};

// The graphics of the host's entity kinds (the world draw of a kind that
// does not draw itself); true: nothing is view-dependent.
bool DrawHostKind(KvDbEntity& entity, KvGiWorldDraw* draw);

// The entities of a block in draw order: the block's order, then its
// draw-order table when it has one.
std::vector<KvDbObjectId> DrawOrder(const KvDbObjectId& blockId);

// The extents of what the drawing's model space draws (the empty extents of
// drawing files, +1e20 to -1e20, when it draws nothing).
void ModelSpaceExtents(KvDbDatabase& database, KvGePoint3d* low, KvGePoint3d* high);

// Whether a layer shows: neither off nor frozen (a missing layer shows).
bool LayerShows(const KvDbObjectId& layer);

}  // namespace kovex
