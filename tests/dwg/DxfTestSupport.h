#pragma once
// Fixtures for the DXF tests: a drawing that writes itself into a scratch
// folder, the lines of a written file, files of the tests' data folder, and a
// drawing with one of everything the writer knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "TestSupport.h"
#include "dwg/DWG_Dxf.h"

namespace dxf_test {

using drawing_test::P;
using drawing_test::pi;

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void PutText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The lines of a text split at CR LF; a line end of any other kind stays in
// the line, so that the split also checks the line ends.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The (code, value) groups of a written file, codes trimmed.
struct Group {
  int32_t Code;
  std::string Value;
  bool operator==(const Group&) const = default;
};
inline std::vector<Group> Groups(const std::string& text) {
  const std::vector<std::string> lines = CrLfLines(text);
  std::vector<Group> groups;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) groups.push_back({std::stoi(lines[i]), lines[i + 1]});
  return groups;
}

// The path of a file of the tests' data folder.
inline std::filesystem::path DataFile(const char* name) {
  return std::filesystem::path(PATHORA_TESTS_DIR) / "dwg" / "data" / name;
}

class DxfTest : public drawing_test::DrawingTest {
 protected:
  std::u16string PathOf(const std::string& name) const {
    return testing_support::U16((folder_.path() / name).string());
  }
  // Writes the drawing at a format level; the file's bytes.
  std::string WriteAt(int32_t level, const std::string& name = "out.dxf") {
    drawing_->DXFFormat = level;
    EXPECT_EQ(WriteDXF(drawing_, PathOf(name).c_str()), 1);
    return FileText(folder_.path() / name);
  }
  // Reads a file of the scratch folder; the drawing is dropped at the end.
  DwgEntityDrawing* Read(const std::string& name) { return Keep(ReadDXF(PathOf(name).c_str())); }
  DwgEntityDrawing* ReadText(const std::string& text, const std::string& name = "in.dxf") {
    PutText(folder_.path() / name, text);
    return Read(name);
  }
  DwgEntityDrawing* Keep(DwgEntityDrawing* drawing) {
    if (drawing) read_.push_back(drawing);
    return drawing;
  }
  void TearDown() override {
    for (DwgEntityDrawing* d : read_) DropDwgDrawing(&d);
    DrawingTest::TearDown();
  }
  std::vector<testing_support::RecordedBox>& Boxes() { return services_.boxes; }

  // One of everything: every entity kind in the model space, a block with
  // an insert of it, a bulged polyline, a full ellipse and an elliptical arc
  // of ratio 2, a text with a character outside the code page on a layer
  // named with one, and a dashed layer.
  void FillWithEverything() {
    DwgLayer* chinese = NewLayer(u"Layer\u4e2d");
    DwgLayer* dashed = NewLayer(u"Dashed");
    dashed->LineType = FindDwgLineType(drawing_, u"DASHED");
    DwgEntityBlock* block = NewBlock(u"Post");
    NewCircle(block, P(0, 0), 0.5);
    NewLine(block, P(-1, 0), P(1, 0));
    NewInsert(world_, block, 20, 10)->RotationAngleXY = pi / 2;
    DwgEntityLine* line = NewLine(world_, P(0, 0), P(10, 5));
    line->Attribs.Layer = dashed;
    line->Attribs.ColourMode = kDwgModeOwn;
    line->Attribs.RGB = 0x0000FF;
    NewCircle(world_, P(5, 5), 2);
    NewArc(world_, P(-5, 5), 3, 30, 120);
    NewDwgPoint(world_)->Center = P(1, 2);
    NewPolyline(world_, {{0, 0, 0.5}, {10, 0, 0}, {10, 10, -0.25}}, false);
    DwgEntityText* text = NewText(world_, u"Caf\u00e9 \u4e2d", P(3, 3), 2.5);
    text->Attribs.Layer = chinese;
    DwgEntityEllipse* arc = NewDwgEllipse(world_);
    arc->Center = P(30, 30);
    arc->MajorAxisEndPt = P(34, 33);
    arc->MinorToMajorAxisRatio = 2.0;
    arc->StartAngle = 0.3;
    arc->EndAngle = 2.1;
    DwgEntityEllipse* full = NewDwgEllipse(world_);
    full->Center = P(-30, 30);
    full->MajorAxisEndPt = P(-25, 30);
    full->MinorToMajorAxisRatio = 0.5;
  }

  testing_support::TempDir folder_;
  std::vector<DwgEntityDrawing*> read_;
};

}  // namespace dxf_test
