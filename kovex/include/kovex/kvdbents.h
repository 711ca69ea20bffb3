#pragma once
// Entities: the traits every entity has, the drawing, editing and snapping
// virtuals the graphics and the editor call, and the host's entity kinds
// (lines, arcs, circles, points, texts, splines, polylines, faces, meshes,
// hatches, block references, surfaces) with the proxies that keep objects of
// classes no module registered.
#include <memory>
#include <string>
#include <vector>

#include "kovex/kvdb.h"

class KvDbGripData;
using KvDbGripDataPtrArray = std::vector<KvDbGripData*>;
using KvDbVoidPtrArray = std::vector<void*>;

// A grip an entity offers: its point, the entity's own data, and the
// callbacks the editor calls (status: 0 start, 1 end, 2 abort).
class KOVEX_API KvDbGripData {
 public:
  using GripOpStatusFn = void (*)(KvDbGripData* grip, const KvDbObjectId& entity, int32_t status);
  using ToolTipFn = const char16_t* (*)(KvDbGripData* grip);
  using WorldDrawFn = bool (*)(KvDbGripData* grip, KvGiWorldDraw* draw, const KvDbObjectId& entity,
                               int32_t drawType, KvGePoint3d* imageGripPoint, double gripSize);

  KvGePoint3d gripPoint() const { return point_; }
  void setGripPoint(const KvGePoint3d& point) { point_ = point; }
  void* appData() const { return appData_; }
  void setAppData(void* data) { appData_ = data; }
  uint32_t gripFlags() const { return flags_; }
  void setGripFlags(uint32_t flags) { flags_ = flags; }
  GripOpStatusFn gripOpStatFunc() const { return status_; }
  void setGripOpStatFunc(GripOpStatusFn fn) { status_ = fn; }
  ToolTipFn toolTipFunc() const { return toolTip_; }
  void setToolTipFunc(ToolTipFn fn) { toolTip_ = fn; }
  WorldDrawFn worldDraw() const { return draw_; }
  void setWorldDraw(WorldDrawFn fn) { draw_ = fn; }

 private:
  KvGePoint3d point_;
  void* appData_ = nullptr;
  uint32_t flags_ = 0;
  GripOpStatusFn status_ = nullptr;
  ToolTipFn toolTip_ = nullptr;
  WorldDrawFn draw_ = nullptr;
};

// Object snap modes.
enum KvDbOsnapMode : int32_t {
  kOsModeEnd = 1, kOsModeMid = 2, kOsModeCen = 3, kOsModeNode = 4, kOsModeQuad = 5, kOsModeIns = 7,
  kOsModePerp = 8, kOsModeTan = 9, kOsModeNear = 10,
};

// An object of a drawing's blocks, with its layer, line type, colour,
// line-type scale, line weight and visibility.
class KOVEX_API KvDbEntity : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbEntity)
  KvDbObjectId blockId() const { return ownerId(); }

  KvCmColor color() const { return color_; }
  Kv::ErrorStatus setColor(const KvCmColor& color, bool doSubents = true);
  int16_t colorIndex() const { return color_.colorIndex(); }
  Kv::ErrorStatus setColorIndex(int16_t index, bool doSubents = true);
  KvDbObjectId layerId() const { return layer_; }
  std::u16string layer() const;
  Kv::ErrorStatus setLayer(const KvDbObjectId& layer, bool doSubents = true);
  // eKeyNotFound when the database has no layer of that name.
  Kv::ErrorStatus setLayer(const std::u16string& name, bool doSubents = true);
  KvDbObjectId linetypeId() const { return linetype_; }
  std::u16string linetype() const;
  Kv::ErrorStatus setLinetype(const KvDbObjectId& linetype, bool doSubents = true);
  Kv::ErrorStatus setLinetype(const std::u16string& name, bool doSubents = true);
  double linetypeScale() const { return linetypeScale_; }
  Kv::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
  // Hundredths of a millimetre; -1 by layer, -2 by block, -3 the default.
  int32_t lineWeight() const { return lineWeight_; }
  Kv::ErrorStatus setLineWeight(int32_t weight, bool doSubents = true);
  bool visibility() const { return visible_; }
  Kv::ErrorStatus setVisibility(bool visible, bool doSubents = true);
  // The current layer, line type, colour, line weight and line-type scale of
  // the database (of the entity's own, else the working one).
  Kv::ErrorStatus setDatabaseDefaults(KvDbDatabase* database = nullptr);

  Kv::ErrorStatus highlight();
  Kv::ErrorStatus unhighlight();
  bool isHighlighted() const { return highlighted_; }

  // The graphics: world draw answers whether it drew everything (false asks
  // for a viewport draw).
  bool worldDraw(KvGiWorldDraw* draw);
  void viewportDraw(KvGiViewportDraw* draw);
  // Asks the display to redraw the entity; counted by the database.
  Kv::ErrorStatus recordGraphicsModified(bool setModified = true);
  // Redraws the entity on the display at once.
  Kv::ErrorStatus draw();

  // Simpler entities for the entity; eNotApplicable (2) when there are none.
  Kv::ErrorStatus explode(std::vector<KvDbEntity*>& entitySet) const;
  Kv::ErrorStatus transformBy(const KvGeMatrix3d& transform);
  void list() const;
  Kv::ErrorStatus getGripPoints(KvDbGripDataPtrArray& grips, double curViewUnitSize, int32_t gripSize,
                                const KvGeVector3d& curViewDir, int32_t bitflags) const;
  Kv::ErrorStatus getGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>& osnapModes,
                                std::vector<int32_t>& geomIds) const;
  Kv::ErrorStatus moveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& offset);
  Kv::ErrorStatus moveGripPointsAt(const KvDbVoidPtrArray& appData, const KvGeVector3d& offset, int32_t bitflags);
  void gripStatus(int32_t status);
  Kv::ErrorStatus getOsnapPoints(int32_t osnapMode, int32_t gsSelectionMark, const KvGePoint3d& pickPoint,
                                 const KvGePoint3d& lastPoint, const KvGeMatrix3d& viewXform,
                                 std::vector<KvGePoint3d>& snapPoints, std::vector<int32_t>& geomIds) const;
  KVDB_FIELD_FILING

 protected:
  virtual bool subWorldDraw(KvGiWorldDraw* draw);
  virtual void subViewportDraw(KvGiViewportDraw* draw);
  virtual Kv::ErrorStatus subExplode(std::vector<KvDbEntity*>& entitySet) const;
  virtual Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform);
  virtual void subList() const;
  virtual Kv::ErrorStatus subGetGripPoints(KvDbGripDataPtrArray& grips, double curViewUnitSize, int32_t gripSize,
                                           const KvGeVector3d& curViewDir, int32_t bitflags) const;
  virtual Kv::ErrorStatus subGetGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>& osnapModes,
                                           std::vector<int32_t>& geomIds) const;
  virtual Kv::ErrorStatus subMoveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& offset);
  virtual Kv::ErrorStatus subMoveGripPointsAt(const KvDbVoidPtrArray& appData, const KvGeVector3d& offset,
                                              int32_t bitflags);
  virtual void subGripStatus(int32_t status);
  virtual Kv::ErrorStatus subGetOsnapPoints(int32_t osnapMode, int32_t gsSelectionMark, const KvGePoint3d& pickPoint,
                                            const KvGePoint3d& lastPoint, const KvGeMatrix3d& viewXform,
                                            std::vector<KvGePoint3d>& snapPoints,
                                            std::vector<int32_t>& geomIds) const;
  virtual Kv::ErrorStatus subHighlight(bool on);

 private:
  KvCmColor color_;
  KvDbObjectId layer_, linetype_;
  double linetypeScale_ = 1;
  int32_t lineWeight_ = -1;
  bool visible_ = true, highlighted_ = false;
};

