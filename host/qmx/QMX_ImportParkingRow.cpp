// The model-exchange parking-row import, reached by the core extension's
// test command.
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "DrawingSettings.h"
#include "Parking.h"
#include "Slots.h"
#include "host/qmx/QMX_Import.h"
#include "host/qmx/QMX_ImportSupport.h"
#include "host/qmx/QMX_RecordCheck.h"

using namespace ORV_INTEROP;

namespace {

constexpr int32_t kLengthUnitKind = 1;

// The drawing's list mixes record types, so the type is tested before the casts. Erased rows are
// passed over, and the first row with the id wins. Null makes the import create a row.
ParkingRowDetails* FindImportedRow(DrawingSettings* settings, const std::u16string& id) {
  for (void* record = settings->Objects.Head; record; record = HeaderOf(record)->Next) {
    if (HeaderOf(record)->StructID != kStructIdParkingRowDetails) continue;
    auto* entity = static_cast<CorvaldCadEntity*>(record);
    if (IsCorvaldCadEntityErased(entity, 0) > 0) continue;
    if (qmx_import::TextOf(entity->HostData.ExternalID) == id) return static_cast<ParkingRowDetails*>(record);
  }
  return nullptr;
}

void ShowStandardName(const ParkingLayoutStandard* standard) {
  QMXDisplayCADText((u"Standard name: " + qmx_import::TextOf(standard->Name)).c_str());
}

// The pointer and the stored id are set together, so that both name the same standard.
void UseStandard(ParkingRowDetails* row, ParkingLayoutStandard* standard) {
  row->Standard = standard;
  row->ParkingStandardID = standard->ID;
}

// The record's bay type id and the standard's bay type of that id (its
// default bay type when it holds none of that id). The id stays the
// record's until the row's recalculation refreshes it from the bay type.
void SetBayType(ParkingLayoutStandard* standard, int32_t wanted, ParkingLayoutStandardBayType** bayType,
                int32_t* bayTypeId) {
  // SetBayTypePtr leaves its out argument alone when there is no standard, so the null set here is
  // what the row then gets. For a wanted id of 7 that the standard lacks, the row gets the default
  // bay type but keeps the id 7.
  ParkingLayoutStandardBayType* found = nullptr;
  SetBayTypePtr(standard, wanted, &found);
  *bayType = found;
  *bayTypeId = wanted;
}

// A width in metres as the row holds it: truncated, within the row's range.
int32_t WidthFromMetres(double metres, const ScalingUnitDetails* metre) {
  // With a factor of 1000, 2.5004 m gives 2500.4 and is held as 2500.
  const double width = metres * metre->Factor;
  // Written as a negated test so that a NaN gives 0 as well as a zero or negative width.
  if (!(width > 0)) return 0;
  // Converting a double beyond the range of int32_t is undefined, so the limit is applied before
  // the cast.
  if (width >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(width);
}

// A null row means that none was imported before: one is created and inserted, then takes the same
// update path as a found one. Vertices and special bays are replaced as a whole, not merged.
int32_t ImportInTransaction(DrawingSettings* settings, const QMXParkingRowDetails& details,
                            const QMXParkingRowVertexDetails* vertices, int32_t vertexCount,
                            const QMXParkingRowBayOverrides* overrides, int32_t overrideCount,
                            const ScalingUnitDetails* metre, ParkingRowDetails* row) {
  const std::u16string guid(details.StandardGUID.View());
  if (!row) {
    if (vertexCount < 2) {
      QMXDisplayCADText(u"ERROR parking row skiped as too ver vertexes");
      return 0;
    }
    ParkingLayoutStandard* standard = FindParkingStandardFromGUID(settings, guid.c_str(), 1);
    if (!standard) {
      QMXDisplayCADText(u"ERROR parking standard was not found");
      return 0;
    }
    if (CreateParkingRowInDrawing(standard, 0, &row) != 1 || !row) return 0;
    qmx_import::SetText(&row->HostData.ExternalID, details.ExternalID.View());
    qmx_import::SetText(&row->HostData.Title, details.Name.View());
    // This one vertex only gives the new row a point at its insertion; the update below drops it
    // and builds the full list.
    if (ParkingVertexDetails* vertex = CreateParkingVertexDetails(row)) {
      vertex->Point.x = vertices[0].X;
      vertex->Point.y = vertices[0].Y;
    }
    InsertCorvaldCadEntityIntoDwgOrSaveUndoData(reinterpret_cast<CorvaldCadEntity*>(row));
    QMXDisplayCADText(u"parking row created");
    ShowStandardName(standard);
  }

  // Only a found row gets here with fewer than two vertices, since a new one was turned away
  // above.
  if (vertexCount < 2) {
    auto* entity = reinterpret_cast<CorvaldCadEntity*>(row);
    if (DeleteCorvaldCadEntity(&entity) != 1) return 0;
    QMXDisplayCADText(u"Parking Row deleted due to no vertexes");
    return 1;
  }

  // When the record's standard can't be found, the message is shown and the row goes on with the
  // standard it has. The bay types below are looked up in row->Standard, so this step has to come
  // before them.
  if (!row->Standard || qmx_import::TextOf(row->Standard->GUID) != guid) {
    if (ParkingLayoutStandard* standard = FindParkingStandardFromGUID(settings, guid.c_str(), 1)) {
      ShowStandardName(standard);
      UseStandard(row, standard);
    } else {
      QMXDisplayCADText(u"ERROR parking standard was not found");
    }
  }
  qmx_import::SetText(&row->HostData.Title, details.Name.View());
  for (ParkingSideDetails& side : row->Sides) SetBayType(row->Standard, details.BayTypeID, &side.BayType, &side.BayTypeID);

  // The loop always takes the head, so it relies on each drop unlinking its vertex; a drop that
  // fails ends the import rather than looping on the same one.
  while (auto* vertex = static_cast<ParkingVertexDetails*>(row->Vertices.Head))
    if (DropParkingVertexDetails(&vertex) != 1) return 0;
  for (int32_t i = 0; i < vertexCount; ++i) {
    ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
    if (!vertex) return 0;
    vertex->Point.x = vertices[i].X;
    vertex->Point.y = vertices[i].Y;
    vertex->Bulge = vertices[i].Bulge;
  }
  // Old special bays go first, so an override that the record no longer holds disappears from the
  // row.
  while (auto* special = static_cast<ParkingSpecialBayDetails*>(row->SpecialBays.Head))
    if (DropParkingSpecialBayDetails(&special) != 1) return 0;
  for (int32_t i = 0; i < overrideCount; ++i) {
    ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
    if (!special) return 0;
    const QMXParkingRowBayOverrides& o = overrides[i];
    special->VertexNumber = o.VertexNumber;
    special->BayNumber = o.BayNumber;
    special->BayCount = o.BayCount;
    special->Side = o.Side;
    SetBayType(row->Standard, o.BayTypeID, &special->BayType, &special->BayTypeID);
    special->Width = WidthFromMetres(o.WidthMetres, metre);
  }
  if (SaveCorvaldCadEntityToDrawing(row) != 1) return 0;
  QMXDisplayCADText(u"Parking Row updated");
  return 1;
}

}  // namespace

void QMXDisplayCADText(const char16_t* text) { DisplayCADText(text); }

// False doesn't mean that nothing was set: with a standard, the out argument then holds its
// default bay type, while without one it is untouched.
bool SetBayTypePtr(ParkingLayoutStandard* standard, int32_t bayTypeId, ParkingLayoutStandardBayType** bayType) {
  if (!standard || !bayType) return false;
  for (void* b = standard->BayTypes.Head; b; b = HeaderOf(b)->Next) {
    auto* candidate = static_cast<ParkingLayoutStandardBayType*>(b);
    if (candidate->ID == bayTypeId) {
      *bayType = candidate;
      return true;
    }
  }
  *bayType = standard->DefaultBayType;
  return false;
}

int32_t HandleQMXparkingRowImport(DrawingSettings* settings, const QMXParkingRowDetails* row,
                                  const QMXParkingRowVertexDetails* firstVertex, int32_t vertexCount,
                                  const QMXParkingRowBayOverrides* firstOverride, int32_t overrideCount) {
  if (!settings) {
    QMXDisplayCADText(u"NO Drawing No Parking Row !");
    return 0;
  }
  // The record is checked before its fields are read or the drawing is touched.
  if (!qmx::IsSoundParkingRow(row, firstVertex, vertexCount, firstOverride, overrideCount)) return 0;
  // Declared before the transaction, so it is destroyed after it, on each way out of the function.
  const qmx_import::SavedUnits units(settings, true);
  ExtractDrawingDetailsFromDrawing(settings, 1, 0);
  const ScalingUnitDetails* metre = FindUnitFromAbreviation(kLengthUnitKind, u"m");
  // Without the metre unit the override widths can't be converted, so the import stops before a
  // transaction is opened.
  if (!metre) return 0;
  ParkingRowDetails* found = FindImportedRow(settings, std::u16string(row->ExternalID.View()));

  qmx_import::HostTransaction transaction;
  int32_t result = 0;
  try {
    result = ImportInTransaction(settings, *row, firstVertex, vertexCount, firstOverride, overrideCount, metre,
                                 found);
    // Reached on each normal return of the import, also when it gives 0; only an exception leads
    // to the abort.
    transaction.Commit();
  } catch (const std::exception&) {
    transaction.Abort();
    QMXDisplayCADText(u"parking Row Transaction Aborted!");
    // The result is reset because Commit itself may throw after the import has already returned 1.
    result = 0;
  }
  return result;
}
