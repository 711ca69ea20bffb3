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
// (c0 lower left, c1 upper left, c2 upper right, c3 lower right), 1.
int32_t CalcSubReportCorners(PathHeader* path, SubReport_Header* subReport, sPoint* c0, sPoint* c1, sPoint* c2,
                             sPoint* c3);
// The chart's zero point from the stored FrameHeight; 1.
int32_t CalcGraphZeroPoint(PathHeader* path, SubReport_Header* subReport, sPoint* zero);
// F: drawing units per stored distance unit (1 when unset).
double GraphDistanceFactor(const PathHeader* path);
// P: the distance of the last step from the start (0 without steps).
double GraphPathLength(const PathHeader* path);
// The frame's lower-left corner (BasePoint, plus the first step's point under
// DisplayFlags 0x8 when the path has steps).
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
