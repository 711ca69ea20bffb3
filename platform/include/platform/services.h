#pragma once
// The one interface behind the platform functions that a test (or the host
// console) may want to answer differently from the real machine. The free
// functions of the other headers call the installed services; tests derive
// from DefaultServices, override what they need and install their object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/platform.h"

namespace platform {

class PLATFORM_API Services {
 public:
  virtual ~Services();
  virtual std::u16string HostExecutablePath() = 0;
  virtual std::u16string CommandLine() = 0;
  virtual int32_t MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
                             uint32_t type) = 0;
  virtual CursorHandle SetCursor(CursorHandle cursor) = 0;
  virtual CursorHandle CurrentCursor() = 0;
  virtual SystemTime UtcNow() = 0;
  virtual int64_t PerformanceCounter() = 0;
  virtual int64_t PerformanceFrequency() = 0;
  // The user's login name, at most 250 characters; empty when there is none.
  virtual std::u16string LoginName() = 0;
  // The machine's name; empty when there is none.
  virtual std::u16string ComputerName() = 0;
  // The user's measurement system as Windows answers it (LOCALE_IMEASURE):
  // "0" metric, "1" US measure. False when the query fails.
  virtual bool LocaleMeasurement(std::u16string* text) = 0;
  // The user's country as Windows answers it (LOCALE_ICOUNTRY): the
  // country's international calling code. False when the query fails.
  virtual bool LocaleCountry(int32_t* code) = 0;
  // Fills the bytes from the system's source of randomness (GUIDs are made
  // from them).
  virtual void RandomBytes(uint8_t* bytes, size_t count) = 0;
  // Whether Alt or Ctrl is held down now, as the keyboard state answers it
  // (grip edits and drive clicks change meaning with them). Up unless a test
  // holds them: a console script never holds a key.
  virtual bool AltKeyDown();
  virtual bool ControlKeyDown();
  // A request to the shell to open a document or address with a verb
  // ("open"): printed on standard output as "[<verb> <target>]" and never
  // carried out, since no program may start from here. True unless the
  // target is empty.
  virtual bool ShellOpen(std::u16string_view verb, std::u16string_view target);
};

// The real machine. Message boxes are printed on standard output and answered
// with their default button.
class PLATFORM_API DefaultServices : public Services {
 public:
  std::u16string HostExecutablePath() override;
  std::u16string CommandLine() override;
  int32_t MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
                     uint32_t type) override;
  CursorHandle SetCursor(CursorHandle cursor) override;
  CursorHandle CurrentCursor() override;
  SystemTime UtcNow() override;
  int64_t PerformanceCounter() override;
  int64_t PerformanceFrequency() override;
  std::u16string LoginName() override;
  std::u16string ComputerName() override;
  // From the process's own locale: the measurement system of LC_MEASUREMENT
  // and the territory of LC_MEASUREMENT (else of LANG), as a Linux program
  // reads them (LC_ALL overrides both). An unknown territory is a failed
  // country query.
  bool LocaleMeasurement(std::u16string* text) override;
  bool LocaleCountry(int32_t* code) override;
  void RandomBytes(uint8_t* bytes, size_t count) override;

 protected:
  CursorHandle cursor_ = nullptr;
};

// Installs the services (null restores the real machine); returns the ones
// that were installed.
PLATFORM_API Services* InstallServices(Services* services);
PLATFORM_API Services& CurrentServices();

// The keys of the installed services.
PLATFORM_API bool AltKeyDown();
PLATFORM_API bool ControlKeyDown();

}  // namespace platform
