#pragma once
// The junction side of the link to the outside roundabout-capacity program:
// which roundabouts take part and when they are sent, the resynchronisation
// command with its questions and its 10-second guard, the data file that
// goes with a drawing, and the junction kind's drawing-level handlers that
// open, save and close that file and send changed roundabouts when a command
// ends. The exchange itself is the link module's (the user-interface
// module's link slots 1237-1241, 1253, 1471-1483); when that module is
// missing every link call answers -11 and nothing is sent, opened, saved or
// closed.
//
// The data file of a drawing lies in the drawing's own folder or in the
// user data folder, its name the drawing's base name with the program's
// extension. A data-file folder filed in the drawing is used only when it is
// one of those two; any other is ignored with one line on the command line,
// so that a drawing received from elsewhere cannot make the link open,
// overwrite or delete files anywhere else.
#include <cstdint>
#include <string>

#include "Junctions.h"

struct DrawingSettings;

// The unfiled junction flag word (Junction::LinkFlags): the standard was
// attached from the pool after opening; the option tree was applied; the
// drawing-open step visited the junction.
inline constexpr int32_t kJunctionPoolStandardAttached = 0x2;
inline constexpr int32_t kJunctionOptionTreeApplied = 0x8;
inline constexpr int32_t kJunctionOpenVisited = 0x10;

// The capacity-link state word of the global record (beside those of
// jtn/JTN_Calculate.h): ask before creating a missing data file; the user
// refused to enable the link; the last connection failed; a
// resynchronisation waits for the link's reply.
inline constexpr int32_t kCapacityLinkAskCreate = 0x4;
inline constexpr int32_t kCapacityLinkRefused = 0x100;
inline constexpr int32_t kCapacityLinkFailed = 0x1000000;
inline constexpr int32_t kCapacityLinkWaiting = 0x2000000;
// The drawing's link flags: a resynchronisation was asked for.
inline constexpr int32_t kDrawingLinkResyncAsked = 0x20;
// A roundabout's ArcadyLinkState: queued for sending again.
inline constexpr int32_t kArcadyQueued = 0x10;

// The clock of the 10-second guard, seconds since 1970 (tests set their
// own; null restores the system clock).
using CapacityLinkClock = int64_t (*)();
void SetCapacityLinkClock(CapacityLinkClock clock);

// The resynchronisation command (design sub-command 5030): 1 whatever the
// outcome.
int32_t ResyncCapacityLink(DrawingSettings* settings, CorvaldCadEntity* roundabout, int32_t selected);
// With a junction: -1 unless it is a roundabout, else ResyncCapacityLink;
// without: ResyncCapacityLink and 1.
int32_t ResyncRoundaboutCapacityLink(DrawingSettings* settings, CorvaldCadEntity* junction, int32_t selected);
// Queues the roundabout for a full send and sends it at once (direct, or
// when the drawing has an open data file), else asks the link module to
// start the link for it.
void ResendJunctionToCapacityLink(CorvaldCadEntity* roundabout, bool direct);
// A roundabout of the drawing that is not erased takes part in the link.
bool AnyRoundaboutLinkEnabled(const DrawingSettings* settings);

// The full name of the drawing's data file (see above), or empty when none
// can be made. A filed folder that is not allowed is reported once per call.
std::u16string CapacityDataFileName(DrawingSettings* settings, const char16_t* drawingFileName,
                                    const char16_t* prefix);

// Saves the drawing's data file under the drawing's (new) name; with ask,
// an existing file is overwritten only after the user says yes. 1, or -1
// for no settings, no file name or a no.
int32_t SaveArcadyDataFile(DrawingSettings* settings, const char16_t* drawingFileName, bool ask);
// Asks to enable the link when a roundabout needs it, then opens the
// drawing's data file through the link module. 1, -1 for no settings.
int32_t OpenDrawingCapacityLink(DrawingSettings* settings, const char16_t* drawingFileName);
// Every junction of the drawing not yet attached gets the pool standard its
// StandardID names. 1, -1 for null.
int32_t AttachPoolStandardsToJunctions(DrawingSettings* settings);
// Applies and frees the sight-line option tree of every junction of the
// drawing that has not had it applied. 1, -1 for null.
int32_t ApplyVisibilityOptionTrees(DrawingSettings* settings);
// Applies the junction's option tree to its flags and its arms' (level 0 the
// junction, level 1 an arm by ArmIndex or the junction for index 0), then
// frees it. false for a null junction.
bool ApplyJunctionVisibilityOptionTree(CorvaldCadEntity* junction);

// The junction kind's handlers (registered by jtn/JTN_DWGCODE.cpp).
int32_t CapacityLinkCommandEnded(void* record, int32_t event);
int32_t CapacityLinkDrawingOpened(DrawingSettings* settings, const char16_t* drawingFileName);
int32_t CapacityLinkDrawingClosing(DrawingSettings* settings, const char16_t* drawingFileName);
int32_t CapacityLinkDrawingSavedSameName(DrawingSettings* settings, const char16_t* newFileName);
int32_t CapacityLinkDrawingSavedNewName(DrawingSettings* settings, const char16_t* newFileName);
