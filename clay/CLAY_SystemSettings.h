#pragma once
// The system settings: the table of every key that the settings reader reads
// (section, key, file, kind, default, capacity and field), the reader that
// fills StoredSystemSettings from the ini files, and the read-back test of the
// user ini.
#include <cstddef>
#include <cstdint>

#include "Slots.h"

// Which file a key is read from.
enum class SettingFile : uint8_t {
  Given,          // the system ini handed to the reader
  User,           // the user ini
  CurrentSystem,  // the current system ini (the per-user section)
};

enum class SettingKind : uint8_t {
  Int,
  Text,
  Decimal,          // a double read as text; empty or the text of 0.0 reads 0
  ExplorerColumns,  // the ExplorerColumn<i>/ExplorerColumnWidth<i> pairs
  TestingSwitch,    // the hidden testing switch: sets HiddenTestingMode
  LinkFlags,        // an int that gains bit 0x80 and loses bit 0x100 once read
};

// Where a default that is not a plain value comes from.
enum class SettingDefault : uint8_t {
  Value,             // DefaultInt or DefaultText
  PublicLibraryDir,  // the product's library folder under the public documents
  ProductFile,       // the same section and key of BRDL.ini in the module folder
};

struct SettingKey {
  const char16_t* Section;  // null: the per-user section
  const char16_t* Key;
  SettingFile File;
  SettingKind Kind;
  int32_t DefaultInt;
  const char16_t* DefaultText;
  int32_t Capacity;  // characters of a text field, the terminator included
  size_t Field;      // offset of the field in SystemSettings
  SettingDefault DefaultFrom;
};

// The keys in the order the reader reads them.
const SettingKey* SystemSettingKeys();
int32_t SystemSettingKeyCount();

// Gives every field of the block that has a key its default.
void ApplySystemSettingsKeyDefaults(SystemSettings* block);

// The per-user section: "USER:" and the login name, or "USER" when there is
// no login name. Cut to `capacity` characters with the terminator.
void BuildUserINISection(char16_t* section, int32_t capacity);

// Reads StoredSystemSettings from the system ini at the path and the user
// ini, every key with its field's current value as the default; sets
// HiddenTestingMode when the user ini holds the hidden testing switch. 1.
int32_t ReadSettingsFromINIFile(const char16_t* systemIniPath);

// Writes the next value of [Testing] AccessTest into the user ini and reads
// it back: 1 when it reads back, else message box 10068 naming INIFileDir and
// -1.
int32_t ReadAccessTest();
