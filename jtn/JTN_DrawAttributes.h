#pragma once
// The display attributes with which a junction draws one of its components.
#include <cstdint>

struct CorvaldCadEntity;
struct EntityAttribDetails;

// Clears the attributes, then takes them from the component's attribute in
// the junction's style (colour, line weight, line type and scale, with
// line-type number 0); without one the colour is blue and the attribute
// flags say that colour, scale and line type are not the attribute's. 1, or
// -1 without attributes to fill.
int32_t SetJunctionComponentAttributes(EntityAttribDetails* attributes, CorvaldCadEntity* junction,
                                       int32_t componentId);