// The begin and end markers of a block definition, and the end of a
// polyline's vertices.
class KOVEX_API KvDbBlockBegin : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockBegin)
};
class KOVEX_API KvDbBlockEnd : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockEnd)
};
class KOVEX_API KvDbSequenceEnd : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSequenceEnd)
};

// A curve with a parameter running from its start to its end.
class KOVEX_API KvDbCurve : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbCurve)
  virtual bool isClosed() const;
  virtual bool isPeriodic() const;
  virtual bool isPlanar() const;
  virtual Kv::ErrorStatus getStartParam(double& param) const;
  virtual Kv::ErrorStatus getEndParam(double& param) const;
  virtual Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const;
  virtual Kv::ErrorStatus getParamAtPoint(const KvGePoint3d& point, double& param) const;
  virtual Kv::ErrorStatus getDistAtParam(double param, double& dist) const;
  virtual Kv::ErrorStatus getParamAtDist(double dist, double& param) const;
  Kv::ErrorStatus getPointAtDist(double dist, KvGePoint3d& point) const;
  Kv::ErrorStatus getStartPoint(KvGePoint3d& point) const;
  Kv::ErrorStatus getEndPoint(KvGePoint3d& point) const;
};

class KOVEX_API KvDbLine : public KvDbCurve {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLine)
  KvDbLine() = default;
  KvDbLine(const KvGePoint3d& start, const KvGePoint3d& end) : start_(start), end_(end) {}
  KvGePoint3d startPoint() const { return start_; }
  KvGePoint3d endPoint() const { return end_; }
  Kv::ErrorStatus setStartPoint(const KvGePoint3d& point);
  Kv::ErrorStatus setEndPoint(const KvGePoint3d& point);
  double thickness() const { return thickness_; }
  KvGeVector3d normal() const { return normal_; }
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override;
  Kv::ErrorStatus getEndParam(double& param) const override;
  Kv::ErrorStatus getParamAtPoint(const KvGePoint3d& point, double& param) const override;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  Kv::ErrorStatus subGetGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>& osnapModes,
                                   std::vector<int32_t>& geomIds) const override;
  Kv::ErrorStatus subMoveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& offset) override;
  Kv::ErrorStatus subGetOsnapPoints(int32_t osnapMode, int32_t gsSelectionMark, const KvGePoint3d& pickPoint,
                                    const KvGePoint3d& lastPoint, const KvGeMatrix3d& viewXform,
                                    std::vector<KvGePoint3d>& snapPoints,
                                    std::vector<int32_t>& geomIds) const override;

 private:
  KvGePoint3d start_, end_;
  double thickness_ = 0;
  KvGeVector3d normal_{0, 0, 1};
};

