#include "clay/CLAY_Lists.h"

#include "clay/CLAY_EventLog.h"

namespace {

StructHeader* H(void* record) { return static_cast<StructHeader*>(record); }

// The list a record joins and the two pointers that its insertion links
// through: a LinkedList's own head and tail, or, in the head-and-tail form,
// the two fields the caller names. There the owner recorded is the address
// of the head field, which with the tail right after it makes a LinkedList;
// fields that do not lie so are warned about, and the insertion still links
// through the fields given.
struct Ends {
  LinkedList* Owner;
  void** Head;
  void** Tail;
};

Ends ListEnds(LinkedList* list) { return {list, &list->Head, &list->Tail}; }

Ends PairEnds(void** head, void** tail) {
  if (tail != head + 1) debugPrintf(u"Warning Head and Tail of list seperated");
  return {reinterpret_cast<LinkedList*>(head), head, tail};
}

void Append(void* record, const Ends& list) {
  StructHeader* h = H(record);
  h->Owner = list.Owner;
  h->Previous = *list.Tail;
  h->Next = nullptr;
  if (*list.Tail)
    H(*list.Tail)->Next = record;
  else
    *list.Head = record;
  *list.Tail = record;
}

void Prepend(void* record, const Ends& list) {
  StructHeader* h = H(record);
  h->Owner = list.Owner;
  h->Next = *list.Head;
  h->Previous = nullptr;
  if (*list.Head)
    H(*list.Head)->Previous = record;
  else
    *list.Tail = record;
  *list.Head = record;
}

void InsertAfter(void* record, void* node, const Ends& list) {
  StructHeader* h = H(record);
  h->Owner = list.Owner;
  if (node) {
    if (H(node)->Owner != list.Owner) debugPrintf(u"Warning linked lists dont match");
    h->Next = H(node)->Next;
    h->Previous = node;
    H(node)->Next = record;
  } else {
    h->Next = *list.Head;
    h->Previous = nullptr;
    *list.Head = record;
  }
  if (h->Next)
    H(h->Next)->Previous = record;
  else
    *list.Tail = record;
}

void InsertBefore(void* record, void* node, const Ends& list) {
  StructHeader* h = H(record);
  h->Owner = list.Owner;
  if (node) {
    if (H(node)->Owner != list.Owner) debugPrintf(u"Warning linked lists dont match");
    h->Previous = H(node)->Previous;
    h->Next = node;
    H(node)->Previous = record;
  } else {
    h->Previous = *list.Tail;
    h->Next = nullptr;
    *list.Tail = record;
  }
  if (h->Previous)
    H(h->Previous)->Next = record;
  else
    *list.Head = record;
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
  Append(record, ListEnds(list));
}

void AddToLListStart(void* record, LinkedList* list) {
  if (!record || !list) return;
  Detach(record);
  Prepend(record, ListEnds(list));
}

void InsertIntoLListAfterNode(void* record, void* node, LinkedList* list) {
  if (!record || !list || record == node) return;
  Detach(record);
  InsertAfter(record, node, ListEnds(list));
}

void InsertIntoLListBeforeNode(void* record, void* node, LinkedList* list) {
  if (!record || !list || record == node) return;
  Detach(record);
  InsertBefore(record, node, ListEnds(list));
}

void AddToList(void* record, void** head, void** tail) {
  if (!record || !head || !tail) return;
  Detach(record);
  Append(record, PairEnds(head, tail));
}

void AddToListStart(void* record, void** head, void** tail) {
  if (!record || !head || !tail) return;
  Detach(record);
  Prepend(record, PairEnds(head, tail));
}

void InsertIntoListAfterNode(void* record, void* precedingNode, void** head, void** tail) {
  if (!record || !head || !tail || record == precedingNode) return;
  Detach(record);
  InsertAfter(record, precedingNode, PairEnds(head, tail));
}

void InsertIntoListBeforeNode(void* record, void* followingNode, void** head, void** tail) {
  if (!record || !head || !tail || record == followingNode) return;
  Detach(record);
  InsertBefore(record, followingNode, PairEnds(head, tail));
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
  // A list merged into itself stays as it is: moving its head to its own
  // end would go round for ever.
  if (!destination || !sourceHead || sourceHead == &destination->Head) return;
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
