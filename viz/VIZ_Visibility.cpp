// The memory services of sight-line records and visibility standards:
// creation with an optional copy, copies of whole lists, freeing, tidying the
// standard lists and the display name of a record.
#include "viz/VIZ_Visibility.h"

#include <algorithm>
#include <string>

#include "CorvaldCadEntity.h"
#include "Grips.h"
#include "Styles.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_JunctionRecords.h"

namespace {

constexpr char kSource[] = "..\\viz\\VIZ_Visibility";
// The display name is formatted into at most this many characters.
constexpr size_t kVisibilityNameChars = 250;

void ReleaseText(sChar** text) {
  if (!*text) return;
  ReleaseMemory(*text, kSource, __LINE__);
  *text = nullptr;
}

// Gives a copied record's text a string of its own (null when the source
// has none or the copy cannot be made).
void OwnText(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

void ReleaseStandardTexts(DesignStandard_Visibility* standard) {
  ReleaseText(&standard->Name);
  ReleaseText(&standard->Notes);
}

// Frees a standard whose struct id says it is one; anything else is left.
void FreeStandard(DesignStandard_Visibility* standard) {
  if (!standard || !IsVisibilityStandardKind(standard->Header.StructID)) return;
  ReleaseStandardTexts(standard);
  ReleaseMemory(standard, kSource, __LINE__);
}

// Frees the standards of a list and empties it; entries of another kind are
// only dropped from the list. Freed along the chain, so that a list whose
// records still name another list as their owner is freed all the same.
void FreeStandardList(LinkedList* list) {
  for (void* item = list->Head; item;) {
    void* next = HeaderOf(item)->Next;
    HeaderOf(item)->Owner = nullptr;
    HeaderOf(item)->Next = HeaderOf(item)->Previous = nullptr;
    FreeStandard(static_cast<DesignStandard_Visibility*>(item));
    item = next;
  }
  *list = LinkedList();
}

// Frees every record of a visibility list with what it owns, along the
// chain, and empties the list.
void FreeVisibilityList(LinkedList* list) {
  for (void* item = list->Head; item;) {
    void* next = HeaderOf(item)->Next;
    if (IsVisibilityRecordKind(HeaderOf(item)->StructID)) ReleaseVisibility(static_cast<CorvaldVisibility*>(item));
    ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *list = LinkedList();
}

bool Erased(const CorvaldCadEntity* object) {
  return IsCorvaldCadEntityErased(const_cast<CorvaldCadEntity*>(object), 1) != 0;
}

}  // namespace

int32_t NewVisibility(CorvaldVisibility** record, int32_t structId, const CorvaldVisibility* source, const char* file,
                      int32_t line) {
  if (!record || !IsVisibilityRecordKind(structId)) return -1;
  if (source && !IsVisibilityRecordKind(source->Header.StructID)) return -1;
  auto* made = static_cast<CorvaldVisibility*>(
      AllocateMemory(structId, static_cast<int32_t>(sizeof(CorvaldVisibility)), file ? file : kSource,
                     file ? line : __LINE__));
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    // The copy belongs to nobody yet and has no standard of its own; the
    // shared standard it names stays.
    made->OwnerObject = nullptr;
    made->Arm = nullptr;
    made->OwnStandard = nullptr;
    OwnText(&made->Name);
    OwnText(&made->Notes);
    made->SplayLineList = LinkedList();
    made->VisibilityAreaList = LinkedList();
    CloneJunctionPolylineList(&made->SplayLineList, &source->SplayLineList);
    CloneJunctionPolylineList(&made->VisibilityAreaList, &source->VisibilityAreaList);
  }
  *record = made;
  return 1;
}

int32_t NewVisibilityStandard(DesignStandard_Visibility** standard, int32_t structId,
                              const DesignStandard_Visibility* source, const char* file, int32_t line) {
  if (!standard || !IsVisibilityStandardKind(structId)) return -1;
  if (source && !IsVisibilityStandardKind(source->Header.StructID)) return -1;
  auto* made = static_cast<DesignStandard_Visibility*>(
      AllocateMemory(structId, static_cast<int32_t>(sizeof(DesignStandard_Visibility)), file ? file : kSource,
                     file ? line : __LINE__));
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    OwnText(&made->Name);
    OwnText(&made->Notes);
  }
  *standard = made;
  return 1;
}

