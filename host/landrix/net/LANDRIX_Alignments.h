#pragma once
// Road-design alignments: lists and lookups by name, reading an alignment
// as points or follow points, unique names, and the profiles of an
// alignment.
#include <cstdint>
#include <string>
#include <vector>

#include "kovex/kvdb.h"
#include "landrix/landrix.h"

struct CADObjectIdentifier;
struct DrawingSettings;
struct LinkedList;
struct sPLine;

// Points along an alignment are taken every 0.25 drawing units; an
// alignment that would need more than this many is sampled more coarsely,
// at its length / (this - 1).
inline constexpr int32_t kMaxAlignmentVertices = 100'001;
inline constexpr double kAlignmentSampleStep = 0.25;

// Appends one named object per alignment (or per alignment without a site)
// of the drawing, the last first; the list is not emptied. 1, or -1 without
// the road-design services, a road-design drawing or a list, or on an
// exception (the list then stays as it was).
int32_t ListOfAlignmentsLandrixInternal(DrawingSettings* settings, LinkedList* list);
int32_t ListOfSitelessAlignmentsLandrixInternal(DrawingSettings* settings, LinkedList* list);
// The alignment of that name, letter case aside; 1, or -1 with the id
// cleared.
int32_t GetNamedAlignmentObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id);
int32_t GetNamedSitelessAlignmentObjectId(DrawingSettings* settings, const char16_t* testName,
                                          CADObjectIdentifier* id);

// The points of an alignment from its start every sample step below its
// length, then its end point, once.
std::vector<KvGePoint3d> AlignmentPoints(const landrix::LndcAlignment& alignment);
// The same into a polyline, with the alignment's name; false when the
// alignment does not open (or is erased).
bool ExtractAlignmentFromLandrixAlignment(const KvDbObjectId& alignmentId, sPLine* pline, std::u16string* name);
// The points as follow points appended to the list (and the name, cut to
// the buffer); 1, or -1 when the alignment was not read.
int32_t ExtractAlignmentData(DrawingSettings* settings, const CADObjectIdentifier* id, LinkedList* followPts,
                             char16_t* name, int32_t nameChars);

// The road-design type of an alignment, -1 when it cannot be read; whether
// it is the required type (any type for a negative one).
int32_t GetAlignmentType(const KvDbObjectId& alignmentId);
bool ValidateAlignmentType(const KvDbObjectId& alignmentId, int32_t requiredType);

// Makes the name unique among the drawing's alignments: the base, then
// "base (1)" ... "base (16)". With `promptIfProblem` a numbered name is
// reported (UI 1078) and a name that stays taken too (UI 1077). 1 when the
// final name is free, -1 otherwise.
int32_t EnsureAlignmentNameIsUnique(KvDbDatabase* database, std::u16string* name, bool promptIfProblem);

// The profiles of an alignment as named objects, in their order; with
// `addSurfaceProfilesLast` the surface profiles come after the others.
int32_t _impListOfAlignmentsProfiles(DrawingSettings* settings, const CADObjectIdentifier* alignmentId,
                                     int32_t addSurfaceProfilesLast, LinkedList* list);
