// The per-kind data files: opening a file of a kind, walking its blocks and
// handing each block to its record functions; writing the blocks of a kind.
#include "db/DB_DataFiles.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include "AirportStands.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "db/DB_DataFile.h"
#include "db/DB_FileReadJunctions.h"
#include "db/DB_Library.h"
#include "db/DB_StreamJson.h"
#include "DrawingSettings.h"
#include "dwg/DWG_Drawing.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "platform/paths.h"

namespace {

// Reads and writes whole data files in two layers: the container layer handles header, chunks and
// blocks, and tables of record functions handle what a block holds. A read opens the file through
// FileReader, walks its blocks or JSON members, has the table make a record and fills it from the
// stream; a write goes through FileWriter and ends in WriteDataFile. Failure travels as the Status
// of the stream: once it is not 1 the loops stop, and records read in part are dropped or marked.
// The operations ending in With take their table as a parameter, and the plain ones pass the
// owners' table.
constexpr char kSource[] = "..\\db\\DB_DataFiles";

constexpr int32_t kParkingStandardOpenedMessage = 10458;
constexpr int32_t kBoardingBridgeOpenedMessage = 10705;
constexpr int32_t kJunctionStandardOpenedMessage = 11125;

// From this format version on a body is a series of blocks.
constexpr int32_t kFirstVersionWithBlocks = 504;
// The host product whose export data may be scaled to its master units.
constexpr int32_t kScalingHostProduct = 5;
// The size of the stack buffers handed to UsersName, which passes the same number on as the limit.
// A buffer declared with any other size would no longer match that limit.
constexpr int32_t kNameChars = 512;

const DataFileBanners& Banners(DataFileKind kind) { return DataFileBannersOf(kind); }

// __LINE__ is the line of the call in this helper, so entries of different operations carry the
// same line number; the operation's name is what tells them apart.
void LogEntry(const char16_t* operation, const char16_t* path) {
  EventLog(kSource, __LINE__, operation, path, nullptr, nullptr);
}
// Gives the status back unchanged, so that an operation can log and return in one statement on
// each of its exits.
int32_t LogExit(const char16_t* operation, const char16_t* path, int32_t status) {
  const std::u16string text = DecimalText(status);
  EventLog(kSource, __LINE__, operation, path, text.c_str(), nullptr);
  return status;
}

// Stops a walk from inside a record function or a block handler, whose own result does not carry a
// status: the loops test the reader's Status before they go on. An earlier failure code is
// overwritten by -1, so a caller that has to keep one must test for 1 first, as
// ExportRequest::ReadDrawingSettings does.
int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}

// A data-file reader for one call: opened by Open, closed when it goes.
struct FileReader {
  FileReader() = default;
  // Two copies would both own the chunks of the body and free them twice when they go.
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  // Runs on every way out of an operation, also after a failed Open, which may have left chunks
  // behind.
  ~FileReader() { CloseDataFileReader(&reader); }

  // The result of OpenDataFile is not used because the same status is on the reader. For a kind
  // that may be JSON, SelectReadStreamFormat passes a failed status through and otherwise settles
  // between document and blocks, so Json() means something only after this call.
  int32_t Open(DataFileKind kind, const char16_t* path, int32_t* legacyDatabase, int32_t* legacyCompression,
               bool mayBeJson) {
    const DataFileBanners& banners = Banners(kind);
    OpenDataFile(&reader, &header, path, legacyDatabase, legacyCompression, banners.Current, banners.Legacy);
    if (mayBeJson) return SelectReadStreamFormat(&reader, &header, banners.Current, banners.Legacy);
    // A JSON document of a kind that is binary only has no body.
    if (reader.Status == 1 && !reader.Chunks.Head) return Fail(&reader);
    return reader.Status;
  }
  int32_t Status() const { return reader.Status; }
  bool Json() const { return reader.Json != 0; }
  // Has a meaning only after a successful Open, when the header is filled. The version is major x
  // 100 + minor: 5.03 gives 503 and has no blocks, 5.04 gives 504 and has them, 19.0 gives 1900.
  bool HasBlocks() const { return DataFileVersion(&header) >= kFirstVersionWithBlocks; }

  ReadStreamDetails reader;
  DataFileHeader header{};
};

// A block's length must fit into what is left of the body before anything is
// skipped or kept.
bool BlockLengthFits(ReadStreamDetails* reader, int32_t length) {
  // The length comes from the file and may be anything. With 39 bytes unread, a length of 39
  // passes, while 40 or -1 sets the status to -1 and ends the walk.
  if (length >= 0 && length <= UnreadDataFileBytes(reader)) return true;
  Fail(reader);
  return false;
}

void SkipBlock(ReadStreamDetails* reader, int32_t length) {
  if (!BlockLengthFits(reader, length)) return;
  // Reads byte by byte, so that the refill is called whenever a chunk runs out and a block may
  // span several chunks. A length of 0 reads nothing and leaves the reader at the next header.
  for (int32_t i = 0; i < length && reader->Status == 1; ++i) {
    uint8_t byte = 0;
    ReadByteFromStream(reader, u"Byte", &byte);
  }
}

// Reads block headers until the end block, handing each block to `handle`
// (type, length), which tells whether it took the block; other blocks are
// skipped by their length. Parking standards read their first header under
// the keys of the block writer.
template <typename Handle>
int32_t WalkBlocks(ReadStreamDetails* reader, Handle handle, bool writerKeysFirst = false) {
  bool first = true;
  // A body that stops without an end block does not end the loop quietly: the next header read
  // runs out of chunks, the refill sets the status to -1, and the whole read counts as failed.
  while (reader->Status == 1) {
    int32_t type = 0;
    int32_t length = 0;
    const bool writerKeys = first && writerKeysFirst;
    ReadLongFromStream(reader, writerKeys ? u"MarkerID" : u"BlockType", &type);
    ReadLongFromStream(reader, writerKeys ? u"Byte" : u"BlockLength", &length);
    first = false;
    // Both numbers are read before the type is tested, so the length of the end block is consumed
    // too. The status comes first because a failed read leaves type and length without meaning.
    if (reader->Status != 1 || type == 0) break;
    // A handler that returns true must have consumed the whole block, since the next header is
    // read from wherever the reader then stands. One that returns false must not have read
    // anything, because the full length is skipped here. After a failure either answer will do, as
    // the loop stops on the status.
    if (!handle(type, length)) SkipBlock(reader, length);
  }
  return reader->Status;
}