int32_t CloneVisibility(CorvaldCadEntity* destination, const CorvaldCadEntity* source) {
  if (!destination || !source || Erased(destination)) return -1;
  LinkedList* to = &destination->HostData.Visibilities;
  // Counted first: copying an object's list onto itself must not walk into
  // the copies it appends.
  int32_t remaining = CountLListElements(&source->HostData.Visibilities);
  for (const void* item = source->HostData.Visibilities.Head; item && remaining > 0;
       item = HeaderOf(item)->Next, --remaining) {
    CorvaldVisibility* copy = nullptr;
    if (NewVisibility(&copy, HeaderOf(item)->StructID, static_cast<const CorvaldVisibility*>(item), kSource,
                      __LINE__) != 1) {
      // Never a partial copy: the destination's list goes whole.
      FreeVisibilityList(to);
      return -1;
    }
    AddToLList(copy, to);
  }
  return 1;
}

int32_t ReleaseVisibility(CorvaldVisibility* record) {
  if (!record) return -1;
  ReleaseText(&record->Name);
  ReleaseText(&record->Notes);
  record->Standard = nullptr;
  FreeStandard(record->OwnStandard);
  record->OwnStandard = nullptr;
  DropJunctionPolylineList(&record->SplayLineList);
  DropJunctionPolylineList(&record->VisibilityAreaList);
  return 1;
}

int32_t DropVisibility(CorvaldCadEntity* object) {
  if (!object || Erased(object)) return 1;
  FreeVisibilityList(&object->HostData.Visibilities);
  return 1;
}

int32_t DropVisibilityList(LinkedList* list) {
  if (!list) return 1;
  FreeVisibilityList(list);
  return 1;
}

int32_t CopyVisibilityStandardList(LinkedList* destination, const LinkedList* source) {
  if (!destination || !source) return -1;
  for (const void* item = source->Head; item; item = HeaderOf(item)->Next) {
    DesignStandard_Visibility* copy = nullptr;
    if (NewVisibilityStandard(&copy, HeaderOf(item)->StructID, static_cast<const DesignStandard_Visibility*>(item),
                              kSource, __LINE__) != 1) {
      FreeStandardList(destination);
      return -1;
    }
    AddToLList(copy, destination);
  }
  return 1;
}

void DropVisibilityStandard(DesignStandard_Visibility* standard) { FreeStandard(standard); }

void DropVisibilityStandardList(LinkedList* list) {
  if (list) FreeStandardList(list);
}

int32_t TidyUpVisibilityStandardList(LinkedList* list, int32_t flags) {
  if (!list) return -1;
  for (void* item = list->Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* standard = static_cast<DesignStandard_Visibility*>(item);
    const bool standardKind = IsVisibilityStandardKind(standard->Header.StructID);
    if (standardKind && (standard->Flags & kVisibilityStandardMarked)) {
      if (flags & kVisibilityStandardMarked) {
        RemoveFromList(standard);
        FreeStandard(standard);
      } else {
        standard->Flags &= ~kVisibilityStandardMarked;
      }
    }
    item = next;
  }
  return 1;
}

int32_t GetVisibilityName(const CorvaldCadEntity* owner, const CorvaldVisibility* record, char16_t* text,
                          int32_t capacity) {
  if (!owner || !record || !text || capacity <= 0) return -1;
  std::u16string name = sCharString(owner->HostData.Title) + u"-" + sCharString(record->Name);
  if (name.size() > kVisibilityNameChars) name.resize(kVisibilityNameChars);
  // The buffer always ends with its terminator.
  const size_t kept = std::min(name.size(), static_cast<size_t>(capacity) - 1);
  std::copy_n(name.begin(), kept, text);
  text[kept] = u'\0';
  return 1;
}

// ---------------------------------------------------------------------------
// The junction sight-line services

