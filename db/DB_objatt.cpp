// Object attributes of units (struct id 120): copies, frees and equality.
#include <algorithm>

#include "clay/CLAY_sChar.h"
#include "db/DB_Reference.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_objatt";

// The heights whose names the payload owns.
int32_t OwnedHeights(const ObjectAttribData& data) { return std::clamp(data.NumHeights, 0, kObjectAttribHeights); }

// Gives the payload its own copies of the texts it shares with another.
void CloneTexts(ObjectAttribData* data) {
  for (sChar** text : {&data->Name, &data->SubName, &data->Value, &data->Text})
    CopyListStructsChars(kSource, __LINE__, text, *text);
  const int32_t owned = OwnedHeights(*data);
  for (int32_t i = 0; i < kObjectAttribHeights; ++i) {
    if (i < owned)
      CopyListStructsChars(kSource, __LINE__, &data->Heights[i].Name, data->Heights[i].Name);
    else
      data->Heights[i].Name = nullptr;
  }
}

}  // namespace

int32_t CopyObjectAttribData(ObjectAttribData* destination, const ObjectAttribData* source) {
  if (!destination || !source || destination == source) return 1;
  DropObjectAttribData(destination);
  *destination = *source;
  CloneTexts(destination);
  return 1;
}

ObjectAttrib* CopyObjectAttrib(const ObjectAttrib* attribute) {
  if (!attribute) return nullptr;
  auto* copy = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kSource, __LINE__);
  if (!copy) return nullptr;
  copy->Data = attribute->Data;
  CloneTexts(&copy->Data);
  return copy;
}

int32_t DropObjectAttribData(ObjectAttribData* data) {
  if (!data) return 1;
  for (sChar** text : {&data->Name, &data->SubName, &data->Value, &data->Text})
    CopyTosChar(kSource, __LINE__, text, nullptr);
  const int32_t owned = OwnedHeights(*data);
  for (int32_t i = 0; i < kObjectAttribHeights; ++i) {
    if (i < owned) CopyTosChar(kSource, __LINE__, &data->Heights[i].Name, nullptr);
    data->Heights[i].Name = nullptr;
  }
  return 1;
}

int32_t DropObjectAttrib(ObjectAttrib* attribute) {
  if (!attribute) return 1;
  RemoveFromList(attribute);
  DropObjectAttribData(&attribute->Data);
  ReleaseMemory(attribute, kSource, __LINE__);
  return 1;
}

int32_t ObjectAttribEqual(const ObjectAttrib* a, const ObjectAttrib* b) {
  if (!a || !b) return a == b ? 1 : 0;
  const ObjectAttribData& x = a->Data;
  const ObjectAttribData& y = b->Data;
  if (x.ObjectAttribTypeID != y.ObjectAttribTypeID || x.ObjectAttribSymbolID != y.ObjectAttribSymbolID ||
      x.x != y.x || x.y != y.y || x.z != y.z || x.Angle != y.Angle || x.TextX != y.TextX || x.TextY != y.TextY ||
      x.TextZ != y.TextZ || x.TextAngle != y.TextAngle || x.TextHeight != y.TextHeight ||
      x.TextWidth != y.TextWidth || x.TextFlags != y.TextFlags)
    return 0;
  if (CompairsChars(x.Name, y.Name) != 0 || CompairsChars(x.SubName, y.SubName) != 0 ||
      CompairsChars(x.Value, y.Value) != 0 || CompairsChars(x.Text, y.Text) != 0)
    return 0;
  for (int32_t i = 0; i < kObjectAttribHeights; ++i) {
    // Names beyond the used heights are not owned; they count as empty.
    const sChar* nameX = i < OwnedHeights(x) ? x.Heights[i].Name : nullptr;
    const sChar* nameY = i < OwnedHeights(y) ? y.Heights[i].Name : nullptr;
    if (x.Heights[i].Value != y.Heights[i].Value || CompairsChars(nameX, nameY) != 0) return 0;
  }
  return 1;
}

int32_t ObjectAttribListsEqual(const ObjectAttrib* firstA, const ObjectAttrib* firstB) {
  if (!firstA || !firstB) return firstA == firstB ? 1 : 0;
  for (const void* b = firstB; b; b = HeaderOf(b)->Next) {
    bool found = false;
    for (const void* a = firstA; a && !found; a = HeaderOf(a)->Next)
      found = ObjectAttribEqual(static_cast<const ObjectAttrib*>(a), static_cast<const ObjectAttrib*>(b)) == 1;
    if (!found) return 0;
  }
  return 1;
}