class KOVEX_API KvDbCircle : public KvDbCurve {
 public:
  KVRX_DECLARE_MEMBERS(KvDbCircle)
  KvDbCircle() = default;
  KvDbCircle(const KvGePoint3d& center, const KvGeVector3d& normal, double radius);
  // The centre in the world (a drawing file holds it in the system of the
  // normal, and so does the circle).
  KvGePoint3d center() const;
  Kv::ErrorStatus setCenter(const KvGePoint3d& center);
  double radius() const { return radius_; }
  Kv::ErrorStatus setRadius(double radius);
  KvGeVector3d normal() const { return normal_; }
  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  Kv::ErrorStatus getEndParam(double& param) const override;
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override;
  Kv::ErrorStatus getParamAtPoint(const KvGePoint3d& point, double& param) const override;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  Kv::ErrorStatus subGetOsnapPoints(int32_t osnapMode, int32_t gsSelectionMark, const KvGePoint3d& pickPoint,
                                    const KvGePoint3d& lastPoint, const KvGeMatrix3d& viewXform,
                                    std::vector<KvGePoint3d>& snapPoints,
                                    std::vector<int32_t>& geomIds) const override;

 private:
  KvGePoint3d center_;
  KvGeVector3d normal_{0, 0, 1};
  double radius_ = 0, thickness_ = 0;
};

class KOVEX_API KvDbArc : public KvDbCurve {
 public:
  KVRX_DECLARE_MEMBERS(KvDbArc)
  KvDbArc() = default;
  // Angles in radians, counter-clockwise from the x axis of the plane of
  // the normal (seen from where the normal points).
  KvDbArc(const KvGePoint3d& center, double radius, double startAngle, double endAngle)
      : center_(center), radius_(radius), start_(startAngle), end_(endAngle) {}
  // The centre in the world (held in the system of the normal).
  KvGePoint3d center() const;
  Kv::ErrorStatus setCenter(const KvGePoint3d& center);
  double radius() const { return radius_; }
  Kv::ErrorStatus setRadius(double radius);
  double startAngle() const { return start_; }
  double endAngle() const { return end_; }
  Kv::ErrorStatus setStartAngle(double angle);
  Kv::ErrorStatus setEndAngle(double angle);
  KvGeVector3d normal() const { return normal_; }
  Kv::ErrorStatus getStartParam(double& param) const override;
  Kv::ErrorStatus getEndParam(double& param) const override;
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override;
  Kv::ErrorStatus getParamAtPoint(const KvGePoint3d& point, double& param) const override;
  Kv::ErrorStatus getDistAtParam(double param, double& dist) const override;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvGePoint3d center_;
  KvGeVector3d normal_{0, 0, 1};
  double radius_ = 0, start_ = 0, end_ = 0, thickness_ = 0;
};

class KOVEX_API KvDbPoint : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPoint)
  KvDbPoint() = default;
  explicit KvDbPoint(const KvGePoint3d& position) : position_(position) {}
  KvGePoint3d position() const { return position_; }
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvGePoint3d position_;
  double thickness_ = 0;
};

// Single-line text.
class KOVEX_API KvDbText : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbText)
  // In the world (the text holds its points in the system of its normal, as
  // drawing files do, so that saving what was read gives the same numbers).
  KvGePoint3d position() const;
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  const std::u16string& textString() const { return text_; }
  Kv::ErrorStatus setTextString(const std::u16string& text);
  double height() const { return height_; }
  Kv::ErrorStatus setHeight(double height);
  double rotation() const { return rotation_; }
  Kv::ErrorStatus setRotation(double angle);
  double widthFactor() const { return widthFactor_; }
  Kv::ErrorStatus setWidthFactor(double factor);
  double oblique() const { return oblique_; }
  Kv::ErrorStatus setOblique(double angle);
  // The normal of the text's plane: the position is in the world, the base
  // line runs along the plane's x axis (arbitrary-axis rule) turned by the
  // rotation. A zero or non-finite normal is refused; it is kept of length 1.
  KvGeVector3d normal() const { return normal_; }
  Kv::ErrorStatus setNormal(const KvGeVector3d& normal);
  KvDbObjectId textStyle() const { return style_; }
  Kv::ErrorStatus setTextStyle(const KvDbObjectId& style);
  // The justification: horizontal 0 left, 1 centre, 2 right, 3 aligned,
  // 4 middle, 5 fit; vertical 0 base line, 1 bottom, 2 middle, 3 top. Any
  // but left on the base line places the text by its alignment point.
  int16_t horizontalMode() const { return horizontal_; }
  int16_t verticalMode() const { return vertical_; }
  KvGePoint3d alignmentPoint() const;
  Kv::ErrorStatus setJustification(int16_t horizontal, int16_t vertical, const KvGePoint3d& alignment);
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  // The entity's and the text's own groups (the first AcDbText subclass);
  // texts, attributes and their definitions add theirs after them.
  Kv::ErrorStatus textFields(KvFieldIo& io);
  int16_t vertical_ = 0;

 private:
  KvGePoint3d position_, alignment_;
  KvGeVector3d normal_{0, 0, 1};
  std::u16string text_;
  double height_ = 0, rotation_ = 0, widthFactor_ = 1, oblique_ = 0, thickness_ = 0;
  KvDbObjectId style_;
  int16_t horizontal_ = 0, generation_ = 0;
};

// An attribute of a block reference: a text with a tag.
class KOVEX_API KvDbAttribute : public KvDbText {
 public:
  KVRX_DECLARE_MEMBERS(KvDbAttribute)
  const std::u16string& tag() const { return tag_; }
  Kv::ErrorStatus setTag(const std::u16string& tag);
  bool isInvisible() const { return (flags_ & 1) != 0; }
  KVDB_FIELD_FILING

