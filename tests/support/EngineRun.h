#pragma once
// The engine brought up for a test or a benchmark: on its static record, over
// known folders of its own, with what it prints on the host's command line
// captured; and the event log pointed at a file of its own. No test framework
// is needed here, so that the benchmarks use it too.
#include <cstdint>
#include <filesystem>
#include <string>

#include "Slots.h"
#include "TestSupport.h"

namespace testing_support {

// Everything printed through slot DisplayCADText while the capture is
// installed.
std::u16string& CommandLineCapture();
int32_t CaptureDisplayCADText(const char16_t* text);

// A host-services registrar for tests: the object enabler's own services plus
// the command-line capture in DisplayCADText's slot (which an extension would
// fill).
void RegisterTestHostServices();

// Starts the engine with the test registrar and the object enabler's product
// details, every known folder of the run lying under `root`; what the start
// printed is cleared. The core start's result.
int32_t StartTestEngine(const std::filesystem::path& root);

// The engine up for the lifetime of the object, over a temporary root.
class EngineRun {
 public:
  EngineRun();
  ~EngineRun();
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;
  int32_t StartResult() const { return result_; }
  const std::filesystem::path& Root() const { return root_.path(); }

 private:
  TempDir root_;
  int32_t result_;
};

// Switches the event log on and points it at a file of its own for the
// lifetime of the object; the engine must be up.
class EventLogCapture {
 public:
  EventLogCapture();
  ~EventLogCapture();
  EventLogCapture(const EventLogCapture&) = delete;
  EventLogCapture& operator=(const EventLogCapture&) = delete;
  // The lines logged so far.
  std::string Text() const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  TempDir folder_;
  std::filesystem::path path_;
};

}  // namespace testing_support
