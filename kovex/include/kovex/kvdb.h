#pragma once
// Database part of the Kovex SDK: a drawing's database and its symbol tables.
// So far the database carries its line-type table.
#include <string>
#include <vector>

#include "kovex/kovex.h"

// A table of named records; names are unique without regard to letter case.
class KOVEX_API KvDbSymbolTable {
 public:
  virtual ~KvDbSymbolTable();
  // Adds a record; false for an empty name or one the table holds already.
  bool add(const std::u16string& name);
  bool has(const std::u16string& name) const;
  // The names, in the order the records were added.
  const std::vector<std::u16string>& names() const { return names_; }

 private:
  std::vector<std::u16string> names_;
};

class KOVEX_API KvDbLinetypeTable : public KvDbSymbolTable {};

class KOVEX_API KvDbDatabase {
 public:
  // A new database holds the line types every drawing has: ByBlock, ByLayer
  // and Continuous.
  KvDbDatabase();
  KvDbLinetypeTable& linetypeTable() { return linetypes_; }
  const KvDbLinetypeTable& linetypeTable() const { return linetypes_; }

 private:
  KvDbLinetypeTable linetypes_;
};

// The database of the drawing the user works in; null while no drawing is
// open.
KOVEX_API KvDbDatabase* kvdbWorkingDatabase();
