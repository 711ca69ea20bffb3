#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_MemoryUnfilled.h"
#include "clay/CLAY_Text.h"
#include "platform/text.h"

using testing_support::CommandLineCapture;
using testing_support::EngineTest;

using testing_support::ReadBytes;

namespace {

struct Record120 {
  StructHeader Header;
  char Payload[56];
};
struct Record128 {
  StructHeader Header;
  char Payload[64];
};

bool AlwaysFail(int32_t, int32_t) { return true; }

class MemoryTest : public EngineTest {};

TEST_F(MemoryTest, SizeIsRoundedAbsoluteAndRecordZeroFilled) {
  for (int32_t requested : {75, -75}) {
    auto* record = static_cast<unsigned char*>(AllocateMemory(701, requested, "test", 7));
    ASSERT_NE(record, nullptr);
    const StructHeader* header = HeaderOf(record);
    EXPECT_EQ(header->Size, 80);
    EXPECT_EQ(header->StructID, 701);
    EXPECT_EQ(header->Self, record);
    EXPECT_EQ(header->SourceLine, 7);
    EXPECT_EQ(header->Owner, nullptr);
    for (int i = 64; i < 80; ++i) EXPECT_EQ(record[i], 0) << i;
    ReleaseMemory(record, "test", 8);
  }
}

TEST_F(MemoryTest, RecordSmallerThanTheHeaderStillHoldsTheHeader) {
  void* record = AllocateMemory(701, 4, "test", 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(HeaderOf(record)->Size, 64);
  ReleaseMemory(record, "test", 2);
}

TEST_F(MemoryTest, StructIdZeroIsLoggedAndStillAllocated) {
  testing_support::EventLogCapture log;
  void* record = AllocateMemory(0, 16, "test", 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(log.Text(), "09:05:03.007,..\\clay\\CLAY_MEMORY,611,\r\n");
  ReleaseMemory(record, "test", 2);
}

TEST_F(MemoryTest, FailedAllocationReportsOutOfMemoryAndGivesNull) {
  SetAllocationFailureHook(AlwaysFail);
  EXPECT_EQ(AllocateMemory(701, 80, "somefile", 42), nullptr);
  SetAllocationFailureHook(nullptr);
  // No window may be shown yet, so the message goes to the command line.
  EXPECT_NE(CommandLineCapture().find(u"Pathora is out of memory."), std::u16string::npos);
}

// An unfilled record still has its whole header written (the list links and
// parent null), and fails and reports as any allocation.
TEST_F(MemoryTest, AnUnfilledRecordHasItsHeaderAndFailsAlike) {
  auto* record = static_cast<StructHeader*>(AllocateMemoryUnfilled(712, -75, "test", 9));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Size, 80);
  EXPECT_EQ(record->StructID, 712);
  EXPECT_EQ(record->Self, record);
  EXPECT_EQ(record->SourceLine, 9);
  EXPECT_EQ(record->Owner, nullptr);
  EXPECT_EQ(record->Next, nullptr);
  EXPECT_EQ(record->Previous, nullptr);
  EXPECT_EQ(record->Parent, nullptr);
  ReleaseMemory(record, "test", 10);
  SetAllocationFailureHook(AlwaysFail);
  EXPECT_EQ(AllocateMemoryUnfilled(712, 80, "somefile", 42), nullptr);
  SetAllocationFailureHook(nullptr);
  EXPECT_NE(CommandLineCapture().find(u"Pathora is out of memory."), std::u16string::npos);
}

TEST_F(MemoryTest, NamesOfStructs) {
  EXPECT_EQ(StructNameCount(), 212);
  struct Case {
    int16_t id;
    const char16_t* name;
  };
  for (const Case& c : {Case{512, u"SubReport_Origin"}, Case{5, u"Unknown"}, Case{129, u"Corvald Callout"},
                        Case{1811, u"DesignStandard_JunctionLinage"}, Case{0, u"Unknown"}}) {
    StructHeader header{};
    header.StructID = c.id;
    EXPECT_EQ(std::u16string(GetNameOfStruct(&header)), c.name) << c.id;
  }
  EXPECT_EQ(std::u16string(GetNameOfStruct(nullptr)), u"Null Pointer");
}

TEST_F(MemoryTest, CopyListStructKeepsTheDestinationHeader) {
  auto* source = AllocateRecord<Record120>(100, "test", 1);
  auto* destination = AllocateRecord<Record120>(101, "test", 2);
  auto* other = AllocateRecord<Record120>(101, "test", 3);
  LinkedList list;
  AddToLList(destination, &list);
  AddToLList(other, &list);
  std::memset(source->Payload, 'x', sizeof source->Payload);
  CopyListStruct(destination, source);
  EXPECT_EQ(destination->Header.StructID, 101);
  EXPECT_EQ(destination->Header.Next, other);
  EXPECT_EQ(destination->Header.Owner, &list);
  EXPECT_EQ(destination->Header.Self, destination);
  EXPECT_EQ(destination->Header.SourceLine, 2);
  EXPECT_EQ(destination->Payload[55], 'x');

  auto* larger = AllocateRecord<Record128>(101, "test", 4);
  CopyListStruct(larger, source);
  EXPECT_EQ(larger->Payload[0], 0);
  RemoveFromList(destination);
  RemoveFromList(other);
  for (void* r : {static_cast<void*>(source), static_cast<void*>(destination), static_cast<void*>(other),
                  static_cast<void*>(larger)})
    ReleaseMemory(r, "test", 5);
}

int32_t releasedCount = 0;
int32_t CountRelease(void*) { return ++releasedCount; }

TEST_F(MemoryTest, ReleaseListMemoryFreesTheChainAfterItsReleaseFunction) {
  EXPECT_EQ(ReleaseListMemory(nullptr, CountRelease, "test", 1), 1);
  EXPECT_EQ(releasedCount, 0);
  LinkedList list;
  for (int i = 0; i < 3; ++i) AddToLList(AllocateMemory(101, 64, "test", 1), &list);
  EXPECT_EQ(ReleaseListMemory(list.Head, CountRelease, "test", 2), 1);
  EXPECT_EQ(releasedCount, 3);
}

}  // namespace
