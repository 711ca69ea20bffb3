// The internal drawing module's self-test suite: an empty drawing written as
// an exported drawing file and read back.
#include <string>

#include "DrawingSettings.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "dwg/DWG_Drawing.h"
#include "platform/files.h"

namespace {

// Runs one round trip: a new drawing is written through one service slot, then read into a second
// drawing through another. The verdict rests on both calls returning 1; the two drawings are not
// compared. The entry point bundles the caller's counters, which carry the outcome back.
constexpr int32_t kTestDataVersion = 190010;

void EmptyDrawingWriteReadTest(const UnitTestCounters& c, const char16_t* output, const char16_t* options) {
  // Any result but 1 skips the test, with no matching end call.
  if (StartUnitTest(c.Started, u"Empty CorvaldCAD Dwg File Format write-read test", options) != 1) return;
  // With output "out" this gives "out\EmptyDWG190010.cvc".
  const std::u16string file = FormatUnitTestMessage(u"%ls%lsEmptyDWG%li.cvc", output, u"\\", kTestDataVersion);
  PrintUnitTestMessage(u"Created Test Empty Drawing Filename:- %ls\n", file);
  // A file left by an earlier run must go first, or the read could pick up old content.
  platform::DeleteFile(file);
  if (platform::PathExists(file)) {
    PrintUnitTestMessage(u"Empty Drawing Failed to delete:- %ls\n", file);
    EndUnitTestWith(c, false);
    return;
  }
  DwgEntityDrawing* written = NewDwgDrawing(1);
  if (written && !written->Settings) written->Settings = AllocateDrawingSettings(written, 0);
  // The data files belong to a higher module: reached through its slots.
  bool ok = written && written->Settings &&
            CallService<slot::WriteOutDwgEntityDrawing>(written, file.c_str()) == 1;
  if (!ok) PrintUnitTestMessage(u"Empty Drawing Failed to write:- %ls\n", file);
  // Stays null after a failed write, so the read is skipped and only the write failure is printed.
  DwgEntityDrawing* read = ok ? NewDwgDrawing(0) : nullptr;
  if (ok) {
    ok = read && CallService<slot::ReadInDwgEntityDrawing>(read, static_cast<int32_t*>(nullptr), file.c_str()) == 1;
    if (!ok) PrintUnitTestMessage(u"Empty Drawing Failed to read:- %ls\n", file);
  }
  // Reached on success and failure alike; the earlier returns come before either drawing exists.
  if (written) DropDwgDrawing(&written);
  if (read) DropDwgDrawing(&read);
  EndUnitTestWith(c, ok);
}

}  // namespace

// Returns 1 even when the test fails, so callers must look at the counters.
int32_t RunDWGUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                        const char16_t* /*rootFolder*/, const char16_t* outputFolder, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting DWG Unit tests\n");
  EmptyDrawingWriteReadTest(c, outputFolder, options);
  PrintUnitTestMessage(u"Finishing DWG Unit tests\n");
  return 1;
}
