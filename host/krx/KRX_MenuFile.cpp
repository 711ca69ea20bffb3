/*
 * Turns the menu table into the text of one customisation file and reads the menu id back out of
 * such a file. MenuFileBytes runs MenuFileWriter, whose passes append macros, pull-down menu,
 * toolbars and ribbon in that order through one Writer, then converts the text to bytes. The
 * passes share one counter for numbered ids and one MenuRoot element, opened by whichever pass
 * needs it first. The ribbon is built separately as a flat list in CCvdXml, which works out the
 * nesting from levels, and its finished text is appended to the rest. Buttons and menu items refer
 * to macros by id, so the ids must agree across the passes.
 */
#include "host/krx/KRX_MenuFile.h"

#include <cstdio>

#include "Slots.h"
#include "platform/text.h"

namespace {

// Both limits count a terminator, so texts are cut to 499 characters for menus and toolbars and to
// 2047 for the ribbon.
constexpr int32_t kTextChars = 500;
constexpr int32_t kRibbonTextChars = 2048;
constexpr char16_t kRibbonUid[] = u"BRDLQZRBNU_";

// The search resumes behind the inserted text, so a replacement that contains the searched text
// ends: "#xD;" becomes "&#xD;" once and is not found again. `what` must not be empty, because an
// empty string matches at every position.
std::u16string Replaced(std::u16string text, std::u16string_view what, std::u16string_view with) {
  for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::u16string Lower(std::u16string text) { return platform::AsciiLower(text); }

// `digits` is a minimum width filled with zeros, not a limit: with 4 digits, 7 gives "0007" and
// 12345 stays "12345".
std::u16string Number(int64_t value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", digits, static_cast<long long>(value));
  return platform::Utf8ToUtf16(buffer);
}

// `at` is the index of the "&". At least one digit is required, so "&#;" and "&#x;" do not count
// as references, and neither does one that lacks its semicolon.
bool IsCharacterReference(const std::u16string& text, size_t at) {
  // "&#" digits ";" or "&#x" hex digits ";".
  size_t i = at + 1;
  if (i >= text.size() || text[i] != u'#') return false;
  ++i;
  bool hex = false;
  if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  }
  const size_t digits = i;
  while (i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') ||
                             (hex && ((text[i] >= u'a' && text[i] <= u'f') || (text[i] >= u'A' && text[i] <= u'F')))))
    ++i;
  return i > digits && i < text.size() && text[i] == u';';
}

// One row's texts, as every pass uses them.
struct RowTexts {
  std::u16string Id, Command, Image, Name, Help, ToolbarName;
};

// A null text function gives an empty text. Dropping each "&" also strips the one of a ready
// "&#xD;", which RemoveInvalidMenuChars then puts back: "a&#xD;b" becomes "a#xD;b" and then
// "a&#xD;b" again.
std::u16string CleanText(const MenuFileSource& source, int32_t id) {
  std::u16string text = source.Text ? source.Text(id) : std::u16string();
  if (text.size() > kTextChars - 1) text.resize(kTextChars - 1);
  text = Replaced(text, u"&", u"");
  RemoveInvalidMenuChars(text);
  return text;
}

RowTexts TextsOf(const MenuFileSource& source, const MenuEntry& row) {
  RowTexts texts;
  texts.Id = row.Id;
  texts.Command = row.Command;
  texts.Image = platform::AsciiUpper(std::u16string(row.Image));
  texts.Name = CleanText(source, row.NameId);
  texts.Help = CleanText(source, row.HelpId);
  // The product name goes in front only if the name lacks it in any case: "Lines" becomes "Pathora
  // Lines", while "PATHORA Lines" stays. The toolbar's alias and the command that shows it both
  // use this text, so they match.
  texts.ToolbarName = Lower(texts.Name).find(u"pathora") != std::u16string::npos ? texts.Name : u"Pathora " + texts.Name;
  return texts;
}

// Writes elements one a line, indented by two blanks a level.
class Writer {
 public:
  // The caller owns the string and must keep it alive while the writer is used; everything is
  // appended to it.
  explicit Writer(std::u16string* out) : out_(out) {}
  using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

