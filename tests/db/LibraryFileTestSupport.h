#pragma once
// Vehicle library files as older versions filed them, with every user's
// password in clear; made with the engine's own value writers (the user
// writer would hash the passwords). Header-only, so that benchmarks and the
// fuzz seed maker can use it too; the engine must be up.
#include <cstdint>
#include <string>
#include <vector>

#include "db/DB_CommonRecords.h"
#include "db/DB_DataFile.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "db/DB_SettingsRecords.h"
#include "tests/db/DataFileTestSupport.h"
#include "tests/db/StreamTestSupport.h"

namespace library_file_test {

// A user's password as it is held, without the in-memory scrambling.
inline std::u16string StoredPassword(const User* user) {
  sChar* copy = nullptr;
  CopyTosChar("LibraryFileTestSupport", __LINE__, &copy, sCharPtr(user->Password));
  ScrambleUserPassword(copy);
  std::u16string text = sCharString(copy);
  CopyTosChar("LibraryFileTestSupport", __LINE__, &copy, nullptr);
  return text;
}

// The record set of a library with `users` users, numbered from 1, each
// holding the password in clear.
inline std::vector<uint8_t> PlainPasswordLibraryBody(int32_t users, const std::u16string& password) {
  stream_test::BufferWriter out;
  WriteStreamDetails* w = &out.writer;
  w->DataVersion = kCurrentDataVersion;
  WriteLongToStream(w, u"DataVersion", kCurrentDataVersion);
  WriteLongToStream(w, u"ObjectType", kStructIdLibraryFileDetails);
  // A bare library: its header alone, without default users.
  LibraryFileDetails* library = nullptr;
  CreateLibraryDatabaseInMemory(nullptr, kLibraryBare, nullptr, &library);
  WriteLibraryDataToStream(w, u"Library", library);
  CloseLibraryDatabase(nullptr, &library);
  for (int32_t n = 1; n <= users; ++n) {
    ComponentHeader general{};
    general.ID = n;
    WriteLongToStream(w, u"ObjectType", kStructIdUser);
    WriteDatabaseRecordHeaderToStream(w, u"General", &general);
    WriteStringToStream(w, u"Password", password.c_str());
    WriteLongToStream(w, u"AccessLevel", 1);
  }
  WriteLongToStream(w, u"ObjectType", 0);
  WriteStreamTrailer(w, StreamTrailerKind::Library);
  return out.Finish();
}

// The whole file: the record set in the library block of a current file.
inline std::vector<uint8_t> PlainPasswordLibraryFile(int32_t users, const std::u16string& password) {
  const std::vector<uint8_t> records = PlainPasswordLibraryBody(users, password);
  const std::vector<uint8_t> body = data_file_test::BodyBuilder().Block(kStructIdLibraryFileDetails, records).End().bytes;
  return data_file_test::MakeDataFile(body, {DataFileBannersOf(DataFileKind::VehicleLibrary).Current});
}

}  // namespace library_file_test
