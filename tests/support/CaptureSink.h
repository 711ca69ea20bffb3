#pragma once
// A draw-context sink for tests: it writes one line of text per primitive it
// receives and can stop the drawing at a chosen primitive, as a host refusing
// a geometry call would.
//
// A line reads, for example,
//   "7 poly (0,0,0) (5,0,0) closed=0 fill=0 unit=2 label=0 rgb=0xff layer=BODY z=0 items=0 pair=0"
// with every number rounded to 1e-6 (bulges shown as "b<value>" only where
// not 0).
#include <cstdint>
#include <string>
#include <vector>

#include "DoFuncData.h"

namespace testing_support {

class CaptureSink {
 public:
  // Points the context's sink at this capture.
  void Attach(DoFuncData* context);

  // From the n-th primitive on (counted from 1) the sink sets the context's
  // Abort and answers `answer` (0, as a refusing host, unless another value is
  // chosen); 0 never stops.
  void StopAt(int32_t n, int32_t answer = 0) {
    stopAt_ = n;
    stopAnswer_ = answer;
  }

  const std::vector<std::string>& Lines() const { return lines_; }
  // Every call, also those refused because the drawing was already aborted
  // (they answer 0 and add no line).
  int32_t Calls() const { return calls_; }
  // Every line joined by newlines.
  std::string Text() const;

  // The text of the primitive in hand, as a line would hold it.
  static std::string Describe(const DoFuncData* context);

 private:
  static int32_t Emit(DoFuncData* context);
  std::vector<std::string> lines_;
  int32_t calls_ = 0;
  int32_t stopAt_ = 0;
  int32_t stopAnswer_ = 0;
};

// A number rounded to 1e-6 without trailing zeros ("-0" reads "0").
std::string Rounded(double value);

}  // namespace testing_support