  // The text goes out unescaped, since it already holds markup. Values must have been through
  // XmlEscaped before, as Attrs and Leaf do.
  void Line(const std::u16string& text) { *out_ += std::u16string(depth_ * 2, u' ') + text + u"\n"; }
  void Open(const std::u16string& name, const Attributes& attributes = {}) {
    Line(u"<" + name + Attrs(attributes) + u">");
    open_.push_back(name);
    ++depth_;
  }
  // The attributes are copied as given, including their leading blanks, so the caller has to
  // supply them escaped and quoted.
  void OpenRaw(const std::u16string& name, const std::u16string& rawAttributes) {
    Line(u"<" + name + rawAttributes + u">");
    open_.push_back(name);
    ++depth_;
  }
  void Leaf(const std::u16string& name, const Attributes& attributes, const std::u16string& content) {
    Line(u"<" + name + Attrs(attributes) + u">" + XmlEscaped(content) + u"</" + name + u">");
  }
  void Empty(const std::u16string& name, const Attributes& attributes = {}) {
    Line(u"<" + name + Attrs(attributes) + u" />");
  }
  // The depth drops before the line is written, which puts the end tag at the same indent as its
  // start tag. With nothing open the call does nothing.
  void Close() {
    if (open_.empty()) return;
    --depth_;
    Line(u"</" + open_.back() + u">");
    open_.pop_back();
  }
  bool IsOpen(const std::u16string& name) const {
    for (const std::u16string& own : open_)
      if (own == name) return true;
    return false;
  }
  // Closes elements up to and with the named one.
  void CloseThrough(const std::u16string& name) {
    // Without this test an unknown name would make the loop close every open element.
    if (!IsOpen(name)) return;
    while (!open_.empty()) {
      const bool last = open_.back() == name;
      Close();
      if (last) break;
    }
  }
  std::u16string* Out() { return out_; }

 private:
  static std::u16string Attrs(const Attributes& attributes) {
    std::u16string text;
    for (const auto& [name, value] : attributes) text += u" " + name + u"=\"" + XmlEscaped(value) + u"\"";
    return text;
  }
  // `depth_` equals the size of `open_`, because Open, OpenRaw and Close change both together.
  std::u16string* out_;
  size_t depth_ = 0;
  std::vector<std::u16string> open_;
};

class MenuFileWriter {
 public:
  MenuFileWriter(const MenuFileSource& source, bool dark, std::u16string* out)
      : source_(source), theme_(dark ? u"" : u"_Light"), w_(out) {
    // Counts the rows up to the end row. The table must have that row, as nothing else stops the
    // scan.
    for (int32_t i = 0; source.Rows[i].Section != kMenuSectionEnd; ++i) count_ = i + 1;
  }

  void Write(const std::u16string& menuId) {
    w_.Line(u"<?xml version=\"1.0\"?>");
    w_.Line(u"<!--");
    // MenuIdOfStream later looks for this lead text to read the id back, so the lead and the id
    // have to stay on one line.
    w_.Line(kMenuIdLead + menuId);
    w_.Line(u"");
    w_.Line(u"Written by Brindel Pathora: changes made here are lost when it writes the menu again.");
    w_.Line(u"-->");
    // Two blanks before the first attribute, as the host writes it.
    w_.OpenRaw(u"CustSection", u"  xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                               u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    w_.Empty(u"FileVersion",
             {{u"MajorVersion", u"0"}, {u"MinorVersion", u"1"}, {u"IncrementalVersion", u"3"}, {u"UserVersion", u"1"}});
    w_.Open(u"Header");
    w_.Open(u"CommonConfiguration");
    w_.Open(u"CommonItems");
    Revision();
    w_.Close();
    w_.Close();
    w_.Open(u"WorkspaceRoot");
    w_.Empty(u"WorkspaceConfigRoot");
    w_.Close();
    w_.Close();
    w_.Open(u"MenuGroup", {{u"Name", kMenuGroup}});
    Macros();
    PullDown();
    Toolbars();
    Ribbon();
    // Makes sure MenuRoot exists even when no pass had rows to write. It is still open here, so
    // the three empty roots below become its children.
    OpenMenuRoot();
    w_.Empty(u"ScreenMenuRoot");
    w_.Empty(u"ImageMenuRoot");
    w_.Empty(u"TabletMenuRoot");
    // Closes MenuRoot, MenuGroup and CustSection, innermost first.
    w_.CloseThrough(u"CustSection");
  }

 private:
  // One counter serves every prefix, so a number is used once whatever stands before it:
  // "XLS_0001" may be followed by "PMIU_0002". Adding or moving a call renumbers all later ids.
  std::u16string Next(const char16_t* form) { return form + Number(++n_, 4); }
  void Revision() {
    w_.Empty(u"Revision", {{u"MajorVersion", Number(source_.VersionMain, 1)},
                           {u"MinorVersion", Number(source_.VersionSub, 1)},
                           {u"UserVersion", u"1"}});
  }
  // A base name "LINE" with the suffix "_LIGHT" gives "LINE16_LIGHT" and "LINE32_LIGHT". An empty
  // name writes no image elements at all.
  void Images(const std::u16string& image, const std::u16string& suffix) {
    if (image.empty()) return;
    w_.Empty(u"SmallImage", {{u"Name", image + u"16" + suffix}});
    w_.Empty(u"LargeImage", {{u"Name", image + u"32" + suffix}});
  }
  const MenuEntry& Row(int32_t i) const { return source_.Rows[i]; }

