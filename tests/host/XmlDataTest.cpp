// The tagged text buffer: building elements, searching them by tag paths,
// reading lines, and the bounds on what it copies and reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestSupport.h"
#include "host/krx/KRX_XmlData.h"

namespace fs = std::filesystem;
using testing_support::U16;
using testing_support::U8;

namespace {

// Checks the tagged text buffer by building or importing short texts and comparing the resulting
// characters exactly. Parameters are collected first and go into the next element or wrapping tag,
// while searches, line reading and clean-up work on the text already held. An import replaces that
// text, but the object still remembers the lines that Optimise has seen. This helper turns the
// null pointer of an empty buffer into an empty string, so that tests can compare without a null
// check.
std::u16string DataOf(const cXMLData& xml) { return xml.GetDataPtr() ? xml.GetDataPtr() : u""; }

TEST(XmlDataTest, ElementsTakeTheirParametersAndValues) {
  cXMLData xml;
  // Parameters wait in the object until the next Add, which writes them into its opening tag in
  // the order given. Time parts are padded to two digits, the last one behind a point: 9 and 7
  // become 09.07.
  EXPECT_EQ(xml.AddParam(u"at", XmlTimeOfDay{13, 5, 9, 7}), 1);
  EXPECT_EQ(xml.AddParam(u"on", true), 1);
  EXPECT_EQ(xml.Add(u"Width", 2.5), 1);
  EXPECT_EQ(xml.GetParams(), nullptr);
  xml.Add(u"Shown", true);
  xml.Add(u"Count", int32_t{-4});
  xml.Add(u"Big", int64_t{5000000000});
  xml.AddParam(u"id", u"7");
  // With the last argument true the element closes itself, and the value goes into the tag as it
  // stands. An empty value therefore leaves only the waiting parameter.
  xml.Add(u"Bay", u"", true);
  xml.Add(u"Gap", u" empty", true);
  EXPECT_EQ(DataOf(xml), u"<Width at=\"13:05:09.07\" on=\"TRUE\">2.50</Width><Shown>TRUE</Shown><Count>-4</Count>"
                         u"<Big>5000000000</Big><Bay id=\"7\" /><Gap empty />");
}

TEST(XmlDataTest, AParameterNeedsATagAndData) {
  cXMLData xml;
  EXPECT_EQ(xml.AddParam(nullptr, u"x"), 0);
  EXPECT_EQ(xml.AddParam(u"", u"x"), 0);
  // The cast picks the text overload; a bare nullptr would not say which type of value is meant.
  EXPECT_EQ(xml.AddParam(u"a", static_cast<const char16_t*>(nullptr)), 0);
  EXPECT_EQ(xml.GetParams(), nullptr);
  EXPECT_EQ(xml.AddParam(u"w", 1.0), 1);
  // The leading blank belongs to the stored text, so it can follow a tag name directly.
  EXPECT_EQ(std::u16string(xml.GetParams()), u" w=\"1.00\"");
}

TEST(XmlDataTest, ATagPathFindsTheFirstInnerTagInsideTheFirstOuter) {
  cXMLData xml;
  ASSERT_TRUE(xml.Import(u"<B>outside</B><A id=\"1\">\r\n  <B>first</B><B>second</B></A><A><B>other</B></A>"));
  char16_t buffer[32];
  // The path limits the search for B to the first A, so the earlier B outside it is passed over.
  EXPECT_EQ(xml.GetTagData(buffer, 32, u"A|B"), 1);
  EXPECT_EQ(std::u16string(buffer), u"first");
  EXPECT_EQ(xml.GetTagData(buffer, 32, u"B"), 1);
  EXPECT_EQ(std::u16string(buffer), u"outside");
  EXPECT_EQ(xml.GetTagData(buffer, 32, u"C"), 0);
  // A failed search also empties the buffer, so no earlier result is left in it.
  EXPECT_EQ(buffer[0], u'\0');
  // A limit before the tag: not found.
  const char16_t* limit = xml.GetDataPtr() + 5;
  EXPECT_EQ(xml.GetTag(u"A", nullptr, limit), nullptr);
  // The occurrences one after the other.
  int found = 0;
  // GetNextTag receives only the name; the place reached is kept in the object, so GetFirstTag has
  // to come first.
  for (const char16_t* at = xml.GetFirstTag(u"A"); at; at = xml.GetNextTag(u"A")) ++found;
  EXPECT_EQ(found, 2);
}

// Copies stop one short of the buffer and are always terminated.
TEST(XmlDataTest, CopiesStayInsideTheirBuffers) {
  cXMLData xml;
  ASSERT_TRUE(xml.Import(u"<Name>abcdefghij</Name>"));
  // Filled without a terminator, so the one that ends the string must come from the copy: four
  // characters and the zero fill all five places.
  char16_t buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(xml.GetTagData(buffer, 5, u"Name"), 1);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  char16_t data[4] = {u'x', u'x', u'x', u'x'};
  xml.GetData(data, 4);
  EXPECT_EQ(std::u16string(data), u"<Na");
  int32_t number = 0;
  ASSERT_TRUE(xml.Import(u"<N>42</N><D>2.75</D><F>0</F>"));
  EXPECT_EQ(xml.GetTagData(&number, u"N"), 1);
  EXPECT_EQ(number, 42);
  double value = 0;
  EXPECT_EQ(xml.GetTagData(&value, u"D"), 1);
  EXPECT_DOUBLE_EQ(value, 2.75);
  // Starts as true, so that reading the 0 visibly changes it.
  bool flag = true;
  EXPECT_EQ(xml.GetTagData(&flag, u"F"), 1);
  EXPECT_FALSE(flag);
}

TEST(XmlDataTest, LinesEndAtLineEndsAndBetweenAdjacentTags) {
  cDataBlock block;
  ASSERT_TRUE(block.Assign(u"a\r\n\r\nb"));
  // The run of line ends counts once, and the b after it, having no line end, is not counted,
  // although GetLine still returns it.
  EXPECT_EQ(block.LineCount(), 1u);
  std::u16string line;
  // GetLine returns the position at which the next line starts, and after the last line the length
  // of the text.
  size_t at = block.GetLine(0, &line);
  EXPECT_EQ(line, u"a\r\n\r\n");
  at = block.GetLine(at, &line);
  EXPECT_EQ(line, u"b");
  EXPECT_EQ(at, block.GetLength());
  ASSERT_TRUE(block.Assign(u"<a><b>"));
  at = block.GetLine(0, &line);
  EXPECT_EQ(line, u"<a>");
  block.GetLine(at, &line);
  EXPECT_EQ(line, u"<b>");
  // Each character of the argument is removed wherever it occurs, not the two as a sequence.
  block.Strip(u"<>");
  EXPECT_EQ(std::u16string(block.GetPtr()), u"ab");
}

TEST(XmlDataTest, OptimiseKeepsOnlyLinesNotSeenBefore) {
  cXMLData xml;
  xml.Import(u"<a>1</a>\n<b>2</b>\n");
  EXPECT_EQ(xml.Optimise(), 1);
  // The lines a and b are known from the first text although the import replaced it, so only c and
  // d remain.
  xml.Import(u"<a>1</a>\n<c>3</c>\n<b>2</b>\n<d>4</d>\n");
  EXPECT_EQ(xml.Optimise(), 2);
  EXPECT_EQ(DataOf(xml), u"<c>3</c>\n<d>4</d>\n");
}

TEST(XmlDataTest, WrapPutsTheDataInsideATag) {
  cXMLData xml;
  xml.Import(u"<a>1</a>\n<b>2</b>\n");
  xml.AddParam(u"v", int32_t{2});
  // The waiting parameter goes into the new outer tag. The two switches put the data on lines of
  // its own and indent each line by two blanks.
  xml.Wrap(u"Root", true, true);
  EXPECT_EQ(DataOf(xml), u"<Root v=\"2\">\n  <a>1</a>\n  <b>2</b>\n</Root>");
  // Only the line breaks go; the blanks of the indentation stay.
  xml.StripLineBreaks();
  EXPECT_EQ(DataOf(xml), u"<Root v=\"2\">  <a>1</a>  <b>2</b></Root>");
}

// Without padding the data goes inside the tag as it is, the line ends it
// starts with included.
TEST(XmlDataTest, WrapKeepsTheLineEndsTheDataStartsWith) {
  cXMLData xml;
  xml.AddBlankLine(1);
  xml.Add(u"a", int32_t{1});
  xml.Wrap(u"Root", false, false);
  EXPECT_EQ(DataOf(xml), u"<Root>\r\n<a>1</a></Root>");
}

// The file is written in text mode: every line feed of the data reaches the
// file as CR LF, so that reading it back in text mode gives the data again.
TEST(XmlDataTest, ExportWritesLineFeedsAsCarriageReturnLineFeed) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "lines.xml";
  cXMLData xml;
  xml.Import(u"<a>1</a>\n<b>2</b>\n");
  ASSERT_EQ(xml.ExportToFile(U16(file.string())), 1);
  // Opened in binary mode, because a text mode read could hide the carriage returns.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "<a>1</a>\r\n<b>2</b>\r\n");
  cXMLData back;
  ASSERT_EQ(back.ImportFromFile(U16(file.string())), 1);
  EXPECT_EQ(DataOf(back), u"<a>1</a>\n<b>2</b>\n");
}

