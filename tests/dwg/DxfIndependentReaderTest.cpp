// The two halves of the check with an independent DXF reader
// (tests/dwg/check_dxf.py, CTest dxf_independent_reader): the drawing written
// at every format level for the other reader, and the other writer's files
// read back. Both run only when the script names its folder in
// PATHORA_DXF_CHECK_FOLDER.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "DxfTestSupport.h"

namespace {

using dxf_test::DxfTest;
using dxf_test::P;
using dxf_test::PutText;

std::filesystem::path CheckFolder() {
  const char* folder = std::getenv("PATHORA_DXF_CHECK_FOLDER");
  return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string PointText(const sPoint& p) { return "[" + Number(p.x) + ", " + Number(p.y) + "]"; }

// A point of the model's ellipse at parameter t: the centre, cos t along the
// major axis and sin t times the ratio along the axis a quarter turn on.
sPoint EllipsePoint(const DwgEntityEllipse* e, double t) {
  const double dx = e->MajorAxisEndPt.x - e->Center.x;
  const double dy = e->MajorAxisEndPt.y - e->Center.y;
  const double r = e->MinorToMajorAxisRatio;
  return P(e->Center.x + std::cos(t) * dx - std::sin(t) * r * dy,
           e->Center.y + std::cos(t) * dy + std::sin(t) * r * dx);
}

class DxfIndependentReader : public DxfTest {};

// Writes level0.dxf, level1.dxf and level2.dxf and, in expected.json, what
// the other reader must find in them.
TEST_F(DxfIndependentReader, WritesEveryLevel) {
  const std::filesystem::path folder = CheckFolder();
  if (folder.empty()) GTEST_SKIP() << "run by check_dxf.py";
  FillWithEverything();
  const DwgEntityEllipse* ellipse = nullptr;
  for (DwgEntity* e : drawing_test::Records<DwgEntity>(world_->Entities))
    if (DwgKindOf(e) == kStructIdDwgEntityEllipse && !ellipse) ellipse = static_cast<DwgEntityEllipse*>(e);
  ASSERT_NE(ellipse, nullptr);
  for (int32_t level = 0; level <= 2; ++level) {
    drawing_->DXFFormat = level;
    const std::string name = "level" + std::to_string(level) + ".dxf";
    ASSERT_EQ(WriteDXF(drawing_, testing_support::U16((folder / name).string()).c_str()), 1);
  }
  const double middle = (ellipse->StartAngle + ellipse->EndAngle) / 2;
  PutText(folder / "expected.json",
          "{\"ellipse\": [" + PointText(EllipsePoint(ellipse, ellipse->StartAngle)) + ", " +
              PointText(EllipsePoint(ellipse, middle)) + ", " + PointText(EllipsePoint(ellipse, ellipse->EndAngle)) +
              "], \"bulges\": [0.5, 0, -0.25]}\n");
}

// Reads r12.dxf and r2000.dxf, which the other writer made: a LINE, a
// bulged LWPOLYLINE, a TEXT "Café" and an INSERT of block "Mark".
TEST_F(DxfIndependentReader, ReadsAnotherWritersFiles) {
  const std::filesystem::path folder = CheckFolder();
  if (folder.empty()) GTEST_SKIP() << "run by check_dxf.py";
  for (const char* name : {"r12.dxf", "r2000.dxf"}) {
    SCOPED_TRACE(name);
    DwgEntityDrawing* read = Keep(ReadDXF(testing_support::U16((folder / name).string()).c_str()));
    ASSERT_NE(read, nullptr);
    std::map<int32_t, int32_t> kinds;
    for (DwgEntity* e : drawing_test::Records<DwgEntity>(WorldViewPtr(read)->Entities)) {
      ++kinds[DwgKindOf(e)];
      if (DwgKindOf(e) == kStructIdDwgEntityText) {
        EXPECT_EQ(drawing_test::Text(static_cast<DwgEntityText*>(e)->Text), u"Caf\u00e9");
      }
      if (DwgKindOf(e) == kStructIdDwgEntityPLine) {
        EXPECT_TRUE(geometry_test::SamePolyline(static_cast<DwgEntityPLine*>(e)->PLine,
                                                {{0, 0, 1.0}, {10, 0, 0}, {10, 10, 0}}));
      }
      if (DwgKindOf(e) == kStructIdDwgEntityBlockInsert) {
        const DwgEntityBlock* block = static_cast<DwgEntityBlockInsert*>(e)->Block;
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(drawing_test::Name(block), u"Mark");
        EXPECT_EQ(block->Entities.Head != nullptr, true);
      }
    }
    EXPECT_EQ(kinds, (std::map<int32_t, int32_t>{{833, 1}, {834, 1}, {836, 1}, {821, 1}}));
  }
}

}  // namespace