 private:
  std::u16string tag_;
  int16_t flags_ = 0, fieldLength_ = 0;
};

// The definition of an attribute in a block: its tag, prompt and default.
class KOVEX_API KvDbAttributeDefinition : public KvDbText {
 public:
  KVRX_DECLARE_MEMBERS(KvDbAttributeDefinition)
  const std::u16string& tag() const { return tag_; }
  const std::u16string& prompt() const { return prompt_; }
  KVDB_FIELD_FILING

 private:
  std::u16string tag_, prompt_;
  int16_t flags_ = 0, fieldLength_ = 0;
};

// Multi-line text: the contents keep their format codes ("\P" breaks lines).
class KOVEX_API KvDbMText : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbMText)
  KvGePoint3d location() const { return location_; }
  Kv::ErrorStatus setLocation(const KvGePoint3d& location);
  const std::u16string& contents() const { return contents_; }
  Kv::ErrorStatus setContents(const std::u16string& text);
  double textHeight() const { return height_; }
  Kv::ErrorStatus setTextHeight(double height);
  double width() const { return width_; }
  Kv::ErrorStatus setWidth(double width);
  double rotation() const { return rotation_; }
  Kv::ErrorStatus setRotation(double angle);
  int16_t attachment() const { return attachment_; }
  Kv::ErrorStatus setAttachment(int16_t attachment);
  KvDbObjectId textStyle() const { return style_; }
  Kv::ErrorStatus setTextStyle(const KvDbObjectId& style);
  // The height of its lines: the count of lines x the host's line pitch
  // (1.4 text heights) x the line-spacing factor.
  double actualHeight() const;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvGePoint3d location_;
  KvGeVector3d direction_{1, 0, 0};
  std::u16string contents_;
  double height_ = 0, width_ = 0, rotation_ = 0, lineSpacing_ = 1;
  int16_t attachment_ = 1, drawingDirection_ = 1;
  KvDbObjectId style_;
};

// A NURBS curve through its control points (or, without them, through its
// fit points: the smooth cubic through them, parametrised by the lengths of
// the chords between them, with the given start and end tangents, or free
// (natural) ends where none is given).
class KOVEX_API KvDbSpline : public KvDbCurve {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSpline)
  Kv::ErrorStatus setNurbsData(int32_t degree, bool rational, bool closed, bool periodic,
                               const std::vector<KvGePoint3d>& controlPoints, const std::vector<double>& knots,
                               const std::vector<double>& weights);
  // A zero tangent is none.
  Kv::ErrorStatus setFitData(const std::vector<KvGePoint3d>& fitPoints, int32_t degree,
                             const KvGeVector3d& startTangent = {}, const KvGeVector3d& endTangent = {});
  const KvGeVector3d& startFitTangent() const { return startTangent_; }
  const KvGeVector3d& endFitTangent() const { return endTangent_; }
  // The curve's parameter at each fit point of a spline known by its fit
  // points (a repeated point holds no span of its own): the spans to draw.
  const std::vector<double>& fitParameters() const { return fitParams_; }
  int32_t degree() const { return degree_; }
  const std::vector<KvGePoint3d>& controlPoints() const { return control_; }
  const std::vector<double>& knots() const { return knots_; }
  const std::vector<double>& weights() const { return weights_; }
  const std::vector<KvGePoint3d>& fitPoints() const { return fit_; }
  bool isClosed() const override { return (flags_ & 1) != 0; }
  bool isPeriodic() const override { return (flags_ & 2) != 0; }
  bool isRational() const { return (flags_ & 4) != 0; }
  bool isPlanar() const override;
  Kv::ErrorStatus getStartParam(double& param) const override;
  Kv::ErrorStatus getEndParam(double& param) const override;
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override;
  Kv::ErrorStatus getParamAtPoint(const KvGePoint3d& point, double& param) const override;
  Kv::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Kv::ErrorStatus getParamAtDist(double dist, double& param) const override;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  int16_t flags_ = 8;
  int32_t degree_ = 3;
  KvGeVector3d normal_{0, 0, 1};
  std::vector<double> knots_, weights_;
  std::vector<KvGePoint3d> control_, fit_;
  double knotTolerance_ = 1e-10, controlTolerance_ = 1e-10, fitTolerance_ = 1e-10;
  KvGeVector3d startTangent_, endTangent_;
  // The curve through the fit points, made again whenever they change: the
  // distinct fit points, the parameter and the derivative at each.
  std::vector<KvGePoint3d> fitCurvePoints_;
  std::vector<double> fitParams_;
  std::vector<KvGeVector3d> fitDerivatives_;
  void buildFitCurve();
};

