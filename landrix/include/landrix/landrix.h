#pragma once
// Landrix: the stand-in of the road-design edition of the host. Its objects
// are host database objects (runtime classes of the host) that draw, are
// picked and file in DXF and KVXD like any other: the road-design document
// ("Root" in the named-objects dictionary) with its settings, styles, label
// sets, sites and prospector folders; alignments of fixed lines and curves;
// profiles and profile views; TIN surfaces.
//
// Every object carries a fingerprint that every change bumps, so that a
// caller can tell whether an object changed since it last looked.
//
// Every operation of the object model may throw `landrix::Exception`; a test
// arms one with `ThrowOnNext(operation)`, the operation named by the text
// that each function below gives in its comment.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"

#define LANDRIX_API __attribute__((visibility("default")))

// The four filing virtuals of a road-design class; each class files its
// fields through one list, read and write alike.
#define LANDRIX_FILING                                               \
 public:                                                             \
  Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer) override;         \
  Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const override;  \
  Kv::ErrorStatus dxfInFields(KvDbDxfFiler* filer) override;         \
  Kv::ErrorStatus dxfOutFields(KvDbDxfFiler* filer) const override;

namespace landrix {

// What the road-design object model throws: the full text (as the host's
// exception printout gives it), the message and the source.
class LANDRIX_API Exception : public std::exception {
 public:
  Exception(std::u16string message, std::u16string source);
  const char* what() const noexcept override;
  const std::u16string& fullText() const { return fullText_; }
  const std::u16string& message() const { return message_; }
  const std::u16string& source() const { return source_; }

 private:
  std::u16string fullText_, message_, source_;
  std::string what_;
};

// Arms one exception: the next call of `operation` throws (once).
LANDRIX_API void ThrowOnNext(std::u16string_view operation);
// Disarms every armed exception.
LANDRIX_API void ClearThrows();
// Throws when `operation` is armed (and disarms it). The object model calls
// it at the start of each operation.
LANDRIX_API void CheckThrow(std::u16string_view operation);

// Registers (and takes out) the road-design classes with the host. Without
// them road-design objects of a drawing read as proxies.
LANDRIX_API void RegisterClasses();
LANDRIX_API void UnregisterClasses();
// The host commands of the model-exchange component (QMXIMPORT), which the
// road-design edition of the console registers at its start.
LANDRIX_API void RegisterModelExchangeCommands();
LANDRIX_API void UnregisterModelExchangeCommands();
LANDRIX_API bool ClassesRegistered();

// Limits of what a drawing file may hold of the road-design objects; a file
// beyond them is refused as unreadable.
inline constexpr int32_t kMaxFiledVertices = 1'000'000;
inline constexpr int32_t kMaxFiledTriangles = 2'000'000;
inline constexpr int32_t kMaxFiledSegments = 100'000;
inline constexpr int32_t kMaxFiledLevels = 1'000'000;
inline constexpr int32_t kMaxFiledEntries = 10'000;  // styles, sites, folders, ids
inline constexpr int32_t kMaxFiledName = 1'024;      // characters of a name

// A named style of alignments or profiles: the display components shown in
// plan and in model (bit n = component n), and the radius snap.
struct Style {
  std::u16string name;
  uint32_t planComponents = 0xffffffffu;
  uint32_t modelComponents = 0xffffffffu;
  int32_t radiusSnap = 0;
};

// A prospector folder and the alignments placed in it.
struct Folder {
  std::u16string name;
  std::vector<KvDbObjectId> alignments;
};

// The road-design document of a drawing: its settings and collections.
class LANDRIX_API LndcDocument : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(LndcDocument)
  LndcDocument();

  int32_t fingerprint() const { return fingerprint_; }
  // Drawing settings ("settings"): unit type (2 metres, 30 feet), ambient
  // speed unit, ambient driving direction (0 right-hand, 1 left-hand),
  // whether the event viewer shows, whether the default label style shows.
  int32_t unitType() const;
  int32_t speedUnit() const;
  int32_t drivingDirection() const;
  bool eventViewer() const;
  bool labelsVisible() const;
  Kv::ErrorStatus setUnitType(int32_t type);
  Kv::ErrorStatus setSpeedUnit(int32_t unit);
  Kv::ErrorStatus setDrivingDirection(int32_t direction);
  Kv::ErrorStatus setEventViewer(bool on);
  Kv::ErrorStatus setLabelsVisible(bool visible);

