// Road-design alignments read, listed, looked up and named.
#include "host/landrix/net/LANDRIX_Alignments.h"

#include <algorithm>
#include <cmath>

#include "CorvaldCadEntity.h"
#include "FollowPts.h"
#include "NamedCadObject.h"
#include "Slots.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "lib_dwg.h"
#include "platform/dialogs.h"
#include "platform/text.h"

namespace {

constexpr char kUnitExtract[] = "HOST\\LANDRIX\\net\\AlignmentExtract";
constexpr char kUnitList[] = "HOST\\LANDRIX\\net\\AlignmentList";

constexpr int32_t kNameTakenMessage = 1077;
constexpr int32_t kNameNumberedMessage = 1078;
constexpr int32_t kNumberedForms = 16;

// Name and id are copied out while the object is open, so callers can commit the operation first
// and use them afterwards.
struct Named {
  std::u16string Name;
  KvDbObjectId Id;
};

// The alignments of a road-design drawing (all, or those without a site),
// the last first: name and id. Throws what the road-design host throws.
std::vector<Named> Alignments(const RoadDesignOperation& operation, KvDbDatabase* database, bool sitelessOnly) {
  std::vector<Named> found;
  const auto ids = landrix::ObjectsOfClass(database, landrix::LndcAlignment::desc());
  // Walking backwards decides which duplicate wins in FindAlignment: of two alignments that match,
  // the later one in the drawing's order is met first.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, *it);
    // An id that does not open is skipped, so one unreadable alignment does not end the whole
    // listing.
    if (!alignment) continue;
    if (sitelessOnly && !alignment->siteName().empty()) continue;
    found.push_back(Named{alignment->name(), *it});
  }
  return found;
}

// The road-design drawing of the settings, when the services are there.
KvDbDatabase* RoadDesignDrawing(DrawingSettings* settings) {
  if (!LandrixAvailable()) return nullptr;
  KvDbDatabase* database = DatabaseOfSettings(settings);
  // The null test runs first, so a missing drawing is not passed on to the check. Callers see one
  // null for missing services, no drawing and a plain drawing alike.
  return database && IsDrawingALandrixDrawing(database) ? database : nullptr;
}