namespace {

// Visibility standards are looked up along lists of at most this many
// entries.
constexpr int32_t kMostStandardEntries = 100000;
// The display element of the sight-line grips.
constexpr int32_t kVisibilityGripsElement = 21004;
// StyleAttrib flags: shown, shown while dragged.
constexpr int16_t kElementShown = 0x1;
constexpr int16_t kElementShownDragged = 0x4;
constexpr int32_t kSubjectGrip = 10000;
constexpr int32_t kObjectGrip = 10001;
// CorvaldVisibility Flags: current, calculated and shown.
constexpr int32_t kCurrentAndShown = 0x1 | 0x2;

// A roundabout (struct id 1500) that is not erased.
bool LiveRoundabout(CorvaldCadEntity* entity) {
  return entity && entity->Header.StructID == 1500 && !Erased(entity);
}

bool BeingDragged(const CorvaldCadEntity* entity) {
  return entity->HostData.IsDragging || entity->HostData.GripEditActive;
}

}  // namespace

int32_t CalculateVisibility(CorvaldCadEntity* entity) {
  if (!LiveRoundabout(entity)) return -1;
  // The junction module's service, reached through its slot.
  return CallSlot<slot::CalculateJunctionVisibility, int32_t>(entity, int32_t{0x10000});
}

int32_t ValidateVisibilityPointers(CorvaldCadEntity* entity) {
  if (!entity || entity->Header.StructID != 1500) return -1;
  return CallSlot<slot::ValidateJunctionVisibility, int32_t>(entity);
}

int32_t ProcessVisibilityGrip(CorvaldCadEntity* entity, DwgEntityGrip* grip, const sPoint* point) {
  if (!entity || (entity->Header.StructID != 1500 && entity->Header.StructID != 1506)) return -1;
  return CallSlot<slot::ProcessJunctionVisibilityGrip, int32_t>(entity, grip, point);
}

int32_t FindVisibilityStandard(int32_t id, int32_t structId, const LinkedList* list,
                               DesignStandard_Visibility** standard) {
  if (!list || !standard) return -1;
  int32_t walked = 0;
  for (void* item = list->Head; item && walked < kMostStandardEntries; ++walked) {
    auto* candidate = static_cast<DesignStandard_Visibility*>(item);
    if (candidate->ID == id && (structId == 0 || candidate->Header.StructID == structId)) {
      *standard = candidate;
      return 1;
    }
    void* next = HeaderOf(item)->Next;
    // A record that links to itself ends the list.
    if (next == item) break;
    item = next;
  }
  return -1;
}

bool IsVisibilityElementVisible(CorvaldCadEntity* entity, int32_t elementId, const StyleAttrib* node,
                                const StyleAttrib** out) {
  if (!entity) return false;
  if (!node) {
    if (elementId <= 0) return false;
    node = GetReportStyleAttrib(entity->HostData.DrawingSettings, entity, elementId);
    if (!node) return false;
  }
  if (out) *out = node;
  return (node->Flags & (BeingDragged(entity) ? kElementShownDragged : kElementShown)) != 0;
}

int32_t DrawVisibilityGrips(CorvaldCadEntity* entity, DwgEntityGripList* grips) {
  if (!entity) return -1;
  if (!grips || !IsVisibilityElementVisible(entity, kVisibilityGripsElement, nullptr, nullptr)) return 1;
  int32_t walked = 0;
  for (void* item = entity->HostData.Visibilities.Head; item && walked < kMostStandardEntries; ++walked) {
    void* next = HeaderOf(item)->Next;
    if (IsVisibilityRecordKind(HeaderOf(item)->StructID)) {
      auto* record = static_cast<CorvaldVisibility*>(item);
      if ((record->Flags & kCurrentAndShown) == kCurrentAndShown) {
        auto add = [&](int32_t kind, const sPoint& point, const sChar* tip) {
          const std::u16string text = sCharString(tip);
          DwgEntityGrip* grip = NewDwgEntityGrip(grips, entity, kind, record->ID, &point, 0, text.c_str());
          if (!grip) return;
          SetDwgEntityGripGlyph(grip, -1, 0.0);
          grip->GripCode = 1;
          grip->DragObject = record;
        };
        if (record->Subject.GripSet) add(kSubjectGrip, record->Subject.Grip, record->Notes);
        if (record->Object.GripSet) add(kObjectGrip, record->Object.Grip, record->Name);
      }
    }
    if (next == item) break;
    item = next;
  }
  return 1;
}