  // Styles and label sets by kind ("styles"); the lists start with
  // "Standard" (styles) and "Standard", "_No Labels" (label sets).
  const std::vector<Style>& alignmentStyles() const;
  const std::vector<Style>& profileStyles() const;
  const std::vector<std::u16string>& alignmentLabelSets() const;
  const std::vector<std::u16string>& profileLabelSets() const;
  Kv::ErrorStatus addAlignmentStyle(const Style& style);
  Kv::ErrorStatus addProfileStyle(const Style& style);
  // Sites by name ("sites").
  const std::vector<std::u16string>& sites() const;
  Kv::ErrorStatus addSite(const std::u16string& name);
  // Prospector folders under the alignment root ("folders").
  const std::vector<Folder>& folders() const;
  // Adds the folder when missing; its index.
  int32_t folderIndex(const std::u16string& name, bool create);
  Kv::ErrorStatus addToFolder(int32_t folder, const KvDbObjectId& alignment);

  // The corridor command's defaults ("corridor defaults"): how often an
  // assembly is inserted along tangents, curves, spirals and profile curves
  // (drawing units), and whether also at horizontal geometry points,
  // superelevation critical points, profile geometry points, profile high
  // and low points and offset-target geometry points.
  struct CorridorDefaults {
    double alongTangents = 10, alongCurves = 10, alongSpirals = 10, alongProfileCurves = 10;
    int32_t atHorizontalPoints = 1, atSuperelevationPoints = 1, atProfilePoints = 1, atHighLowPoints = 1,
            atOffsetTargetPoints = 1;
  };
  const CorridorDefaults& corridorDefaults() const;
  Kv::ErrorStatus setCorridorDefaults(const CorridorDefaults& defaults);

  LANDRIX_FILING

  struct Data {
    int32_t unitType = 2, speedUnit = 185, drivingDirection = 0;
    int32_t eventViewer = 1, labelsVisible = 1;
    std::vector<Style> alignmentStyles, profileStyles;
    std::vector<std::u16string> alignmentLabelSets, profileLabelSets, sites;
    std::vector<Folder> folders;
    CorridorDefaults corridorDefaults;
  };
  template <typename IO>
  friend Kv::ErrorStatus FileDocument(IO& io, LndcDocument& self);

 private:
  void Touch();
  Data data_;
  int32_t fingerprint_ = 1;
};

// The road-design document of a database (null: the working one): the id of
// "Root" when it is a road-design document, else the null id.
LANDRIX_API KvDbObjectId GetLandrixDocument(KvDbDatabase* database);
// Makes "Root" when the database has none; its id (null on failure).
LANDRIX_API KvDbObjectId CreateLandrixDocument(KvDbDatabase* database);
// Ids of the objects of a class in a database, in handle order, erased ones
// left out ("collection").
LANDRIX_API std::vector<KvDbObjectId> ObjectsOfClass(KvDbDatabase* database, const KvRxClass* descriptor);

// One piece of an alignment: a fixed line, or a fixed curve (an arc about
// `centre`, counter-clockwise when `ccw`).
struct Segment {
  bool arc = false;
  KvGePoint3d start, end, centre;
  bool ccw = true;
  double length() const;
};

// A station and offset of a point beside an alignment; the point closest on
// it.
struct StationOffset {
  double station = 0, offset = 0;
};

