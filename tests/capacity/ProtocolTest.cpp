// The capacity link's protocol helpers: the bounded line reader, answers,
// versions and loopback addresses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "capacity/protocol.h"

namespace {

// Checks the capacity protocol's helpers against tables of input and expected result. The line
// reader's cases are test parameters: the chunks are fed in turn, and the lines they give together
// are compared along with the reader's final spoilt state. Answers, versions and loopback
// addresses are checked by loops over local tables, where an empty optional or a null host means
// that the input is refused.
struct ReaderCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
  bool spoilt;
};

class LineReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderTest, GivesTheCompleteLinesWithinTheLimit) {
  const ReaderCase& c = GetParam();
  capacity::LineReader reader;
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& chunk : c.chunks) {
    // Lines are taken out after each chunk, so an unfinished one has to wait inside the reader:
    // "O" and "K 8" give nothing, then ".0\nER" completes "OK 8.0" and leaves "ER" for the next
    // chunk.
    reader.Feed(chunk.data(), chunk.size());
    while (reader.Next(&line)) lines.push_back(line);
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(reader.Spoilt(), c.spoilt);
}

// Exactly at the limit. It is kept with or without a carriage return before the newline, but one
// more byte spoils the reader: the "OK" before such a line is still given, the one after it is
// not.
const std::string kLongest(capacity::kMaxLineBytes, 'a');

// A spoilt reader stays spoilt: in unended_line_past_the_limit the newline comes too late to bring
// it back. In too_much_unread each line would be empty and within the limit, yet one byte too many
// in a single chunk means that none is given. The names become part of the test names, so they
// hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    testing::Values(
        ReaderCase{"two_in_one_chunk", {"OK\nOK 8.0\n"}, {"OK", "OK 8.0"}, false},
        ReaderCase{"split_over_chunks", {"O", "K 8", ".0\nER", "R x\n"}, {"OK 8.0", "ERR x"}, false},
        ReaderCase{"carriage_return_dropped", {"OK\r\n\r\n"}, {"OK", ""}, false},
        ReaderCase{"unended_line_waits", {"OK"}, {}, false},
        ReaderCase{"longest_line_kept", {kLongest + "\n"}, {kLongest}, false},
        ReaderCase{"longest_line_with_carriage_return", {kLongest + "\r\n"}, {kLongest}, false},
        ReaderCase{"line_past_the_limit", {"OK\n" + kLongest + "b\nOK\n"}, {"OK"}, true},
        ReaderCase{"unended_line_past_the_limit", {kLongest, "bb", "\nOK\n"}, {}, true},
        ReaderCase{"too_much_unread", {std::string(capacity::LineReader::kMaxPendingBytes + 1, '\n')}, {}, true}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(CapacityAnswer, IsOkOrErrWithItsText) {
  struct Case {
    const char* line;
    std::optional<bool> ok;
    const char* text;
  };
  // OK and ERR are matched with their case and must stand alone or be followed by a space, so
  // "OKAY" is refused. A control character or a byte outside ASCII in the text refuses the whole
  // answer.
  const Case cases[] = {{"OK", true, ""},           {"OK 8.0.0.0", true, "8.0.0.0"}, {"ERR refused", false, "refused"},
                        {"ERR", false, ""},         {"ok", std::nullopt, ""},        {"OKAY", std::nullopt, ""},
                        {"", std::nullopt, ""},     {"OK \x01", std::nullopt, ""},   {"OK \xc3\xa9", std::nullopt, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<capacity::Answer> answer = capacity::ParseAnswer(c.line);
    // Must stop the test on a mismatch, because *c.ok below is read only on the strength of this
    // check.
    ASSERT_EQ(answer.has_value(), c.ok.has_value());
    if (!answer) continue;
    EXPECT_EQ(answer->Ok, *c.ok);
    EXPECT_EQ(answer->Text, c.text);
  }
}

TEST(CapacityVersion, TakesOneToFourShortParts) {
  struct Case {
    const char* text;
    std::optional<capacity::Version> version;
  };
  // Parts left out count as 0, so "7.1" equals 7.1.0.0. A part may have five digits but not six,
  // and an empty part, a fifth part or a suffix refuses the whole text.
  const Case cases[] = {{"8.0.0.0", capacity::Version{8, 0, 0, 0}}, {"7.1", capacity::Version{7, 1, 0, 0}},
                        {"8", capacity::Version{8, 0, 0, 0}},       {"99999.1.2.3", capacity::Version{99999, 1, 2, 3}},
                        {"1.2.3.4.5", std::nullopt},                {"123456", std::nullopt},
                        {"8..0", std::nullopt},                     {".8", std::nullopt},
                        {"8.", std::nullopt},                       {"", std::nullopt},
                        {"8.0-beta", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(capacity::ParseVersion(c.text), c.version);
  }
  // The least version a link accepts compares part by part.
  EXPECT_GT(*capacity::ParseVersion("8.0.0.0"), *capacity::ParseVersion("7.1.0.0"));
  // The second part decides, 0 against 1; the 9 after it no longer matters.
  EXPECT_LT(*capacity::ParseVersion("7.0.9"), *capacity::ParseVersion("7.1"));
}

TEST(CapacityAddress, OnlyLoopbackWithAPort) {
  struct Case {
    const char* text;
    bool anyPort;
    const char* host;  // null: refused
    uint16_t port;
  };
  const Case cases[] = {{"127.0.0.1:9050", false, "127.0.0.1", 9050},
                        {"localhost:1", false, "127.0.0.1", 1},
                        {"127.9.8.7:65535", false, "127.9.8.7", 65535},
                        {"127.0.0.1:0", true, "127.0.0.1", 0},
                        {"127.0.0.1:0", false, nullptr, 0},
                        {"10.0.0.2:9", false, nullptr, 0},
                        {"example.com:80", false, nullptr, 0},
                        {"0.0.0.0:9050", true, nullptr, 0},
                        {"127.0.0.1:65536", false, nullptr, 0},
                        {"127.0.0.256:1", false, nullptr, 0},
                        {"127.1:5", false, nullptr, 0},
                        {"127.0.0.1", false, nullptr, 0},
                        {"127.0.0.1:", false, nullptr, 0},
                        {"127.0.0.1:9x", false, nullptr, 0},
                        {"127.0.0.1.5:9", false, nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<capacity::Address> address = capacity::ParseLoopbackAddress(c.text, c.anyPort);
    ASSERT_EQ(address.has_value(), c.host != nullptr);
    if (!address) continue;
    EXPECT_EQ(address->Host, c.host);
    EXPECT_EQ(address->Port, c.port);
  }
}

}  // namespace