// A data-file writer for one call.
struct FileWriter {
  FileWriter() = default;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  // Covers early returns, for instance when a record function has flushed chunks but the file is
  // not written.
  ~FileWriter() {
    // WriteDataFile frees the buffer and chunks; this covers a writer that
    // never got there.
    std::free(writer.BufferStart);
    // WriteDataFile has to leave BufferStart and the chunk list empty once it has freed them,
    // otherwise these two lines would free them a second time.
    ReleaseListMemory(writer.Chunks.Head, nullptr, kSource, __LINE__);
  }
  int32_t Init(int32_t mode, int32_t unitSystem) {
    // The buffer size must be the chunk size of the file format, because AppendStreamChunk turns a
    // full buffer into one chunk of at most 30,720 bytes.
    if (InitWriteStreamToBuffer(&writer, kDataFileChunkBytes, mode, AppendStreamChunk) != 1) return -1;
    // A unit system of 0 means binary; any other value switches the writer to JSON in those units.
    // The switch comes after the set-up, since it changes a writer that is already initialised.
    if (unitSystem != 0) SetWriteStreamToJson(&writer, unitSystem);
    return 1;
  }
  WriteStreamDetails writer;
};

// The result may point into the buffer, so the buffer has to live as long as the text is used.
const char16_t* UsersName(const sChar* name, char16_t* buffer) {
  return ExtractUsersLanguageTextFromsChar(name, buffer, kNameChars);
}

// The distance scale of export data: the drawing units per master unit for
// the host product that asks for it (0: none); writing divides by it.
bool ScalesExportData(int32_t scale) {
  // The product code is taken from the program-wide Settings, while the factor itself comes from
  // the drawing's own settings in the two functions below. Without program-wide settings nothing
  // is scaled.
  return scale != 0 && Settings && Settings->HostProductCode == kScalingHostProduct;
}
double ReadingScale(const DrawingSettings* settings, int32_t scale) {
  return ScalesExportData(scale) ? settings->DrawingUnitsPerMasterUnit : 0;
}
double WritingScale(const DrawingSettings* settings, int32_t scale) {
  // The zero test keeps the division below from giving infinity; 0 stands for no scaling, as it
  // does in ReadingScale.
  if (!ScalesExportData(scale) || settings->DrawingUnitsPerMasterUnit == 0) return 0;
  return 1.0 / settings->DrawingUnitsPerMasterUnit;
}

// Goes through void*, so the compiler does not check the type: the record must be one that starts
// with the layout of CorvaldCadEntity.
CorvaldCadEntity* AsObject(void* record) { return static_cast<CorvaldCadEntity*>(record); }

}  // namespace

// ---------------------------------------------------------------------------
// The owners' functions
//
// The standards files belong to modules above this one: their records are
// made and dropped through the library kinds those modules register, and the
// drawing objects are made through the function table.

namespace {

template <typename File, int32_t Type>
File* NewStandardsFile(DrawingSettings* settings, const char16_t* name) {
  // The lookup gives null as long as no module has registered the kind. The caller then gets null
  // instead of a record and turns it into status -1.
  const LibraryKind* kind = FindLibraryKind(Type);
  return kind ? static_cast<File*>(kind->NewPool(settings, name)) : nullptr;
}
template <typename File, int32_t Type>
int32_t DropStandardsFile(File** file) {
  // Nothing to drop counts as success, so a caller may pass a pointer that was never filled.
  if (!file || !*file) return 1;
  const LibraryKind* kind = FindLibraryKind(Type);
  if (!kind) return -1;
  // Drop takes the address of a void pointer, which a File** is not. The local stands in for it,
  // and whatever Drop leaves in it is carried back, so the caller's pointer is cleared exactly
  // when Drop clears its own.
  void* library = *file;
  const int32_t result = kind->Drop(&library);
  *file = static_cast<File*>(library);
  return result;
}

// This and the three functions after it give the service slots the plain function signatures that
// the tables below need; the status of the service is passed on unchanged.
int32_t NewPath(int32_t mode, int32_t kind, double value, int32_t flags, DrawingSettings* settings,
                PathHeader** path) {
  return CallService<slot::CreatePath>(mode, kind, value, flags, settings, path);
}
int32_t NewParkingRow(int32_t mode, DrawingSettings* settings, ParkingRowDetails** row) {
  return CallService<slot::CreateParkingRow>(mode, settings, row);
}
int32_t NewAirportStand(int32_t mode, DrawingSettings* settings, AirportStand** stand) {
  return CallService<slot::CreateAirportStand>(mode, settings, stand);
}
int32_t NewJunction(int32_t number, DrawingSettings* settings, CorvaldCadEntity** junction, int32_t kind,
                    JunctionStandard* standard) {
  return CallService<slot::CreateJunction>(number, settings, junction, kind, standard);
}

// The read hooks of the kinds of drawing object, by struct id.
struct ObjectReadHookRow {
  int32_t StructID;
  ObjectReadHook Hook;
};
// A fixed table, filled from the front and without removal: the first readHookCount rows are
// valid, and that count never exceeds this limit.
constexpr int32_t kMostReadHooks = 8;
ObjectReadHookRow readHooks[kMostReadHooks];
int32_t readHookCount = 0;

// Looks up the hook of roundabouts without testing the junction's own struct id. The caller must
// have made sure that it is a roundabout, as ExportRequest::ReadObject does before calling
// SubdivideArms.
int32_t AfterJunctionRead(CorvaldCadEntity* junction) {
  for (int32_t i = 0; i < readHookCount; ++i)
    if (readHooks[i].StructID == kStructIdJunctionRoundabout) return readHooks[i].Hook(junction);
  return 1;
}

}  // namespace

// The first hook registered for a struct id stays: a second registration returns 1 but does not
// replace it. A ninth different id finds the table full and gives -1.
int32_t RegisterObjectReadHook(int32_t structId, ObjectReadHook hook) {
  for (int32_t i = 0; i < readHookCount; ++i)
    if (readHooks[i].StructID == structId) return 1;
  if (readHookCount == kMostReadHooks) return -1;
  readHooks[readHookCount++] = {structId, hook};
  return 1;
}

// No object and no hook for its struct id both count as success, so 1 does not tell whether a hook
// has run.
int32_t RunObjectReadHook(CorvaldCadEntity* object) {
  if (!object) return 1;
  for (int32_t i = 0; i < readHookCount; ++i)
    if (readHooks[i].StructID == object->Header.StructID) return readHooks[i].Hook(object);
  return 1;
}

// The table is built at the first call and shared afterwards. Its members are filled by position,
// here and in the tables below, so the order has to follow the declaration of the struct.
const VehicleLibraryFileFunctions& OwnerVehicleLibraryFileFunctions() {
  static const VehicleLibraryFileFunctions functions{CreateLibraryDatabaseInMemory, CloseLibraryDatabase,
                                                     ReadLibraryDetailsFromStream, WriteLibraryDetailsToStream};
  return functions;
}

const ParkingStandardFileFunctions& OwnerParkingStandardFileFunctions() {
  static const ParkingStandardFileFunctions functions{
      NewStandardsFile<ParkingLayoutStandardFile, kLibraryTypeParking>,
      DropStandardsFile<ParkingLayoutStandardFile, kLibraryTypeParking>, ReadParkingStandardDetailsFromStream,
      WriteParkingStandardDetailsToStream};
  return functions;
}

