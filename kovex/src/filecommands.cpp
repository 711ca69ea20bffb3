// The host's file commands: OPEN, NEW, QSAVE, SAVEAS, CLOSE and EXPORT. A
// file name is a text answer (FILEDIA is not looked at: there are no file
// dialogs); a drawing is saved as DXF or KVXD by its file's extension.
#include <memory>

#include "editor.h"
#include "internal.h"
#include "platform/text.h"

namespace kovex {

namespace {

// The format of a file name's extension (any letter case); false for
// another one.
bool FormatOfName(const std::u16string& path, KvDbSaveFormat* format) {
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return false;
  const std::u16string extension = platform::AsciiLower(path.substr(dot));
  if (extension == u".dxf") {
    *format = KvDbSaveFormat::kDxf;
    return true;
  }
  if (extension == u".kvxd") {
    *format = KvDbSaveFormat::kKvxd;
    return true;
  }
  return false;
}

// A file name answered at the prompt; false for none (Enter or cancel).
bool AskFileName(const std::u16string& prompt, std::u16string* path) {
  std::u16string text;
  if (kvedGetString(1, prompt, text) != kKvNormal) return false;
  *path = Trimmed(text);
  return !path->empty();
}

// A file name to save as, with a format the host writes.
bool AskSaveName(const std::u16string& prompt, std::u16string* path, KvDbSaveFormat* format) {
  if (!AskFileName(prompt, path)) return false;
  if (FormatOfName(*path, format)) return true;
  FailScript(u"Cannot save as " + *path + u": the host writes drawings ending in .dxf or .kvxd.");
  return false;
}

KvDbDatabase* DrawingOrSay() {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) kvutPrintf(u"No drawing is open.\n");
  return database;
}

void Save(KvDbDatabase* database, const std::u16string& path, KvDbSaveFormat format) {
  if (SaveDocument(database, path, format) != Kv::eOk) {
    FailScript(u"Cannot save the drawing: " + database->lastFileError());
    return;
  }
  kvutPrintf(u"Saved " + path + u".\n");
}

bool Modified(const KvDbDatabase& database) { return database.impl()->changes != database.impl()->savedChanges; }

}  // namespace

void OpenCommand() {
  std::u16string path, error;
  if (!AskFileName(u"Enter name of drawing to open: ", &path)) return;
  KvDbDatabase* opened = OpenDocument(path, &error);
  if (!opened) {
    FailScript(u"Cannot open the drawing: " + error);
    return;
  }
  kvutPrintf(u"Opened " + path + u".\n");
}

void NewCommand() { NewDocument(); }

void SaveAsCommand() {
  KvDbDatabase* database = DrawingOrSay();
  std::u16string path;
  KvDbSaveFormat format = KvDbSaveFormat::kDxf;
  if (database && AskSaveName(u"Save drawing as: ", &path, &format)) Save(database, path, format);
}

// A drawing that has a file of a format the host writes is saved to it; a
// new one is asked for a name as SAVEAS asks.
void QSaveCommand() {
  KvDbDatabase* database = DrawingOrSay();
  if (!database) return;
  KvDbSaveFormat format = KvDbSaveFormat::kDxf;
  const std::u16string own = database->fileName();
  if (!own.empty() && FormatOfName(own, &format)) {
    Save(database, own, format);
    return;
  }
  std::u16string path;
  if (AskSaveName(u"Save drawing as: ", &path, &format)) Save(database, path, format);
}

// A copy of the drawing, made in a database of its own, goes to the file:
// the drawing keeps its name and stays unsaved.
void ExportCommand() {
  KvDbDatabase* database = DrawingOrSay();
  std::u16string path;
  KvDbSaveFormat format = KvDbSaveFormat::kDxf;
  if (!database || !AskSaveName(u"Export to: ", &path, &format)) return;
  const std::string text = WriteDxf(database);
  auto copy = std::make_unique<KvDbDatabase>(false);
  const FileResult read = ReadDxf(copy.get(), std::vector<uint8_t>(text.begin(), text.end()), path);
  if (read.status != Kv::eOk) {
    FailScript(u"Cannot export the drawing: " + read.message);
    return;
  }
  if (SaveDocument(copy.get(), path, format) != Kv::eOk) {
    FailScript(u"Cannot export the drawing: " + copy->lastFileError());
    return;
  }
  kvutPrintf(u"Exported " + path + u".\n");
}

// Closes the current drawing without saving it; the drawing opened last
// among the others becomes the current one.
void CloseCommand() {
  KvDbDatabase* database = DrawingOrSay();
  if (!database) return;
  const std::u16string name = database->fileName().empty() ? u"the new drawing" : database->fileName();
  if (Modified(*database)) kvutPrintf(u"The changes to " + name + u" are discarded.\n");
  if (!CloseOwnedDocument(database)) {
    kvutPrintf(u"The host did not open " + name + u": it stays open.\n");
    return;
  }
  kvutPrintf(u"Closed " + name + u".\n");
}

}  // namespace kovex
