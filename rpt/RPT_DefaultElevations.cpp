// The built-in default elevation tables and their lookup.
#include "rpt/RPT_DefaultElevations.h"

namespace {

// The generated rows, then the end rows. The library the drawings come from
// is not part of this system, so the generated files hold no rows yet: every
// unit without elevation groups then gets its chassis line.
const DefaultElevationRow RPT_defelv[] = {
#include "rpt/RPT_defelv.h"
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
const DefaultElevationVertex RPT_defelvvx[] = {
#include "rpt/RPT_defelvvx.h"
    {0, 0, 0, 0},
};

constexpr DefaultElevationTables kBuiltIn{RPT_defelv, RPT_defelvvx};
const DefaultElevationTables* g_installed = nullptr;  // tests install their own drawings

}  // namespace

const DefaultElevationTables& CurrentDefaultElevations() { return g_installed ? *g_installed : kBuiltIn; }

const DefaultElevationTables* UseDefaultElevations(const DefaultElevationTables* tables) {
  const DefaultElevationTables* previous = g_installed;
  g_installed = tables;
  return previous;
}

const DefaultElevationRow* FindDefaultElevation(const DefaultElevationTables& tables, int32_t elevationID) {
  if (elevationID == 0 || !tables.Shapes) return nullptr;
  for (const DefaultElevationRow* r = tables.Shapes; r->ElevationID != 0; ++r)
    if (r->ElevationID == elevationID) return r;
  return nullptr;
}

const DefaultElevationVertex* FindDefaultElevationVertices(const DefaultElevationTables& tables, int32_t shapeID) {
  if (shapeID == 0 || !tables.Vertices) return nullptr;
  for (const DefaultElevationVertex* v = tables.Vertices; v->ShapeID != 0 || v->X != 0 || v->Y != 0 || v->Z != 0;
       ++v)
    if (v->ShapeID == shapeID) return v;
  return nullptr;
}
