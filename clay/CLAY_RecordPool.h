#pragma once
// Records of one size made and dropped in volume (a parking row's polygon
// vertices, thousands at every recalculation) come from a pool instead of
// one heap block each: the pool carves them from chunks of many records and
// keeps the dropped ones for the next recalculation, so that the cost of a
// recalculation follows its work and not the state the heap was left in.
// A record from a pool is zero-filled with its header set like one from
// AllocateMemory (the allocation failure hook and report included) and goes
// back with RecordPool::Release, never with ReleaseMemory. Chunks with no
// record in use go back to the heap when a drawing closes (TrimRecordPools).
// Under AddressSanitizer a dropped record is poisoned until it is handed out
// again, so a use after release is still reported.
// A pool a module keeps for as long as it is loaded is a LastingRecordPool
// (below), which outlives every other static object of the module.
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

// Released records are poisoned where AddressSanitizer runs, so that a use
// after release is still caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PATHORA_POOL_POISONS 1
#endif
#endif
#if !defined(PATHORA_POOL_POISONS) && defined(__SANITIZE_ADDRESS__)
#define PATHORA_POOL_POISONS 1
#endif
#if defined(PATHORA_POOL_POISONS)
#include <sanitizer/asan_interface.h>
#endif

class RecordPool {
 public:
  struct Counts {
    int64_t Live = 0;    // records handed out and not released
    int64_t Spare = 0;   // released or never used records kept for reuse
    int64_t Chunks = 0;  // chunks taken from the heap
  };

  // Every record of the pool has this many bytes (header included); the
  // pool takes them from the heap this many at a time (the default keeps a
  // chunk of small records below the size the C library serves from fresh
  // mappings).
  explicit RecordPool(int32_t recordBytes, int32_t recordsPerChunk = 1024);
  // Frees every chunk, unless records of the pool are still in use.
  ~RecordPool();
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  void* Allocate(int32_t structId, const char* file, int32_t line);
  // As Allocate, but only the header is zeroed and filled: for large records
  // whose every slot the caller writes before reading it.
  void* AllocateUnfilled(int32_t structId, const char* file, int32_t line);
  void Release(void* record);
  // Gives the chunks none of whose records is in use back to the heap.
  void Trim();
  // Trims, and from now on gives a chunk back as soon as its last record in
  // use comes back, keeping no released record: the pool still serves, but
  // holds no heap block once every record is back.
  void Retire();
  Counts Count() const;
  int32_t RecordBytes() const { return recordBytes_; }

 private:
  struct Chunk;
  bool Refill();
  void* Take(int32_t structId, const char* file, int32_t line, bool zeroed);
  size_t ChunkBytes() const;
  void TrimLocked();
  friend void TrimRecordPools();

  int32_t recordBytes_;
  int32_t slotBytes_;
  int32_t recordsPerChunk_;
  mutable std::mutex mutex_;
  std::vector<Chunk*> chunks_;
  std::vector<char*> spare_;  // slots of released records
  // The newest chunk's slots never handed out: untakenCount_ of them from
  // untaken_ on, carved in address order once spare_ is empty.
  char* untaken_ = nullptr;
  int32_t untakenCount_ = 0;
  int64_t live_ = 0;
  bool retired_ = false;
  // The list TrimRecordPools walks.
  RecordPool* previousPool_ = nullptr;
  RecordPool* nextPool_ = nullptr;
};

// A pool made on first use and kept while the module is loaded. The pool
// itself is never destroyed: it lives in storage of its own that no
// destructor touches, so that a record released by another static object's
// destructor at exit, or on a module's exit path, finds it whole whatever
// the order static objects go in. When the module goes (or the process
// ends) the keeper retires it: idle chunks go at once, the others as their
// last record comes back, so that an unloaded module leaves no heap block
// behind. Made so:
//   static LastingRecordPool::Storage storage;
//   static const LastingRecordPool pool(storage, sizeof(Record));
class LastingRecordPool {
 public:
  struct Storage {
    alignas(RecordPool) unsigned char Bytes[sizeof(RecordPool)];
  };
  LastingRecordPool(Storage& storage, int32_t recordBytes, int32_t recordsPerChunk = 1024)
      : pool_(new (storage.Bytes) RecordPool(recordBytes, recordsPerChunk)) {}
  ~LastingRecordPool() { pool_->Retire(); }
  LastingRecordPool(const LastingRecordPool&) = delete;
  LastingRecordPool& operator=(const LastingRecordPool&) = delete;
  RecordPool& Get() const { return *pool_; }

 private:
  RecordPool* pool_;
};

// Trims every pool made so far; called when a drawing closes.
void TrimRecordPools();
