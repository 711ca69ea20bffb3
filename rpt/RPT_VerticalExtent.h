#pragma once
// The vertical extent of a side elevation: a draw-context sink that measures
// the highest and lowest y of what is drawn through it (the body height and
// the lowest point above the ground of a vehicle seen from the side).
#include <cstdint>

struct DoFuncData;
struct SpineVehicle;

struct HeightMeasure {
  double Max = -1e32;
  double Min = 1e32;
  int32_t Found = 0;
  int32_t UnitFilter = 0;  // a unit's object-map id: only its primitives count; 0 all
  const SpineVehicle* Spine = nullptr;  // the units the context's UnitNumber counts
};

// The object-map id of the n-th distinct unit (n from 1, going from the
// first unit; a unit whose id is 0 takes the next unit's); 0 when there is
// no such unit.
int32_t NthDistinctUnitOMID(const SpineVehicle* spine, int32_t n);

// Points the context's sink at the measure (held in SinkData).
void AttachHeightMeasure(DoFuncData* context, HeightMeasure* measure);
// The sink: arcs (their ends and their top and bottom where the sweep
// reaches them), circles and polyline vertices raise the maximum and lower
// the minimum; other primitives are ignored. Always 1.
int32_t MeasureHeightPrimitive(DoFuncData* context);

// CaluclateSpineVehiclesNuturalBodyHeight (a slot service, Slots.h): the
// highest and lowest point of the vehicle's side elevation (every unit, or
// with a selector n > 0 only the n-th distinct unit) drawn at a scratch point
// in profile view; both 0 when nothing was drawn.
