#pragma once
// Intrusive doubly linked lists through the record headers. A record is in at
// most one list at a time; every insertion first takes it out of the list it
// is in. The "LList" forms take a LinkedList; the "List" forms take the
// addresses of a head and a tail pointer that lie next to each other.
#include <cstdint>

#include "StructHeader.h"

void InitalizeLList(LinkedList* list);
void AddToLList(void* record, LinkedList* list);
void AddToLListStart(void* record, LinkedList* list);
void InsertIntoLListAfterNode(void* record, void* node, LinkedList* list);
void InsertIntoLListBeforeNode(void* record, void* node, LinkedList* list);
void AddToList(void* record, void** head, void** tail);
void AddToListStart(void* record, void** head, void** tail);
void InsertIntoListAfterNode(void* record, void* precedingNode, void** head, void** tail);
void InsertIntoListBeforeNode(void* record, void* followingNode, void** head, void** tail);
void RemoveFromList(void* record);
void MergeLLists(LinkedList* destination, void** sourceHead);
void ReverseLList(LinkedList* list);
void ReverseList(void** head, void** tail);
int32_t CountLListElements(const LinkedList* list);
int32_t CountListElements(const void* record);
