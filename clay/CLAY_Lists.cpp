#include "clay/CLAY_Lists.h"

#include "clay/CLAY_EventLog.h"

namespace {

StructHeader* H(void* record) { return static_cast<StructHeader*>(record); }

// The list of the head-and-tail form: the owner stored in a record is the
// address of the head pointer, which with the tail right after it makes a
// LinkedList.
LinkedList* PairList(void** head, void** tail) {
  if (tail != head + 1) debugPrintf(u"Warning Head and Tail of list seperated");
  return reinterpret_cast<LinkedList*>(head);
}

void Append(void* record, LinkedList* list) {
  StructHeader* h = H(record);
  h->Owner = list;
  h->Previous = list->Tail;
  h->Next = nullptr;
  if (list->Tail)
    H(list->Tail)->Next = record;
  else
    list->Head = record;
  list->Tail = record;
}

void Prepend(void* record, LinkedList* list) {
  StructHeader* h = H(record);
  h->Owner = list;
  h->Next = list->Head;
  h->Previous = nullptr;
  if (list->Head)
    H(list->Head)->Previous = record;
  else
    list->Tail = record;
  list->Head = record;
}

void InsertAfter(void* record, void* node, LinkedList* list) {
  StructHeader* h = H(record);
  h->Owner = list;
  if (node) {
    if (H(node)->Owner != list) debugPrintf(u"Warning linked lists dont match");
    h->Next = H(node)->Next;
    h->Previous = node;
    H(node)->Next = record;
  } else {
    h->Next = list->Head;
    h->Previous = nullptr;
    list->Head = record;
  }
  if (h->Next)
    H(h->Next)->Previous = record;
  else
    list->Tail = record;
}

void InsertBefore(void* record, void* node, LinkedList* list) {
  StructHeader* h = H(record);
  h->Owner = list;
  if (node) {
    if (H(node)->Owner != list) debugPrintf(u"Warning linked lists dont match");
    h->Previous = H(node)->Previous;
    h->Next = node;
    H(node)->Previous = record;
  } else {
    h->Previous = list->Tail;
    h->Next = nullptr;
    list->Tail = record;
  }
  if (h->Previous)
    H(h->Previous)->Next = record;
  else
    list->Head = record;
}

// Takes the record out of its list; a record inserted next to itself must
// not be unlinked from under the insertion, so callers check that first.
void Detach(void* record) {
  if (H(record)->Owner) RemoveFromList(record);
}

}  // namespace

void InitalizeLList(LinkedList* list) {
  if (!list) return;
  list->Head = list->Tail = nullptr;
}

void AddToLList(void* record, LinkedList* list) {
  if (!record || !list) return;
  Detach(record);
  Append(record, list);
}

void AddToLListStart(void* record, LinkedList* list) {
  if (!record || !list) return;
  Detach(record);
  Prepend(record, list);
}

void InsertIntoLListAfterNode(void* record, void* node, LinkedList* list) {
  if (!record || !list || record == node) return;
  Detach(record);
  InsertAfter(record, node, list);
}

void InsertIntoLListBeforeNode(void* record, void* node, LinkedList* list) {
  if (!record || !list || record == node) return;
  Detach(record);
  InsertBefore(record, node, list);
}

void AddToList(void* record, void** head, void** tail) {
  if (!record || !head || !tail) return;
  Detach(record);
  Append(record, PairList(head, tail));
}

void AddToListStart(void* record, void** head, void** tail) {
  if (!record || !head || !tail) return;
  Detach(record);
  Prepend(record, PairList(head, tail));
}

void InsertIntoListAfterNode(void* record, void* precedingNode, void** head, void** tail) {
  if (!record || !head || !tail || record == precedingNode) return;
  Detach(record);
  InsertAfter(record, precedingNode, PairList(head, tail));
}

void InsertIntoListBeforeNode(void* record, void* followingNode, void** head, void** tail) {
  if (!record || !head || !tail || record == followingNode) return;
  Detach(record);
  InsertBefore(record, followingNode, PairList(head, tail));
}

void RemoveFromList(void* record) {
  if (!record) return;
  StructHeader* h = H(record);
  LinkedList* owner = h->Owner;
  if (!owner) return;
  if (h->Previous)
    H(h->Previous)->Next = h->Next;
  else if (owner->Head == record)
    owner->Head = h->Next;
  if (h->Next)
    H(h->Next)->Previous = h->Previous;
  else if (owner->Tail == record)
    owner->Tail = h->Previous;
  h->Owner = nullptr;
}

void MergeLLists(LinkedList* destination, void** sourceHead) {
  if (!destination || !sourceHead) return;
  while (void* record = *sourceHead) {
    const void* before = *sourceHead;
    AddToLList(record, destination);
    // A record whose owner is not the source list would never leave it.
    if (*sourceHead == before) break;
  }
}

void ReverseList(void** head, void** tail) {
  if (!head || !tail) return;
  for (void* record = *head; record;) {
    StructHeader* h = H(record);
    void* next = h->Next;
    h->Next = h->Previous;
    h->Previous = next;
    record = next;
  }
  void* oldHead = *head;
  *head = *tail;
  *tail = oldHead;
}

void ReverseLList(LinkedList* list) {
  if (!list) return;
  ReverseList(&list->Head, &list->Tail);
}

int32_t CountLListElements(const LinkedList* list) {
  return list ? CountListElements(list->Head) : 0;
}

int32_t CountListElements(const void* record) {
  int32_t n = 0;
  for (const void* r = record; r; r = HeaderOf(r)->Next) ++n;
  return n;
}
