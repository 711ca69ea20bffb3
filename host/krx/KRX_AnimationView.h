#pragma once
// The interactive drive of the click and bearing drives: a picked point
// becomes the target of the path's current drive step, steered as the value
// prompt asks (to the point, to a bearing, by an angle).
#include <cstdint>

#include "Slots.h"

// Drops the sections that the current drive step added: the path keeps its
// first `keptSections` sections. 1.
int32_t InteractiveDriveHandlerResetPath(PathHeader* path, int32_t keptSections);
// Drives the path's current step towards `picked`: `command` is the drive
// mode in and what the value prompt asks for out (1115 ends the drive with a
// line pick), `direction` is the direction of travel in and out, `section`
// the section driven (none when the point lies at the path's end). 1, or -1
// without a path or a point.
int32_t InteractiveDriveHandler(PathHeader* path, int32_t* command, int32_t* direction, const sPoint* picked,
                                PathSection** section);

struct AnimationCamera;

// Animation views and cameras. Views are kept in the drawing settings'
// list: id -1 the base view (the view before the animation), -2 the default
// animation view, 1, 2 ... views the user made. Camera distances are metres
// (times the path's drawing-unit factor x 1,000,000 in the drawing), lenses
// millimetres.

// Fills `view` as the camera at `camera` looking at `target` through the
// lens: direction, up vector, height and width (35 and 26 mm frames),
// centre, twist 0, the base view's clipping and last value, flags 4 and 8
// (and 1 when the settings ask for perspective) and the settings' image
// style. False, leaving the view as it was, for a lens not above 0, a value
// that is not finite or a camera at its target.
bool SetUpCameraView(AnimationView* view, const sPoint& camera, const sPoint& target, double lens,
                     const DrawingSettings* settings);
// Whether two views show the same: both missing match, one missing does
// not; else every field from the flags to the last view value must agree.
bool ViewsMatch(const AnimationView* a, const AnimationView* b);
// The stored view of the id, or null.
AnimationView* FindAnimationView(const DrawingSettings* settings, int32_t id);

int32_t _impSaveBaseAndCalculateDefaultViewValues();
int32_t _impRestoreBaseView();
AnimationView* _impViewExists();
int32_t _impSetDriversEyeView(PathHeader* path, PathPoint* point, int32_t argument, double lookAhead);
int32_t _impSetCameraView(PathHeader* path, PathPoint* point, int32_t argument, double value,
                          AnimationCamera* camera);
int32_t _impSetCameraViewForVisibility(const CorvaldVisibility* visibility, DrawingSettings* settings);
int32_t _impSetAnimationView(AnimationView* view);
AnimationView* _impNewAnimationView(const char16_t* name);
int32_t _impCalculateDefaultViewValues(double targetHeight);
