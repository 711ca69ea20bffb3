#pragma once
// The host's view as the engine and the commands see it: reading the current
// view into an animation view and setting one back, keeping the active
// viewport's visual style across view changes, zooming, panning and turning
// the view (also to follow a driven vehicle) and the drawing's extents.
#include <cstdint>

#include "Slots.h"

// Zoom, pan and rotation of the current view: mode 1 turns the view by
// `value` (with a path and 0: the vehicle points up the screen), 2 pans to
// the vehicle, 3 zooms by the factor `value`, 5 resets the twist; every mode
// sets one undo mark. 1.
int32_t _impZoom(int32_t mode, double value, PathHeader* path);

// The current view into `view` (the aspect ratio is kept for restores).
// 1; -1 without a view.
int32_t _impGetCADView(double aspectRatio, AnimationView* view);
// Makes the animation view the current view. 1; -1 without a view.
int32_t ChangeCADView(const AnimationView* view);

// Keeps (puts back) the visual style of the active viewport. 1.
int32_t _impSaveCADSActualViewSettings();
int32_t _impRestoreCADSActualViewSettings();

// The drawing's stored extents. 1; -1 without a database.
int32_t _impGetDrawingExtents(DrawingSettings* settings, sPoint* mins, sPoint* maxs);

// Image styles of an animation view and the host's visual-style types.
int32_t ImageStyleOfVisualStyleType(int32_t type);
int32_t VisualStyleTypeOfImageStyle(int32_t imageStyle);