  // Pass 4: a macro for every menu item with a command and every toolbar head.
  void Macros() {
    bool open = false;
    for (int32_t i = 0; i < count_; ++i) {
      const MenuEntry& row = Row(i);
      const bool menuMacro = row.Section == kMenuSectionMenu && (row.Kind == kMenuItem || row.Kind == kMenuDialogItem) &&
                             row.Command[0] != u'\0';
      // Only hidden toolbar heads get a macro; shown heads do not, which is why Toolbars() gives
      // those no button of their own.
      const bool toolbarMacro = row.Section == kMenuSectionToolbars && row.Kind == kToolbarHidden;
      if (!menuMacro && !toolbarMacro) continue;
      // The group opens at the first macro, so a table without any leaves no empty MacroGroup
      // behind.
      if (!open) {
        w_.Open(u"MacroGroup", {{u"Name", u"PATHORAMacros"}});
        open = true;
      }
      const RowTexts t = TextsOf(source_, row);
      // A transparent row starts with an apostrophe so that it can run inside another command; any
      // other row cancels what is running first.
      const std::u16string prefix = row.Transparent ? u"'_" : u"^C^C_";
      std::u16string command;
      // A menu command gets a closing blank, which enters it, as in "^C^C_LINE ". For a toolbar
      // head the test compares the first 14 characters without regard to case; on a match the
      // command is rebuilt with the quoted name, such as ._-TOOLBAR "Pathora Lines" SHOW, and the
      // row's prefix is not used.
      if (menuMacro)
        command = prefix + t.Command + u" ";
      else if (Lower(t.Command).rfind(Lower(std::u16string(u"._-TOOLBAR SHOW").substr(0, 14)), 0) == 0)
        command = u"._-TOOLBAR \"" + t.ToolbarName + u"\" SHOW";
      else
        command = prefix + t.Command;
      // Each row gets two macros, "ID_x" and "ID_x_Light", whatever the theme. Toolbars and ribbon
      // pick one by theme, and pull-down items refer to the second, so both have to exist.
      for (const char16_t* suffix : {u"", u"_Light"}) {
        w_.Open(u"MenuMacro", {{u"UID", u"ID_" + t.Id + suffix}});
        w_.Open(u"Macro", {{u"type", u"Any"}});
        Revision();
        w_.Leaf(u"Name", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.Name);
        w_.Leaf(u"Command", {}, command);
        if (!t.Help.empty()) w_.Leaf(u"HelpString", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.Help);
        Images(t.Image, suffix[0] ? u"_LIGHT" : u"");
        w_.Empty(u"ToolTip", {{u"EnableHelp", u"false"}, {u"HelpSource", u""}, {u"HelpTopic", u""}});
        w_.Close();
        w_.Close();
      }
    }
    if (open) w_.Close();
  }

  void OpenMenuRoot() {
    // Several passes call this, and only the first call writes; a second MenuRoot would split the
    // menus, toolbars and ribbon.
    if (menuRootOpen_) return;
    menuRootOpen_ = true;
    w_.Open(u"MenuRoot");
    w_.Empty(u"AcceleratorRoot");
    w_.Empty(u"OverrideRoot");
    w_.Empty(u"MouseButtonRoot");
    w_.Empty(u"DigitizerButtonRoot");
  }

