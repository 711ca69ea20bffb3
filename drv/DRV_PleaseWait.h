#pragma once
// The please-wait indicator of a long drive, shown only when the caller asks
// for it: opened on construction, closed when it goes, counted on every
// 64th step.
#include <cstdint>

class DrivePleaseWait {
 public:
  DrivePleaseWait(bool shown, int32_t maximum);
  ~DrivePleaseWait();
  DrivePleaseWait(const DrivePleaseWait&) = delete;
  DrivePleaseWait& operator=(const DrivePleaseWait&) = delete;

  bool Shown() const { return shown_; }
  bool Cancelling() const;
  void Count(int32_t counter) const;

 private:
  bool shown_;
};
