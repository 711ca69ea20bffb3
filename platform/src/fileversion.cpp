/*
 * Reads a four-part version number straight from the bytes of a 64-bit little-endian ELF file,
 * without loading it as a module. The path runs from the file header to the section table, then to
 * the table of section names, then to the first section with the wanted name. A step that fails
 * ends the search with nullopt, which the sibling comparison takes as "no version" rather than as
 * a difference.
 */
#include "platform/fileversion.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {

namespace {

constexpr char kNoteSection[] = ".note.pathora.version";
constexpr char kNoteName[] = "Pathora";
constexpr uint32_t kNoteType = 1;
// Section tables of real modules are small; anything larger is not a module.
constexpr uint64_t kMaxSections = 4096;
constexpr uint64_t kMaxNamesBytes = 1u << 20;

bool ReadAt(std::ifstream& in, uint64_t offset, void* out, size_t size) {
  // An earlier short read leaves the stream's end and fail bits set, and a read with them set
  // would deliver nothing.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size;
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(std::u16string_view path) {
  std::ifstream in(ResolveExistingPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  Elf64_Ehdr header{};
  if (!ReadAt(in, 0, &header, sizeof header)) return std::nullopt;
  // The entry size must match because the table is read as one block of Elf64_Shdr, and the last
  // test keeps the index of the name table inside that block.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shnum == 0 || header.e_shnum > kMaxSections || header.e_shstrndx >= header.e_shnum)
    return std::nullopt;

  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(in, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return std::nullopt;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_size == 0 || names.sh_size > kMaxNamesBytes) return std::nullopt;
  // The extra zero byte ends the last name even when the file's table does not, so strcmp stops
  // inside the buffer.
  std::vector<char> nameBytes(names.sh_size + 1, '\0');
  if (!ReadAt(in, names.sh_offset, nameBytes.data(), names.sh_size)) return std::nullopt;

  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= names.sh_size) continue;
    if (std::strcmp(&nameBytes[section.sh_name], kNoteSection) != 0) continue;
    struct {
      uint32_t nameSize, descSize, type;
      char name[8];
      uint16_t version[4];
    } note{};
    if (section.sh_size < sizeof note || !ReadAt(in, section.sh_offset, &note, sizeof note)) return std::nullopt;
    if (note.nameSize != sizeof kNoteName || note.descSize != 8 || note.type != kNoteType ||
        std::memcmp(note.name, kNoteName, sizeof kNoteName) != 0)
      return std::nullopt;
    // Parts 1, 2, 3, 4 become 1 << 16 | 2 = 65538 and 3 << 16 | 4 = 196612.
    return FileVersion{static_cast<uint32_t>(note.version[0]) << 16 | note.version[1],
                       static_cast<uint32_t>(note.version[2]) << 16 | note.version[3]};
  }
  return std::nullopt;
}

bool SiblingVersionDiffers(std::u16string_view modulePath, std::span<const char16_t* const> siblings) {
  const auto own = ReadFileVersion(modulePath);
  if (!own) return false;
  const std::u16string folder = FolderOf(modulePath);
  for (const char16_t* sibling : siblings) {
    const auto version = ReadFileVersion(folder + sibling);
    if (version && version->MostSignificant != own->MostSignificant) return true;
  }
  return false;
}

}  // namespace platform