const BoardingBridgeFileFunctions& OwnerBoardingBridgeFileFunctions() {
  static const BoardingBridgeFileFunctions functions{
      NewStandardsFile<BoardingBridgeLibraryFile, kLibraryTypeBoardingBridge>,
      DropStandardsFile<BoardingBridgeLibraryFile, kLibraryTypeBoardingBridge>,
      ReadBoardingBridgeLibraryDetailsFromStream, WriteBoardingBridgeLibraryDetailsToStream};
  return functions;
}

const JunctionStandardFileFunctions& OwnerJunctionStandardFileFunctions() {
  static const JunctionStandardFileFunctions functions{
      NewStandardsFile<LibraryStandardFile, kLibraryTypeJunction>,
      DropStandardsFile<LibraryStandardFile, kLibraryTypeJunction>, ReadJunctionStandardDetailsFromStream,
      WriteJunctionStandardDetailsToStream};
  return functions;
}

const ExportDataFunctions& OwnerExportDataFunctions() {
  // Several members have similar signatures, so a row in the wrong place is not sure to be caught
  // by the compiler. AfterJunctionRead fills the place that ExportRequest calls as SubdivideArms.
  static const ExportDataFunctions functions{ReadDrawingSettingsFromStream,
                                             WriteDrawingSettingsToStream,
                                             CreateLibraryDatabaseInMemory,
                                             CloseLibraryDatabase,
                                             NewPath,
                                             ReadPathDetailsFromStream,
                                             WritePathDetailsToStream,
                                             NewParkingRow,
                                             ReadParkingRowDetailsFromStream,
                                             WriteParkingRowDetailsToStream,
                                             NewAirportStand,
                                             ReadAirportStandFromStream,
                                             WriteAirportStandToStream,
                                             NewJunction,
                                             ReadJunctionDetailsFromStream,
                                             WriteJunctionDetailsToStream,
                                             AfterJunctionRead,
                                             DropCorvaldCadEntityData};
  return functions;
}

const DwgEntityDrawingFileFunctions& OwnerDwgEntityDrawingFileFunctions() {
  static const DwgEntityDrawingFileFunctions functions{
      ReadEntityDrawingFromStream, WriteEntityDrawingToStream, ReadDrawingSettingsFromStream,
      WriteDrawingSettingsToStream, NewPath, ReadPathDetailsFromStream, DropCorvaldCadEntityData,
      NewDwgProxyBlock};
  return functions;
}

// ---------------------------------------------------------------------------
// Vehicle libraries

int32_t ReadInVehicleLibraryWith(const VehicleLibraryFileFunctions& f, const char16_t* path, int32_t readOption,
                                 int32_t* legacyDatabase, int32_t* legacyCompression, LibraryFileDetails** out) {
  constexpr char16_t kOperation[] = u"ReadInVehicleLibrary";
  LogEntry(kOperation, path);
  // Cleared before anything can fail, so that the caller finds null after each failed read.
  if (out) *out = nullptr;
  FileReader file;
  LibraryFileDetails* library = nullptr;
  auto readLibrary = [&] {
    // The library is reset to null when it could not be made, so that the clean-up at the end does
    // not close something that Create never completed.
    if (f.Create(nullptr, kLibraryInMemoryPool, nullptr, &library) != 1 || !library) {
      library = nullptr;
      Fail(&file.reader);
      return;
    }
    // The flags are in the file header and not in the body, so the record reader cannot supply
    // them. They are set first and are therefore in place while the body is read.
    library->FileFlags = file.header.Flags;
    f.Read(&file.reader, u"Library", readOption, library);
  };
  if (file.Open(DataFileKind::VehicleLibrary, path, legacyDatabase, legacyCompression, false) == 1) {
    if (file.HasBlocks()) {
      WalkBlocks(&file.reader, [&](int32_t type, int32_t) {
        // Only the first library block is read. A second one is refused here and skipped by its
        // length, which keeps the first library from being overwritten and lost.
        if (type != kBlockVehicleLibrary || library) return false;
        readLibrary();
        return true;
      });
    } else {
      // Older files have no blocks: the body is the library.
      readLibrary();
    }
  }
  int32_t status = file.Status();
  // A readable file without a library block is a failure too: the walk ends with status 1 but has
  // made nothing.
  if (status == 1 && !library) status = -1;
  // Ownership passes to the caller only here. After a failure, or when no out pointer was given,
  // the library is closed again.
  if (status == 1 && out)
    *out = library;
  else if (library)
    f.Close(nullptr, &library);
  return LogExit(kOperation, path, status);
}

int32_t WriteOutVehicleLibraryWith(const VehicleLibraryFileFunctions& f, LibraryFileDetails* library,
                                   const char16_t* path) {
  constexpr char16_t kOperation[] = u"WriteOutVehicleLibrary";
  LogEntry(kOperation, path);
  FileWriter file;
  // An early return before the file is touched; an existing file at the path stays as it is.
  if (!library || file.Init(1, 0) != 1) return LogExit(kOperation, path, -1);
  // The results of these three calls are not tested one by one, because a failure stays in the
  // writer's status and comes back from WriteDataFile.
  BeginStreamBlock(&file.writer, kBlockVehicleLibrary);
  f.Write(&file.writer, u"Library", library);
  EndStreamBlock(&file.writer);
  // Only the low 8 bits of the flags reach the header: 0x1A5 is stored as 0xA5, and that is what
  // ReadInVehicleLibraryWith puts back into FileFlags.
  const int32_t status =
      WriteDataFile(&file.writer, path, Banners(DataFileKind::VehicleLibrary).Current, library->FileFlags);
  return LogExit(kOperation, path, status);
}

// ---------------------------------------------------------------------------
// Standards files