// A lightweight polyline: 2D vertices with bulges and widths at one
// elevation.
class KOVEX_API KvDbPolyline : public KvDbCurve {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolyline)
  using Vertex = KvDbPolylineVertex;
  Kv::ErrorStatus addVertexAt(uint32_t index, const KvGePoint2d& point, double bulge = 0, double startWidth = 0,
                              double endWidth = 0);
  Kv::ErrorStatus removeVertexAt(uint32_t index);
  uint32_t numVerts() const { return static_cast<uint32_t>(vertices_.size()); }
  Kv::ErrorStatus getPointAt(uint32_t index, KvGePoint2d& point) const;
  Kv::ErrorStatus getPointAt(uint32_t index, KvGePoint3d& point) const;
  Kv::ErrorStatus getBulgeAt(uint32_t index, double& bulge) const;
  Kv::ErrorStatus setPointAt(uint32_t index, const KvGePoint2d& point);
  Kv::ErrorStatus setBulgeAt(uint32_t index, double bulge);
  const std::vector<Vertex>& vertices() const { return vertices_; }
  bool isClosed() const override { return closed_; }
  Kv::ErrorStatus setClosed(bool closed);
  double elevation() const { return elevation_; }
  Kv::ErrorStatus setElevation(double elevation);
  KvGeVector3d normal() const { return normal_; }
  Kv::ErrorStatus getEndParam(double& param) const override;
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override;
  Kv::ErrorStatus getParamAtPoint(const KvGePoint3d& point, double& param) const override;
  Kv::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Kv::ErrorStatus getParamAtDist(double dist, double& param) const override;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  Kv::ErrorStatus subGetGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>& osnapModes,
                                   std::vector<int32_t>& geomIds) const override;
  Kv::ErrorStatus subMoveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& offset) override;

 private:
  std::vector<Vertex> vertices_;
  bool closed_ = false;
  // The flags beside the closed one (128: the line type runs on across the
  // vertices), kept as they came.
  int16_t otherFlags_ = 0;
  double elevation_ = 0, constantWidth_ = 0, thickness_ = 0;
  KvGeVector3d normal_{0, 0, 1};
};

// A vertex of a 2D polyline: simple, curve-fit, spline-fit or a spline's
// control point.
enum class KvDb2dVertexType : int32_t { kSimpleVertex = 0, kCurveFitVertex = 1, kSplineFitVertex = 2, kSplineCtlVertex = 3 };

class KOVEX_API KvDb2dVertex : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDb2dVertex)
  KvDb2dVertex() = default;
  KvDb2dVertex(const KvGePoint3d& position, double bulge = 0) : position_(position), bulge_(bulge) {}
  KvGePoint3d position() const { return position_; }
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  double bulge() const { return bulge_; }
  Kv::ErrorStatus setBulge(double bulge);
  KvDb2dVertexType vertexType() const;
  Kv::ErrorStatus setVertexType(KvDb2dVertexType type);
  KVDB_FIELD_FILING

 private:
  KvGePoint3d position_;
  double bulge_ = 0, startWidth_ = 0, endWidth_ = 0, tangent_ = 0;
  int16_t vertexFlags_ = 0;
};

enum class KvDb2dPolyType : int32_t { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };

// A polyline whose vertices are objects of their own (it owns them, and the
// end marker after them).
class KOVEX_API KvDbVertexPolyline : public KvDbCurve {
 public:
  KVRX_DECLARE_MEMBERS(KvDbVertexPolyline)
  std::vector<KvDbObjectId> vertexIds() const;
  KvDbObjectId sequenceEndId() const { return seqend_; }
  Kv::ErrorStatus getEndParam(double& param) const override;
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override;
  Kv::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Kv::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Kv::ErrorStatus getParamAtPoint(const KvGePoint3d& point, double& param) const override;
  // The positions (and bulges) of the vertices that lie on the curve, in
  // the world; a bulge is positive where its arc turns counter-clockwise
  // seen from above.
  void curvePoints(std::vector<KvGePoint3d>& points, std::vector<double>& bulges) const;
  // The same as the vertices hold them: a 2D polyline's in the system of its
  // normal, with their bulges in that plane.
  void planePoints(std::vector<KvGePoint3d>& points, std::vector<double>& bulges) const;
  // The normal of the plane the vertices are held in (+z but for a 2D
  // polyline).
  virtual KvGeVector3d planeNormal() const { return KvGeVector3d::kZAxis(); }
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus appendVertexObject(KvDbObjectId& id, KvDbEntity* vertex);
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  int16_t polyFlags_ = 0;

 private:
  friend struct kovex::Polylines;
  std::vector<KvDbObjectId> vertices_;
  KvDbObjectId seqend_;
  // Vertices appended before the polyline is in a database.
  std::vector<std::unique_ptr<KvDbEntity>> pending_;
};

class KOVEX_API KvDb2dPolyline : public KvDbVertexPolyline {
 public:
  KVRX_DECLARE_MEMBERS(KvDb2dPolyline)
  Kv::ErrorStatus appendVertex(KvDbObjectId& id, KvDb2dVertex* vertex);
  KvDb2dPolyType polyType() const;
  Kv::ErrorStatus setPolyType(KvDb2dPolyType type);
  bool isClosed() const override { return (polyFlags_ & 1) != 0; }
  Kv::ErrorStatus makeClosed();
  Kv::ErrorStatus makeOpen();
  double elevation() const { return elevation_; }
  Kv::ErrorStatus setElevation(double elevation);
  // The vertices' positions are in the system of the normal, as drawing
  // files hold them.
  KvGeVector3d normal() const { return normal_; }
  KvGeVector3d planeNormal() const override { return normal_; }
  KVDB_FIELD_FILING

 private:
  friend class KvDbVertexPolyline;
  double elevation_ = 0, startWidth_ = 0, endWidth_ = 0;
  int16_t curveType_ = 0;
  KvGeVector3d normal_{0, 0, 1};
};

enum class KvDb3dPolylineVertexType : int32_t { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };

