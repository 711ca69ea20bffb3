#pragma once
// The seven draw entries of a drawn object kind's handler table, shared by
// the kinds: each entry takes the kind's wrapper, makes a cleared draw
// context that carries the caller's sink and what the entry is given, and
// draws the wrapped record. A kind gives a traits type with
//   using Record = ...;                                  // its engine record
//   static Record* Wrapped(const void* wrapper);         // null for another kind
//   static int32_t Draw(DoFuncData& context, Record* record, EmitFn sink);
// and calls KindDrawEntries<Traits>::Register on its handler record.
#include <cstdint>
#include <type_traits>

#include "DoFuncData.h"
#include "EntityFunctions.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Extents.h"

template <typename Traits>
struct KindDrawEntries {
  using Record = typename Traits::Record;

  static int32_t DxfOut(void* writerContext, void* owner, void* wrapper, EmitFn sink) {
    Record* record = Traits::Wrapped(wrapper);
    if (!record) return -1;
    DoFuncData context;
    context.SinkData = writerContext;
    context.TargetDrawing = owner;
    return Traits::Draw(context, record, sink);
  }

  static int32_t Extents(void* wrapper, double* minX, double* minY, double* maxX, double* maxY, EmitFn sink) {
    Record* record = Traits::Wrapped(wrapper);
    if (!record) return -1;
    DwgExtentsSinkData extents{static_cast<DwgEntity*>(wrapper)->Drawing, minX, minY, maxX, maxY};
    DoFuncData context;
    context.SinkData = &extents;
    return Traits::Draw(context, record, sink);
  }

  static int32_t WithView(void* wrapper, const sPoint*, double, double, const void*, EmitFn sink) {
    Record* record = Traits::Wrapped(wrapper);
    if (!record) return -1;
    DoFuncData context;
    return Traits::Draw(context, record, sink);
  }

  static int32_t Scaled(void* wrapper, void*, void* callerContext, double, int32_t, int32_t, int32_t, EmitFn sink) {
    Record* record = Traits::Wrapped(wrapper);
    if (!record) return -1;
    DoFuncData context;
    context.SinkData = callerContext;
    context.Settings = record->HostData.DrawingSettings;
    return Traits::Draw(context, record, sink);
  }

  static int32_t Flagged(void* wrapper, void* callerContext, EmitFn sink) {
    Record* record = Traits::Wrapped(wrapper);
    if (!record) return -1;
    DoFuncData context;
    context.SinkData = callerContext;
    context.SystemReportsOnly = 1;
    return Traits::Draw(context, record, sink);
  }

  static int32_t IdentifyUsed(void* wrapper, EmitFn sink, int32_t) {
    Record* record = Traits::Wrapped(wrapper);
    if (!record) return -1;
    DoFuncData context;
    context.TargetDrawing = static_cast<DwgEntity*>(wrapper)->Owner;
    return Traits::Draw(context, record, sink);
  }

  static int32_t Explode(void* wrapper, int32_t, void* target, EmitFn sink) {
    Record* record = Traits::Wrapped(wrapper);
    if (!record) return -1;
    DoFuncData context;
    context.TargetDrawing = target;
    return Traits::Draw(context, record, sink);
  }

  static void Register(DwgExternalEntityFunctions* kind) {
    // Each entry has the signature its place in the table is called with.
    static_assert(std::is_same_v<decltype(&DxfOut), DxfOutHandlerFn>);
    static_assert(std::is_same_v<decltype(&Extents), ExtentsHandlerFn>);
    static_assert(std::is_same_v<decltype(&WithView), DrawViewHandlerFn>);
    static_assert(std::is_same_v<decltype(&Scaled), DrawScaledHandlerFn>);
    static_assert(std::is_same_v<decltype(&Flagged), DrawFlaggedHandlerFn>);
    static_assert(std::is_same_v<decltype(&IdentifyUsed), IdentifyUsedHandlerFn>);
    static_assert(std::is_same_v<decltype(&Explode), ExplodeHandlerFn>);
    kind->DxfOutFunc = reinterpret_cast<EntityHandlerFn>(&DxfOut);
    kind->ExtentsFunc = reinterpret_cast<EntityHandlerFn>(&Extents);
    kind->DrawFunc3 = reinterpret_cast<EntityHandlerFn>(&WithView);
    kind->DrawFunc4 = reinterpret_cast<EntityHandlerFn>(&Scaled);
    kind->DrawFunc5 = reinterpret_cast<EntityHandlerFn>(&Flagged);
    kind->IdentifyUsedFunc = reinterpret_cast<EntityHandlerFn>(&IdentifyUsed);
    kind->ExplodeFunc = reinterpret_cast<EntityHandlerFn>(&Explode);
  }
};
