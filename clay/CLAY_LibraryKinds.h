#pragma once
// The kinds of library file: vehicle libraries (.KTL), parking layout
// standards (.KTS), boarding-bridge libraries (.KTB) and junction design
// standards (.KTJ). Each kind is one row of data: its library type and file
// extension, the global pool that its loaded libraries join, the pool a
// drawing's settings keep of it, and the operations on its records. The
// module that owns a kind registers its row when it starts; the autoload, the
// drawing settings, the core start and the data files walk the rows instead
// of switching over the kinds, so that a new kind is one row more.
#include <cstdint>

#include "GlobalVariables.h"
#include "clay/CLAY_Lists.h"

struct sChar;

// Library types as the autoload list stores them.
constexpr int32_t kLibraryTypeVehicle = 1;
constexpr int32_t kLibraryTypeParking = 2;
constexpr int32_t kLibraryTypeBoardingBridge = 3;
constexpr int32_t kLibraryTypeJunction = 4;

struct LibraryKind {
  int32_t Type;               // the library type (kLibraryType...)
  const char16_t* Extension;  // the upper-case extension of its files: "KTL", "KTS", "KTB", "KTJ"
  // The global pool of the loaded libraries of the kind.
  LinkedList GlobalVariables::*Pool;
  // The kind's pool in a drawing's settings, and its replacement.
  void* (*DrawingPool)(const DrawingSettings* settings);
  void (*SetDrawingPool)(DrawingSettings* settings, void* library);
  // An empty library of the kind for a drawing's pool (the name may be
  // null); null when it cannot be made.
  void* (*NewPool)(DrawingSettings* settings, const char16_t* name);
  // Reads the library file at the path into the global pool: 1 with the
  // library, else -1 (a library that was not read whole is not kept).
  // legacyFormat (optional) is set when the file was refused for its old
  // format.
  int32_t (*Open)(const char16_t* path, int32_t* legacyFormat, void** library);
  // Closes a library (and takes it out of its list), clears the pointer; 1,
  // or -1 when it cannot be closed. A null library is nothing to do.
  int32_t (*Drop)(void** library);
  // The library's path (512 characters), its title, and its access level
  // (above 1: open for editing, and then it is not unloaded under its user).
  char16_t* (*FilePath)(void* library);
  const sChar* (*Title)(const void* library);
  int32_t (*AccessLevel)(const void* library);
};

// Registers a kind (a module's registration does it); a second registration
// of the same type keeps the first row. -1 when no more kinds fit.
int32_t RegisterLibraryKind(const LibraryKind& kind);
// The registered kind of a library type, or null.
const LibraryKind* FindLibraryKind(int32_t type);
// The registered kinds in the order of their types, and how many.
const LibraryKind* const* LibraryKinds(int32_t* count);
// Forgets every kind (ShutDown does it with the object kinds).
void ReleaseLibraryKinds();

// The pools of a drawing's settings, one per registered kind.
// Makes the empty pools of new settings: 1, or -1 when one could not be
// made (those made stay).
int32_t MakeDrawingPools(DrawingSettings* settings, const char16_t* name);
// Drops every pool (each pointer cleared).
void DropDrawingPools(DrawingSettings* settings);
// Moves every pool of one settings record to another whose pools are gone.
void MoveDrawingPools(DrawingSettings* to, DrawingSettings* from);
// Closes the second vehicle library of the settings, when they hold one.
void DropSecondLibrary(DrawingSettings* settings);

// The row of a standards kind (parking, boarding bridges, junctions), whose
// file records share their shape: a name, a path and an access level, a
// creator for a drawing, a drop and a reader of their files. A library read
// from a file joins the global pool; one that was not read whole is dropped.
template <typename File, LinkedList GlobalVariables::*GlobalPool, File* DrawingSettings::*DrawingPoolField,
          File* (*New)(DrawingSettings*, const char16_t*), int32_t (*DropFile)(File**),
          int32_t (*ReadFile)(const char16_t* path, int32_t* legacyFormat, File** file)>
struct StandardsKind {
  static LibraryKind Row(int32_t type, const char16_t* extension) {
    return {type,  extension, GlobalPool, DrawingPool, SetDrawingPool, NewPool, Open, Drop, FilePath, Title,
            AccessLevel};
  }
  static void* DrawingPool(const DrawingSettings* settings) { return settings->*DrawingPoolField; }
  static void SetDrawingPool(DrawingSettings* settings, void* library) {
    settings->*DrawingPoolField = static_cast<File*>(library);
  }
  static void* NewPool(DrawingSettings* settings, const char16_t* name) { return New(settings, name); }
  static int32_t Open(const char16_t* path, int32_t* legacyFormat, void** library) {
    File* file = nullptr;
    if (ReadFile(path, legacyFormat, &file) != 1 && file) DropFile(&file);
    if (file) AddToLList(file, &(Settings->*GlobalPool));
    *library = file;
    return file ? 1 : -1;
  }
  static int32_t Drop(void** library) {
    File* file = static_cast<File*>(*library);
    const int32_t result = DropFile(&file);
    *library = file;
    return result;
  }
  static char16_t* FilePath(void* library) { return static_cast<File*>(library)->FilePath; }
  static const sChar* Title(const void* library) { return static_cast<const File*>(library)->Name; }
  static int32_t AccessLevel(const void* library) { return static_cast<const File*>(library)->AccessLevel; }
};