  // Pass 3: the pull-down menu, one scan a depth.
  void PullDown() {
    // The count starts at row 0, so the menu rows must lead the table; otherwise it stays 0 and no
    // pull-down is written.
    int32_t menuRows = 0;
    while (menuRows < count_ && Row(menuRows).Section == kMenuSectionMenu) ++menuRows;
    // Rows outside the first run of the menu section are not the menu's.
    bool deeper = true;
    bool first = true;
    bool rootOpen = false;
    // Submenus are written as PopMenu elements side by side, not nested, so each depth needs its
    // own scan. With the levels 1, 1, 2, 2, 1 the first scan writes rows 1, 2 and 5 and the second
    // writes rows 3 and 4. The limit of 64 bounds the number of scans.
    for (int32_t depth = 1; deeper && depth <= 64; ++depth) {
      deeper = false;
      bool popOpen = false;
      int32_t lastLevel = 0;
      for (int32_t i = 0; i < menuRows; ++i) {
        const MenuEntry& row = Row(i);
        // A shallower row ends the submenu being written. This has to come before the depth test
        // below, which skips that very row.
        if (popOpen && row.Level < lastLevel) {
          w_.Close();
          popOpen = false;
        }
        if (row.Level != depth) continue;
        // The first row of level 1 stands for the whole pull-down: it opens the root menu under a
        // fixed name and id, and its own texts and kind are not used.
        if (first && depth == 1) {
          first = false;
          OpenMenuRoot();
          w_.Open(u"PopMenuRoot");
          rootOpen = true;
          w_.Open(u"PopMenu", {{u"hasDiesel", u"false"}, {u"UID", u"ID_BRDLQZ"}});
          Revision();
          w_.Leaf(u"Alias", {}, u"POP1");
          w_.Leaf(u"Name", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, u"Pathora");
          popOpen = true;
          lastLevel = row.Level;
          if (i + 1 < menuRows && Row(i + 1).Level == depth + 1) deeper = true;
          continue;
        }
        const RowTexts t = TextsOf(source_, row);
        // A row directly before a submenu head becomes the link to it. Both rows must carry the
        // same id, since "ID_" plus that id is the PopMenu's UID there and the pUID here.
        const bool reference = i + 1 < menuRows && Row(i + 1).Kind == kMenuSubmenu;
        if (row.Kind == kMenuSubmenu) {
          if (popOpen) w_.Close();
          w_.Open(u"PopMenu", {{u"hasDiesel", u"false"}, {u"UID", u"ID_" + t.Id}});
          Revision();
          w_.Leaf(u"Name", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.Name);
          popOpen = true;
        } else if (row.Kind == kMenuSeparator) {
          w_.Open(u"PopMenuItem", {{u"IsSeparator", u"true"}, {u"hasDiesel", u"false"}, {u"UID", Next(u"PMIU_")}});
          Revision();
          w_.Close();
        } else if (reference) {
          w_.Open(u"PopMenuRef", {{u"pUID", u"ID_" + t.Id}, {u"UID", Next(u"PMRU_")}});
          Revision();
          w_.Close();
        } else {
          w_.Open(u"PopMenuItem", {{u"IsSeparator", u"false"}, {u"hasDiesel", u"false"}, {u"UID", Next(u"PMIU_")}});
          Revision();
          w_.Leaf(u"NameRef", {{u"UID", Next(u"XLS_")}, {u"xlate", u"true"}},
                  row.Kind == kMenuDialogItem ? t.Name + u"..." : t.Name);
          // An item without an id has no macro to point to, so its MenuItem stays empty.
          if (t.Id.empty()) {
            w_.Empty(u"MenuItem");
          } else {
            w_.Open(u"MenuItem");
            w_.Empty(u"MacroRef", {{u"MenuMacroID", u"ID_" + t.Id + u"_Light"}});
            w_.Close();
          }
          w_.Close();
        }
        lastLevel = row.Level;
        // The next scan runs only if some row of this depth is followed directly by one exactly a
        // level deeper. A jump from level 1 to level 3 does not count.
        if (i + 1 < menuRows && Row(i + 1).Level == depth + 1) deeper = true;
      }
      if (popOpen) w_.Close();
    }
    if (rootOpen) w_.Close();
  }

  // Fills a ToolbarButton that the caller has opened and will close. `macro` must be the UID of a
  // macro that Macros() writes.
  void ButtonBody(const RowTexts& t, const std::u16string& macro) {
    Revision();
    w_.Leaf(u"Name", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.ToolbarName);
    w_.Leaf(u"Description", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.ToolbarName);
    w_.Open(u"MenuItem");
    w_.Empty(u"MacroRef", {{u"MenuMacroID", macro}});
    w_.Close();
  }