namespace {

// The one record of a standards file: in JSON the member under `member`,
// else the first block of its type.
template <typename File>
File* ReadStandardsFile(FileReader& file, const StandardFileFunctions<File>& f, int32_t blockType,
                        const char16_t* member, int32_t readOption, bool writerKeysFirst) {
  // May be returned non-null although the read failed. The caller has to look at the reader's
  // status and then drop the record or mark it.
  File* read = nullptr;
  auto readFile = [&] {
    read = f.New(nullptr, nullptr);
    if (!read) {
      Fail(&file.reader);
      return;
    }
    f.Read(&file.reader, u"StandardDetails", readOption, read);
    LeaveStreamObject(&file.reader);
  };
  if (file.Json()) {
    // The member must be the key under which WriteStandardsFile wrote the record.
    // LeaveStreamObject at the end of readFile undoes this step.
    EnterStreamObject(&file.reader, member);
    readFile();
  } else {
    WalkBlocks(
        &file.reader,
        [&](int32_t type, int32_t) {
          // Later blocks of the same type are skipped, as are blocks of other types, so one file
          // gives at most one record.
          if (type != blockType || read) return false;
          readFile();
          return true;
        },
        writerKeysFirst);
  }
  return read;
}

// Stores the path in a file's path field.
template <typename File>
void StorePath(File* file, const char16_t* path) {
  // The size is counted in characters and not in bytes, as the field holds char16_t. A null path
  // is stored as an empty text.
  CopyText(file->FilePath, sizeof file->FilePath / sizeof file->FilePath[0], path ? path : u"");
}

// Hands the record read to the caller on success (the "opened" message with its
// name, the path stored); frees it otherwise. The final status.
template <typename File>
int32_t HandOverStandardsFile(const StandardFileFunctions<File>& f, int32_t status, File* read,
                              int32_t openedMessage, const char16_t* path, File** out) {
  // A file that opens well but holds no record of the kind ends as -1; without this the name of a
  // null record would be read below.
  if (status == 1 && !read) status = -1;
  if (status == 1) {
    char16_t name[kNameChars];
    PrintMessageById(openedMessage, UsersName(read->Name, name), nullptr);
    StorePath(read, path);
    if (out) *out = read;
    return status;
  }
  // A failed read must not leak the record that was made for it. The caller's pointer stays null,
  // since the operation cleared it at the start.
  if (read) f.Drop(&read);
  return status;
}

template <typename File>
int32_t WriteStandardsFile(const StandardFileFunctions<File>& f, File* record, const char16_t* path,
                           int32_t unitSystem, int32_t blockType, const char16_t* key, DataFileKind kind) {
  FileWriter file;
  // Status -1 before anything is written, for a missing record as well as for a writer that got no
  // buffer.
  if (!record || file.Init(1, unitSystem) != 1) return -1;
  // In JSON the two block calls write nothing and the key alone names the record; in binary the
  // block type does that. The same code therefore serves both formats.
  BeginStreamBlock(&file.writer, blockType);
  f.Write(&file.writer, key, record);
  EndStreamBlock(&file.writer);
  return WriteDataFile(&file.writer, path, Banners(kind).Current, 0);
}

}  // namespace

int32_t ReadInParkingStandardWith(const ParkingStandardFileFunctions& f, const char16_t* path, int32_t readOption,
                                  int32_t* legacyCompression, ParkingLayoutStandardFile** out) {
  constexpr char16_t kOperation[] = u"ReadInParkingStandard";
  LogEntry(kOperation, path);
  if (out) *out = nullptr;
  FileReader file;
  ParkingLayoutStandardFile* read = nullptr;
  // Both formats are allowed, and ReadStandardsFile takes the branch that Open has settled. The
  // block headers of this kind need the writer's keys for the first block, hence the last argument
  // true.
  if (file.Open(DataFileKind::ParkingStandard, path, nullptr, legacyCompression, true) == 1)
    read = ReadStandardsFile(file, f, kBlockParkingStandard, u"ParkingStandard", readOption, true);
  return LogExit(kOperation, path, HandOverStandardsFile(f, file.Status(), read, kParkingStandardOpenedMessage, path, out));
}

int32_t WriteOutParkingStandardWith(const ParkingStandardFileFunctions& f, ParkingLayoutStandardFile* file,
                                    const char16_t* path, int32_t unitSystem) {
  constexpr char16_t kOperation[] = u"WriteOutParkingStandard";
  LogEntry(kOperation, path);
  return LogExit(kOperation, path,
                 WriteStandardsFile(f, file, path, unitSystem, kBlockParkingStandard, u"ParkingStandard",
                                    DataFileKind::ParkingStandard));
}

int32_t ReadInBoardingBridgeLibraryWith(const BoardingBridgeFileFunctions& f, const char16_t* path,
                                        int32_t readOption, BoardingBridgeLibraryFile** out) {
  constexpr char16_t kOperation[] = u"ReadInBoardingBridgeLibrary";
  LogEntry(kOperation, path);
  if (out) *out = nullptr;
  FileReader file;
  BoardingBridgeLibraryFile* read = nullptr;
  // JSON is not allowed for this kind: FileReader::Open turns a JSON document into a failure
  // because it leaves no chunks.
  if (file.Open(DataFileKind::BoardingBridgeLibrary, path, nullptr, nullptr, false) == 1)
    read = ReadStandardsFile(file, f, kBlockBoardingBridgeLibrary, u"PBBFile", readOption, false);
  return LogExit(kOperation, path, HandOverStandardsFile(f, file.Status(), read, kBoardingBridgeOpenedMessage, path, out));
}

int32_t WriteOutBoardingBridgeLibraryWith(const BoardingBridgeFileFunctions& f, BoardingBridgeLibraryFile* library,
                                          const char16_t* path) {
  constexpr char16_t kOperation[] = u"WriteOutBoardingBridgeLibrary";
  LogEntry(kOperation, path);
  return LogExit(kOperation, path,
                 WriteStandardsFile(f, library, path, 0, kBlockBoardingBridgeLibrary, u"PBBFile",
                                    DataFileKind::BoardingBridgeLibrary));
}

int32_t ReadInJunctionStandardWith(const JunctionStandardFileFunctions& f, const char16_t* path, int32_t readOption,
                                   LibraryStandardFile** out) {
  constexpr char16_t kOperation[] = u"ReadInJunctionStandard";
  LogEntry(kOperation, path);
  if (out) *out = nullptr;
  FileReader file;
  LibraryStandardFile* read = nullptr;
  if (file.Open(DataFileKind::JunctionStandard, path, nullptr, nullptr, true) == 1)
    read = ReadStandardsFile(file, f, kBlockJunctionStandard, u"RoundaboutStandards", readOption, false);
  // Does not use HandOverStandardsFile, because a junction standard that was read only in part
  // still goes to the caller. The status tells the outcome, and a caller that gets -1 may hold a
  // record all the same and has to drop it.
  int32_t status = file.Status();
  if (status == 1 && !read) status = -1;
  if (read) {
    if (status == 1) {
      char16_t name[kNameChars];
      PrintMessageById(kJunctionStandardOpenedMessage, UsersName(read->Name, name), nullptr);
    } else {
      // Handed back all the same, marked as not read whole.
      read->LoadFailed = 1;
    }
    // The path is stored for a record read in part as well, so that it still tells which file it
    // came from.
    StorePath(read, path);
    if (out)
      *out = read;
    else
      f.Drop(&read);
  }
  return LogExit(kOperation, path, status);
}

int32_t WriteOutJunctionStandardWith(const JunctionStandardFileFunctions& f, LibraryStandardFile* file,
                                     const char16_t* path, int32_t unitSystem) {
  constexpr char16_t kOperation[] = u"WriteOutJunctionStandard";
  LogEntry(kOperation, path);
  return LogExit(kOperation, path,
                 WriteStandardsFile(f, file, path, unitSystem, kBlockJunctionStandard, u"RoundaboutStandards",
                                    DataFileKind::JunctionStandard));
}

