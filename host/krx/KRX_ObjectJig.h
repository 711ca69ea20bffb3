#pragma once
// Interactive object commands (slot 514): the generic edits of every system
// object (copy, delete, explode, grip edit, move, properties, rotate) and the
// step-by-step roundabout and stand commands, run as one chain of steps
// around a single command record, with the general object jig that drags an
// object while an updater applies each cursor position to a display copy.
#include <cstdint>

#include "InteractiveCommandData.h"
#include "Slots.h"
#include "kovex/kvdb.h"

struct ReportingStyle;

// The record of the running command chain (one for the process).
InteractiveCommandData* GetInteractiveCommandDataPtr();

// The host service of slot 514: 1 done, 0 refused or cancelled, -1 failed
// (also a new chain started while one runs), 3 the interaction continues.
int32_t _impStartInteractiveCommandInHost(DrawingSettings* settings, CorvaldCadEntity* object, int32_t subCommand);

// What the jig calls for each sample (on the display copy) and once for the
// accepted point (on the object itself): (command record, engine record,
// point valid, point, value valid, value) -> 1, or -1 when nothing could be
// applied.
using ObjectUpdaterFn = int32_t (*)(void* data, void* record, int32_t pointValid, const sPoint* point,
                                    int32_t valueValid, double value);

// The updater of the object commands.
int32_t UpdateObjectBeingEdited(void* data, void* record, int32_t pointValid, const sPoint* point,
                                int32_t valueValid, double value);

// Runs the general object jig over an object of the system opened for read:
// sampler mode 1 point, 2 angle, 3 heading. 1 for a pick (accepted set) or
// Enter (accepted clear) or a keyword with `option` given; 0 cancelled; -1
// anything else. The prompt and the keyword list are cut to their buffers.
int32_t StartSwpaCorvaldGeneralJig(void* data, ObjectUpdaterFn updater, KvDbEntity* object, int32_t samplerMode,
                                   const char16_t* prompt, const char16_t* options, int32_t* option,
                                   const sPoint* basePoint, int32_t* pointAccepted, sPoint* selectedPoint);

// Clears the object's grip state, the stand commands' state and the picked
// line. 1.
int32_t TidyUpInteractiveObject(InteractiveCommandData* data, CorvaldCadEntity* object);

// Slot 529: every object of the style's kind using the style is validated
// and saved again, then the graphics are flushed once. 1.
int32_t _impUpdateObjectsUsingStyleInDrawing(DrawingSettings* settings, ReportingStyle* style);

// Whether an object command chain is running.
bool InteractiveChainRunning();