  // Pass 2: the toolbars.
  void Toolbars() {
    bool rootOpen = false, toolbarOpen = false;
    for (int32_t i = 0; i < count_; ++i) {
      const MenuEntry& row = Row(i);
      if (row.Section != kMenuSectionToolbars) continue;
      if (!rootOpen) {
        OpenMenuRoot();
        w_.Open(u"ToolbarRoot");
        rootOpen = true;
      }
      const RowTexts t = TextsOf(source_, row);
      if (row.Kind == kToolbarHidden || row.Kind == kToolbarShown) {
        if (toolbarOpen) w_.Close();
        const bool shown = row.Kind == kToolbarShown;
        w_.Open(u"Toolbar", {{u"ToolbarOrient", u"floating"},
                             {u"ToolbarVisible", shown ? u"show" : u"hide"},
                             {u"xval", u"75"},
                             {u"yval", u"100"},
                             {u"rows", u"1"},
                             {u"UID", shown ? u"ID_" + t.Id : Next(u"TBU_")}});
        toolbarOpen = true;
        Revision();
        // Flyouts find their toolbar by the first alias, and the macro that shows a toolbar names
        // it by the second.
        w_.Leaf(u"Alias", {}, u"TB_" + t.Id);
        w_.Leaf(u"Alias", {}, t.ToolbarName);
        w_.Leaf(u"Description", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.ToolbarName);
        w_.Leaf(u"Name", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.ToolbarName);
        // A hidden toolbar starts with a button for its own macro, the one Macros() wrote for this
        // head. The toolbar named just "Pathora" is left out.
        if (!shown && Lower(t.Name) != u"pathora") {
          w_.Open(u"ToolbarButton", {{u"IsSeparator", u"false"}, {u"UID", Next(u"TBBU_")}});
          ButtonBody(t, u"ID_" + t.Id + theme_);
          w_.Close();
        }
      } else if (row.Kind == kToolbarSeparator) {
        w_.Open(u"ToolbarButton", {{u"IsSeparator", u"true"}, {u"UID", Next(u"TBBU_")}});
        Revision();
        w_.Close();
      } else if (row.Kind == kToolbarFlyout) {
        w_.Open(u"ToolbarFlyout",
                {{u"UseOwnIcon", u"true"}, {u"pTargetAlias", u"TB_" + t.Id}, {u"UID", Next(u"TBFU_")}});
        Revision();
        w_.Leaf(u"FlyoutName", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.ToolbarName);
        w_.Leaf(u"Description", {{u"xlate", u"true"}, {u"UID", Next(u"XLS_")}}, t.ToolbarName);
        Images(t.Image, theme_.empty() ? u"" : u"_LIGHT");
        w_.Close();
      } else {
        w_.Open(u"ToolbarButton", {{u"IsSeparator", u"false"}, {u"UID", Next(u"TBBU_")}});
        // The id must also belong to a menu item with a command or to a hidden toolbar head,
        // because no other rows get a macro.
        ButtonBody(t, u"ID_" + t.Id + theme_);
        w_.Close();
      }
      const bool lastRow = i + 1 >= count_;
      // Looks one row ahead, so the toolbar closes before the next head or at the end of the
      // section. The test for the last row comes first and keeps the look ahead inside the counted
      // rows.
      if (toolbarOpen && (lastRow || Row(i + 1).Section != kMenuSectionToolbars ||
                          Row(i + 1).Kind == kToolbarHidden || Row(i + 1).Kind == kToolbarShown)) {
        w_.Close();
        toolbarOpen = false;
      }
    }
    if (toolbarOpen) w_.Close();
    if (rootOpen) w_.Close();
  }

  // Pass 0: the ribbon rows between the start and end rows.
  void Ribbon() {
    int32_t start = -1, end = -1;
    for (int32_t i = 0; i < count_; ++i) {
      if (Row(i).Section != kMenuSectionRibbon) continue;
      if (Row(i).Kind == kRibbonStart && start < 0) start = i;
      if (Row(i).Kind == kRibbonEnd && start >= 0 && end < 0) end = i;
    }
    // Needs both markers and at least one row between them: with the start at row 10 and the end
    // at row 14, rows 11 to 13 are passed on.
    if (start < 0 || end < 0 || end - start < 2) return;
    // The ribbon text bypasses the Writer's list of open elements, so it must close everything it
    // opens. It also keeps its own indent by tabs.
    OpenMenuRoot();
    *w_.Out() += BuildRibbonXML(source_, start + 1, end - 1, theme_);
  }

  // Held by reference, so the source has to outlive the writer.
  const MenuFileSource& source_;
  // Added to macro ids: empty for the dark theme, "_Light" for the light one.
  std::u16string theme_;
  Writer w_;
  int32_t count_ = 0;
  int64_t n_ = 0;
  bool menuRootOpen_ = false;
};

}  // namespace

void RemoveInvalidMenuChars(std::u16string& text) {
  if (text.empty()) return;
  // The order matters. Removing single "&" first would leave "(#)" behind, and the "&" of "&#xD;"
  // has to be added last or it would be removed again. "Open(&#)#xD;" becomes "Open&#xD;".
  text = Replaced(text, u"(&#)", u"");
  text = Replaced(text, u"&", u"");
  text = Replaced(text, u"#xD;", u"&#xD;");
}

