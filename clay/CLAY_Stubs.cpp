// The module-call stubs of the object enabler: one for every slot that a host
// layer or the user-interface module fills. Inside the object enabler an
// engine module calls the services of its own layer and of the layers below
// directly, and those of a higher layer through the table (CallService), so
// engine slots get no stub here.
#include "Slots.h"

#define PATHORA_STUB_HOST PATHORA_STUB_DEFINE
#define PATHORA_STUB_HOSTKRX PATHORA_STUB_DEFINE
#define PATHORA_STUB_HOSTLANDRIX PATHORA_STUB_DEFINE
#define PATHORA_STUB_UI PATHORA_STUB_DEFINE
#define PATHORA_STUB_NONE PATHORA_STUB_DEFINE
#define PATHORA_STUBV_UI PATHORA_STUBV_DEFINE
#define PATHORA_STUB_CLAY PATHORA_STUB_SKIP
#define PATHORA_STUB_DB PATHORA_STUB_SKIP
#define PATHORA_STUB_DRV PATHORA_STUB_SKIP
#define PATHORA_STUB_RPT PATHORA_STUB_SKIP
#define PATHORA_STUB_PRK PATHORA_STUB_SKIP
#define PATHORA_STUB_PBB PATHORA_STUB_SKIP
#define PATHORA_STUB_JTN PATHORA_STUB_SKIP
#define PATHORA_STUB_DWG PATHORA_STUB_SKIP
#define PATHORA_STUB_VIZ PATHORA_STUB_SKIP
#include "SlotStubs.inc"
