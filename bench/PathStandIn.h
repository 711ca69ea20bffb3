#pragma once
// A stand-in for a driven path's drawing, for the benchmarks of what the host
// does with the system's objects: the drawer has the shape of a path's output
// (a 5,000-point three-unit path with the outline of each unit at every
// step), the entity runs any drawer it is given, and the drawing holds one
// such entity on a path record.
#include <cmath>
#include <functional>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "drv/DRV_PATH.h"
#include "EngineRun.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "kovex/host.h"
#include "Reports.h"
#include "Slots.h"

namespace bench_path {

constexpr int32_t kSteps = 5000;
constexpr int32_t kUnits = 3;
constexpr int32_t kOutlineVertices = 6;

// The drawer: the path line, then at every step the closed outline of each
// unit, with the attributes of a report component.
struct PathDrawer {
  sPLine pathLine;
  sPLine outline;
  EntityAttribDetails attributes{};
  ReportAttribDetails block{};

  PathDrawer() {
    for (int32_t i = 0; i < kSteps; ++i) pathLine.Add(i * 0.5, 20 * std::sin(i * 0.002), 0);
    for (int32_t k = 0; k < kOutlineVertices; ++k) outline.Add(0.0, 0.0, 0.0);
    attributes.RGB = 0x3366CC;
    attributes.LineWeightID = 9;
    attributes.LineTypeScale = 1000;
    block.ReportFlags = 1;
  }
  ~PathDrawer() {
    pathLine.Drop();
    outline.Drop();
  }

  int64_t Draw(DoFuncData* c) {
    int64_t primitives = 0;
    c->Attributes = &block;
    c->CurrentAttributes = &attributes;
    c->PolyLine = &pathLine;
    c->Closed = 0;
    c->PrimitiveKind = kPrimitivePolyline;
    if (c->EmitPrimitive(c) != 1) return primitives;
    ++primitives;
    c->PolyLine = &outline;
    c->Closed = 1;
    for (int32_t step = 0; step < kSteps; ++step) {
      const double x = step * 0.5, y = 20 * std::sin(step * 0.002);
      for (int32_t unit = 0; unit < kUnits; ++unit) {
        const double back = x - unit * 9.0;
        int32_t k = 0;
        for (sPLineVertex* v = outline.FirstVertex; v; v = v->Next, ++k) {
          const double a = k * (2 * 3.141592653589793 / kOutlineVertices);
          v->x = back + 4 * std::cos(a);
          v->y = y + 1.25 * std::sin(a);
        }
        c->PrimitiveKind = kPrimitivePolyline;
        if (c->EmitPrimitive(c) != 1) return primitives;
        ++primitives;
      }
    }
    return primitives;
  }
};

class BenchEntity : public swpaCorvaldGeneralEntity {
 public:
  void cvdDraw(DoFuncData* context, int32_t) override {
    context->CoreObject = CoreRecord;
    context->Object = CoreRecord;
    context->Settings = CoreRecord->HostData.DrawingSettings;
    drawn = drawer ? drawer(context) : 0;
  }
  std::function<int64_t(DoFuncData*)> drawer;
  int64_t drawn = 0;
};

// The engine, the classes and a drawing with one entity on a path record.
struct Drawing {
  testing_support::EngineRun engine;  // shut down once the drawing is gone
  KvDbDatabase database{true};
  BenchEntity* entity = nullptr;

  Drawing() {
    RegisterDbxClasses();
    kovex::SetWorkingDatabase(&database);
    DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
    entity = new BenchEntity();
    PathHeader* path = nullptr;
    CreatePath(0, 0, 0, 0, settings, &path);
    entity->CoreRecord = reinterpret_cast<CorvaldCadEntity*>(path);
    KvDbBlockTableRecord* model = nullptr;
    kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite);
    KvDbObjectId id;
    model->appendKvDbEntity(id, entity);
    entity->close();
    model->close();
  }
  ~Drawing() {
    kovex::SetWorkingDatabase(nullptr);
    KvDbObjectId id = entity->objectId();
    database.eraseObject(id);
    UnregisterDbxClasses();
  }
};

}  // namespace bench_path