// Only numeric references pass unchanged, so "A&B" becomes "A&amp;B", and an "&amp;" already in
// the text is escaped once more. Apostrophes can stay because attribute values are written in
// double quotes.
std::u16string XmlEscaped(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'&': out += IsCharacterReference(text, i) ? u"&" : u"&amp;"; break;
      default: out += text[i];
    }
  }
  return out;
}

std::string MenuFileBytes(const MenuFileSource& source, const std::u16string& menuId, bool darkTheme) {
  std::u16string text;
  MenuFileWriter(source, darkTheme, &text).Write(menuId);
  const std::string utf8 = platform::Utf16ToUtf8(text);
  std::string bytes = "\xEF\xBB\xBF";
  // Room for the mark and about one added CR per 16 bytes; this is only an estimate, and the
  // string still grows if lines are shorter.
  bytes.reserve(utf8.size() + utf8.size() / 16 + 3);
  // Working byte by byte is fine in UTF-8, where the value of a line feed does not occur inside a
  // longer character.
  for (char c : utf8) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

std::u16string MenuIdOfStream(std::istream& in) {
  constexpr size_t kLineChars = 750;
  const std::string lead = platform::Utf16ToUtf8(kMenuIdLead);
  std::string line;
  while (in) {
    // The length is tested before a character is taken, so none is lost when a long line is split;
    // the rest becomes the next piece. A lead that straddles two pieces is not found. A last line
    // without a line feed is still examined, because the stream is tested only afterwards.
    line.clear();
    char c = 0;
    while (line.size() < kLineChars && in.get(c) && c != '\n') line += c;
    const size_t at = line.find(lead);
    if (at == std::string::npos) continue;
    std::u16string id = platform::Utf8ToUtf16(line.substr(at + lead.size()));
    // CR is among the blanks because the file's lines end in CR LF and only the LF has been taken
    // off by then.
    const auto blank = [](char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; };
    while (!id.empty() && blank(id.back())) id.pop_back();
    size_t start = 0;
    while (start < id.size() && blank(id[start])) ++start;
    return id.substr(start);
  }
  return {};
}

std::u16string MenuTextFromUI(int32_t id) {
  char16_t buffer[kRibbonTextChars] = {};
  // Any result other than 1 gives an empty text, whatever the buffer holds.
  if (GetString(id, buffer, kRibbonTextChars, nullptr, nullptr, nullptr, nullptr) != 1) return {};
  return buffer;
}

// ---------------------------------------------------------------------------
// The XML tree writer

void CCvdXml::AddTag(size_t* position, int32_t level, const std::u16string& tag, const std::u16string& content,
                     int32_t flags) {
  items_.push_back({level, tag, content, (flags & (kSelfContained)) != 0});
  // Taken before the ModifiedRev items are added, so that later attributes land on this element
  // and not on its child. In an empty list the tag is item 0, its position is 1, and ModifiedRev
  // with its attributes moves back as attributes are inserted there.
  const size_t own = items_.size();
  if (flags & kModifiedRev) {
    items_.push_back({level + 1, u"ModifiedRev", u"", true});
    items_.push_back({-1, u"MajorVersion", Number(versionMain_, 1), false});
    items_.push_back({-1, u"MinorVersion", Number(versionSub_, 1), false});
    items_.push_back({-1, u"UserVersion", u"1", false});
  }
  if (position) *position = own;
}

void CCvdXml::AddAttrib(size_t* position, const std::u16string& name, const std::u16string& value) {
  // A null position, or one past the end, appends to the last element. The position then advances,
  // which keeps attributes in call order. Inserting shifts everything behind it, so positions kept
  // for later elements no longer fit.
  const size_t at = position && *position <= items_.size() ? *position : items_.size();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), XmlItem{-1, name, value, false});
  if (position) *position = at + 1;
}

void CCvdXml::AddAttrib(size_t* position, const std::u16string& name, int64_t value) {
  AddAttrib(position, name, Number(value, 1));
}

