#pragma once
// Turning-template insertion: the user drags the extents of a template page
// (a block of the internal drawing) to its place in the host drawing; the
// page's entities become a new host block definition under a free name, and
// one reference to it is inserted at the chosen point.
#include <cstdint>

#include "Slots.h"
#include "kovex/kvdbents.h"
#include "kovex/kved.h"

// The host colour of an internal entity's RGB (red in the low byte): the
// index of the nearest host pen when that pen's colour is the RGB exactly,
// else the RGB as a true colour.
KvCmColor HostColourOfRgb(int32_t rgb);

// The host entity of an internal entity, coloured by HostColourOfRgb; null
// for an entity that has no host counterpart (an ellipse, an empty text,
// containers and inserts). Not in any database.
KvDbEntity* HostEntityOf(const void* internalEntity);

// The drag of a template page's extents.
class swpaTemplateInsertJig : public KvEdJig {
 public:
  ~swpaTemplateInsertJig() override;
  DragStatus sampler() override;
  bool update() override;
  KvDbEntity* entity() const override;

  // Drags the block's extents; 1 with the chosen point in `insertPoint`, 0
  // when the drag ends any other way.
  int32_t Acquire(DwgEntityBlock* block, sPoint* insertPoint);
  // The first half of Acquire: the points at the block's origin and the
  // preview round its extents (false without a block).
  bool Prepare(DwgEntityBlock* block);
  void DropPreview();

  int32_t Cursor = 0;
  int32_t Controls = 138;
  KvDbPolyline* Preview = nullptr;
  KvGePoint3d Current{};
  KvGePoint3d Last{};
};

// Slot 490: drags the template page and inserts it as a host block. 1
// inserted, 0 cancelled, -1 when no block name is free, the block table
// cannot be written or refuses the definition. `dontDeleteDwg` is left as it
// is: the caller keeps and frees the internal drawing.
int32_t _impInsertTemplateDwgBlockIntoDrawing(DwgEntityBlock* block, int32_t* dontDeleteDwg);