// Shared by both list functions; sitelessOnly is their only difference.
int32_t ListAlignments(DrawingSettings* settings, LinkedList* list, bool sitelessOnly) {
  KvDbDatabase* database = RoadDesignDrawing(settings);
  if (!database || !list) return -1;
  RoadDesignOperation operation(kUnitList);
  try {
    const std::vector<Named> found = Alignments(operation, database, sitelessOnly);
    // All names are collected and the operation is committed before the first node is appended. An
    // exception while reading therefore cannot leave the list half filled.
    operation.Commit();
    for (const Named& named : found) AppendNamedCadObject(list, named.Name, named.Id, 0, kUnitList, __LINE__);
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Shared by both lookups by name. It reads all the names first and compares them after the commit,
// with both sides lowered the same way.
int32_t FindAlignment(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id,
                      bool sitelessOnly) {
  // Cleared before any check, so a caller that ignores the -1 does not go on with the id of an
  // earlier lookup.
  if (id) SetIdentifier(id, {}, 0);
  KvDbDatabase* database = RoadDesignDrawing(settings);
  if (!database || !testName || !testName[0]) return -1;
  RoadDesignOperation operation(kUnitList);
  try {
    const std::vector<Named> found = Alignments(operation, database, sitelessOnly);
    operation.Commit();
    const std::u16string wanted = platform::AsciiLower(testName);
    for (const Named& named : found) {
      if (platform::AsciiLower(named.Name) != wanted) continue;
      if (id) SetIdentifier(id, named.Id, 0);
      return 1;
    }
    return -1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Adds one straight follow point at the tail of the doubly linked list. A node that cannot be
// allocated is left out, with the list's links untouched.
void AppendFollowPoint(LinkedList* list, const KvGePoint3d& point) {
  auto* node = static_cast<FollowPts*>(
      AllocateMemory(kStructIdFollowPts, static_cast<int32_t>(sizeof(FollowPts)), kUnitExtract, __LINE__));
  if (!node) return;
  node->Point = sPoint{point.x, point.y, point.z};
  node->Bulge = 0;
  node->Closed = 0;
  node->Header.Owner = list;
  // The old tail must be read here and linked forward below before Tail moves to the new node. In
  // an empty list Tail is null, so the node becomes Head as well.
  node->Header.Previous = list->Tail;
  node->Header.Next = nullptr;
  if (list->Tail) HeaderOf(list->Tail)->Next = node;
  else list->Head = node;
  list->Tail = node;
}

}  // namespace

int32_t ListOfAlignmentsLandrixInternal(DrawingSettings* settings, LinkedList* list) {
  return ListAlignments(settings, list, false);
}

int32_t ListOfSitelessAlignmentsLandrixInternal(DrawingSettings* settings, LinkedList* list) {
  return ListAlignments(settings, list, true);
}

int32_t GetNamedAlignmentObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id) {
  return FindAlignment(settings, testName, id, false);
}

int32_t GetNamedSitelessAlignmentObjectId(DrawingSettings* settings, const char16_t* testName,
                                          CADObjectIdentifier* id) {
  return FindAlignment(settings, testName, id, true);
}

// Either output may be null, for a caller that wants just the points or just the name. Vertices
// are added to what the polyline already holds.
bool ExtractAlignmentFromLandrixAlignment(const KvDbObjectId& alignmentId, sPLine* pline, std::u16string* name) {
  RoadDesignOperation operation(kUnitExtract);
  try {
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId);
    if (!alignment) return false;
    if (name) *name = alignment->name();
    const std::vector<KvGePoint3d> points = AlignmentPoints(*alignment);
    // The points and the name are copies by now, and nothing below touches the alignment again.
    operation.Commit();
    if (pline)
      for (const KvGePoint3d& point : points) {
        sPLineVertex* vertex = NewsPLineVertex(pline, kUnitExtract, __LINE__);
        if (!vertex) break;
        vertex->x = point.x;
        vertex->y = point.y;
        vertex->z = point.z;
        vertex->Bulge = 0;
      }
    return true;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

// Reads the alignment into a temporary polyline and then copies each vertex to a follow point, so
// a failed read adds nothing to the caller's list.
int32_t ExtractAlignmentData(DrawingSettings*, const CADObjectIdentifier* id, LinkedList* followPts, char16_t* name,
                             int32_t nameChars) {
  if (!LandrixAvailable() || !followPts) return -1;
  sPLine pline;
  std::u16string alignmentName;
  if (!ExtractAlignmentFromLandrixAlignment(IdOfIdentifier(id), &pline, &alignmentName)) {
    // The polyline is dropped on both ways out, since its vertices belong to this function and not
    // to the caller.
    sPLine::Drop(&pline);
    return -1;
  }
  for (const sPLineVertex* v = pline.FirstVertex; v; v = v->Next) AppendFollowPoint(followPts, {v->x, v->y, v->z});
  sPLine::Drop(&pline);
  if (name && nameChars > 0) {
    // One place is kept for the terminator: a buffer of 8 takes at most 7 characters, and a buffer
    // of 1 gets an empty name.
    const size_t n = std::min(alignmentName.size(), static_cast<size_t>(nameChars - 1));
    alignmentName.copy(name, n);
    name[n] = u'\0';
  }
  return 1;
}

int32_t GetAlignmentType(const KvDbObjectId& alignmentId) {
  RoadDesignOperation operation(kUnitExtract);
  try {
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId);
    if (!alignment) return -1;
    // The type is copied before the commit, while the alignment is still open.
    const int32_t type = alignment->alignmentType();
    operation.Commit();
    return type;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

bool ValidateAlignmentType(const KvDbObjectId& alignmentId, int32_t requiredType) {
  // A negative requirement is met without opening the alignment. Otherwise the required type is 0
  // or more, so the -1 of an alignment that cannot be read does not match it.
  return requiredType < 0 || GetAlignmentType(alignmentId) == requiredType;
}

// Tries the plain name, then the numbered forms until one is free, writing each candidate into the
// caller's name.
int32_t EnsureAlignmentNameIsUnique(KvDbDatabase* database, std::u16string* name, bool promptIfProblem) {
  if (!name || name->empty()) return -1;
  // The original is kept because the name is overwritten on each try: "Road" gives "Road (1)" and
  // then "Road (2)", not "Road (1) (2)". The messages quote it too.
  const std::u16string base = *name;
  RoadDesignOperation operation(kUnitList);
  // A name whose comparison failed (logged) counts as free: only a clash
  // that was seen numbers the name or refuses it.
  auto taken = [&](const std::u16string& candidate) {
    try {
      // The alignments are read again for each candidate, within the one operation opened above.
      for (const Named& named : Alignments(operation, database, false))
        if (named.Name == candidate) return true;
      return false;
    } catch (const landrix::Exception& ex) {
      operation.Note(__LINE__, ex);
      return false;
    }
  };
  bool clash = taken(*name);
  // Stops at the first free form. If all sixteen are taken, clash stays true and the name is left
  // at the last one tried, "Road (16)".
  for (int32_t counter = 1; clash && counter <= kNumberedForms; ++counter) {
    *name = base + u" (" + platform::Utf8ToUtf16(std::to_string(counter)) + u")";
    clash = taken(*name);
  }
  // Committed before a message box can keep the operation open while it waits for the user.
  operation.Commit();
  if (promptIfProblem) {
    if (clash) {
      DisplayMsgBox(nullptr, kNameTakenMessage, 0, platform::MB_OK | platform::MB_ICONWARNING, base.c_str(), nullptr);
    } else if (*name != base) {
      DisplayMsgBox(nullptr, kNameNumberedMessage, 0, platform::MB_OK | platform::MB_ICONWARNING, base.c_str(),
                    name->c_str());
    }
  }
  return clash ? -1 : 1;
}

int32_t _impListOfAlignmentsProfiles(DrawingSettings*, const CADObjectIdentifier* alignmentId,
                                     int32_t addSurfaceProfilesLast, LinkedList* list) {
  const KvDbObjectId id = IdOfIdentifier(alignmentId);
  if (!LandrixAvailable() || !list || id.isNull()) return -1;
  // Unlike the alignment lists, this one is emptied first. Bad arguments have already returned and
  // leave it alone, but a later failure leaves it empty.
  DropNamedCadObjectLList(list);
  RoadDesignOperation operation(kUnitList);
  try {
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, id);
    if (!alignment) return -1;
    // Two groups keep the profiles' own order within each. With surface profile A followed by B
    // and C, the result is B, C, A when surfaces go last, and A, B, C otherwise.
    std::vector<Named> first, last;
    for (const KvDbObjectId& profileId : alignment->profiles()) {
      const auto* profile = OpenRoadDesignObject<landrix::LndcProfile>(operation, profileId);
      if (!profile) continue;
      // Type 0 is what counts as a surface profile here.
      const bool surface = profile->profileType() == 0;
      (addSurfaceProfilesLast && surface ? last : first).push_back(Named{profile->name(), profileId});
    }
    operation.Commit();
    // Appending waits until both groups are complete and committed, so an exception on a later
    // profile adds none of the earlier ones.
    for (const auto* group : {&first, &last})
      for (const Named& named : *group) AppendNamedCadObject(list, named.Name, named.Id, 0, kUnitList, __LINE__);
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}