class KOVEX_API KvDb3dPolylineVertex : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDb3dPolylineVertex)
  KvDb3dPolylineVertex() = default;
  explicit KvDb3dPolylineVertex(const KvGePoint3d& position) : position_(position) {}
  KvGePoint3d position() const { return position_; }
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  KvDb3dPolylineVertexType vertexType() const;
  KVDB_FIELD_FILING

 private:
  KvGePoint3d position_;
  int16_t vertexFlags_ = 32;
};

class KOVEX_API KvDb3dPolyline : public KvDbVertexPolyline {
 public:
  KVRX_DECLARE_MEMBERS(KvDb3dPolyline)
  KvDb3dPolyline() { polyFlags_ = 8; }
  explicit KvDb3dPolyline(const std::vector<KvGePoint3d>& points, bool closed = false);
  Kv::ErrorStatus appendVertex(KvDbObjectId& id, KvDb3dPolylineVertex* vertex);
  bool isClosed() const override { return (polyFlags_ & 1) != 0; }
  Kv::ErrorStatus makeClosed();
  KVDB_FIELD_FILING
};

class KOVEX_API KvDbPolygonMeshVertex : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolygonMeshVertex)
  KvDbPolygonMeshVertex() = default;
  explicit KvDbPolygonMeshVertex(const KvGePoint3d& position) : position_(position) {}
  KvGePoint3d position() const { return position_; }
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  KVDB_FIELD_FILING

 private:
  KvGePoint3d position_;
  int16_t vertexFlags_ = 64;
};

// An M x N mesh of vertices, M rows of N.
class KOVEX_API KvDbPolygonMesh : public KvDbVertexPolyline {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolygonMesh)
  KvDbPolygonMesh() { polyFlags_ = 16; }
  KvDbPolygonMesh(int32_t m, int32_t n, bool mClosed = false, bool nClosed = false);
  Kv::ErrorStatus appendVertex(KvDbObjectId& id, KvDbPolygonMeshVertex* vertex);
  int32_t mSize() const { return m_; }
  int32_t nSize() const { return n_; }
  bool isMClosed() const { return (polyFlags_ & 1) != 0; }
  bool isNClosed() const { return (polyFlags_ & 32) != 0; }
  KVDB_FIELD_FILING

 private:
  int16_t m_ = 0, n_ = 0;
};

// A polyface mesh: its vertices (each a polyface vertex), then its faces
// (each a face record of up to four vertex numbers, counted from 1; a
// negative number hides the edge that starts there).
class KOVEX_API KvDbPolyFaceMeshVertex : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolyFaceMeshVertex)
  KvDbPolyFaceMeshVertex() = default;
  explicit KvDbPolyFaceMeshVertex(const KvGePoint3d& position) : position_(position) {}
  KvGePoint3d position() const { return position_; }
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  KVDB_FIELD_FILING

 private:
  KvGePoint3d position_;
  int16_t vertexFlags_ = 192;
};

class KOVEX_API KvDbFaceRecord : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbFaceRecord)
  KvDbFaceRecord() = default;
  KvDbFaceRecord(int16_t a, int16_t b, int16_t c, int16_t d = 0) : indices_{a, b, c, d} {}
  int16_t vertexAt(uint16_t index) const { return index < 4 ? indices_[index] : 0; }
  KVDB_FIELD_FILING

 private:
  int16_t indices_[4] = {0, 0, 0, 0};
  int16_t vertexFlags_ = 128;
};

class KOVEX_API KvDbPolyFaceMesh : public KvDbVertexPolyline {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolyFaceMesh)
  KvDbPolyFaceMesh() { polyFlags_ = 64; }
  Kv::ErrorStatus appendVertex(KvDbObjectId& id, KvDbPolyFaceMeshVertex* vertex);
  Kv::ErrorStatus appendFaceRecord(KvDbObjectId& id, KvDbFaceRecord* face);
  KVDB_FIELD_FILING
};

// A planar or 3D face of three or four corners.
class KOVEX_API KvDbFace : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbFace)
  KvDbFace() = default;
  KvDbFace(const KvGePoint3d& p0, const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3)
      : corners_{p0, p1, p2, p3} {}
  Kv::ErrorStatus getVertexAt(uint16_t index, KvGePoint3d& point) const;
  Kv::ErrorStatus setVertexAt(uint16_t index, const KvGePoint3d& point);
  bool isEdgeVisibleAt(uint16_t index) const { return index < 4 && ((invisible_ >> index) & 1) == 0; }
  Kv::ErrorStatus makeEdgeInvisibleAt(uint16_t index);
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvGePoint3d corners_[4];
  int16_t invisible_ = 0;
};

// A filled quadrilateral (three corners when the last two are one); a trace
// is one too, of its own DXF type.
class KOVEX_API KvDbSolid : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSolid)
  KvDbSolid() = default;
  KvDbSolid(const KvGePoint3d& p0, const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3)
      : corners_{p0, p1, p2, p3} {}
  // The corners in file order, in the world: the first two, then the last
  // two crosswise (the outline runs 0, 1, 3, 2). The solid holds them in
  // the system of its normal, as drawing files do.
  Kv::ErrorStatus getPointAt(uint16_t index, KvGePoint3d& point) const;
  KvGeVector3d normal() const { return normal_; }
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvGePoint3d corners_[4];
  double thickness_ = 0;
  KvGeVector3d normal_{0, 0, 1};
};
class KOVEX_API KvDbTrace : public KvDbSolid {
 public:
  KVRX_DECLARE_MEMBERS(KvDbTrace)
};

