// The common record readers one at a time, over raw bytes or JSON, also the
// ones that no file reader calls yet. The input is
//   record (byte) | JSON (bit 0 of a byte; bits 1-7 the piece size of raw
//   bytes) | data version (int32) | the record's bytes or JSON text,
// and the JSON text is the object that the record's values are members of
// (records that are objects of their own are under the member "Record").
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_HostData.h"
#include "db/DB_JsonText.h"
#include "db/DB_StreamJson.h"
#include "dwg/DWG_Drawing.h"
#include "fuzz/FuzzDataFiles.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Handed with the line number to the calls below that free or release memory.
constexpr char kSource[] = "FuzzRecords";
constexpr char16_t kKey[] = u"Record";

// Releases a text by copying a null one over it. It takes the pointer's address and also gets
// texts that a reader left null.
void Free(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }
// Frees the header's texts but not the header, which lives on the stack of the calling entry. A
// text missing from this list would stay allocated after each input.
void FreeHeader(ComponentHeader* h) {
  for (sChar** text : {&h->Name, &h->Description, &h->Source, &h->Notes, &h->PictureFilename,
                       &h->PlanPictureFilename, &h->ElevationPictureFilename, &h->WebSite})
    Free(text);
}

// Where a record reader finds what it resolves: drawing settings and an
// internal drawing of this input's own.
struct Context {
  // Both are made and released by the entry point; the record readers only borrow them.
  DrawingSettings* Settings;
  DwgEntityDrawing* Drawing;
};

using RecordReader = void (*)(ReadStreamDetails*, const Context&);

// The input's first byte picks an entry by its position, so inserting, removing or reordering
// entries changes which reader a kept input reaches. The lambdas capture nothing, which lets them
// convert to plain function pointers. Each entry frees what its record holds before it returns.
const RecordReader kReaders[] = {
    [](ReadStreamDetails* r, const Context&) {
      VersionData data{};
      ReadVersionDataFromStream(r, kKey, &data);
    },
    [](ReadStreamDetails* r, const Context&) {
      // Zeroed first, so that texts the reader never reached are null when they are freed.
      ComponentHeader header{};
      ReadDatabaseRecordHeaderFromStream(r, kKey, &header);
      FreeHeader(&header);
    },
    [](ReadStreamDetails* r, const Context&) {
      ComponentHeader header{};
      // These two texts lie outside the header, so FreeHeader does not cover them.
      sChar* name = nullptr;
      sChar* description = nullptr;
      ReadClassifiedRecordHeaderFromStream(r, kKey, &header, &name, &description);
      FreeHeader(&header);
      Free(&name);
      Free(&description);
    },
    [](ReadStreamDetails* r, const Context&) {
      ComponentHeader header{};
      ReadRecordStampFromStream(r, kKey, &header);
      FreeHeader(&header);
    },
    [](ReadStreamDetails* r, const Context&) {
      ScalingUnitDetails* unit = nullptr;
      ReadUnitFromStream(r, kKey, &unit);
    },
    [](ReadStreamDetails* r, const Context& c) {
      EntityAttribDetails attributes{};
      ReadDisplayAttributesFromStream(r, kKey, &attributes, c.Settings);
      Free(&attributes.LayerName);
    },
    [](ReadStreamDetails* r, const Context& c) {
      NamedEntityAttribDetails attributes{};
      ReadNamedDisplayAttributesFromStream(r, kKey, &attributes, c.Settings);
      Free(&attributes.Attributes.LayerName);
    },
    [](ReadStreamDetails* r, const Context& c) {
      ReportAttribDetails attributes{};
      ReadReportAttributesFromStream(r, kKey, &attributes, c.Settings);
      for (EntityAttribDetails& each : attributes.Attributes) Free(&each.LayerName);
    },
    [](ReadStreamDetails* r, const Context& c) {
      DwgEntityAttribs attributes{};
      ReadDwgEntityAttribsFromStream(r, kKey, &attributes, c.Drawing);
    },
    [](ReadStreamDetails* r, const Context&) {
      sPLine line;
      ReadPLineFromStream(r, kKey, &line);
      sPLine::Drop(&line);
    },
    [](ReadStreamDetails* r, const Context&) {
      LinkedList lines;
      ReadLinesFromStream(r, kKey, &lines, 0);
      // Each polyline is dropped while its list item still exists; releasing the list first would
      // leave this loop reading freed items. An empty list has a null head and skips the loop.
      for (void* item = lines.Head; item; item = HeaderOf(item)->Next)
        sPLine::Drop(&static_cast<DwgEntityPLine*>(item)->PLine);
      ReleaseListMemory(lines.Head, nullptr, kSource, __LINE__);
    },
    [](ReadStreamDetails* r, const Context&) {
      CG weight{};
      ReadWeightFromStream(r, kKey, &weight);
    },
    [](ReadStreamDetails* r, const Context&) {
      CommandDetails details{};
      ReadCommandDetailsFromStream(r, kKey, &details);
      Free(&details.Options);
    },
    [](ReadStreamDetails* r, const Context&) {
      ObjectAttribData data{};
      ReadObjectAttribFromStream(r, kKey, &data);
      for (sChar** text : {&data.Name, &data.SubName, &data.Value, &data.Text}) Free(text);
      for (ObjectAttribHeight& height : data.Heights) Free(&height.Name);
    },
    [](ReadStreamDetails* r, const Context&) {
      sChar* text = nullptr;
      ReadOptionalSCharFromStream(r, kKey, &text);
      Free(&text);
    },
    [](ReadStreamDetails* r, const Context&) {
      HostInterfaceData data{};
      ReadHostDataFromStream(r, kKey, &data, 203);
      DropHostInterfaceData(&data);
    },
};
// Taken from the table itself, so a new entry is reachable without another change.
constexpr size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  fuzz_support::InputBytes input(data, size);
  // With 16 entries, a byte of 18 gives 18 % 16 = 2, the classified header.
  const RecordReader read = kReaders[input.Byte() % kReaderCount];
  const uint8_t form = input.Byte();
  const int32_t version = input.Long();

  // Its address goes to the settings, which are released before it leaves scope.
  int owner = 0;
  Context context{AllocateDrawingSettings(&owner, 0), NewDwgDrawing(1)};
  ReadStreamDetails reader;
  if (form & 1) {
    std::string error;
    // The copy adds the closing zero that the raw input lacks; passed on as c_str(), the text ends
    // at its first zero byte.
    const std::string text(reinterpret_cast<const char*>(input.Rest()), input.RestSize());
    if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
      SetReadStreamToJson(&reader);
      // Set before the read, because the record comes without a surrounding file to give its
      // version.
      reader.DataVersion = version;
      read(&reader, context);
    }
  } else {
    // The added 1 keeps the piece size above zero: form 0 gives 1, form 6 gives 4 and form 254
    // gives 128. The feed is a named local so that it lives until the read is over.
    fuzz_support::PieceFeed feed(&reader, input.Rest(), input.RestSize(), 1 + (form >> 1));
    reader.DataVersion = version;
    read(&reader, context);
  }
  // Reached also when the JSON text does not parse, so the settings and the drawing are released
  // for every input.
  fuzz_support::ReleaseSettings(&context.Settings);
  DropDwgDrawing(&context.Drawing);
  return 0;
}
