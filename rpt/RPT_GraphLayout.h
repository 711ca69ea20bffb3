#pragma once
// Size and placement of the steering graph: the frame's size, its corners and
// the chart's zero point, plus the small queries on a graph's ranges, text
// heights, grid spacings and value texts.
#include <cstdint>
#include <string>

#include "lib_geom.h"

struct DrawingSettings;
struct PathHeader;
struct SubReport_Header;
struct SubReport_SteeringGraph;

// Adjusts ScaleX/Width and ScaleY/Height and stores FrameWidth/FrameHeight.
void CalcGraphLayout(PathHeader* path, SubReport_SteeringGraph* graph);
// -1 for a null sub-report or another kind; else the four frame corners
// (c0 lower left, c1 upper left, c2 upper right, c3 lower right) at the
// drawing scale, 1.
int32_t CalcSubReportCorners(PathHeader* path, SubReport_Header* subReport, sPoint* c0, sPoint* c1, sPoint* c2,
                             sPoint* c3);
// The chart's zero point from the stored FrameHeight at the drawing scale;
// -1 and nothing written for a null sub-report or another kind, else 1.
int32_t CalcGraphZeroPoint(PathHeader* path, SubReport_Header* subReport, sPoint* zero);
// The same two at the scale the graph holds now (inside a drawing, which
// has put its drawing scale in place already).
void GraphFrameCorners(PathHeader* path, SubReport_SteeringGraph* graph, sPoint corners[4]);
sPoint GraphZeroPoint(const PathHeader* path, const SubReport_SteeringGraph* graph);

// The vertical scale (drawing units per degree) the graph is drawn at: from
// a fixed Height under DisplayFlags 0x20; else a stored ScaleY below 1,
// which is micrometres per degree, converted; else ScaleY as it stands.
double GraphDrawingScaleY(const PathHeader* path, const SubReport_SteeringGraph* graph);

// Puts the drawing scale into the graph's ScaleY while it lives and the
// stored value back afterwards (a fixed height keeps the scale derived from
// it), so that every drawing and every corner query sees the same scale and
// a stored scale is never converted twice.
class GraphDrawingScale {
 public:
  GraphDrawingScale(const PathHeader* path, SubReport_SteeringGraph* graph);
  ~GraphDrawingScale();
  GraphDrawingScale(const GraphDrawingScale&) = delete;
  GraphDrawingScale& operator=(const GraphDrawingScale&) = delete;

 private:
  SubReport_SteeringGraph* graph_;
  double stored_;
  double drawn_;
};
// F: drawing units per stored distance unit (1 when unset).
double GraphDistanceFactor(const PathHeader* path);
// P: the distance of the last step from the start (0 without steps).
double GraphPathLength(const PathHeader* path);
// The frame's lower-left corner (BasePoint, plus the first unit's reference
// point at the first step under DisplayFlags 0x8 when the path has steps).
sPoint GraphBasePoint(const PathHeader* path, const SubReport_SteeringGraph* graph);

std::u16string GetGraphTitle(const PathHeader* path, const SubReport_SteeringGraph* graph);
std::u16string FormatGraphAngleDegrees(double degrees, const DrawingSettings* settings);
std::u16string FormatGraphAngle(double radians, const DrawingSettings* settings);
std::u16string FormatGraphPercentage(double a, double b);
int32_t NextGraphCurveColour(const SubReport_SteeringGraph* graph, int32_t* colour);
// -90, 90, 0 and the path's length; 1.
int32_t GetGraphRange(const PathHeader* path, double* minAngle, double* maxAngle, double* minDistance,
                      double* maxDistance);
// Title and dimension heights and the row pitch, unscaled; 1.
int32_t GetGraphTextHeights(const PathHeader* path, const SubReport_SteeringGraph* graph, double* title,
                            double* dimension, double* row);
int32_t GetGraphAngleGridSpacing(const DrawingSettings* settings, const SubReport_SteeringGraph* graph,
                                 std::u16string* unit);
int32_t GetGraphDistanceGridSpacing(const DrawingSettings* settings, const SubReport_SteeringGraph* graph,
                                    std::u16string* unit);
