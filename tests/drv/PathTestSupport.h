#pragma once
// Paths for the tests: a drawing in metres, paths made with CreatePath and
// given a builder vehicle with SetPathVehicle, dropped at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"

namespace path_testing {

constexpr double kMetres = 1e-6;  // drawing units per micrometre in a metre drawing

class PathTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings_ = AllocateDrawingSettings(&owner_, 0);
    ASSERT_NE(settings_, nullptr);
    ScalingUnitDetails* metres = nullptr;
    ASSERT_EQ(FindScalingUnitFromID(12, &metres), 1);
    settings_->DrawingUnits = metres;
    settings_->UnitsPerDrawingUnit = 1;
    libraryStore_.emplace();
    library_ = libraryStore_->get();
  }
  void TearDown() override {
    for (PathHeader*& path : paths_) DropPath(&path);
    paths_.clear();
    libraryStore_.reset();
    library_ = nullptr;
    ReleaseDrawingSettings(&settings_);
    EngineTest::TearDown();
  }

  // A path of the drawing without a vehicle.
  PathHeader* NewPath(int32_t internal = 0, int32_t number = 0) {
    PathHeader* path = nullptr;
    EXPECT_EQ(CreatePath(internal, number, 0.0, 0, settings_, &path), 1);
    if (path) paths_.push_back(path);
    return path;
  }
  // A path driving a vehicle of a library.
  PathHeader* NewPath(LibraryFileDetails* library, const ObjectMapEntry* vehicle) {
    PathHeader* path = NewPath();
    if (path) {
      EXPECT_EQ(SetPathVehicle(path, library, vehicle->General.ID), 1);
    }
    return path;
  }
  // Drops a path the test made before the end.
  void Drop(PathHeader* path) {
    for (PathHeader*& held : paths_) {
      if (held == path) DropPath(&held);
    }
    std::erase(paths_, nullptr);
  }
  // Takes a path out of the test's hands (it is dropped elsewhere).
  void Forget(PathHeader* path) { std::erase(paths_, path); }

  // The library the test's vehicles are built in, closed before the engine
  // goes.
  std::optional<library_builder::Library> libraryStore_;
  LibraryFileDetails* library_ = nullptr;
  int owner_ = 0;  // the host database the drawing settings belong to
  DrawingSettings* settings_ = nullptr;
  std::vector<PathHeader*> paths_;
};

// The tractor (steered axle at the datum, drive axle 4.2 m behind it, fifth
// wheel at 3.6 m) with a semi-trailer of one axle 9.0 m behind its kingpin.
inline library_builder::TractorSemiTrailer AddPlainTractorAndTrailer(LibraryFileDetails* library) {
  library_builder::TractorDimensions tractor;
  tractor.Wheelbase = 4200000;
  tractor.CouplingOffset = 3600000;
  library_builder::SemiTrailerDimensions trailer;
  trailer.Axles = 1;
  trailer.RearGroup = 9000000;
  return library_builder::AddTractorSemiTrailer(library, tractor, trailer);
}

// Counts the records of a list.
inline int32_t Count(const LinkedList& list) { return CountLListElements(&list); }

inline double Distance(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace path_testing
