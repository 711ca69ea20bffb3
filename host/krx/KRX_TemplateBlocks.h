#pragma once
// Scrambled block files: the wheel and body blocks of the 3D vehicle model
// ship as drawing files passed through a byte scrambling of our own (".3db").
// The scrambling is its own inverse, so one copy routine both writes a
// scrambled file from a drawing file and turns one back into a drawing file.
#include <cstdint>
#include <string>

// The largest file the scrambling copies (bytes); a longer one is refused.
inline constexpr int64_t kMaxScrambledBlockFileBytes = int64_t{256} << 20;
// The longest extension ScrambleBlockDir takes, its leading "." included.
inline constexpr size_t kMaxScrambledExtensionChars = 32;

// Copies `source` to `destination` through the scrambling: the bytes are
// written to a new file beside the destination, which then replaces it. 1
// done; -1 when the source cannot be read (or is longer than the limit), the
// destination cannot be written, or both name the same file (nothing is
// changed then).
int32_t BlockScrambleCopy(const std::u16string& destination, const std::u16string& source);

// Writes, for every ".dwg" file of `folder`, a scrambled copy of the same
// name with `extension` (".3db" when empty; a missing leading "." is added),
// after deleting every file of that extension in the folder first when
// `deleteExisting` is set. Drawing files are never deleted or written: the
// extension ".dwg" (in any letter case), an extension holding a wildcard, a
// folder separator or nothing but the dot gives -1 with nothing done. 1 when
// every copy was written; -1 when one failed (the others are written).
int32_t ScrambleBlockDir(const std::u16string& folder, const std::u16string& extension, int32_t deleteExisting);
