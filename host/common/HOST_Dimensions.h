#pragma once
// Dimension annotations shown while a grip of a drawing object is dragged:
// the length of a moved edge, an angle, a distance along a line. The record
// (inc/CorvaldDimension.h) is filled, cleared and copied by the services of
// the function table (SetDimension ... CloneDimensionArray, declared in
// Slots.h) and drawn as lines, arrow heads, arcs and text through a draw
// context.
#include <cstdint>
#include <string>

#include "CorvaldDimension.h"

// Dimension kinds.
constexpr int32_t kDimensionFree = 0;
constexpr int32_t kDimensionLinear = 1;
constexpr int32_t kDimensionAngular = 3;
constexpr int32_t kDimensionAlongPolyline = 4;
constexpr int32_t kDimensionLinearBreak = 5;

// Flag bits.
constexpr int32_t kDimensionArrowA = 0x1;
constexpr int32_t kDimensionArrowB = 0x2;  // angular: the arrow heads at both A and B
constexpr int32_t kDimensionTextBeyond = 0x4;
constexpr int32_t kDimensionTextStays = 0x8;
constexpr int32_t kDimensionTickA = 0x10;
constexpr int32_t kDimensionTickB = 0x20;
constexpr int32_t kDimensionArc = 0x40;
constexpr int32_t kDimensionLeaderAt10 = 0x80;
constexpr int32_t kDimensionLeaderAt90 = 0x100;
constexpr int32_t kDimensionLeaderAtMiddle = 0x200;
constexpr int32_t kDimensionTextAtAnchor = 0x400;
constexpr int32_t kDimensionOffsetAngleAbsolute = 0x800;
constexpr int32_t kDimensionExtraValue = 0x1000;

// The text a dimension shows for `value` (and `extra`): the format applied
// when it is literal text, "%%" and one floating conversion (flags, width
// and precision; f, e or g), or two with `useExtra`; any other format shows
// the value with "%.2f". Empty for an empty format.
std::u16string FormatDimensionText(const char16_t* format, double value, double extra, bool useExtra);

// The services of the function table (slots 541-546, 1511, 1512).
struct DoFuncData;
struct HostInterfaceData;
int32_t _impSetDimension(CorvaldDimension* dimension, int32_t type, int32_t flags, const sPoint* a, const sPoint* b,
                         const sPoint* c, const double* value, const char16_t* format, const sPLine* polyline,
                         const double* extra);
int32_t _impClearDimension(CorvaldDimension* dimension);
int32_t _impCloneDimension(CorvaldDimension* destination, const CorvaldDimension* source);
int32_t _impSetDimensionArray(CorvaldDimension* dimensions, int32_t count, int32_t type, int32_t flags,
                              const sPoint* a, const sPoint* b, const sPoint* c, const double* value,
                              const char16_t* format, const sPLine* polyline, const double* extra);
int32_t _impClearDimensionArray(CorvaldDimension* dimensions, int32_t count);
int32_t _impCloneDimensionArray(CorvaldDimension* destination, const CorvaldDimension* source, int32_t count);
int32_t _impDrawDimension(DoFuncData* context, CorvaldDimension* dimension, HostInterfaceData* hostData);
int32_t _impDrawDimensionArray(DoFuncData* context, CorvaldDimension* dimensions, int32_t count,
                               HostInterfaceData* hostData);