// An ellipse or an elliptical arc: its centre, the end of its major axis
// from the centre, the ratio of the minor axis to it, and the parameters
// (radians from the major axis) where it starts and ends.
class KOVEX_API KvDbEllipse : public KvDbCurve {
 public:
  KVRX_DECLARE_MEMBERS(KvDbEllipse)
  KvDbEllipse() = default;
  KvDbEllipse(const KvGePoint3d& center, const KvGeVector3d& majorAxis, double ratio, double start = 0,
              double end = 6.283185307179586)
      : center_(center), major_(majorAxis), ratio_(ratio), start_(start), end_(end) {}
  KvGePoint3d center() const { return center_; }
  KvGeVector3d majorAxis() const { return major_; }
  KvGeVector3d minorAxis() const;
  KvGeVector3d normal() const { return normal_; }
  double radiusRatio() const { return ratio_; }
  Kv::ErrorStatus getStartParam(double& param) const override;
  Kv::ErrorStatus getEndParam(double& param) const override;
  Kv::ErrorStatus getPointAtParam(double param, KvGePoint3d& point) const override;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvGePoint3d center_;
  KvGeVector3d major_{1, 0, 0}, normal_{0, 0, 1};
  double ratio_ = 1, start_ = 0, end_ = 6.283185307179586;
};

// A hatch: boundary loops of polyline vertices with bulges, filled with a
// pattern ("SOLID" fills).
class KOVEX_API KvDbHatch : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbHatch)
  enum HatchPatternType : int16_t { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
  enum HatchStyle : int16_t { kNormal = 0, kOuter = 1, kIgnore = 2 };
  enum LoopType : int32_t { kExternal = 1, kPolyline = 2, kDerived = 4, kTextbox = 8, kOutermost = 16 };
  struct Loop {
    int32_t type = kPolyline;
    std::vector<KvGePoint2d> vertices;
    std::vector<double> bulges;
    bool closed = true;
    std::vector<KvDbObjectId> sources;
  };
  Kv::ErrorStatus setPattern(HatchPatternType type, const std::u16string& name);
  const std::u16string& patternName() const { return pattern_; }
  HatchPatternType patternType() const { return static_cast<HatchPatternType>(patternType_); }
  bool isSolidFill() const { return solid_; }
  Kv::ErrorStatus setAssociative(bool associative);
  bool associative() const { return associative_; }
  Kv::ErrorStatus setPatternScale(double scale);
  double patternScale() const { return scale_; }
  Kv::ErrorStatus setPatternAngle(double angle);
  double patternAngle() const { return angle_; }
  Kv::ErrorStatus setHatchStyle(HatchStyle style);
  HatchStyle hatchStyle() const { return static_cast<HatchStyle>(style_); }
  Kv::ErrorStatus setNormal(const KvGeVector3d& normal);
  KvGeVector3d normal() const { return normal_; }
  Kv::ErrorStatus setElevation(double elevation);
  double elevation() const { return elevation_; }
  // A closed polyline loop: vertices and their bulges (as many, or none).
  Kv::ErrorStatus appendLoop(int32_t loopType, const std::vector<KvGePoint2d>& vertices,
                             const std::vector<double>& bulges);
  int32_t numLoops() const { return static_cast<int32_t>(loops_.size()); }
  const std::vector<Loop>& loops() const { return loops_; }
  // Checks the loops (each of at least two vertices); the host draws what
  // the loops enclose.
  Kv::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  std::u16string pattern_ = u"SOLID";
  int16_t patternType_ = kPreDefined, style_ = kNormal;
  bool solid_ = true, associative_ = false;
  double scale_ = 1, angle_ = 0, elevation_ = 0;
  KvGeVector3d normal_{0, 0, 1};
  std::vector<Loop> loops_;
  std::vector<KvGePoint2d> seeds_;
};

// An insert of a block definition, placed by its position, scale and
// rotation.
class KOVEX_API KvDbBlockReference : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockReference)
  KvDbBlockReference() = default;
  KvDbBlockReference(const KvGePoint3d& position, const KvDbObjectId& block) : block_(block), position_(position) {}
  KvDbObjectId blockTableRecord() const { return block_; }
  Kv::ErrorStatus setBlockTableRecord(const KvDbObjectId& block);
  // In the world (the reference holds it in the system of its normal, as
  // drawing files do).
  KvGePoint3d position() const;
  Kv::ErrorStatus setPosition(const KvGePoint3d& position);
  KvGeVector3d scaleFactors() const { return scale_; }
  Kv::ErrorStatus setScaleFactors(const KvGeVector3d& scale);
  double rotation() const { return rotation_; }
  Kv::ErrorStatus setRotation(double angle);
  KvGeVector3d normal() const { return normal_; }
  // An array of copies of the block: columns along the reference's turned x
  // axis and rows along its y axis, the spacings apart (1 x 1: the one
  // copy).
  int16_t columnCount() const { return columns_; }
  int16_t rowCount() const { return rows_; }
  double columnSpacing() const { return columnSpacing_; }
  double rowSpacing() const { return rowSpacing_; }
  // Block coordinates to world coordinates: the position, the plane of the
  // normal (its x and y axes by the arbitrary-axis rule), the rotation in
  // it and the scale factors.
  KvGeMatrix3d blockTransform() const;
  // Places the reference by a whole transform of block coordinates (without
  // the block's origin) to world coordinates, so that it may stand in any
  // plane: taken apart into position, normal, rotation and scale factors.
  // eInvalidInput when its axes are not at right angles or one is zero.
  Kv::ErrorStatus setBlockTransform(const KvGeMatrix3d& transform);
  // The reference's attributes (it owns them, and the end marker after them).
  std::vector<KvDbObjectId> attributeIds() const;
  KvDbObjectId sequenceEndId() const { return seqend_; }
  Kv::ErrorStatus appendAttribute(KvDbObjectId& id, KvDbAttribute* attribute);
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  Kv::ErrorStatus subExplode(std::vector<KvDbEntity*>& entitySet) const override;

 private:
  friend struct kovex::Polylines;
  std::vector<KvDbObjectId> attributes_;
  KvDbObjectId seqend_;
  KvDbObjectId block_;
  KvGePoint3d position_;
  KvGeVector3d scale_{1, 1, 1}, normal_{0, 0, 1};
  double rotation_ = 0;
  int16_t columns_ = 1, rows_ = 1;
  double columnSpacing_ = 0, rowSpacing_ = 0;
};

