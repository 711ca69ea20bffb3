// The record of calls into the junction's derived products.
#include "jtn/JTN_CallRecord.h"

#include <cstring>

namespace {

// A ring of the last kJunctionCallRecordLimit names: a full record drops its
// oldest name without moving the others, and a slot's string keeps its buffer
// for the next name, so a long drag notes its calls without allocating.
struct CallRing {
  std::vector<std::string> names;
  size_t first = 0;  // the oldest name
  size_t count = 0;

  const std::string& At(size_t i) const { return names[(first + i) % names.size()]; }
};

CallRing& Calls() {
  static CallRing calls;
  return calls;
}

}  // namespace

void RecordJunctionCall(const char* name) {
  if (!name) return;
  CallRing& calls = Calls();
  const size_t limit = static_cast<size_t>(kJunctionCallRecordLimit);
  if (calls.names.size() < limit && calls.count == calls.names.size()) {
    calls.names.emplace_back(name);  // still growing: the ring starts at 0
    ++calls.count;
    return;
  }
  if (calls.count < calls.names.size()) {
    calls.names[(calls.first + calls.count) % calls.names.size()].assign(name);
    ++calls.count;
    return;
  }
  calls.names[calls.first].assign(name);  // full: the oldest makes way
  calls.first = (calls.first + 1) % calls.names.size();
}

std::vector<std::string> JunctionCallRecord() {
  const CallRing& calls = Calls();
  std::vector<std::string> record;
  record.reserve(calls.count);
  for (size_t i = 0; i < calls.count; ++i) record.push_back(calls.At(i));
  return record;
}

void ClearJunctionCallRecord() {
  CallRing& calls = Calls();
  calls.first = 0;
  calls.count = 0;
}

int32_t CountJunctionCalls(const char* name) {
  if (!name) return 0;
  const CallRing& calls = Calls();
  int32_t count = 0;
  for (size_t i = 0; i < calls.count; ++i)
    if (std::strcmp(calls.At(i).c_str(), name) == 0) ++count;
  return count;
}
