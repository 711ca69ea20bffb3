#pragma once
// The 3D model of a path's vehicle for an animation: a block for each unit's
// body and each wheel kind, and block references of them moved from frame to
// frame along the path's points; the frame transaction, the layers the
// animation shows, and the animation's own layer.
#include <cstdint>
#include <string>

#include "Slots.h"

// The default wheel block name of an axle's wheel kind.
const char16_t* DefaultWheelBlockName(int32_t wheelKind);
// The animation layer's name: the settings' name without the characters a
// layer name cannot hold.
std::u16string AnimationLayerNameOf(const char16_t* name);

int32_t _impDrop3dAnimatedPath(PathHeader* path);
int32_t _impDrawOrMove3dAnimatedPath(PathHeader* path, int32_t outsideBlocks, int32_t showBody);
int32_t _impHideAnimatedPathLayers(PathHeader* path);
int32_t _impRestoreAnimatedPathLayers();
int32_t _impStartAnimationFrame();
int32_t _impFinishAnimationFrame();
int32_t _impCreateRestoreAnimationLayer(DrawingSettings* settings);
