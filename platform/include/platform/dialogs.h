#pragma once
// Message boxes. Headless, a box is printed and answered by the installed
// services: from a script, or with its default button.
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

// Box types (combinable), as the engine passes them.
enum : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
// Answers.
enum : int32_t { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

PLATFORM_API int32_t ShowMessageBox(WindowHandle owner, std::u16string_view text,
                                    std::u16string_view caption, uint32_t type);
// The answer a box of this type gives when nobody answers it: its default
// button.
PLATFORM_API int32_t DefaultMessageBoxAnswer(uint32_t type);
// Parses an answer word ("OK", "Cancel", "Yes", "No", "Abort", "Retry",
// "Ignore", any case); 0 when the word is not an answer.
PLATFORM_API int32_t ParseMessageBoxAnswer(std::u16string_view word);

}  // namespace platform
