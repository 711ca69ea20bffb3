#pragma once
// The library files the engine holds open, offered for saving when the
// extension closes them.
#include <cstdint>

// Offers to save each modified library file the engine holds open: parking
// standards, vehicle libraries, boarding-bridge libraries, then junction
// standards, one Yes/No question each; Yes saves it. A junction standard
// that was not read whole is never offered (saving it would write what was
// lost); one without a file name is saved as a new file in the user's
// library folder. 1.
int32_t CloseAllOpenLibraries();
