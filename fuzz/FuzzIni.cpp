// Ini files: the fuzzer's bytes as the user ini and the system ini at once,
// read by the system settings reader and the autoload list, looked up with
// the escaped texts of the ini layer, then written to and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Slots.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_SystemSettings.h"
#include "clay/CLAY_Text.h"
#include "fuzz/FuzzSupport.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string ini = fuzz_support::PutScratchFile("ORV.INI", data, size);
  const std::u16string kept = Settings->UserINIFile;
  CopyText(Settings->UserINIFile, 512, ini.c_str());

  ReadSettingsFromINIFile(ini.c_str());
  LoadAutoloadLibraryListFromINIFile();
  ReleaseAutoloadLibraryList();

  char16_t value[kIniValueChars + 1];
  QZGetPrivateProfileString(u"Settings", u"INIFileDir", u"&default\u0141", value, kIniValueChars + 1, ini.c_str());
  const int32_t number = QZGetPrivateProfileInt(u"Testing", u"AccessTest", 0, ini.c_str());
  QZWritePrivateProfileString(u"Settings", u"Copy", value, ini.c_str());
  QZWritePrivateProfileInt(u"Testing", u"AccessTest", static_cast<int32_t>(static_cast<uint32_t>(number) + 1u), ini.c_str());
  QZGetPrivateProfileString(u"Settings", u"Copy", u"", value, kIniValueChars + 1, ini.c_str());
  QZGetPrivateProfileInt(u"Testing", u"AccessTest", -1, ini.c_str());

  // Gone, the file leaves nothing of itself in the ini layer: what one input
  // allocates it frees, so that only true leaks make the fuzzer look for one.
  std::remove(platform::Utf16ToUtf8(ini).c_str());
  QZGetPrivateProfileInt(u"Testing", u"AccessTest", -1, ini.c_str());
  CopyText(Settings->UserINIFile, 512, kept.c_str());
  return 0;
}
