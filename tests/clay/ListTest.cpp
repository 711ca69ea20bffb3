#include <gtest/gtest.h>

#include <vector>

#include "StructHeader.h"
#include "clay/CLAY_Lists.h"

namespace {

// Records on the stack: the list operations only touch the headers.
struct Node {
  StructHeader Header{};
};

std::vector<Node*> Walk(const LinkedList& list) {
  std::vector<Node*> out;
  for (void* r = list.Head; r; r = HeaderOf(r)->Next) out.push_back(static_cast<Node*>(r));
  return out;
}

std::vector<Node*> WalkBack(const LinkedList& list) {
  std::vector<Node*> out;
  for (void* r = list.Tail; r; r = HeaderOf(r)->Previous) out.insert(out.begin(), static_cast<Node*>(r));
  return out;
}

// Both directions agree and every record names the list as its owner.
void ExpectList(const LinkedList& list, const std::vector<Node*>& expected) {
  EXPECT_EQ(Walk(list), expected);
  EXPECT_EQ(WalkBack(list), expected);
  for (Node* n : expected) EXPECT_EQ(n->Header.Owner, &list);
}

TEST(ListTest, InsertionsPlaceRecords) {
  Node a, b, c, d;
  LinkedList list;
  AddToLList(&b, &list);
  AddToLListStart(&a, &list);
  InsertIntoLListAfterNode(&d, &b, &list);
  InsertIntoLListBeforeNode(&c, &d, &list);
  ExpectList(list, {&a, &b, &c, &d});
  EXPECT_EQ(CountLListElements(&list), 4);
  EXPECT_EQ(CountListElements(&b), 3);
}

TEST(ListTest, NullNodeInsertsAtTheEnds) {
  Node a, b, c;
  LinkedList list;
  InsertIntoLListAfterNode(&a, nullptr, &list);
  ExpectList(list, {&a});
  InsertIntoLListAfterNode(&b, nullptr, &list);
  InsertIntoLListBeforeNode(&c, nullptr, &list);
  ExpectList(list, {&b, &a, &c});
}

TEST(ListTest, InsertingUnlinksFromTheOtherList) {
  Node a, b, c;
  LinkedList first, second;
  AddToLList(&a, &first);
  AddToLList(&b, &first);
  AddToLList(&c, &second);
  AddToLList(&b, &second);
  ExpectList(first, {&a});
  ExpectList(second, {&c, &b});
  AddToLList(&c, &second);  // already in it: moves to the end
  ExpectList(second, {&b, &c});
}

TEST(ListTest, RemoveFromList) {
  Node a, b, c, loose;
  LinkedList list;
  for (Node* n : {&a, &b, &c}) AddToLList(n, &list);
  RemoveFromList(&b);
  ExpectList(list, {&a, &c});
  EXPECT_EQ(b.Header.Owner, nullptr);
  RemoveFromList(&loose);  // owner null: nothing
  RemoveFromList(nullptr);
  RemoveFromList(&a);
  RemoveFromList(&c);
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(list.Tail, nullptr);
}

TEST(ListTest, ReverseAndMerge) {
  Node a, b, c, d;
  LinkedList empty, one, list, other;
  ReverseLList(&empty);
  EXPECT_EQ(empty.Head, nullptr);
  AddToLList(&a, &one);
  ReverseLList(&one);
  ExpectList(one, {&a});
  for (Node* n : {&b, &c}) AddToLList(n, &list);
  ReverseLList(&list);
  ExpectList(list, {&c, &b});
  AddToLList(&d, &other);
  MergeLLists(&other, &list.Head);
  ExpectList(other, {&d, &c, &b});
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(list.Tail, nullptr);
}

// Inserting a record next to itself would unlink it and then link it to
// itself, leaving a record whose next is itself; the record keeps its place.
TEST(ListTest, RecordInsertedNextToItselfKeepsItsPlace) {
  Node a, b, c;
  LinkedList list;
  for (Node* n : {&a, &b, &c}) AddToLList(n, &list);
  InsertIntoLListAfterNode(&b, &b, &list);
  InsertIntoLListBeforeNode(&b, &b, &list);
  InsertIntoLListAfterNode(&c, &c, &list);
  InsertIntoLListBeforeNode(&a, &a, &list);
  InsertIntoListAfterNode(&b, &b, &list.Head, &list.Tail);
  InsertIntoListBeforeNode(&b, &b, &list.Head, &list.Tail);
  ExpectList(list, {&a, &b, &c});
}

// Head and tail as two fields of a record.
struct Owner {
  StructHeader Header{};
  void* First = nullptr;
  void* Last = nullptr;
};

TEST(ListTest, HeadAndTailForm) {
  Owner owner;
  Node a, b, c;
  AddToList(&b, &owner.First, &owner.Last);
  AddToListStart(&a, &owner.First, &owner.Last);
  InsertIntoListAfterNode(&c, &b, &owner.First, &owner.Last);
  const auto& list = *reinterpret_cast<LinkedList*>(&owner.First);
  ExpectList(list, {&a, &b, &c});
  RemoveFromList(&a);
  EXPECT_EQ(owner.First, &b);
  ReverseList(&owner.First, &owner.Last);
  ExpectList(list, {&c, &b});
}

// Head and tail fields that do not lie next to each other: the insertions
// still link through the two fields given (the owner recorded is the head
// field's address), and the field between them is left alone.
struct ApartOwner {
  StructHeader Header{};
  void* First = nullptr;
  void* Between = nullptr;
  void* Last = nullptr;
};

TEST(ListTest, HeadAndTailApartAreLinkedThroughTheFieldsGiven) {
  ApartOwner owner;
  Node a, b, c, d, e;
  Node marker;
  owner.Between = &marker;
  AddToList(&a, &owner.First, &owner.Last);
  EXPECT_EQ(owner.First, &a);
  EXPECT_EQ(owner.Last, &a);
  AddToList(&b, &owner.First, &owner.Last);
  AddToListStart(&c, &owner.First, &owner.Last);
  InsertIntoListAfterNode(&d, &a, &owner.First, &owner.Last);
  InsertIntoListBeforeNode(&e, nullptr, &owner.First, &owner.Last);
  EXPECT_EQ(owner.Between, &marker);
  std::vector<Node*> forwards, backwards;
  for (void* r = owner.First; r; r = HeaderOf(r)->Next) forwards.push_back(static_cast<Node*>(r));
  for (void* r = owner.Last; r; r = HeaderOf(r)->Previous) backwards.insert(backwards.begin(), static_cast<Node*>(r));
  const std::vector<Node*> expected{&c, &a, &d, &b, &e};
  EXPECT_EQ(forwards, expected);
  EXPECT_EQ(backwards, expected);
  for (Node* n : expected) EXPECT_EQ(n->Header.Owner, reinterpret_cast<LinkedList*>(&owner.First));
}

// Merging a list into itself leaves it as it was (taking its head to its own
// end would never empty it).
TEST(ListTest, AListMergedIntoItselfStaysAsItWas) {
  Node a, b, c;
  LinkedList list;
  for (Node* n : {&a, &b, &c}) AddToLList(n, &list);
  MergeLLists(&list, &list.Head);
  ExpectList(list, {&a, &b, &c});
  EXPECT_EQ(CountListElements(&b), 2);
}

TEST(ListTest, NullArgumentsDoNothing) {
  Node a;
  LinkedList list;
  AddToLList(nullptr, &list);
  AddToLList(&a, nullptr);
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(a.Header.Owner, nullptr);
  EXPECT_EQ(CountLListElements(nullptr), 0);
  EXPECT_EQ(CountListElements(nullptr), 0);
}

}  // namespace