// ---------------------------------------------------------------------------
// Export data

namespace {

// What an export data reader was asked for.
struct ExportRequest {
  // Holds a reference and plain pointers and owns none of what they point to; a request is valid
  // only while the operation that built it runs.
  const ExportDataFunctions& Functions;
  ReadStreamDetails* Reader;
  DrawingSettings* Settings;
  int32_t SettingsOption;
  bool ReadSettings;
  bool KeepVehiclePool;
  bool ReadPaths;
  bool ReadParkingRows;
  bool ReadJunctions;
  bool ReadAirportStands;

  bool Wants(int32_t type) const;
  // Reads into the drawing's live settings and not into a copy, so after a failure they may be
  // partly changed.
  void ReadDrawingSettings(const char16_t* key) {
    Functions.ReadSettings(Reader, key, Settings, SettingsOption);
    if (KeepVehiclePool) return;
    // The drawing's vehicles come with its objects, not with the file.
    if (Settings->VehiclePool) Functions.CloseLibrary(nullptr, &Settings->VehiclePool);
    // The settings must not be left without a pool, so an empty one replaces the closed one. The
    // reader's status is tested last: when the pool cannot be made and the read has already
    // failed, the first failure code is kept.
    if (!Settings->VehiclePool &&
        Functions.CreateLibrary(nullptr, kLibraryInMemoryPool, nullptr, &Settings->VehiclePool) != 1 &&
        Reader->Status == 1)
      Fail(Reader);
  }

  // A read object becomes a drawing object; one that was not read whole goes.
  template <typename T>
  void Finish(T* record, bool path) {
    CorvaldCadEntity* object = AsObject(record);
    // The status decides, not the record. An object goes into the drawing only when it was read
    // whole; objects inserted before it stay there.
    if (Reader->Status != 1) {
      Functions.DropObject(&object);
      return;
    }
    if (path) {
      // The path is in the drawing before its layers and linetypes are recovered; the second call
      // is made for paths only.
      InsertPathIntoDrawing(reinterpret_cast<PathHeader*>(record));
      RecoverPathLayersAndLinetypes(reinterpret_cast<PathHeader*>(record));
    } else {
      InsertCorvaldCadEntityIntoDwgOrSaveUndoData(object);
    }
  }

