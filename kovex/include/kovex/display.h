#pragma once
// The host's display: what each entity last drew on the screen, redrawn when
// it is marked modified and the display is flushed, or when the drawing is
// regenerated; hit tests against it; the drawing of a jig's entity while it
// is dragged; the drawing of grips.
//
// Every redraw of an entity is counted, so that callers can tell how often an
// entity was drawn.
#include <cstdint>
#include <vector>

#include "kovex/girecording.h"

namespace kovex {

struct DisplayCounters {
  int64_t regenerations = 0;  // whole drawings redrawn
  int64_t flushes = 0;        // flushes of the queue of modified entities
  int64_t updates = 0;        // display updates (kvedUpdateDisplay)
  int64_t entityDraws = 0;    // entities drawn for the display
};
KOVEX_API const DisplayCounters& DisplayCounts();
// How often the display drew the entity.
KOVEX_API int64_t EntityDrawCount(const KvDbObjectId& id);
// Forgets every entity's graphics and the counts.
KOVEX_API void ResetDisplay();

// The screen: its size in pixels; the view's height in drawing units is the
// working drawing's active viewport's ("VIEWSIZE").
struct ScreenSize {
  int32_t width = 1600, height = 1000;
};
KOVEX_API ScreenSize Screen();
KOVEX_API void SetScreen(ScreenSize size);
// Pixels per drawing unit of the current view: the screen's height over the
// view's height.
KOVEX_API double ViewPixelsPerUnit(KvDbDatabase* database);

// Queues an entity to be redrawn by the next flush (once, however often it
// is queued).
KOVEX_API void QueueGraphicsModified(const KvDbObjectId& id);
KOVEX_API bool IsQueuedForRedraw(const KvDbObjectId& id);
// Redraws each queued entity once; an entity open for write stays queued.
// The number redrawn.
KOVEX_API int32_t FlushDisplay();
// Redraws every entity of the drawing's model and paper space once, and sets
// the drawing's extents (EXTMIN, EXTMAX) from what model space draws.
KOVEX_API void RegenerateDisplay(KvDbDatabase* database);
// Redraws one entity at once (it leaves the queue).
KOVEX_API void DrawEntityNow(KvDbEntity& entity);
// What the entity drew when the display last drew it (null: not drawn yet).
KOVEX_API const GiRecording* EntityGraphics(const KvDbObjectId& id);

// Hit tests: the distance seen from above from a point to what an entity of
// the display draws (infinity when it draws nothing), drawing it first when
// the display has not; the entities of the drawing's current space within
// `tolerance` of the point, the topmost (last drawn) first.
KOVEX_API double DistanceToEntity(const KvDbObjectId& id, const KvGePoint3d& point);
KOVEX_API std::vector<KvDbObjectId> EntitiesNear(KvDbDatabase* database, const KvGePoint3d& point, double tolerance);
// The box of what an entity of the display draws, seen from above, drawing
// it first when the display has not; false when it draws nothing.
KOVEX_API bool EntityExtents(const KvDbObjectId& id, KvGePoint2d* low, KvGePoint2d* high);
// The box in three dimensions of what an open entity draws, drawn now (not
// the display's last graphics), in the coordinates of the block that holds
// it; false when it draws nothing.
KOVEX_API bool EntityGeomExtents(KvDbEntity& entity, KvGePoint3d* low, KvGePoint3d* high);

// A jig's entity drawn while it is dragged: dragging, with the pixels per
// unit of the current view. The capture is kept until the next one.
KOVEX_API const GiRecording& CaptureDrag(KvDbEntity& entity);
KOVEX_API const GiRecording& LastCapture();

// Draws a grip through its draw callback into a recording (nothing when it
// has none); false when it has none.
KOVEX_API bool DrawGrip(KvDbGripData* grip, const KvDbObjectId& entity, double gripSize, GiRecording& into);

}  // namespace kovex
