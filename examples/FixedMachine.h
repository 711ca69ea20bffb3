// The machine as the written example data sees it: a fixed clock, a metric
// locale with right-hand traffic and random bytes that count up, so that
// the stamps and GUIDs the files carry are the same on every run. The login
// and computer name tell which data set wrote a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/services.h"

class FixedMachine : public platform::DefaultServices {
 public:
  explicit FixedMachine(std::u16string name) : name_(std::move(name)) {}
  platform::SystemTime UtcNow() override { return {2019, 10, 3, 12, 0, 0, 0}; }
  int64_t PerformanceCounter() override { return 0; }
  std::u16string LoginName() override { return name_; }
  std::u16string ComputerName() override { return name_; }
  bool LocaleMeasurement(std::u16string* text) override {
    *text = u"0";
    return true;
  }
  bool LocaleCountry(int32_t* code) override {
    *code = 49;
    return true;
  }
  void RandomBytes(uint8_t* bytes, size_t count) override {
    for (size_t i = 0; i < count; ++i) bytes[i] = next_++;
  }

 private:
  std::u16string name_;
  uint8_t next_ = 1;
};