  void ReadObject(int32_t type, const char16_t* key);
};

// The drawing objects that export data carries, one row per block type (the
// struct id of the kind's records): the key of its record, whether a request
// wants it, and how one is made for the drawing, read and written. Junctions
// carry their kind ahead of the record; paths go into the drawing as paths.
struct ExportObjectKind {
  int32_t BlockType;
  const char16_t* Key;
  // A pointer to a member of the request, so that a row can name its switch and Wants needs no
  // case for each kind.
  bool ExportRequest::*Wanted;
  CorvaldCadEntity* (*Make)(const ExportDataFunctions& f, DrawingSettings* settings, int32_t junctionKind);
  int32_t (*Read)(const ExportDataFunctions& f, ReadStreamDetails* reader, const char16_t* key,
                  CorvaldCadEntity* object);
  int32_t (*Write)(const ExportDataFunctions& f, WriteStreamDetails* writer, const char16_t* key,
                   CorvaldCadEntity* object);
  // Tells ReadObject to read the junction kind first, because Make needs it before the record
  // itself can be read.
  bool Junction;
  bool Path;
};

CorvaldCadEntity* MakeJunction(const ExportDataFunctions& f, DrawingSettings* settings, int32_t kind) {
  CorvaldCadEntity* junction = nullptr;
  // No number and no standard are given; what the file holds is filled in later by ReadJunction.
  return f.NewJunction(0, settings, &junction, kind, nullptr) == 1 ? junction : nullptr;
}
// Only the host's own drawing open runs the drawing-opened handlers: a
// junction read from export data holds them off.
int32_t ReadJunction(const ExportDataFunctions& f, ReadStreamDetails* reader, const char16_t* key,
                     CorvaldCadEntity* object) {
  DrawingSettings* settings = object ? object->HostData.DrawingSettings : nullptr;
  // The former value is kept and put back afterwards instead of a plain 0, so that a hold set by
  // an outer caller is still in force after this junction.
  const uint8_t held = SuppressDrawingOpenedHooks(settings, 1);
  const int32_t status = f.ReadJunction(reader, key, object);
  SuppressDrawingOpenedHooks(settings, held);
  return status;
}
int32_t WriteJunction(const ExportDataFunctions& f, WriteStreamDetails* writer, const char16_t* key,
                      CorvaldCadEntity* object) {
  // Written ahead of the record because ReadObject takes it first. In JSON the key has to be the
  // DataType that ReadObject asks for.
  WriteLongToStream(writer, writer->Json ? u"DataType" : u"Type", JunctionKind(object));
  return f.WriteJunction(writer, key, object);
}

// The last two rows share key, switch and functions and differ only in the block type, so
// roundabouts and intersections are read on the same request. Another kind of object needs a row
// here: reading, writing and the JSON candidates all go by this table.
const ExportObjectKind kExportObjectKinds[] = {
    {kBlockPath, u"Path", &ExportRequest::ReadPaths,
     [](const ExportDataFunctions& f, DrawingSettings* settings, int32_t) -> CorvaldCadEntity* {
       PathHeader* path = nullptr;
       // A status other than 1 gives null, whatever the pointer holds; ReadObject turns that into
       // a failed read. The rows below do the same.
       return f.NewPath(0, 0, 0.0, 0, settings, &path) == 1 ? AsObject(path) : nullptr;
     },
     [](const ExportDataFunctions& f, ReadStreamDetails* reader, const char16_t* key, CorvaldCadEntity* object) {
       return f.ReadPath(reader, key, reinterpret_cast<PathHeader*>(object));
     },
     [](const ExportDataFunctions& f, WriteStreamDetails* writer, const char16_t* key, CorvaldCadEntity* object) {
       return f.WritePath(writer, key, reinterpret_cast<PathHeader*>(object));
     },
     false, true},
    {kBlockParkingRow, u"Row", &ExportRequest::ReadParkingRows,
     [](const ExportDataFunctions& f, DrawingSettings* settings, int32_t) -> CorvaldCadEntity* {
       ParkingRowDetails* row = nullptr;
       return f.NewParkingRow(0, settings, &row) == 1 ? AsObject(row) : nullptr;
     },
     [](const ExportDataFunctions& f, ReadStreamDetails* reader, const char16_t* key, CorvaldCadEntity* object) {
       return f.ReadParkingRow(reader, key, reinterpret_cast<ParkingRowDetails*>(object));
     },
     [](const ExportDataFunctions& f, WriteStreamDetails* writer, const char16_t* key, CorvaldCadEntity* object) {
       return f.WriteParkingRow(writer, key, reinterpret_cast<ParkingRowDetails*>(object));
     },
     false, false},
    {kBlockAirportStand, u"AirportStand", &ExportRequest::ReadAirportStands,
     [](const ExportDataFunctions& f, DrawingSettings* settings, int32_t) -> CorvaldCadEntity* {
       AirportStand* stand = nullptr;
       return f.NewAirportStand(0, settings, &stand) == 1 ? AsObject(stand) : nullptr;
     },
     [](const ExportDataFunctions& f, ReadStreamDetails* reader, const char16_t* key, CorvaldCadEntity* object) {
       return f.ReadAirportStand(reader, key, reinterpret_cast<AirportStand*>(object));
     },
     [](const ExportDataFunctions& f, WriteStreamDetails* writer, const char16_t* key, CorvaldCadEntity* object) {
       return f.WriteAirportStand(writer, key, reinterpret_cast<AirportStand*>(object));
     },
     false, false},
    {kBlockRoundabout, u"Junction", &ExportRequest::ReadJunctions, MakeJunction, ReadJunction, WriteJunction, true,
     false},
    {kBlockIntersection, u"Junction", &ExportRequest::ReadJunctions, MakeJunction, ReadJunction, WriteJunction,
     true, false},
};

const ExportObjectKind* ExportObjectKindOf(int32_t type) {
  for (const ExportObjectKind& kind : kExportObjectKinds)
    if (kind.BlockType == type) return &kind;
  // Null is a normal answer: the writer passes over such objects, and the reader treats such
  // blocks as not wanted.
  return nullptr;
}

bool ExportRequest::Wants(int32_t type) const {
  if (type == kBlockDrawingSettings) return ReadSettings;
  const ExportObjectKind* kind = ExportObjectKindOf(type);
  // The arrow to Wanted binds first, so this reads the request's switch that the row names. A type
  // without a row gives false and the block is skipped by its length.
  return kind && this->*kind->Wanted;
}

void ExportRequest::ReadObject(int32_t type, const char16_t* key) {
  const ExportObjectKind* kind = ExportObjectKindOf(type);
  if (!kind) return;
  int32_t junctionKind = 0;
  // Returning here leaves nothing to drop, as no object has been made yet; the failure is already
  // in the reader's status.
  if (kind->Junction && ReadLongFromStream(Reader, u"DataType", &junctionKind) != 1) return;
  CorvaldCadEntity* object = kind->Make(Functions, Settings, junctionKind);
  if (!object) {
    Fail(Reader);
    return;
  }
  kind->Read(Functions, Reader, key, object);
  // The leading colons reach the program-wide Settings, which the member of the same name hides.
  // The struct id is asked of the object and not of the block, and the hook runs before Finish, so
  // the object is complete when it enters the drawing.
  if (kind->Junction && Reader->Status == 1 && object->Header.StructID == kBlockRoundabout && ::Settings &&
      ::Settings->HostProductCode == kScalingHostProduct)
    Functions.SubdivideArms(object);
  Finish(object, kind->Path);
}

// Export data of 5.03 and older: the settings and then as many paths as the
// header says, without blocks.
void ReadLegacyExportData(ExportRequest& request, const DataFileHeader& header) {
  ReadStreamDetails* reader = request.Reader;
  if (request.ReadSettings) {
    request.ReadDrawingSettings(u"DrawingSettings");
  } else {
    // The settings must be read to get past them: into settings of their own
    // that go again afterwards.
    char owner = 0;
    // Only the address of the local is used, as the owner of the temporary settings; it differs
    // from the address of any drawing alive at the same time.
    DrawingSettings* temporary = AllocateDrawingSettings(&owner, 0);
    if (!temporary) {
      Fail(reader);
      return;
    }
    // What is read is thrown away; the point is that the reader then stands at the first path.
    // There is no length to skip by in this format.
    request.Functions.ReadSettings(reader, u"DrawingSettings", temporary, request.SettingsOption);
    temporary->IncompatibleData = 0;  // refused data would keep them alive
    ReleaseDrawingSettings(&temporary);
  }
  // A count of 3 reads three paths one after the other; 0 or a negative count reads none. The
  // count is signed 16-bit and comes from the file, and the status ends the loop as soon as the
  // body holds fewer paths than it claims.
  for (int32_t i = 0; i < header.LegacyPathCount && reader->Status == 1 && request.ReadPaths; ++i)
    request.ReadObject(kBlockPath, u"Path");
}

void ReadJsonExportData(ExportRequest& request) {
  // One place more than the table has rows, for the settings at index 0; the five kinds of the
  // table take 1 to 5.
  int32_t candidates[std::size(kExportObjectKinds) + 1] = {kBlockDrawingSettings};
  for (size_t i = 0; i < std::size(kExportObjectKinds); ++i) candidates[i + 1] = kExportObjectKinds[i].BlockType;
  ReadStreamDetails* reader = request.Reader;
  JsonStructIDList list;
  ListJsonStructIDs(&list, reader, candidates, static_cast<int32_t>(std::size(candidates)));
  while (reader->Status == 1) {
    char16_t key[kJsonKeyChars];
    int32_t type = 0;
    const int32_t index = NextJsonStructID(&list, reader, key, &type);
    if (type == 0) break;
    // Nothing has been entered yet at this point, so an unwanted item can be passed over without a
    // matching leave.
    if (!request.Wants(type)) continue;
    if (type == kBlockDrawingSettings) {
      // The settings reader enters its key itself.
      request.ReadDrawingSettings(key);
      continue;
    }
    // Enter and leave frame each object with the same key and index. The leave also runs after a
    // failed read, since ReadObject reports only through the status.
    EnterStreamArrayItem(reader, key, index);
    request.ReadObject(type, key);
    LeaveStreamArrayItem(reader, key, index);
  }
}

}  // namespace