// A 3D solid of the host, made as a frustum of equal radii (a cylinder)
// standing on its own z axis and centred on its own origin, placed by a
// transform of solid to world coordinates. It draws its end circles and
// four side lines.
class KOVEX_API KvDb3dSolid : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDb3dSolid)
  // A frustum of `height` whose base and top radii are all equal (a
  // cylinder); any transform made before is dropped. eInvalidInput for a
  // height or radius that is not a positive finite number or radii that
  // differ.
  Kv::ErrorStatus createFrustum(double height, double xRadius, double yRadius, double topXRadius);
  double height() const { return height_; }
  double radius() const { return radius_; }
  // Solid to world coordinates.
  KvGeMatrix3d transform() const { return transform_; }
  // The box of the solid in world coordinates; eNotApplicable for a solid
  // not yet made.
  Kv::ErrorStatus getGeomExtents(KvGePoint3d& low, KvGePoint3d& high) const;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  double height_ = 0, radius_ = 0;
  KvGeMatrix3d transform_;
};

// A surface of the host onto which points and curves are projected.
class KOVEX_API KvDbSurface : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSurface)
  // Projects a point entity or a curve onto the surface along the
  // direction: a point entity where the point's projection meets the
  // surface, a 3D polyline along the part of a curve over it; nothing where
  // the projection misses the surface.
  virtual Kv::ErrorStatus projectOnToSurface(const KvDbEntity* entity, const KvGeVector3d& direction,
                                             std::vector<KvDbEntity*>& projected) const;
};

// The host's grid surface: elevations on a rectangular grid, bilinear within
// each cell.
class KOVEX_API KvDbGridSurface : public KvDbSurface {
 public:
  KVRX_DECLARE_MEMBERS(KvDbGridSurface)
  // `columns` x `rows` elevations, row by row from `origin`, `spacingX` and
  // `spacingY` apart.
  Kv::ErrorStatus setGrid(const KvGePoint3d& origin, double spacingX, double spacingY, int32_t columns, int32_t rows,
                          const std::vector<double>& elevations);
  // The elevation at (x, y); false outside the grid.
  bool elevationAt(double x, double y, double& z) const;
  KvGePoint3d gridOrigin() const { return origin_; }
  double spacingX() const { return dx_; }
  double spacingY() const { return dy_; }
  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  Kv::ErrorStatus projectOnToSurface(const KvDbEntity* entity, const KvGeVector3d& direction,
                                     std::vector<KvDbEntity*>& projected) const override;
  KVDB_FIELD_FILING

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvGePoint3d origin_;
  double dx_ = 1, dy_ = 1;
  int32_t columns_ = 0, rows_ = 0;
  std::vector<double> z_;
};

// What a proxy keeps of an object whose class no module registered: the
// class as its file named it and the object's data as read (DXF items or a
// DWG tape), written back unchanged.
struct KOVEX_API KvDbProxyData {
  std::u16string className, dxfName, appName;
  int32_t proxyFlags = 0;
  bool isEntity = false;
  int16_t wasProxy = 0;
  // Exactly one of the two holds the data.
  bool fromDxf = false;
  std::vector<KvDbDxfFiler::Item> items;  // after the handle
  std::vector<uint8_t> tape;
  // The entities that followed it in the file (vertices, attributes and
  // their end marker), kept with it.
  std::vector<KvDbObjectId> followers;
};

class KOVEX_API KvDbProxyEntity : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbProxyEntity)
  const KvDbProxyData& proxyData() const { return data_; }
  KvDbProxyData& proxyData() { return data_; }
  Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer) override;
  Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const override;
  Kv::ErrorStatus dxfInFields(KvDbDxfFiler* filer) override;
  Kv::ErrorStatus dxfOutFields(KvDbDxfFiler* filer) const override;

 protected:
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;

 private:
  KvDbProxyData data_;
};

class KOVEX_API KvDbProxyObject : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbProxyObject)
  const KvDbProxyData& proxyData() const { return data_; }
  KvDbProxyData& proxyData() { return data_; }
  Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer) override;
  Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const override;
  Kv::ErrorStatus dxfInFields(KvDbDxfFiler* filer) override;
  Kv::ErrorStatus dxfOutFields(KvDbDxfFiler* filer) const override;

 private:
  KvDbProxyData data_;
};
