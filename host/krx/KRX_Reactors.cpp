#include "host/krx/KRX_Reactors.h"

// The reactor has nothing to follow yet: documents are opened and closed by
// the host alone.
int32_t AddDocReactor() { return 1; }
int32_t RemoveDocReactor() { return 1; }
