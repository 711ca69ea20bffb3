#pragma once
// Turning-template block files: the descrambler that turns a scrambled block
// file into a plain drawing file.
#include <cstdint>
#include <string>
#include <vector>

// Copies the scrambled block file into a plain drawing file. Descrambling is
// not available yet: the call is recorded and fails (-1).
int32_t BlockScrambleCopy(const std::u16string& source, const std::u16string& target);
// The (source, target) pairs of every call so far.
const std::vector<std::pair<std::u16string, std::u16string>>& BlockScrambleCopyCalls();
void ClearBlockScrambleCopyCalls();
