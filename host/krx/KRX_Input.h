#pragma once
// Asking the user: keywords, texts, angles, distances and points on the
// host's command line, picks of the system's objects, and the pick of a line
// to follow, which becomes a list of follow points (FollowPts) for the line
// drives.
//
// Results: 1 for an answer or a keyword of the list (with its 1-based
// position in `option`), 0 for cancel, Enter or an error, -1 for a keyword
// that is not in the list.
#include <cstdint>
#include <string>

#include "CorvaldCadEntity.h"
#include "FollowPts.h"
#include "StructHeader.h"
#include "kovex/kvdb.h"

struct ParkingRowDetails;
struct sPLine;
struct PathHeader;

// The position of a keyword in an option list ("Alpha Beta _Alpha Beta":
// keywords separated by blanks, the global ones after "_"): 1 + the words
// before it, counted back to the start or the "_". The value must stand as a
// whole word. 1 found; -1 (with `option` 0) not found.
int32_t FindOption(const char16_t* options, const char16_t* value, int32_t* option);

int32_t UserSelectCommand(const char16_t* options, const char16_t* prompt, int32_t* option);
// A text of at most 1,024 characters, blanks kept.
int32_t UserSelectText(const char16_t* options, const char16_t* prompt, int32_t* option, std::u16string* text);
// An angle (radians, from the x axis), from the base point when given.
int32_t UserSelectAngle(const char16_t* options, const char16_t* prompt, int32_t* option, double* angle,
                        const sPoint* basePoint);
int32_t UserSelectDistance(const char16_t* options, const char16_t* prompt, int32_t* option, double* distance,
                           const sPoint* basePoint);
// A point in world coordinates (the base point in world coordinates too); the
// point is left as it was unless one is given.
int32_t UserSelectPoint(const char16_t* options, const char16_t* prompt, int32_t* option, sPoint* pickedPoint,
                        const sPoint* basePoint);

// A pick of one of the system's objects whose record is of kind `entityType`
// (0: any kind); other objects print the error text and are asked for again.
int32_t UserSelectCorvaldCadEntity(int32_t entityType, const char16_t* prompt, const char16_t* errorText,
                                   CorvaldCadEntity** entity, sPoint* pickedPoint);
// A pick of an object of the DXF name; 1 at once without an output.
int32_t UserSelectNamedDxfEntity(KvDbDatabase* database, const char16_t* dxfName, CADObjectIdentifier* objectId,
                                 const char16_t* prompt, const char16_t* errorText);

// What a pick of a line to follow gives back (each output optional).
struct SelectObjectOutputs {
  int32_t* Option = nullptr;
  LinkedList* FollowPoints = nullptr;
  sPoint* PickedPoint = nullptr;
  PathHeader** PickedPath = nullptr;
  ParkingRowDetails** PickedRow = nullptr;
  CADObjectIdentifier* PickedObject = nullptr;
  int32_t* PickedObjectHasProfiles = nullptr;
  std::u16string* PickedObjectName = nullptr;
};
// Asks for an object to follow until one converts into follow points (or a
// keyword, or the user cancels). Texts by id of the user-interface module;
// a curved-object text id of 0 accepts curved objects; `ignoreObject` is a
// record the pick must not take.
int32_t UserSelectObject(int32_t forVerticalClearance, int32_t forBodyImport, const char16_t* options,
                         int32_t promptId, int32_t errorTextId, int32_t curvedObjectErrorTextId,
                         const CorvaldCadEntity* ignoreObject, const SelectObjectOutputs& outputs);

// Converts a given object into follow points without asking: 1, or -1 (with
// `isCurved` 1 when a curve was refused). Arcs become chords.
int32_t ExtractSelectedObjectData(const KvDbObjectId& objectId, int32_t forVerticalClearance,
                                  int32_t failOnCurvedEntities, int32_t* isCurved, LinkedList* followPoints,
                                  double pickedObjectScale);
// The polyline's vertices become follow points; the polyline is emptied. 1.
int32_t MovesPLineToFollowPts(sPLine* polyline, LinkedList* followPoints);
// Frees every follow point of the list and empties it.
void ReleaseFollowPoints(LinkedList* followPoints);
// The number of follow points of the list.
int32_t CountFollowPoints(const LinkedList* followPoints);

// The most points a sampled curve gives; a curve that would need more is not
// converted.
inline constexpr int32_t kMaxSampledFollowPoints = 100000;
