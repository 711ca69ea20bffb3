#pragma once
// The extension's reactors: the editor reactor, which follows commands,
// drawings opened, saved and closed and the host quitting; the surface-edge
// reactor, which marks the cached edges of a changed surface stale; and the
// object-change service, through which a change of a host object that one
// of the system's objects is linked to reaches that object.
#include <cstdint>
#include <memory>
#include <string>

#include "Slots.h"
#include "kovex/kved.h"

// Adds (removes) the reactors; nothing is watched with the "-pl" switch or
// in a console host. 1.
int32_t AddDocReactor();
int32_t RemoveDocReactor();

// A new editor reactor of the extension's kind, not added to the host's
// editor (AddDocReactor adds one).
std::unique_ptr<KvEditorReactor> NewEditorReactor();

// A host object that the system object `entity` (engine record `object`)
// depends on changed (slot 550). `handled` is set when the change was the
// system's own.
int32_t _impKovexObjectChangeReactor(void* entity, CorvaldCadEntity* object, const void* modified,
                                     int32_t* handled);

// The junction's part of an object change: the moved sign, lane arrow or
// arm alignment of the link taken into the junction when its update's test
// allows; 1 for a refused test or open, -1 for a link of another kind.
int32_t ProcessJunctionReactor(void* entity, const void* changed, CorvaldCadEntity* junction, ControlEntity* link);

// Whether a command name is one of the host's undo commands ("U", "UNDO",
// "REDO", "MREDO"), letter case aside.
bool IsUndoCommand(const std::u16string& command);
// The close-drawing report of a drawing: its six most used vehicle
// libraries, parking standards and junction standards, sent as the
// analytics way point "ORV.CLOSEDRAWING".
void LogDAPWhenCloseDrawing(DrawingSettings* settings);
