#pragma once
// The extension links records into the engine's lists itself: the engine's
// list services are not among those it reaches through the function table.
#include "StructHeader.h"

// Appends a record that is in no list to the end of the list.
inline void AppendToList(LinkedList* list, void* record) {
  StructHeader* header = HeaderOf(record);
  header->Owner = list;
  header->Previous = list->Tail;
  header->Next = nullptr;
  if (list->Tail)
    HeaderOf(list->Tail)->Next = record;
  else
    list->Head = record;
  list->Tail = record;
}