// A horizontal alignment.
class LANDRIX_API LndcAlignment : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(LndcAlignment)
  LndcAlignment();

  int32_t fingerprint() const { return fingerprint_; }
  const std::u16string& name() const;
  Kv::ErrorStatus setName(const std::u16string& name);
  const std::u16string& styleName() const;
  Kv::ErrorStatus setStyleName(const std::u16string& name);
  const std::u16string& labelSetName() const;
  Kv::ErrorStatus setLabelSetName(const std::u16string& name);
  // The site's name; empty for a site-less alignment.
  const std::u16string& siteName() const;
  Kv::ErrorStatus setSiteName(const std::u16string& name);
  // 1 centre line (the default).
  int32_t alignmentType() const;
  Kv::ErrorStatus setAlignmentType(int32_t type);
  double startStation() const;
  Kv::ErrorStatus setStartStation(double station);
  double endStation() const { return startStation() + length(); }

  // The pieces ("entities"). A fixed line from its start to its end; a
  // fixed curve from its start through `end`, leaving `start` along
  // `direction` (a line when `end` lies on that direction).
  const std::vector<Segment>& segments() const;
  Kv::ErrorStatus clearEntities();
  Kv::ErrorStatus addFixedLine(const KvGePoint3d& start, const KvGePoint3d& end);
  Kv::ErrorStatus addFixedCurve(const KvGePoint3d& start, const KvGePoint3d& end, const KvGeVector3d& direction);
  // Ends an edit ("update").
  Kv::ErrorStatus update();

  double length() const;
  // The point at a distance from the start ("point at distance"); false
  // outside 0..length.
  bool pointAtDistance(double distance, KvGePoint3d* point) const;
  // The point of the alignment closest to `point`, not extended
  // ("closest point").
  KvGePoint3d closestPoint(const KvGePoint3d& point) const;
  // The station and signed offset (left positive) of a point, from the
  // closest point ("station offset").
  StationOffset stationOffset(const KvGePoint3d& point) const;

  // Its profiles and profile views ("profiles", "views").
  const std::vector<KvDbObjectId>& profiles() const;
  const std::vector<KvDbObjectId>& profileViews() const;
  Kv::ErrorStatus addProfile(const KvDbObjectId& id);
  Kv::ErrorStatus addProfileView(const KvDbObjectId& id);

  LANDRIX_FILING

  struct Data {
    std::u16string name, style = u"Standard", labelSet = u"Standard", site;
    int32_t type = 1;
    double startStation = 0;
    std::vector<Segment> segments;
    std::vector<KvDbObjectId> profiles, views;
  };
  template <typename IO>
  friend Kv::ErrorStatus FileAlignment(IO& io, LndcAlignment& self);

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  void subList() const override;

 private:
  void Touch();
  Data data_;
  int32_t fingerprint_ = 1;
};

// A TIN surface ("surface").
class LANDRIX_API LndcSurface : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(LndcSurface)
  LndcSurface();
  ~LndcSurface() override;

  int32_t fingerprint() const { return fingerprint_; }
  const std::u16string& name() const;
  Kv::ErrorStatus setName(const std::u16string& name);
  const std::vector<KvGePoint3d>& vertices() const;
  struct Triangle {
    int32_t a = 0, b = 0, c = 0;
  };
  const std::vector<Triangle>& triangles() const;
  // Replaces the points and triangles; every index must name a vertex.
  Kv::ErrorStatus setTin(std::vector<KvGePoint3d> vertices, std::vector<Triangle> triangles);

  // The elevation at (x, y) ("elevation"); false off the surface.
  bool elevationAt(double x, double y, double* z) const;
  // An edge and the triangles on its two sides (-1 on a boundary edge).
  struct Edge {
    int32_t a = 0, b = 0, left = -1, right = -1;
  };
  // Every edge once ("edges").
  std::vector<Edge> edges() const;
  // The points where the segment from `a` to `b` crosses the edges of the
  // TIN, with their elevations, from `a` on ("sample").
  std::vector<KvGePoint3d> sampleElevations(const KvGePoint3d& a, const KvGePoint3d& b) const;

  bool isOutOfDate() const;
  Kv::ErrorStatus setOutOfDate(bool outOfDate);
  Kv::ErrorStatus rebuild();  // "rebuild"
  // A reference to the data of another drawing, and whether it is stale.
  bool isReference() const;
  bool isReferenceStale() const;
  Kv::ErrorStatus setReference(bool reference, bool stale);

  LANDRIX_FILING

  struct Data {
    std::u16string name;
    std::vector<KvGePoint3d> vertices;
    std::vector<Triangle> triangles;
    int32_t outOfDate = 0, reference = 0, referenceStale = 0;
  };
  struct Index;
  template <typename IO>
  friend Kv::ErrorStatus FileSurface(IO& io, LndcSurface& self);

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  void subList() const override;

 private:
  void Touch();
  const Index& GridIndex() const;
  Data data_;
  mutable std::unique_ptr<Index> index_;
  int32_t fingerprint_ = 1;
};

