// The record of calls into the junction's derived products.
#include "jtn/JTN_CallRecord.h"

#include <cstring>

namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

}  // namespace

void RecordJunctionCall(const char* name) {
  if (!name) return;
  std::vector<std::string>& calls = Calls();
  if (static_cast<int32_t>(calls.size()) >= kJunctionCallRecordLimit) calls.erase(calls.begin());
  calls.emplace_back(name);
}

std::vector<std::string> JunctionCallRecord() { return Calls(); }

void ClearJunctionCallRecord() { Calls().clear(); }

int32_t CountJunctionCalls(const char* name) {
  int32_t count = 0;
  if (!name) return 0;
  for (const std::string& call : Calls())
    if (std::strcmp(call.c_str(), name) == 0) ++count;
  return count;
}