int32_t ReadInExportedDataWith(const ExportDataFunctions& f, DrawingSettings* settings, const char16_t* path,
                               int32_t* legacyCompression, int32_t scale, int32_t settingsOption,
                               int32_t readSettings, int32_t keepVehiclePool, int32_t readPaths,
                               int32_t readParkingRows, int32_t readJunctions, int32_t readAirportStands) {
  constexpr char16_t kOperation[] = u"ReadInExportedData";
  LogEntry(kOperation, path);
  // Cleared before the first possible return, so that the caller never sees an old value.
  if (legacyCompression) *legacyCompression = 0;
  if (!settings) settings = CurrentDrawingSettingsPtr();
  if (!settings) return LogExit(kOperation, path, -1);
  FileReader file;
  if (file.Open(DataFileKind::ExportData, path, nullptr, legacyCompression, true) == 1) {
    // Must come after Open, because OpenDataFile value-initialises the reader and would wipe the
    // scale. It must also come before the first record, as the record functions read their
    // distances with it.
    file.reader.DistanceScale = ReadingScale(settings, scale);
    ExportRequest request{f,
                          &file.reader,
                          settings,
                          settingsOption,
                          readSettings != 0,
                          keepVehiclePool != 0,
                          readPaths != 0,
                          readParkingRows != 0,
                          readJunctions != 0,
                          readAirportStands != 0};
    if (file.Json()) {
      ReadJsonExportData(request);
    } else if (!file.HasBlocks()) {
      // The format is chosen in this order: JSON first, then the old form without blocks, then
      // blocks. Asking for the version of a JSON document would mean nothing, as its header holds
      // text.
      ReadLegacyExportData(request, file.header);
    } else {
      WalkBlocks(&file.reader, [&](int32_t type, int32_t) {
        if (!request.Wants(type)) return false;
        if (type == kBlockDrawingSettings)
          request.ReadDrawingSettings(u"DrawingSettings");
        else
          request.ReadObject(type, ExportObjectKindOf(type)->Key);
        return true;
      });
    }
  }
  // Runs after a failed read too, since objects read before the failure are already in the
  // drawing.
  FlushCADGraphics();
  return LogExit(kOperation, path, file.Status());
}

int32_t WriteOutExportedDataWith(const ExportDataFunctions& f, DrawingSettings* settings, const char16_t* path,
                                 int32_t scale, int32_t settingsOption, int32_t unitSystem) {
  constexpr char16_t kOperation[] = u"WriteOutExportedData";
  LogEntry(kOperation, path);
  if (!settings) settings = CurrentDrawingSettingsPtr();
  FileWriter file;
  if (!settings || file.Init(1, unitSystem) != 1) return LogExit(kOperation, path, -1);
  WriteStreamDetails* writer = &file.writer;
  writer->DistanceScale = WritingScale(settings, scale);

  // The settings lead the file, so a reader that walks the blocks in order has them in place
  // before the first object.
  BeginStreamBlock(writer, kBlockDrawingSettings);
  f.WriteSettings(writer, u"DrawingSettings", settings, settingsOption);
  EndStreamBlock(writer);

  // Stops at the first failure instead of running through the rest of the drawing; WriteDataFile
  // then reports it.
  for (void* record = settings->Objects.Head; record && writer->Status == 1; record = HeaderOf(record)->Next) {
    CorvaldCadEntity* object = AsObject(record);
    const int32_t type = object->Header.StructID;
    const ExportObjectKind* kind = ExportObjectKindOf(type);
    // Objects of kinds without a row in the table are left out of the export without an error.
    if (!kind) continue;
    // Only a host that can tell says erased; one that is not there cannot.
    if (IsCorvaldCadEntityErased(object, 0) > 0) continue;
    // In JSON each object is an item of the array under its record key, as
    // the reader looks for it.
    const char16_t* member = GetStructIDJsonKey(type);
    // In JSON the array item takes the place of the block; each Begin here needs the End of the
    // same branch below, or the nesting of the output breaks.
    if (writer->Json)
      BeginStreamArrayItem(writer, member, true);
    else
      BeginStreamBlock(writer, type);
    kind->Write(f, writer, kind->Key, object);
    if (writer->Json)
      EndStreamArrayItem(writer, member, true);
    else
      EndStreamBlock(writer);
  }
  return LogExit(kOperation, path, WriteDataFile(writer, path, Banners(DataFileKind::ExportData).Current, 0));
}

// ---------------------------------------------------------------------------
// Exported internal drawings

DrawingSettings* AttachDrawingSettings(DwgEntityDrawing* drawing) {
  if (!drawing) return nullptr;
  DrawingSettings* settings = AllocateDrawingSettings(drawing, 0);
  if (!settings) return nullptr;
  // Both branches leave the drawing with one hold on the settings. When the allocation gave back
  // the settings that the drawing already has, the additional hold is released at once, so calling
  // this for each path block does not pile them up.
  if (drawing->Settings == settings) {
    // The release takes the address of a pointer and may clear it; the copy keeps
    // drawing->Settings untouched.
    DrawingSettings* extra = settings;
    ReleaseDrawingSettings(&extra);
  } else {
    // The old settings are released before the new ones are stored, otherwise the pointer to them
    // would be lost.
    if (drawing->Settings) ReleaseDrawingSettings(&drawing->Settings);
    drawing->Settings = settings;
  }
  return settings;
}

int32_t ReadInDwgEntityDrawingWith(const DwgEntityDrawingFileFunctions& f, DwgEntityDrawing* drawing,
                                   int32_t* legacyCompression, const char16_t* path) {
  constexpr char16_t kOperation[] = u"ReadInDwgEntityDrawing";
  LogEntry(kOperation, path);
  if (legacyCompression) *legacyCompression = 0;
  if (!drawing) return LogExit(kOperation, path, -1);
  FileReader file;
  ReadStreamDetails* reader = &file.reader;
  // These drawings share the banner of export data, so the header alone does not tell the two
  // apart; the blocks do. JSON is not allowed here.
  if (file.Open(DataFileKind::ExportData, path, nullptr, legacyCompression, false) == 1) {
    // While the drawing is read it stands for the host's working database.
    LockCurrentCADDwgDatabasePtr(drawing);
    // The handler reports failures through the status and has no other way out, so the walk comes
    // back here and the lock is released below. It returns true in each case: no block of this
    // file is skipped.
    WalkBlocks(reader, [&](int32_t type, int32_t length) {
      switch (type) {
        case kBlockEntityDrawing:
          f.ReadDrawing(reader, u"DwgDrawing", drawing);
          return true;
        case kBlockDrawingSettings: {
          DrawingSettings* settings = AttachDrawingSettings(drawing);
          if (!settings) {
            Fail(reader);
            return true;
          }
          // A null path is stored as an empty text. Path and name are set before the settings are
          // read from the block.
          CopyText(settings->DrawingFilePath, kDrawingSettingsPathChars, path ? path : u"");
          CopyText(settings->DrawingFileName, kDrawingSettingsPathChars, platform::FileNameOf(path ? path : u""));
          f.ReadSettings(reader, u"DwgSettings", settings, 0);
          return true;
        }
        case kBlockPath: {
          // A path needs settings to belong to. Calling this again is harmless after a settings
          // block, and it provides them when the path comes first.
          DrawingSettings* settings = AttachDrawingSettings(drawing);
          PathHeader* created = nullptr;
          if (!settings || f.NewPath(0, 0, 0.0, 0, settings, &created) != 1 || !created) {
            Fail(reader);
            return true;
          }
          f.ReadPath(reader, u"Path", created);
          // Only the path that failed is dropped; what earlier blocks put into the drawing stays
          // there, as the drawing belongs to the caller.
          if (reader->Status != 1) {
            CorvaldCadEntity* object = AsObject(created);
            f.DropObject(&object);
          }
          return true;
        }
        default: {
          // A block the drawing does not know is kept as it is.
          if (!BlockLengthFits(reader, length)) return true;
          DwgEntityProxyBlock* block = f.NewProxyBlock(drawing, length);
          if (!block) {
            Fail(reader);
            return true;
          }
          // Type and bytes are kept as they came, which is what lets WriteOutDwgEntityDrawingWith
          // write the block out again.
          block->DataType = type;
          ReadBytesFromStream(reader, ProxyBlockBytes(block), length);
          return true;
        }
      }
    });
    FreeCurrentCADDwgDatabasePtr();
  }
  return LogExit(kOperation, path, file.Status());
}

