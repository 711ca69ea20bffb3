/*
 * Erases the types of three families of library functions behind one struct of plain function
 * pointers. Each constant fills the struct with captureless lambdas that cast the void pointer
 * back to that kind's own file type before forwarding the call. A caller makes a file with
 * NewFile, adds groups, reads or writes its body through a stream and ends with Drop. The table
 * keeps no state of its own, so the file pointer carries everything between calls.
 */
#pragma once
// The three kinds of standards library -- junction standards, parking layout
// standards and boarding-bridge libraries -- in one table: how a library of
// the kind is made and given groups, where its users are listed, and how its
// body is filed and read, so that tests and benchmarks walk the kinds alike.
#include <cstdint>

#include "AirportStands.h"
#include "JunctionStandards.h"
#include "Parking.h"
#include "clay/CLAY_Lists.h"
#include "db/DB_FileReadAirportStand.h"
#include "db/DB_FileReadParking.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Stream.h"

namespace testing_support {

// The casts are unchecked: a file made through one constant must go only to the entries of that
// same constant. Initialisers are positional, so reordering the fields means reordering all three
// tables.
struct LibraryKind {
  const char* name;
  const char16_t* key;  // the key the body is filed under
  void* (*NewFile)(const char16_t* name);
  void* (*NewGroup)(void* file, void* parent, const char16_t* name);
  // Points into the file itself, so the list must not be used after Drop.
  LinkedList* (*Users)(void* file);
  int32_t (*Read)(ReadStreamDetails*, void*);
  int32_t (*Write)(WriteStreamDetails*, void*);
  // Takes the pointer by value, so the caller's copy is not cleared and must not be used again.
  void (*Drop)(void*);
};

inline const LibraryKind kJunctionLibrary = {
    "junction standards", u"RoundaboutStandards",
    [](const char16_t* name) { return static_cast<void*>(NewJunctionStandardFile(nullptr, name)); },
    [](void* file, void* parent, const char16_t* name) {
      return static_cast<void*>(NewJunctionStandardGroup(static_cast<LibraryStandardFile*>(file), parent, name));
    },
    [](void* file) { return &static_cast<LibraryStandardFile*>(file)->Users; },
    [](ReadStreamDetails* r, void* f) {
      // The name given to the read differs from the key, while the write below passes the key's
      // text.
      return ReadJunctionStandardDetailsFromStream(r, u"StandardDetails", 0, static_cast<LibraryStandardFile*>(f));
    },
    [](WriteStreamDetails* w, void* f) {
      return WriteJunctionStandardDetailsToStream(w, u"RoundaboutStandards", static_cast<LibraryStandardFile*>(f));
    },
    [](void* f) {
      auto* file = static_cast<LibraryStandardFile*>(f);
      // The drop function wants the address of a typed pointer, hence the local copy.
      DropJunctionStandardFile(&file);
    }};

inline const LibraryKind kParkingLibrary = {
    "parking standards", u"ParkingStandard",
    [](const char16_t* name) { return static_cast<void*>(NewParkingLayoutStandardFile(nullptr, name)); },
    [](void* file, void* parent, const char16_t* name) {
      return static_cast<void*>(
          NewParkingLayoutStandardGroup(static_cast<ParkingLayoutStandardFile*>(file), parent, name));
    },
    [](void* file) { return &static_cast<ParkingLayoutStandardFile*>(file)->Users; },
    [](ReadStreamDetails* r, void* f) {
      return ReadParkingStandardDetailsFromStream(r, u"StandardDetails", 0, static_cast<ParkingLayoutStandardFile*>(f));
    },
    [](WriteStreamDetails* w, void* f) {
      // Repeats the key as a separate literal, so a change to one must be made to the other.
      return WriteParkingStandardDetailsToStream(w, u"ParkingStandard", static_cast<ParkingLayoutStandardFile*>(f));
    },
    [](void* f) {
      auto* file = static_cast<ParkingLayoutStandardFile*>(f);
      DropParkingLayoutStandardFile(&file);
    }};

inline const LibraryKind kBridgeLibrary = {
    "boarding bridges", u"PBBFile",
    [](const char16_t* name) { return static_cast<void*>(NewBoardingBridgeLibraryFile(nullptr, name)); },
    [](void* file, void* parent, const char16_t* name) {
      return static_cast<void*>(
          NewBoardingBridgeLibraryGroup(static_cast<BoardingBridgeLibraryFile*>(file), parent, name));
    },
    [](void* file) { return &static_cast<BoardingBridgeLibraryFile*>(file)->Users; },
    [](ReadStreamDetails* r, void* f) {
      // Unlike the other two kinds, this one uses the same name for key, read and write.
      return ReadBoardingBridgeLibraryDetailsFromStream(r, u"PBBFile", 0, static_cast<BoardingBridgeLibraryFile*>(f));
    },
    [](WriteStreamDetails* w, void* f) {
      return WriteBoardingBridgeLibraryDetailsToStream(w, u"PBBFile", static_cast<BoardingBridgeLibraryFile*>(f));
    },
    [](void* f) {
      auto* file = static_cast<BoardingBridgeLibraryFile*>(f);
      DropBoardingBridgeLibraryFile(&file);
    }};

}  // namespace testing_support
