#pragma once
// Landrix corridors, assemblies and site feature lines.
//
// A corridor describes a road by baselines along alignments and profiles;
// each baseline holds regions that apply an assembly over a stretch of
// stations (with the settings the assembly is applied with and the targets
// its subassemblies follow), and the feature lines that the assemblies
// leave, grouped in collections by code. The stand-in builds no road from
// the assemblies: a rebuild marks the corridor and its surfaces up to date,
// and the feature lines are data of the drawing, drawn as the corridor.
//
// Operations throw `landrix::Exception` when armed by the name in their
// comment, as those of landrix.h do.
#include <cstdint>
#include <string>
#include <vector>

#include "landrix/landrix.h"

namespace landrix {

// A 3D line of a feature-line collection.
using FeatureLinePoints = std::vector<KvGePoint3d>;

// The feature lines of one code.
struct FeatureLineCollection {
  std::u16string code;
  std::vector<FeatureLinePoints> lines;
};

// An offset baseline of a baseline and its feature lines.
struct OffsetBaseline {
  std::u16string name;
  std::vector<FeatureLineCollection> collections;
};

// What a subassembly follows: a surface (type 1), an alignment for its
// width (4) or a profile for its elevation (5).
struct Target {
  int32_t type = 0;
  std::u16string displayName, subassemblyName;
  std::vector<KvDbObjectId> ids;
};

// The settings an assembly is applied with over a region.
struct AppliedSettings {
  double alongTangents = 0, alongTargetCurves = 0, alongCurves = 0, alongSpirals = 0, alongProfileCurves = 0;
  double midOrdinateAlongCurves = 0, midOrdinateAlongTargetCurves = 0;
  int32_t adjacentToOffsetTargetStartEnd = 0, atHorizontalPoints = 0, atOffsetTargetPoints = 0;
  int32_t atSuperelevationPoints = 0, atProfilePoints = 0, atHighLowPoints = 0;
  int32_t alongCurvesOption = 0, targetCurveOption = 0;
};

struct Region {
  std::u16string name;
  KvDbObjectId assembly;
  double startStation = 0, endStation = 0;
  AppliedSettings settings;
  std::vector<Target> targets;
};

struct Baseline {
  std::u16string name;
  KvDbObjectId alignment, profile;
  double startStation = 0, endStation = 0;
  std::vector<Region> regions;
  std::vector<FeatureLineCollection> collections;  // the main collections
  std::vector<OffsetBaseline> offsetBaselines;
};

// A surface the corridor makes from its feature lines: the link codes it
// takes (each as a breakline or not), its boundary along the corridor's
// extents, whether it is to be built, and the road-design surface it gives.
struct CorridorSurface {
  std::u16string name;
  std::vector<std::u16string> linkCodes;
  std::vector<int32_t> breaklines;  // one per link code
  std::u16string boundaryName;
  int32_t build = 0;
  KvDbObjectId surface;
};

class LANDRIX_API LndcCorridor : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(LndcCorridor)
  LndcCorridor();

  int32_t fingerprint() const { return fingerprint_; }
  const std::u16string& name() const;  // "name"
  Kv::ErrorStatus setName(const std::u16string& name);
  int32_t regionLockMode() const;  // "regions"
  Kv::ErrorStatus setRegionLockMode(int32_t mode);
  bool autoRebuild() const;  // "rebuild"
  Kv::ErrorStatus setAutoRebuild(bool on);
  bool isOutOfDate() const;  // "rebuild"
  Kv::ErrorStatus setOutOfDate(bool outOfDate);
  // Marks the corridor and its surfaces up to date; it builds no road
  // ("rebuild").
  Kv::ErrorStatus rebuild();

  // The baselines ("baselines"). The mutable list is for edits under an
  // open-for-write: baselines, regions, targets written back.
  const std::vector<Baseline>& baselines() const;
  std::vector<Baseline>& baselinesForWrite();
  Kv::ErrorStatus addBaseline(Baseline baseline);
  Kv::ErrorStatus removeBaseline(size_t index);
  // Replaces the targets of a region ("targets").
  Kv::ErrorStatus setTargets(size_t baseline, size_t region, std::vector<Target> targets);

  // The codes of the corridor's code set, in order ("codes").
  const std::vector<std::u16string>& codeSet() const;
  Kv::ErrorStatus setCodeSet(std::vector<std::u16string> codes);

  // The corridor's surfaces ("surfaces").
  const std::vector<CorridorSurface>& surfaces() const;
  Kv::ErrorStatus addSurface(CorridorSurface surface);

  LANDRIX_FILING

  struct Data {
    std::u16string name;
    int32_t regionLockMode = 0, autoRebuild = 1, outOfDate = 1;
    std::vector<Baseline> baselines;
    std::vector<std::u16string> codeSet;
    std::vector<CorridorSurface> surfaces;
  };
  template <typename IO>
  friend Kv::ErrorStatus FileCorridor(IO& io, LndcCorridor& self);

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  void subList() const override;

 private:
  void Touch();
  Data data_;
  int32_t fingerprint_ = 1;
};

// An assembly: the cross-section that a region applies, drawn as its frame
// (`width` x `height` from `position` up and to the right), with the names of
// its subassemblies.
class LANDRIX_API LndcAssembly : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(LndcAssembly)
  LndcAssembly();

  int32_t fingerprint() const { return fingerprint_; }
  const std::u16string& name() const;  // "name"
  Kv::ErrorStatus setName(const std::u16string& name);
  KvGePoint3d position() const;
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  double width() const;
  double height() const;
  Kv::ErrorStatus setSize(double width, double height);
  const std::vector<std::u16string>& subassemblies() const;  // "subassemblies"
  Kv::ErrorStatus setSubassemblies(std::vector<std::u16string> names);

  LANDRIX_FILING

  struct Data {
    std::u16string name;
    KvGePoint3d position;
    double width = 1, height = 1;
    std::vector<std::u16string> subassemblies;
  };
  template <typename IO>
  friend Kv::ErrorStatus FileAssembly(IO& io, LndcAssembly& self);

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  void subList() const override;

 private:
  void Touch();
  Data data_;
  int32_t fingerprint_ = 1;
};

// A site feature line: a named 3D line of a site ("LNDC_FEATURE_LINE"), or
// one the corridor extracted ("LNDC_AUTO_FEATURE_LINE").
class LANDRIX_API LndcFeatureLine : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(LndcFeatureLine)
  LndcFeatureLine();

  const std::u16string& name() const;  // "name"
  Kv::ErrorStatus setName(const std::u16string& name);
  const FeatureLinePoints& points() const;  // "points"
  Kv::ErrorStatus setPoints(FeatureLinePoints points);

  LANDRIX_FILING

  struct Data {
    std::u16string name;
    FeatureLinePoints points;
  };
  template <typename IO>
  friend Kv::ErrorStatus FileFeatureLine(IO& io, LndcFeatureLine& self);

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  void subList() const override;

 private:
  Data data_;
};

class LANDRIX_API LndcAutoFeatureLine : public LndcFeatureLine {
 public:
  KVRX_DECLARE_MEMBERS(LndcAutoFeatureLine)
  LndcAutoFeatureLine();
};

// The assemblies of the road-design document: those in model space, in
// handle order, erased ones left out (a block definition's copy of an
// assembly is none of them).
LANDRIX_API std::vector<KvDbObjectId> AssembliesOf(KvDbDatabase* database);

}  // namespace landrix
