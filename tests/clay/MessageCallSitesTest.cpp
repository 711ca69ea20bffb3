// Every message id the engine's code hands to a message service (the command
// line, message boxes, status lines, texts built for prompts and lists) has a
// text, and the text uses only the inserts that call fills: an id without a
// text shows the user nothing, and a %2 with no second insert shows nothing
// where a value belongs.
//
// The ids are read from the sources: every call of a message service, or of a
// small wrapper that hands its first argument on to one, whose id is a number
// or a constant of the same file. Ids that travel through tables (the junction
// warnings, layer and unit names) are checked by the tests of those tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clay/CLAY_Messages.h"

namespace {
namespace clay_message_call_sites_test {

namespace {

namespace fs = std::filesystem;

// A message service: the argument holding the id and, for the inserts %1,
// %2, ... in order, the argument that fills each (kAlwaysFilled: a wrapper
// fills it itself; kNeverFilled: a wrapper leaves it empty).
constexpr size_t kAlwaysFilled = static_cast<size_t>(-1);
constexpr size_t kNeverFilled = static_cast<size_t>(-2);
struct Service {
  size_t IdArgument;
  std::vector<size_t> InsertArguments;
};

const std::map<std::string, Service>& Services() {
  static const std::map<std::string, Service> services = {
      {"PrintMessageById", {0, {1, 2}}},
      {"MessageBoxById", {1, {4, 5}}},
      {"GetQZCoreString", {0, {3, 4, 5, 6}}},
      {"CoreResourceIDTosChar", {3, {}}},
      {"CoreResourceIDTosCharFormat", {3, {4, 5, 6}}},
  };
  return services;
}

struct SourceFile {
  fs::path Path;
  std::string Text;
};

// The product's sources: every module folder, not the tests, tools or stand-in
// platforms' own programs.
std::vector<SourceFile> ProductSources() {
  const fs::path root = fs::path(PATHORA_TESTS_DIR).parent_path();
  static const std::set<std::string> skipped = {"tests", "fuzz", "bench", "build", "examples", "scripts", "cmake",
                                                "docs", ".git", ".ci"};
  std::vector<SourceFile> files;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    if (!top.is_directory() || skipped.count(top.path().filename().string())) continue;
    const std::string name = top.path().filename().string();
    if (name.rfind("build", 0) == 0) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      files.push_back({entry.path(), text.str()});
    }
  }
  return files;
}

// Comments and string literals blanked (kept the same length so that
// positions still name lines), so that neither is read as a call.
std::string CodeOnly(const std::string& text) {
  std::string out = text;
  char* c = out.data();
  const size_t n = out.size();
  size_t i = 0;
  while (i < n) {
    if (c[i] == '/' && i + 1 < n && c[i + 1] == '/') {
      while (i < n && c[i] != '\n') c[i++] = ' ';
    } else if (c[i] == '/' && i + 1 < n && c[i + 1] == '*') {
      while (i < n && !(c[i] == '*' && i + 1 < n && c[i + 1] == '/')) {
        if (c[i] != '\n') c[i] = ' ';
        ++i;
      }
      if (i + 1 < n) c[i] = c[i + 1] = ' ', i += 2;
    } else if (c[i] == '"' || (c[i] == '\'' && (i == 0 || !std::isdigit(static_cast<unsigned char>(c[i - 1]))))) {
      const char quote = c[i++];
      while (i < n && c[i] != quote) {
        if (c[i] == '\\' && i + 1 < n) c[i++] = ' ';
        if (c[i] != '\n') c[i] = ' ';
        ++i;
      }
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

// The top-level arguments of the call whose '(' is at `open`, or nothing when
// the parentheses do not close.
std::vector<std::string> Arguments(const std::string& code, size_t open) {
  std::vector<std::string> arguments;
  std::string current;
  int depth = 0;
  for (size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ > 0) current += c;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        arguments.push_back(current);
        return arguments;
      }
      current += c;
    } else if (c == ',' && depth == 1) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return {};
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool IsEmptyInsert(const std::string& argument) {
  const std::string a = Trim(argument);
  return a.empty() || a == "nullptr" || a == "NULL" || a == "0" || a == "{}";
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A message id: a number of five digits from 10000 to 19999.
bool IsMessageNumber(const std::string& text) {
  return text.size() == 5 && text[0] == '1' &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Every identifier of the code followed by '(': its name, where it starts and
// where its '(' is.
struct CallToken {
  std::string Name;
  size_t Start;
  size_t Open;
};

std::vector<CallToken> CallTokens(const std::string& code) {
  std::vector<CallToken> tokens;
  const char* c = code.data();
  const size_t n = code.size();
  size_t i = 0;
  while (i < n) {
    if ((std::isalpha(static_cast<unsigned char>(c[i])) || c[i] == '_') && (i == 0 || !IsIdentifierChar(c[i - 1]))) {
      const size_t start = i;
      while (i < n && IsIdentifierChar(c[i])) ++i;
      size_t j = i;
      while (j < n && (c[j] == ' ' || c[j] == '\t' || c[j] == '\n' || c[j] == '\r')) ++j;
      if (j < n && c[j] == '(') {
        tokens.push_back({std::string(c + start, i - start), start, j});
      } else if (code.compare(start, i - start, "CallService") == 0 && code.compare(j, 7, "<slot::") == 0) {
        // A service called through its slot: CallService<slot::Name>(...).
        const size_t name = j + 7;
        const size_t close = code.find('>', name);
        if (close != std::string::npos && close + 1 < n && c[close + 1] == '(')
          tokens.push_back({code.substr(name, close - name), start, close + 1});
      }
    } else {
      ++i;
    }
  }
  return tokens;
}

// Every identifier of a piece of code (as tokens without a parenthesis).
std::vector<CallToken> CallTokensAndNames(const std::string& code) {
  std::vector<CallToken> names;
  size_t i = 0;
  while (i < code.size()) {
    if ((std::isalpha(static_cast<unsigned char>(code[i])) || code[i] == '_') &&
        (i == 0 || !IsIdentifierChar(code[i - 1]))) {
      const size_t start = i;
      while (i < code.size() && IsIdentifierChar(code[i])) ++i;
      names.push_back({code.substr(start, i - start), start, i});
    } else {
      ++i;
    }
  }
  return names;
}

// The constants of one file that hold message ids: `kName = 10123`.
std::map<std::string, int32_t> MessageConstants(const std::string& code) {
  std::map<std::string, int32_t> constants;
  for (size_t at = code.find('='); at != std::string::npos; at = code.find('=', at + 1)) {
    if (at + 1 < code.size() && code[at + 1] == '=') continue;
    size_t end = at;
    while (end > 0 && code[end - 1] == ' ') --end;
    size_t start = end;
    while (start > 0 && IsIdentifierChar(code[start - 1])) --start;
    if (start == end || code[start] != 'k') continue;
    size_t v = at + 1;
    while (v < code.size() && code[v] == ' ') ++v;
    size_t w = v;
    while (w < code.size() && std::isdigit(static_cast<unsigned char>(code[w]))) ++w;
    const std::string number = code.substr(v, w - v);
    if (IsMessageNumber(number) && (w == code.size() || !IsIdentifierChar(code[w])))
      constants[code.substr(start, end - start)] = std::stoi(number);
  }
  return constants;
}

bool IdOf(const std::string& argument, const std::map<std::string, int32_t>& constants, int32_t* id) {
  const std::string a = Trim(argument);
  if (IsMessageNumber(a)) {
    *id = std::stoi(a);
    return true;
  }
  const auto found = constants.find(a);
  if (found == constants.end()) return false;
  *id = found->second;
  return true;
}

// One source file read for the scan: its code without comments or string
// texts, and its call tokens.
struct ScannedFile {
  std::string Name;
  std::string Code;
  std::vector<CallToken> Tokens;
};

const std::vector<ScannedFile>& Scanned() {
  static const std::vector<ScannedFile> scanned = [] {
    std::vector<ScannedFile> files;
    for (const SourceFile& file : ProductSources()) {
      ScannedFile one{file.Path.filename().string(), CodeOnly(file.Text), {}};
      one.Tokens = CallTokens(one.Code);
      files.push_back(std::move(one));
    }
    return files;
  }();
  return scanned;
}

// The shape a call of `name` in `file` has: the file's own wrapper of that
// name, else a service or a wrapper of a header.
std::map<std::string, Service>::const_iterator ShapeOf(const std::map<std::string, Service>& shapes,
                                                       const std::string& file, const std::string& name) {
  const auto local = shapes.find(file + "/" + name);
  return local != shapes.end() ? local : shapes.find(name);
}

// Wrappers: a function whose first parameter is an int32_t and whose body
// passes that parameter as the id of a service or of another wrapper; the
// arguments after it are its inserts, in order.
std::map<std::string, Service> Shapes() {
  std::map<std::string, Service> shapes = Services();
  for (bool grown = true; grown;) {
    grown = false;
    for (const ScannedFile& file : Scanned()) {
      const std::string& code = file.Code;
      for (const CallToken& token : file.Tokens) {
        const std::string& name = token.Name;
        if (!std::isupper(static_cast<unsigned char>(name[0])) || Services().count(name)) continue;
        // `Name(int32_t parameter, ...)`: the names of its parameters.
        const std::vector<std::string> declared = Arguments(code, token.Open);
        if (declared.empty()) continue;
        std::vector<std::string> parameters;
        for (const std::string& one : declared) {
          std::string text = Trim(one.substr(0, one.find('=')));
          size_t end = text.size();
          size_t start = end;
          while (start > 0 && IsIdentifierChar(text[start - 1])) --start;
          parameters.push_back(text.substr(start, end - start));
        }
        if (Trim(declared[0]).rfind("int32_t", 0) != 0) continue;
        const std::string& parameter = parameters[0];
        if (parameter.empty() || parameter == "int32_t") continue;
        const size_t bodyStart = code.find('{', token.Open);
        const size_t semicolon = code.find(';', token.Open);
        if (bodyStart == std::string::npos || semicolon < bodyStart) continue;  // a declaration
        const std::string body = code.substr(bodyStart, 600);
        for (const CallToken& inner : CallTokens(body)) {
          if (inner.Name == name) continue;
          const auto called = ShapeOf(shapes, file.Name, inner.Name);
          if (called == shapes.end()) continue;
          const Service& shape = called->second;
          const std::vector<std::string> arguments = Arguments(body, inner.Open);
          if (arguments.size() <= shape.IdArgument || Trim(arguments[shape.IdArgument]) != parameter) continue;
          // Each insert the callee gets: from the wrapper's own parameter
          // that its argument names, else filled (or not) by the body itself.
          Service wrapper{0, {}};
          for (size_t index : shape.InsertArguments) {
            size_t from = kNeverFilled;
            if (index == kAlwaysFilled) {
              from = kAlwaysFilled;
            } else if (index != kNeverFilled && index < arguments.size() && !IsEmptyInsert(arguments[index])) {
              from = kAlwaysFilled;
              for (const CallToken& used : CallTokensAndNames(arguments[index]))
                for (size_t k = 1; k < parameters.size(); ++k)
                  if (used.Name == parameters[k]) from = k;
            }
            wrapper.InsertArguments.push_back(from);
          }
          // A wrapper of a source file serves that file; one of a header,
          // every file.
          const bool header = file.Name.size() > 2 && file.Name.compare(file.Name.size() - 2, 2, ".h") == 0;
          auto [it, added] = shapes.emplace(header ? name : file.Name + "/" + name, wrapper);
          if (added) grown = true;
        }
      }
    }
  }
  return shapes;
}

const char16_t* RawText(int32_t id) {
  const CoreStringRow* rows = UsEnglishMessageRows();
  for (int32_t i = 0; i < UsEnglishMessageRowCount(); ++i)
    if (rows[i].Id == id) return rows[i].Text;
  return nullptr;
}

struct CallSite {
  std::string Where;
  int32_t Id;
  std::vector<bool> Filled;  // inserts %1.. filled at the call
  std::vector<bool> Given;   // of those, the ones the call's own arguments give
};

const std::vector<CallSite>& CallSites() {
  static const std::vector<CallSite> sites = [] {
    const std::map<std::string, Service> shapes = Shapes();
    std::vector<CallSite> found;
    for (const ScannedFile& file : Scanned()) {
      const std::string& code = file.Code;
      const std::map<std::string, int32_t> constants = MessageConstants(code);
      for (const CallToken& token : file.Tokens) {
        const auto shape = ShapeOf(shapes, file.Name, token.Name);
        if (shape == shapes.end()) continue;
        const std::vector<std::string> arguments = Arguments(code, token.Open);
        int32_t id = 0;
        if (arguments.size() <= shape->second.IdArgument || !IdOf(arguments[shape->second.IdArgument], constants, &id))
          continue;
        CallSite site;
        const auto line = 1 + std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(token.Start), '\n');
        site.Where = file.Name + ":" + std::to_string(line);
        site.Id = id;
        for (size_t index : shape->second.InsertArguments)
        {
          const bool given = index != kAlwaysFilled && index != kNeverFilled && index < arguments.size() &&
                             !IsEmptyInsert(arguments[index]);
          site.Filled.push_back(index == kAlwaysFilled || given);
          site.Given.push_back(given);
        }
        found.push_back(site);
      }
    }
    return found;
  }();
  return sites;
}

TEST(MessageCallSitesTest, TheScanFindsTheKnownKindsOfCall) {
  // The scan itself must work, or the test below would pass on nothing: a
  // direct command-line message, a message box, a status-line wrapper and a
  // constant of the file each turn up with their ids.
  const std::vector<CallSite>& sites = CallSites();
  auto found = [&](const std::string& file, int32_t id) {
    for (const CallSite& site : sites)
      if (site.Where.rfind(file + ":", 0) == 0 && site.Id == id) return true;
    return false;
  };
  EXPECT_TRUE(found("CLAY_MAIN.cpp", 10005));           // PrintMessageById(10005, ...)
  EXPECT_TRUE(found("CLAY_SystemSettings.cpp", 10068));  // MessageBoxById(nullptr, 10068, ...)
  EXPECT_TRUE(found("DRV_Script.cpp", 10624));          // ShowMessage(10624), a wrapper
  EXPECT_TRUE(found("CLAY_Memory.cpp", 11247));         // GetQZCoreString(11247, ...)
  EXPECT_GT(sites.size(), 100u);
}

TEST(MessageCallSitesTest, EveryIdPassedHasATextWhoseInsertsTheCallFills) {
  for (const CallSite& site : CallSites()) {
    SCOPED_TRACE(site.Where + " message " + std::to_string(site.Id));
    const char16_t* raw = RawText(site.Id);
    ASSERT_NE(raw, nullptr) << "no text for the id";
    const std::u16string text = raw;
    EXPECT_EQ(text.find(u"[message"), std::u16string::npos);
    for (size_t k = 0; k < 4; ++k) {
      const std::u16string insert = u"%" + std::u16string(1, static_cast<char16_t>(u'1' + k));
      if (text.find(insert) == std::u16string::npos) continue;
      EXPECT_TRUE(k < site.Filled.size() && site.Filled[k])
          << "the text uses %" << (k + 1) << " but the call leaves it empty";
    }
    // A value the call itself gives is shown: none is dropped, except where
    // the text is kept word for word although its callers hand over more (the
    // out-of-memory box gets the source and line, the linked steering legend
    // the next unit's number).
    static const std::set<int32_t> kQuotedWithFewerInserts = {10828, 11247};
    if (kQuotedWithFewerInserts.count(site.Id)) continue;
    for (size_t k = 0; k < site.Given.size() && k < 4; ++k) {
      const std::u16string insert = u"%" + std::u16string(1, static_cast<char16_t>(u'1' + k));
      if (site.Given[k]) {
        EXPECT_NE(text.find(insert), std::u16string::npos) << "the call gives %" << (k + 1) << " but the text drops it";
      }
    }
  }
}

}  // namespace

}  // namespace clay_message_call_sites_test
}  // namespace
