#pragma once
// Process-wide critical sections: re-entrant for the thread that holds them.
#include <mutex>
#include <new>

#include "platform/platform.h"

namespace platform {

class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  // Enters when no other thread holds the section; false (not entered)
  // otherwise.
  bool TryEnter() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : section_(section) { section_.Enter(); }
  ~ScopedLock() { section_.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& section_;
};

// A section made on first use in static storage of the calling module and
// never destroyed: late callers (static destructors, exit hooks) still find
// it, and it holds no heap memory that an unloaded module would leave
// behind. One section per Tag type.
template <typename Tag>
CriticalSection& KeptCriticalSection() {
  alignas(CriticalSection) static unsigned char storage[sizeof(CriticalSection)];
  static CriticalSection* section = new (storage) CriticalSection;
  return *section;
}

}  // namespace platform
