#pragma once
// The menu customisation file the extension writes from its menu item table
// and loads into the host as the menu group "PATHORA": command macros, the
// pull-down menu, the toolbars and the ribbon section.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "host/krx/KRX_MenuTable.h"

inline constexpr char16_t kMenuGroup[] = u"PATHORA";
inline constexpr char16_t kMenuIdLead[] = u"Pathora Menu File: ";

// The text of a name or help id ("" when it has none).
using MenuTextFn = std::u16string (*)(int32_t id);

// Cleans a text of the user interface for the menu file, in place: drops
// every "(&#)" and then every "&", and puts "&" before "#xD;" so that it
// reads as the reference of a carriage return.
void RemoveInvalidMenuChars(std::u16string& text);

// The text as XML content or attribute value: "<", ">" and double quotes
// become references, and so does an "&" that does not start a character
// reference ("&#xD;" stays as it is).
std::u16string XmlEscaped(const std::u16string& text);

// What the writers need besides the table.
struct MenuFileSource {
  const MenuEntry* Rows = nullptr;  // ends with the row of section -1
  MenuTextFn Text = nullptr;
  int32_t VersionMain = 23;
  int32_t VersionSub = 0;
};

// The whole file as it is stored: UTF-8 with a byte-order mark, lines ending
// in CR LF.
std::string MenuFileBytes(const MenuFileSource& source, const std::u16string& menuId, bool darkTheme);

// The ribbon section of the rows first..last (those between the ribbon's
// start and end rows), lines ending in LF, indented by tabs.
std::u16string BuildRibbonXML(const MenuFileSource& source, int32_t first, int32_t last,
                              const std::u16string& themeAdjust);

// A small XML tree writer: elements and their attributes in order, written
// in one go.
class CCvdXml {
 public:
  virtual ~CCvdXml() = default;
  enum Flags : int32_t { kModifiedRev = 1, kSelfContained = 2 };
  // Appends an element; `position` receives where its attributes go.
  void AddTag(size_t* position, int32_t level, const std::u16string& tag, const std::u16string& content,
              int32_t flags);
  void AddAttrib(size_t* position, const std::u16string& name, const std::u16string& value);
  void AddAttrib(size_t* position, const std::u16string& name, int64_t value);
  // The elements as text, lines ending in LF.
  std::u16string Write() const;
  void SetVersion(int32_t main, int32_t sub) {
    versionMain_ = main;
    versionSub_ = sub;
  }

 private:
  struct XmlItem {
    int32_t Level;  // -1: an attribute of the element before it
    std::u16string Key, Value;
    bool SelfContained;
  };
  std::vector<XmlItem> items_;
  int32_t versionMain_ = 23, versionSub_ = 0;
};

// The menu id of a menu file: the rest of the first line holding "Pathora
// Menu File: ", trimmed; empty when there is none. Lines are read in pieces
// of at most 750 characters.
std::u16string MenuIdOfStream(std::istream& in);

// The table's texts through the user-interface module (GetString).
std::u16string MenuTextFromUI(int32_t id);
