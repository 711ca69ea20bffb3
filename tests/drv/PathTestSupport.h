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
#include "PathBuilder.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"

namespace path_testing {

constexpr double kMetres = testing_support::kMetresPerMicrometre;

class PathTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_.emplace();
    settings_ = drawing_->Settings();
    ASSERT_NE(settings_, nullptr);
    libraryStore_.emplace();
    library_ = libraryStore_->get();
  }
  void TearDown() override {
    drawing_.reset();
    settings_ = nullptr;
    libraryStore_.reset();
    library_ = nullptr;
    EngineTest::TearDown();
  }

  // A path of the drawing without a vehicle.
  PathHeader* NewPath(int32_t internal = 0, int32_t number = 0) {
    PathHeader* path = drawing_->NewPath(internal, number);
    EXPECT_NE(path, nullptr);
    return path;
  }
  // A path driving a vehicle of a library.
  PathHeader* NewPath(LibraryFileDetails* library, const ObjectMapEntry* vehicle) {
    PathHeader* path = drawing_->NewPath(library, vehicle);
    EXPECT_NE(path, nullptr) << "the vehicle was refused";
    return path;
  }
  // Drops a path the test made before the end.
  void Drop(PathHeader* path) { drawing_->Drop(path); }
  // Takes a path out of the test's hands (it is dropped elsewhere).
  void Forget(PathHeader* path) { drawing_->Forget(path); }
  // Takes a path made elsewhere into the test's hands.
  void Adopt(PathHeader* path) { drawing_->Adopt(path); }

  // The drawing in metres and its paths, dropped before the library closes.
  std::optional<testing_support::PathDrawing> drawing_;
  // The library the test's vehicles are built in, closed before the engine
  // goes.
  std::optional<library_builder::Library> libraryStore_;
  LibraryFileDetails* library_ = nullptr;
  DrawingSettings* settings_ = nullptr;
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