std::u16string CCvdXml::Write() const {
  std::u16string out;
  std::vector<const XmlItem*> open;
  const XmlItem* pending = nullptr;
  // Completes the start tag left open by the loop, since its attributes come only after it in the
  // list. An element with content is closed on the same line and so cannot have children.
  const auto finish = [&] {
    if (!pending) return;
    if (pending->SelfContained)
      out += u" />\n";
    else if (!pending->Value.empty())
      out += u">" + XmlEscaped(pending->Value) + u"</" + pending->Key + u">\n";
    else
      out += u">\n";
    pending = nullptr;
  };
  const auto closeTag = [&](const XmlItem* item) {
    out += std::u16string(static_cast<size_t>(item->Level > 0 ? item->Level : 0), u'\t') + u"</" + item->Key + u">\n";
  };
  for (const XmlItem& item : items_) {
    if (item.Level < 0) {
      // Attributes that precede the first element have nowhere to go and are dropped.
      if (pending) out += u" " + item.Key + u"=\"" + XmlEscaped(item.Value) + u"\"";
      continue;
    }
    finish();
    // A new element ends all open ones of its own level or deeper: after levels 0, 1, 2, another 1
    // closes the 2 and the first 1. finish() has to run before this, or an end tag would land
    // inside an unfinished start tag.
    while (!open.empty() && open.back()->Level >= item.Level) {
      closeTag(open.back());
      open.pop_back();
    }
    out += std::u16string(static_cast<size_t>(item.Level), u'\t') + u"<" + item.Key;
    if (!item.SelfContained && item.Value.empty()) open.push_back(&item);
    pending = &item;
  }
  finish();
  while (!open.empty()) {
    closeTag(open.back());
    open.pop_back();
  }
  return out;
}

// ---------------------------------------------------------------------------
// The ribbon section