TEST(XmlDataTest, FilesRoundTripAndLargeOnesAreRefused) {
  testing_support::TempDir dir;
  const std::u16string path = U16((dir.path() / "data.xml").string());
  cXMLData xml;
  // An empty buffer is not exported and gives 0.
  EXPECT_EQ(xml.ExportToFile(path), 0);
  xml.Add(u"Name", u"Kerb \u00e9");
  // The data itself ends in CR LF here. By the text mode rule the file gets CR CR LF, and reading
  // turns that back into CR LF.
  xml.AddBlankLine(1);
  EXPECT_EQ(xml.ExportToFile(path), 1);
  cXMLData back;
  EXPECT_EQ(back.ImportFromFile(path), 1);
  EXPECT_EQ(DataOf(back), u"<Name>Kerb \u00e9</Name>\r\n");
  EXPECT_EQ(back.ImportFromFile(U16((dir.path() / "missing.xml").string())), 0);
  const fs::path big = dir.path() / "big.xml";
  { std::ofstream(big, std::ios::binary).put('x'); }
  // Growing the one-byte file sets its size to one byte above the limit without writing all that
  // content. The stream before it is already closed, as it was only a temporary.
  fs::resize_file(big, kXmlDataMaxFileBytes + 1);
  EXPECT_EQ(back.ImportFromFile(U16(big.string())), 0);
  // Neither failed import has touched the data read earlier.
  EXPECT_EQ(DataOf(back), u"<Name>Kerb \u00e9</Name>\r\n");
}

}  // namespace
