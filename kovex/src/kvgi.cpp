// The graphics interfaces' out-of-line destructors and the entity colour.
#include <cstdlib>

#include "kovex/kvcm.h"
#include "kovex/kvgi.h"

KvGiSubEntityTraits::~KvGiSubEntityTraits() = default;
KvGiDrawable::~KvGiDrawable() = default;
KvGiGeometry::~KvGiGeometry() = default;
KvGiContext::~KvGiContext() = default;
KvGiCommonDraw::~KvGiCommonDraw() = default;
KvGiViewport::~KvGiViewport() = default;