int32_t WriteOutDwgEntityDrawingWith(const DwgEntityDrawingFileFunctions& f, DwgEntityDrawing* drawing,
                                     const char16_t* path) {
  constexpr char16_t kOperation[] = u"WriteOutDwgEntityDrawing";
  LogEntry(kOperation, path);
  FileWriter file;
  // Object identifiers are written in full.
  if (!drawing || file.Init(0, 0) != 1) return LogExit(kOperation, path, -1);
  WriteStreamDetails* writer = &file.writer;
  BeginStreamBlock(writer, kBlockEntityDrawing);
  f.WriteDrawing(writer, u"DwgDrawing", drawing);
  EndStreamBlock(writer);
  for (void* record = drawing->ProxyBlocks.Head; record && writer->Status == 1; record = HeaderOf(record)->Next) {
    const auto* block = static_cast<const DwgEntityProxyBlock*>(record);
    // Written by hand instead of with BeginStreamBlock, because the length is known beforehand.
    // The layout is the same as that of any block: 12 bytes of data take 4 + 4 + 12 = 20 bytes of
    // the body, and WalkBlocks reads them back like the others.
    WriteLongToStream(writer, u"DataType", block->DataType);
    WriteLongToStream(writer, u"DataLength", block->DataLength);
    WriteBytesToStream(writer, ProxyBlockBytes(block), block->DataLength);
    writer->ByteCount += block->DataLength;
  }
  // Settings are optional: a drawing without them gets no settings block, and the read then
  // attaches none unless a path block asks for them.
  if (DrawingSettings* settings = FindDrawingSettings(drawing)) {
    BeginStreamBlock(writer, kBlockDrawingSettings);
    f.WriteSettings(writer, u"DwgSettings", settings, 0);
    EndStreamBlock(writer);
  }
  return LogExit(kOperation, path, WriteDataFile(writer, path, Banners(DataFileKind::ExportData).Current, 0));
}

// ---------------------------------------------------------------------------
// The slot operations

int32_t ReadInVehicleLibrary(const char16_t* path, int32_t readOption, int32_t* legacyDatabase,
                             int32_t* legacyCompression, LibraryFileDetails** library) {
  // The operations from here on add nothing but the owners' table; checks, logging and clean-up
  // are in the forms that take the table.
  return ReadInVehicleLibraryWith(OwnerVehicleLibraryFileFunctions(), path, readOption, legacyDatabase,
                                  legacyCompression, library);
}

int32_t WriteOutVehicleLibrary(LibraryFileDetails* library, const char16_t* path) {
  return WriteOutVehicleLibraryWith(OwnerVehicleLibraryFileFunctions(), library, path);
}

int32_t ReadInParkingStandard(const char16_t* path, int32_t readOption, int32_t* legacyCompression,
                              ParkingLayoutStandardFile** file) {
  return ReadInParkingStandardWith(OwnerParkingStandardFileFunctions(), path, readOption, legacyCompression, file);
}

int32_t WriteOutParkingStandard(ParkingLayoutStandardFile* file, const char16_t* path, int32_t unitSystem) {
  // A unit system of 0 writes the binary form, any other value JSON. The reader needs no such
  // argument, as it tells the form from the file itself.
  return WriteOutParkingStandardWith(OwnerParkingStandardFileFunctions(), file, path, unitSystem);
}

int32_t ReadInBoardingBridgeLibrary(const char16_t* path, int32_t readOption, BoardingBridgeLibraryFile** library) {
  return ReadInBoardingBridgeLibraryWith(OwnerBoardingBridgeFileFunctions(), path, readOption, library);
}

int32_t WriteOutBoardingBridgeLibrary(BoardingBridgeLibraryFile* library, const char16_t* path) {
  return WriteOutBoardingBridgeLibraryWith(OwnerBoardingBridgeFileFunctions(), library, path);
}

int32_t ReadInJunctionStandard(const char16_t* path, int32_t readOption, LibraryStandardFile** file) {
  return ReadInJunctionStandardWith(OwnerJunctionStandardFileFunctions(), path, readOption, file);
}

int32_t WriteOutJunctionStandard(LibraryStandardFile* file, const char16_t* path, int32_t unitSystem) {
  return WriteOutJunctionStandardWith(OwnerJunctionStandardFileFunctions(), file, path, unitSystem);
}

int32_t WriteOutExportedData(DrawingSettings* settings, const char16_t* path, int32_t scale, int32_t settingsOption,
                             int32_t unitSystem) {
  // Null settings mean the current drawing; without one the result is -1 and no file is written.
  return WriteOutExportedDataWith(OwnerExportDataFunctions(), settings, path, scale, settingsOption, unitSystem);
}

int32_t ReadInExportedData(DrawingSettings* settings, const char16_t* path, int32_t* legacyCompression,
                           int32_t scale, int32_t settingsOption, int32_t readSettings, int32_t keepVehiclePool,
                           int32_t readPaths, int32_t readParkingRows, int32_t readJunctions,
                           int32_t readAirportStands) {
  // Four of the switches choose which objects are read, and readSettings and keepVehiclePool
  // concern the settings. They are neighbouring int32_t values, so a swapped pair would compile.
  return ReadInExportedDataWith(OwnerExportDataFunctions(), settings, path, legacyCompression, scale,
                                settingsOption, readSettings, keepVehiclePool, readPaths, readParkingRows,
                                readJunctions, readAirportStands);
}

int32_t ReadInDwgEntityDrawing(DwgEntityDrawing* drawing, int32_t* legacyCompression, const char16_t* path) {
  // The drawing must exist already: it is filled and not made here, and a null drawing gives -1.
  return ReadInDwgEntityDrawingWith(OwnerDwgEntityDrawingFileFunctions(), drawing, legacyCompression, path);
}

int32_t WriteOutDwgEntityDrawing(DwgEntityDrawing* drawing, const char16_t* path) {
  return WriteOutDwgEntityDrawingWith(OwnerDwgEntityDrawingFileFunctions(), drawing, path);
}