std::u16string BuildRibbonXML(const MenuFileSource& source, int32_t first, int32_t last,
                              const std::u16string& themeAdjust) {
  CCvdXml xml;
  xml.SetVersion(source.VersionMain, source.VersionSub);
  // Tabs, panels and items share one id prefix and are kept apart by range: tabs count from 1,
  // panels from 1001, items from 2001. This holds for up to 1000 tabs and 1000 panels.
  int32_t panelCounter = 1000, itemCounter = 2000, tabCounter = 0, nameCounter = 800;
  const auto uid = [](int32_t n) { return kRibbonUid + Number(n, 4); };
  const auto text = [&](int32_t id) {
    std::u16string t = source.Text ? source.Text(id) : std::u16string();
    if (t.size() > kRibbonTextChars - 1) t.resize(kRibbonTextChars - 1);
    RemoveInvalidMenuChars(t);
    return t;
  };
  size_t at = 0;
  xml.AddTag(&at, 0, u"RibbonRoot", u"", 0);

  std::vector<int32_t> panels;
  int32_t shift = 0;
  // The first pass writes the panels with their contents and skips tab rows. Nesting follows from
  // the levels alone, so a split button holds the deeper rows that come after it.
  for (int32_t i = first; i <= last; ++i) {
    const MenuEntry& row = source.Rows[i];
    const int32_t level = row.Level + shift;
    switch (row.Kind) {
      case kRibbonPanel: {
        if (panels.empty()) {
          xml.AddTag(&at, level, u"RibbonPanelSourceCollection", u"", 0);
          // From here on, rows sit one level deeper to make room for the collection element. For a
          // panel row of level 1, the collection goes to level 1, the panel to 2 and its Name to
          // 3.
          shift = 1;
        }
        const std::u16string name = text(row.NameId);
        // Kept in row order, so that the second pass can match its nth panel row to the nth panel
        // written here.
        panels.push_back(++panelCounter);
        xml.AddTag(&at, row.Level + shift, u"RibbonPanelSource", u"", CCvdXml::kModifiedRev);
        xml.AddAttrib(&at, u"UID", uid(panelCounter));
        xml.AddAttrib(&at, u"Text", name);
        xml.AddAttrib(&at, u"HiddenInEditor", u"false");
        xml.AddTag(&at, row.Level + shift + 1, u"Name", name, 0);
        xml.AddAttrib(&at, u"xlate", u"true");
        xml.AddAttrib(&at, u"UID", u"XLS_" + Number(++nameCounter, 4));
        break;
      }
      case kRibbonRow:
        xml.AddTag(&at, level, u"RibbonRow", u"", CCvdXml::kModifiedRev);
        xml.AddAttrib(&at, u"UID", uid(++itemCounter));
        break;
      case kRibbonRowPanel:
        xml.AddTag(&at, level, u"RibbonRowPanel", u"", CCvdXml::kModifiedRev);
        xml.AddAttrib(&at, u"UID", uid(++itemCounter));
        break;
      case kRibbonSmallButton:
      case kRibbonSmallButtonToo:
      case kRibbonSmallTextButton:
      case kRibbonLargeButton: {
        xml.AddTag(&at, level, u"RibbonCommandButton", u"", CCvdXml::kModifiedRev);
        xml.AddAttrib(&at, u"UID", uid(++itemCounter));
        xml.AddAttrib(&at, u"Id", u"KvRibbonCommandButton");
        xml.AddAttrib(&at, u"Text", text(row.NameId));
        xml.AddAttrib(&at, u"ButtonStyle",
                      row.Kind == kRibbonLargeButton       ? u"LargeWithText"
                      : row.Kind == kRibbonSmallTextButton ? u"SmallWithText"
                                                           : u"SmallWithoutText");
        // As with toolbar buttons, the row's id must be one for which Macros() writes a macro.
        xml.AddAttrib(&at, u"MenuMacroID", u"ID_" + std::u16string(row.Id) + themeAdjust);
        xml.AddAttrib(&at, u"KeyTip", u"");
        break;
      }
      case kRibbonLineSeparator:
      case kRibbonSpacer:
        xml.AddTag(&at, level, u"RibbonSeparator", u"", CCvdXml::kModifiedRev);
        xml.AddAttrib(&at, u"UID", uid(++itemCounter));
        xml.AddAttrib(&at, u"Id", u"KvRibbonSeparator");
        xml.AddAttrib(&at, u"SeparatorStyle", row.Kind == kRibbonLineSeparator ? u"Line" : u"Spacer");
        break;
      case kRibbonPanelBreak:
        xml.AddTag(&at, level, u"RibbonPanelBreak", u"", CCvdXml::kModifiedRev);
        xml.AddAttrib(&at, u"UID", uid(++itemCounter));
        xml.AddAttrib(&at, u"Id", u"KvRibbonPanelBreak");
        break;
      case kRibbonSplitButton:
      case kRibbonLargeSplitButton:
        xml.AddTag(&at, level, u"RibbonSplitButton", u"", CCvdXml::kModifiedRev);
        xml.AddAttrib(&at, u"UID", uid(++itemCounter));
        xml.AddAttrib(&at, u"Id", u"KvRibbonSplitButton");
        xml.AddAttrib(&at, u"Behavior", u"SplitFollow");
        xml.AddAttrib(&at, u"ListStyle", u"IconText");
        xml.AddAttrib(&at, u"ButtonStyle", row.Kind == kRibbonLargeSplitButton ? u"LargeWithText" : u"SmallWithoutText");
        xml.AddAttrib(&at, u"Grouping", u"false");
        break;
      default: break;
    }
  }

  shift = 1;
  size_t panel = 0;
  int32_t firstTab = 0;
  // The second pass goes over the same rows again and writes the tabs, each with references to its
  // panels instead of their contents. A tab row of level 0 lands at level 2 below its collection,
  // and a panel row of level 1 at level 3.
  for (int32_t i = first; i <= last; ++i) {
    const MenuEntry& row = source.Rows[i];
    if (row.Kind == kRibbonTab) {
      ++tabCounter;
      // 0 means no tab yet, as tab numbers start at 1. The first tab also opens the collection and
      // is the one the selector names at the end.
      if (firstTab == 0) {
        firstTab = tabCounter;
        xml.AddTag(&at, row.Level + shift, u"RibbonTabSourceCollection", u"", 0);
        shift = 2;
      }
      const std::u16string name = text(row.NameId);
      xml.AddTag(&at, row.Level + shift, u"RibbonTabSource", u"", CCvdXml::kModifiedRev);
      xml.AddAttrib(&at, u"Text", name);
      xml.AddAttrib(&at, u"UID", uid(tabCounter));
      xml.AddTag(&at, row.Level + shift + 1, u"Name", name, 0);
      xml.AddAttrib(&at, u"xlate", u"true");
      xml.AddAttrib(&at, u"UID", u"XLS_" + Number(++nameCounter, 4));
    } else if (row.Kind == kRibbonPanel) {
      xml.AddTag(&at, row.Level + shift, u"RibbonPanelSourceReference", u"", CCvdXml::kModifiedRev);
      xml.AddAttrib(&at, u"UID", uid(++itemCounter));
      xml.AddAttrib(&at, u"PanelId", panel < panels.size() ? uid(panels[panel]) : std::u16string());
      xml.AddAttrib(&at, u"ResizeStyle", u"Default");
      ++panel;
    }
  }
  // Level 1 closes the tab collection, which makes the selectors its sibling under RibbonRoot.
  // They are written even without a tab, with an empty "Tabs" value.
  xml.AddTag(&at, 1, u"RibbonTabSelectors", u"", 0);
  xml.AddTag(&at, 2, u"RibbonTabSelector", u"", CCvdXml::kModifiedRev);
  xml.AddAttrib(&at, u"Rule", u"BRDLPathora23GeneralSelectionRule");
  xml.AddAttrib(&at, u"UID", uid(++itemCounter));
  xml.AddAttrib(&at, u"Tabs", firstTab ? uid(firstTab) : std::u16string());
  return xml.Write();
}
