#pragma once
// Object operations, undo groups and host glue of the interactive extension:
// delete, explode and copy of the system's drawing objects, the undo marks of
// a command over the host's transactions, text and status output, graphics
// flushes, the host's view, and the helpers the other host-layer files share.
#include <cstdint>
#include <string>

#include "CorvaldCadEntity.h"
#include "Slots.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/kvge.h"

// Command-line text: a line of its own (a line feed in front unless the text
// starts with one, and after it unless it ends with one); nothing while the
// record suppresses command-line text. 1.
int32_t _impDisplayCADText(const char16_t* text);
int32_t _impFlushCADDisplayTextBuffer();
// The host's status line is a transcript line: "Status: " and the text, or
// "Status:" alone for the cleared line (a null or empty text). 1.
int32_t _impDisplayCADStatus(int32_t box, const char16_t* text);
// While one lives, status texts are not shown: the display copy a drag makes
// of an object is no object of the drawing, and what the engine reports of
// it as one (a parking row's bay counts) would count the object twice.
class StatusHold {
 public:
  StatusHold();
  ~StatusHold();
  StatusHold(const StatusHold&) = delete;
  StatusHold& operator=(const StatusHold&) = delete;
};

int32_t _impFlushCADGraphics();
int32_t _impFlushCADTempGraphics();
int32_t _impDropCADTempGraphics();
int32_t _impRegenCADGraphics();

// Undo groups over a stack of the host's transactions whose depth is the
// record's UndoTransactionCount: a mark ends the innermost transaction and
// opens two; an undo aborts the two innermost and opens one.
int32_t _impStartUndoBlock();
int32_t _impEndUndoBlock();
int32_t _impMarkSubCommandForUndo(int32_t subCommand);
int32_t _impSubCommandUndo();

WindowHandle _impGetHostDocumentWindow();
int32_t _impGetHostCadViewDetails(double* height, double* pixels, int32_t* inPlanView, double* gripSizeInDU,
                                  double* viewTwist);

int32_t _impDeleteCorvaldCadEntity(CorvaldCadEntity** object);
int32_t _impExplodeCorvaldCadEntity(CorvaldCadEntity** object);
int32_t _impCopyCorvaldCadEntity(CorvaldCadEntity** copy, CorvaldCadEntity* object, int32_t renumber);
int32_t _impDebugExplodesPLineIntoDrawing(const sPLine* polyline, int32_t rgb, const sPoint* shift);

// The drawing repair: system objects without an engine record, and settings
// objects without settings data, are erased from the working drawing. 1.
int32_t SweptonRepair();

// Helpers shared by the extension's files.
// The engine record of one of the system's drawing objects; null for any
// other entity.
CorvaldCadEntity* CoreRecordOfEntity(const KvDbObject* object);
// Refills a jig's display copy from the object it shows, through the
// object's class; false, doing nothing, unless both are system objects.
bool RefreshJigCopy(KvDbEntity* object, KvDbEntity* copy);
// The settings a settings object of the system holds; null for any other
// object.
DrawingSettings* SettingsOfObject(const KvDbObject* object);
// The host object that shows an engine record (null id when it has none).
KvDbObjectId KvDbObjectIdFromCADObjectId(const CADObjectIdentifier* identifier);
KvDbObjectId HostObjectIdOf(const CorvaldCadEntity* record);
// The system's texts and the host's are both UTF-16: each copies the value
// into the buffer, when one is given, cut to its capacity and terminated,
// and returns the value.
const char16_t* CharToKovexChar(const char16_t* value, char16_t* buffer, int32_t bufferChars);
const char16_t* KovexCharToChar(const char16_t* value, char16_t* buffer, int32_t bufferChars);
// A layer of that name in the working drawing, thawed, on, unlocked and of
// colour 7, when it has none. 1.
int32_t CreateKovexLayer(const std::u16string& layerName);
// Appends the entity to the current space of the database; 0, or 1 when an
// argument is missing or the space cannot be opened. The second form also
// closes the entity, also on failure.
int32_t InsertEntityIntoModelSpace(KvDbDatabase* database, KvDbEntity* entity, KvDbObjectId& objectId);
int32_t InsertEntityIntoModelSpaceAndClose(KvDbDatabase* database, KvDbEntity* entity, KvDbObjectId& objectId);
// The name of the block a reference shows, when it is shorter than the
// buffer.
bool GetBlockReferenceName(const KvDbBlockReference* reference, char16_t* name, int32_t bufferSizeInChars);
// Points (or with `vector`, directions) between world and user coordinates,
// and from world to the entity system of a normal.
bool rx_wc2uc(const KvGePoint3d& p, KvGePoint3d& q, bool vector);
bool rx_uc2wc(const KvGePoint3d& p, KvGePoint3d& q, bool vector);
bool rx_wc2ec(const KvGePoint3d& p, KvGePoint3d& q, const KvGeVector3d& normal, bool vector);
// Hands a command line to the current document, as typed by the user.
int32_t SendToKOVEX(const std::u16string& command);
// A drive that leaves its path ending in an error (a section too long, a
// turn too tight, ...) did not get where it was asked: the host is told of
// the command's failure with the error of the path's status text. True when
// the path ends in an error.
bool ReportDriveEndingInError(PathHeader* path);
// The layer name a copy goes on: every character the host forbids in layer
// names removed; "0" when nothing is left.
std::u16string LegalCopyLayerName(const std::u16string& name);
