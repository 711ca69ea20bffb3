#pragma once
// A roundabout's construction quantities (island, apron, arm island and
// carriageway areas, kerb lengths, total areas) and their listing with an
// estimated cost.
//
// The measured values live in one process-wide table guarded by two
// re-entrant locks: the value lock round every read and write of a value,
// and the listing lock held for a whole listing (the value lock is taken
// inside it). Lengths are drawing units, areas square drawing units. The unit
// rates are 0: no way to set them exists yet, so no cost is ever printed.
#include <cstdint>

#include "Junctions.h"

// Quantity ids.
inline constexpr int32_t kQuantityIslandArea = 100;
inline constexpr int32_t kQuantityIslandKerb = 101;
inline constexpr int32_t kQuantityApronArea = 110;
inline constexpr int32_t kQuantityApronKerb = 111;
inline constexpr int32_t kQuantityArmIslandArea = 200;
inline constexpr int32_t kQuantityArmIslandKerb = 201;
inline constexpr int32_t kQuantityArmOffsideArea = 210;
inline constexpr int32_t kQuantityArmOffsideKerb = 211;
inline constexpr int32_t kQuantityCarriagewayArea = 300;
inline constexpr int32_t kQuantityNearsideKerb = 301;
inline constexpr int32_t kQuantityTotalArea = 400;
inline constexpr int32_t kQuantityExtendedTotalArea = 401;
inline constexpr int32_t kQuantityElevationChange = 501;
inline constexpr int32_t kQuantityRows = 13;

// Kinds of GetJunctionQuantityValue.
inline constexpr int32_t kQuantityValue = 10;
inline constexpr int32_t kQuantityValueToo = 11;
inline constexpr int32_t kQuantityRate = 20;
inline constexpr int32_t kQuantityCost = 30;

// The longest line the listing prints, in characters.
inline constexpr int32_t kQuantityLineCharacters = 500;

// Measures a roundabout into the table; -1 for anything else (and null).
int32_t CalculateJunctionQuantities(CorvaldCadEntity* junction);
// 1; -1 for null.
int32_t CalculateRoundaboutQuantities(CorvaldCadEntity* roundabout);
// The value (kinds 10 and 11), rate (20) or cost (30) of a row; 0 for
// another kind or an id not in the table.
double GetJunctionQuantityValue(const CorvaldCadEntity* junction, int32_t id, int32_t kind);
// The row's name into text (capacity characters with the terminator), or
// the id as a number for an id not in the table; a null text gives an empty
// constant text.
const char16_t* GetQuantityName(int32_t id, char16_t* text, int32_t capacity);
// 1 length, 2 area, 3 the elevation row; 0 for an id not in the table.
int32_t GetQuantityDimension(int32_t id);
// Lists the roundabout's quantities on the host's command line, measuring
// the listed roundabout first; 1, -1 for null.
int32_t PrintQuantities(CorvaldCadEntity* junction);
// PrintQuantities when a junction is given; 1.
int32_t ReportJunctionQuantities(CorvaldCadEntity* junction);
// The area inside the joined surface construction lines of the usable arms,
// offset by x (outwards); without such arms pi (R + x)^2 for a roundabout (R
// the outer kerb radius) and 0 for an intersection.
double JunctionArea(CorvaldCadEntity* junction, double x);
// Forgets the offset surface lines the quantities keep between measurements,
// so the next one offsets every line afresh, as a junction's first does.
void ForgetKeptQuantityOffsets();
