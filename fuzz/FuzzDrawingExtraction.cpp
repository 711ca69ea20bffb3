// The extraction of a drawing file into an internal drawing: the input is
// written to a scratch file, read as a host drawing without a document, its
// layers and their model-space entities (texts broken into lines, splines
// sampled, polylines with their vertices) turned into records, and the
// internal drawing freed again.
#include <cstddef>
#include <cstdint>

#include "Slots.h"
#include "fuzz/FuzzSupport.h"
#include "host/krx/KRX_Extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string path = fuzz_support::PutScratchFile("in.drawing", data, size);
  DwgEntityDrawing* drawing = _impReadDrawingFile(path.c_str(), 0.001);
  DropDwgDrawing(&drawing);
  return 0;
}
