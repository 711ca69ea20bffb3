#pragma once
// A tagged text buffer for reading and writing simple tagged text: elements
// built from tags, data and parameters, wrapped, searched by tag paths and
// read line by line. Every text is wide; files are UTF-8.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A growable, always terminated buffer of wide characters.
class cDataBlock {
 public:
  cDataBlock() = default;
  explicit cDataBlock(uint32_t growthStep) : step_(growthStep) {}
  cDataBlock(const cDataBlock&) = delete;
  cDataBlock& operator=(const cDataBlock&) = delete;

  void Reset();
  // Grows to the capacity (never shrinks), keeping the text; false when the
  // memory cannot be had.
  bool SetSize(uint64_t capacity);
  // Grows by the larger of the request and the growth step.
  bool IncreaseSize(uint64_t request);
  uint32_t Available() const { return capacity_ - length_; }
  void Clear();
  // The text, or null when it is empty.
  const char16_t* GetPtr() const { return length_ ? text_.get() : nullptr; }
  uint32_t GetLength() const { return length_; }
  // Line ends: a run of CR and LF characters counts once.
  uint32_t LineCount() const;
  // Removes every character of the set.
  void Strip(const std::u16string& characters);
  bool Assign(const char16_t* text, int64_t length = -1);
  bool AssignUtf8(const char* bytes, int64_t length = -1);
  bool Assign(const cDataBlock& other);
  bool Append(const char16_t* text, int64_t length = -1);
  bool Append(const std::u16string& text) { return Append(text.data(), static_cast<int64_t>(text.size())); }
  bool Append(char16_t character);
  // The line that starts at `from` (leading line ends skipped; a ">"
  // directly followed by "<" ends a line too) with the line ends after it;
  // the position after them.
  size_t GetLine(size_t from, std::u16string* line) const;

 private:
  std::unique_ptr<char16_t[]> text_;
  uint32_t capacity_ = 0;  // characters, the terminator's place among them
  uint32_t length_ = 0;
  uint32_t step_ = 256;
};

// The parts of a time of day.
struct XmlTimeOfDay {
  int32_t Hour, Minute, Second, Hundredths;
};

class cXMLData {
 public:
  cXMLData() = default;
  cXMLData(const cXMLData&) = delete;
  cXMLData& operator=(const cXMLData&) = delete;

  void Reset();
  // Appends "<tag params>data</tag>", or "<tag params />" (the data in the
  // parameters' place when there are none) with selfClose; the parameters
  // are used up.
  int32_t Add(const std::u16string& tag, const std::u16string& data, bool selfClose = false);
  int32_t Add(const std::u16string& tag, const char16_t* data, bool selfClose = false);
  int32_t Add(const std::u16string& tag, int32_t data, bool selfClose = false);
  int32_t Add(const std::u16string& tag, int64_t data, bool selfClose = false);
  int32_t Add(const std::u16string& tag, double data, bool selfClose = false);
  int32_t Add(const std::u16string& tag, bool data, bool selfClose = false);
  // Adds ' tag="data"' to the parameters of the next element: 1, or 0 for a
  // missing or empty tag or missing data.
  int32_t AddParam(const char16_t* tag, const char16_t* data);
  int32_t AddParam(const char16_t* tag, int32_t data);
  int32_t AddParam(const char16_t* tag, int64_t data);
  int32_t AddParam(const char16_t* tag, double data);
  int32_t AddParam(const char16_t* tag, const XmlTimeOfDay& data);
  int32_t AddParam(const char16_t* tag, bool data);
  void ClearParams() { params_.Clear(); }
  const char16_t* GetParams() const { return params_.GetPtr(); }
  int32_t AddBlankLine(int32_t count);
  // Wraps the data in the tag (with the parameters), each line padded by
  // two blanks with addPadding.
  int32_t Wrap(const std::u16string& tag, bool addLineBreaks, bool addPadding);
  void StripLineBreaks() { data_.Strip(u"\r\n"); }
  // Copies at most max - 1 characters of the data and terminates them.
  char16_t* GetData(char16_t* buffer, size_t max) const;
  const char16_t* GetDataPtr() const { return data_.GetPtr(); }
  uint32_t GetLength() const { return data_.GetLength(); }
  // Drops the lines found in the reference and keeps the rest as data and
  // reference: their number (1 the first time, when the reference is taken).
  int32_t Optimise();

  // The content of the element the tag path names ("A|B": the first B inside
  // the first A), searched between from and to (null: the data's start and
  // no limit), or null; end receives the position of its closing tag.
  const char16_t* GetTag(const std::u16string& path, const char16_t* from = nullptr, const char16_t* to = nullptr,
                         const char16_t** end = nullptr) const;
  // The content copied (at most max - 1 characters, terminated): 1, or 0.
  int32_t GetTagData(char16_t* buffer, size_t max, const std::u16string& path, const char16_t* from = nullptr,
                     const char16_t* to = nullptr) const;
  int32_t GetTagData(int32_t* value, const std::u16string& path) const;
  int32_t GetTagData(double* value, const std::u16string& path) const;
  int32_t GetTagData(bool* value, const std::u16string& path) const;
  // The occurrences of a tag path one after the other (null when no more).
  const char16_t* GetFirstTag(const std::u16string& path);
  const char16_t* GetNextTag(const std::u16string& path);

  bool Import(const std::u16string& text);
  // Reads a UTF-8 file of at most 16 MiB: 1, or 0.
  int32_t ImportFromFile(const std::u16string& path);
  // Appends the data as UTF-8 to the file: 1, or 0 (no data, no file).
  int32_t ExportToFile(const std::u16string& path) const;

 private:
  int32_t AddText(const std::u16string& tag, const std::u16string& data, bool selfClose);
  int32_t AddParamText(const char16_t* tag, const std::u16string& data);

  cDataBlock reference_, data_, params_, work_;
  const char16_t* current_ = nullptr;
  const char16_t* currentEnd_ = nullptr;
};

inline constexpr uint64_t kXmlDataMaxFileBytes = 16u << 20;