// A vertical alignment along an alignment: a surface profile (type 0, its
// levels sampled from a surface) or one laid out by fixed tangents (type 1).
class LANDRIX_API LndcProfile : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(LndcProfile)
  LndcProfile();

  int32_t fingerprint() const { return fingerprint_; }
  const std::u16string& name() const;
  Kv::ErrorStatus setName(const std::u16string& name);
  int32_t profileType() const;
  KvDbObjectId alignment() const;
  KvDbObjectId surface() const;
  const std::u16string& styleName() const;
  Kv::ErrorStatus setStyleName(const std::u16string& name);
  const std::u16string& labelSetName() const;
  Kv::ErrorStatus setLabelSetName(const std::u16string& name);

  // The levels (x station, y elevation), in station order.
  const std::vector<KvGePoint2d>& levels() const;
  // Fixed tangents of a layout profile ("entities").
  Kv::ErrorStatus clearEntities();
  Kv::ErrorStatus addFixedTangent(const KvGePoint2d& from, const KvGePoint2d& to);
  double startStation() const;
  double endStation() const;
  // Elevation and grade at a station ("elevation", "grade"); false outside
  // the profile.
  bool elevationAt(double station, double* elevation) const;
  bool gradeAt(double station, double* grade) const;

  // A profile of the surface along the alignment (both open for read).
  static LndcProfile* createFromSurface(const std::u16string& name, const LndcAlignment& alignment,
                                        const LndcSurface& surface);
  // An empty layout profile on the alignment.
  static LndcProfile* createByLayout(const std::u16string& name, const LndcAlignment& alignment);

  LANDRIX_FILING

  struct Data {
    std::u16string name, style = u"Standard", labelSet = u"Standard";
    int32_t type = 1;
    KvDbObjectId alignment, surface;
    std::vector<KvGePoint2d> levels;
  };
  template <typename IO>
  friend Kv::ErrorStatus FileProfile(IO& io, LndcProfile& self);

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  void subList() const override;

 private:
  void Touch();
  Data data_;
  int32_t fingerprint_ = 1;
};

// A profile view: the frame in which the profiles of an alignment are drawn.
class LANDRIX_API LndcProfileView : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(LndcProfileView)
  LndcProfileView();

  int32_t fingerprint() const { return fingerprint_; }
  const std::u16string& name() const;
  Kv::ErrorStatus setName(const std::u16string& name);
  KvDbObjectId alignment() const;
  Kv::ErrorStatus setAlignment(const KvDbObjectId& id);
  KvGePoint3d origin() const;
  Kv::ErrorStatus setOrigin(const KvGePoint3d& origin);
  double startStation() const;
  Kv::ErrorStatus setStartStation(double station);
  double endStation() const;
  Kv::ErrorStatus setEndStation(double station);
  // The elevation at the origin, and the vertical exaggeration.
  double datum() const;
  Kv::ErrorStatus setDatum(double elevation);
  double exaggeration() const;
  Kv::ErrorStatus setExaggeration(double factor);
  // The drawing point of a station and elevation ("view point").
  KvGePoint3d viewPoint(double station, double elevation) const;

  LANDRIX_FILING

  struct Data {
    std::u16string name;
    KvDbObjectId alignment;
    KvGePoint3d origin;
    double startStation = 0, endStation = 0, datum = 0, exaggeration = 1;
  };
  template <typename IO>
  friend Kv::ErrorStatus FileProfileView(IO& io, LndcProfileView& self);

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  void subList() const override;

 private:
  void Touch();
  Data data_;
  int32_t fingerprint_ = 1;
};

}  // namespace landrix
