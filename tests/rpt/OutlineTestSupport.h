/*
 * Turns shape outlines into plain vectors that a test can compare, and obtains those outlines
 * through GetShapeOutLine. The free functions form a chain: the linked elements are walked into a
 * vector, filtered by struct id, and the polar vertices of a polyline become Cartesian points to
 * hold against expected corners. The fixture records the models its build helpers obtain, so a
 * test may use them until TearDown and must not release them itself.
 */
#pragma once
// Outline models built from the test library's vehicles: the elements of a
// model by kind, polyline points in the unit frame, and a path fixture that
// builds models of its paths and releases them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "LibraryBuilder.h"
#include "Reports.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"
#include "tests/drv/PathTestSupport.h"

namespace outline_testing {

using namespace library_builder;
namespace k = outline_kind;

inline std::vector<ShapeElement*> ElementsOf(const ShapeOutlines* model) {
  std::vector<ShapeElement*> found;
  // A null model gives an empty vector, so a caller can go straight to checking the size.
  for (void* e = model ? model->Elements.Head : nullptr; e; e = HeaderOf(e)->Next)
    found.push_back(static_cast<ShapeElement*>(e));
  return found;
}

// The cast is unchecked: structId has to be the id of T's own record, because the id match is the
// sole evidence of an element's type.
template <typename T>
std::vector<T*> OfKind(const ShapeOutlines* model, int16_t structId) {
  std::vector<T*> found;
  for (ShapeElement* e : ElementsOf(model))
    if (e->Header.StructID == structId) found.push_back(static_cast<T*>(e));
  return found;
}
inline std::vector<ShapePolyLine*> Polylines(const ShapeOutlines* model) {
  return OfKind<ShapePolyLine>(model, kStructIdShapePolyLine);
}

inline sPoint Cartesian(const sPolarPoint& p) {
  sPoint point;
  PolarToPoint2D(&p, &point);
  return point;
}

// The order of the stored vertices is kept, which lets ExpectPoints compare by index.
inline std::vector<sPoint> Corners(const ShapePolyLine* polyline) {
  std::vector<sPoint> points;
  for (int32_t i = 0; i < polyline->VertexCount; ++i) points.push_back(Cartesian(VerticesOf(polyline)[i].Offset));
  return points;
}

struct XY {
  double x;
  double y;
};

inline std::vector<XY> Plan(const std::vector<sPoint>& points) {
  std::vector<XY> plan;
  for (const sPoint& p : points) plan.push_back({p.x, p.y});
  return plan;
}

inline void ExpectPoints(const ShapePolyLine* polyline, const std::vector<XY>& expected, double tolerance) {
  // A failed ASSERT leaves this helper but not the calling test. The size check comes before the
  // loop so that indexing expected stays in range.
  ASSERT_NE(polyline, nullptr);
  const std::vector<sPoint> got = Corners(polyline);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << "point " << i;
  }
}

class OutlineBuilderTest : public path_testing::PathTest {
 protected:
  void TearDown() override {
    // The loop variable is a reference because the release takes the address of the stored
    // pointer. The models go before the base fixture tears down what they were built from.
    for (ShapeOutlines*& model : models_) ReleaseShapeOutline(&model);
    models_.clear();
    PathTest::TearDown();
  }
  ShapeOutlines* Build(PathHeader* path, int32_t kind, const char16_t* text = nullptr,
                       SubReport_Header* subReport = nullptr, int32_t calcOnly = 0,
                       ObjectMapEntry** groups = nullptr) {
    ShapeOutlines* model = nullptr;
    // The return value is kept apart from the model, so a test can check both. A call that leaves
    // the model null adds nothing to release.
    status_ = GetShapeOutLine(path, subReport, nullptr, 0, 0, 0, kind, calcOnly, groups, text, &model);
    if (model) models_.push_back(model);
    return model;
  }
  // The shape groups of a unit of the path's own library copy,
  // null-terminated.
  static std::vector<ObjectMapEntry*> GroupsOf(PathHeader* path, int32_t unit) {
    std::vector<ObjectMapEntry*> groups =
        Ordered(path->VehicleData, GetSpineUnitsOMEntry(path->VehicleData, SpineUnitOf(path, unit)),
                kStructIdShapeGroup, 1);
    groups.push_back(nullptr);
    return groups;
  }
  static double Scale(const PathHeader* path) { return path->SpineVehicle->DBUToDUFactor; }
  // Shape dimensions from Dim1 on.
  static ShapeDims Dims(std::initializer_list<int32_t> values) {
    ShapeDims dims;
    int32_t i = 0;
    // The list must not be longer than Dim, as the index is not checked.
    for (int32_t v : values) dims.Dim[i++] = v;
    return dims;
  }
  PathHeader* RigidTruckPath() {
    RigidTruckDimensions dims;
    dims.BodyFront = -1000000;
    dims.BodyLength = 8000000;
    dims.BodyWidth = 2500000;
    return NewPath(library_, AddRigidTruck(library_, dims).Vehicle);
  }
  PathHeader* TractorTrailerPath() { return NewPath(library_, path_testing::AddPlainTractorAndTrailer(library_).Vehicle); }
  // A rigid truck whose body group holds one shape at (x, y) from the front
  // axle.
  PathHeader* ShapePath(int32_t type, int32_t x, int32_t y, const ShapeDims& dims, int32_t ownFeature = 0) {
    RigidTruck truck = AddRigidTruck(library_);
    ObjectMapEntry* group = Place(AddShapeGroup(library_, truck.Unit, -2), 0, truck.Front);
    ObjectMapEntry* shape = AddShapeAt(library_, group, type, x, y, dims);
    // Zero keeps the feature id that AddShapeAt gave the shape.
    if (ownFeature) shape->MyFeatureID = ownFeature;
    return NewPath(library_, truck.Vehicle);
  }
  ShapeOutlines* BuildShapes(PathHeader* path, int32_t calcOnly = 0, SubReport_Header* subReport = nullptr) {
    // The vector is a named local because Build receives a bare pointer into it, which has to stay
    // valid for the whole call.
    std::vector<ObjectMapEntry*> groups = GroupsOf(path, 0);
    return Build(path, k::kShapes, nullptr, subReport, calcOnly, groups.data());
  }
  std::vector<ShapeOutlines*> models_;
  int32_t status_ = 0;
};

}  // namespace outline_testing
