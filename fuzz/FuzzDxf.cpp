// The engine's DXF reader of the internal drawing: the input is written to a
// scratch file and read as a drawing, which is dropped again.
#include <cstddef>
#include <cstdint>

#include "Slots.h"
#include "dwg/DWG_Drawing.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string path = fuzz_support::PutScratchFile("in.dxf", data, size);
  DwgEntityDrawing* drawing = ReadDXF(path.c_str());
  if (drawing) DropDwgDrawing(&drawing);
  return 0;
}
