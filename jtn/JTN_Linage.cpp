// A junction's road-marking lines: creation with an optional copy, copying
// and freeing the junction's list.
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_CallRecord.h"

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ADJUST.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_Linage";

void ReleaseText(sChar** text) {
  if (!*text) return;
  ReleaseMemory(*text, kSource, __LINE__);
  *text = nullptr;
}

void OwnText(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

template <typename Line, typename F>
void ForEachText(Line* line, F f) {
  for (auto* text : {&line->Name, &line->ExtendedName, &line->Reference, &line->Notes, &line->InfoName,
                     &line->Filter})
    f(text);
}

bool IsMarkingPolyline(const void* item) {
  return HeaderOf(item)->StructID == kStructIdLinagePolyline &&
         HeaderOf(item)->Size >= static_cast<int32_t>(sizeof(LinagePolyline));
}

// Frees the polylines of a marking line along the chain and empties the list.
void DropPolylines(LinkedList* polylines) {
  for (void* item = polylines->Head; item;) {
    void* next = HeaderOf(item)->Next;
    if (IsMarkingPolyline(item)) DropsPLineVertexList(&static_cast<LinagePolyline*>(item)->PLine);
    ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *polylines = LinkedList();
}

void DropLineList(LinkedList* lines) {
  for (void* item = lines->Head; item;) {
    void* next = HeaderOf(item)->Next;
    DropLinage(static_cast<Linage*>(item));
    item = next;
  }
  *lines = LinkedList();
}

}  // namespace

void DropLinage(Linage* line) {
  if (!line) return;
  if (line->Header.StructID == kStructIdLinage) {
    ForEachText(line, ReleaseText);
    DropPolylines(&line->Polylines);
  }
  ReleaseMemory(line, kSource, __LINE__);
}

int32_t NewLinage(Linage** line, const Linage* source, const char* file, int32_t sourceLine) {
  if (!line || (source && source->Header.StructID != kStructIdLinage)) return -1;
  auto* made = static_cast<Linage*>(AllocateMemory(kStructIdLinage, static_cast<int32_t>(sizeof(Linage)),
                                                   file ? file : kSource, file ? sourceLine : __LINE__));
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    ForEachText(made, OwnText);
    made->Polylines = LinkedList();
    for (const void* item = source->Polylines.Head; item; item = HeaderOf(item)->Next) {
      if (!IsMarkingPolyline(item)) continue;
      auto* copy = AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, kSource, __LINE__);
      if (!copy) {
        DropLinage(made);
        return -1;
      }
      CopyListStruct(copy, item);
      CopyListStructsPline(&copy->PLine, &static_cast<const LinagePolyline*>(item)->PLine, kSource, __LINE__, false);
      AddToLList(copy, &made->Polylines);
    }
  }
  *line = made;
  return 1;
}

int32_t CloneJunctionLinage(CorvaldCadEntity* destinationRecord, const CorvaldCadEntity* sourceRecord,
                            const char* file, int32_t sourceLine) {
  Junction* destination = AsJunction(destinationRecord);
  const Junction* source = AsJunction(sourceRecord);
  if (!destination || !source || destination == source) return -1;
  DropLineList(&destination->Linage.Lines);
  for (const void* item = source->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    Linage* copy = nullptr;
    if (NewLinage(&copy, static_cast<const Linage*>(item), file, sourceLine) != 1) {
      DropLineList(&destination->Linage.Lines);
      return -1;
    }
    copy->Junction = destination;
    copy->Arm = copy->SubEntityID > 0 ? FindArmById(destination, copy->SubEntityID) : nullptr;
    AddToLList(copy, &destination->Linage.Lines);
  }
  return 1;
}

int32_t DropJunctionLinage(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  DropLineList(&junction->Linage.Lines);
  return 1;
}

// ---------------------------------------------------------------------------
// The marking entries of a junction standard

namespace {

void DropLinageStandard(DesignStandard_Linage* entry) {
  for (sChar** text : {&entry->Name, &entry->InfoName, &entry->Filter}) ReleaseText(text);
  ReleaseMemory(entry, kSource, __LINE__);
}

}  // namespace

int32_t NewLinageStandard(DesignStandard_Linage** entry, const DesignStandard_Linage* source, const char* file,
                          int32_t sourceLine) {
  if (!entry) return -1;
  auto* made = static_cast<DesignStandard_Linage*>(
      AllocateMemory(kStructIdDesignStandardLinage, static_cast<int32_t>(sizeof(DesignStandard_Linage)),
                     file ? file : kSource, file ? sourceLine : __LINE__));
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    for (sChar** text : {&made->Name, &made->InfoName, &made->Filter}) OwnText(text);
  }
  *entry = made;
  return 1;
}

int32_t DropLinageStandardList(LinkedList* entries) {
  if (!entries) return -1;
  for (void* item = entries->Head; item;) {
    void* next = HeaderOf(item)->Next;
    DropLinageStandard(static_cast<DesignStandard_Linage*>(item));
    item = next;
  }
  *entries = LinkedList();
  return 1;
}

int32_t CloneLinageStandard(DesignStandard_JunctionLinage* destination, const DesignStandard_JunctionLinage* source) {
  if (!destination || !source || destination == source) return -1;
  DropLinageStandardList(&destination->Entries);
  destination->Flags = source->Flags;
  for (const void* item = source->Entries.Head; item; item = HeaderOf(item)->Next) {
    DesignStandard_Linage* copy = nullptr;
    if (NewLinageStandard(&copy, static_cast<const DesignStandard_Linage*>(item), kSource, __LINE__) != 1) {
      DropLinageStandardList(&destination->Entries);
      return -1;
    }
    AddToLList(copy, &destination->Entries);
  }
  return 1;
}

int32_t RelinkLinageStandards(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  const JunctionStandard* standard = junction->Standard;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    line->Junction = junction;
    line->Arm = line->SubEntityID > 0 ? FindArmById(junction, line->SubEntityID) : nullptr;
    line->Standard = nullptr;
    if (!standard) continue;
    for (void* e = standard->JunctionLinageStandard.Entries.Head; e; e = HeaderOf(e)->Next) {
      auto* entry = static_cast<DesignStandard_Linage*>(e);
      if (entry->ID == line->StandardID && entry->Type == line->Type && entry->SubType == line->SubType) {
        line->Standard = entry;
        break;
      }
    }
  }
  return 1;
}

int32_t CalculateLinage(CorvaldCadEntity*) {
  RecordJunctionCall("CalculateLinage");
  return 1;
}
