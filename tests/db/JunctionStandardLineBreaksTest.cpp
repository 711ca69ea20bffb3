// Older junction standard files kept a line break in a description or a
// note as a run of three or more spaces: the file, its groups and its
// standards read such runs back as line breaks, and newer files as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_JunctionStandards.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_junction_standard_line_breaks_test {

namespace {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using testing_support::EngineTest;

constexpr char kFile[] = "JunctionStandardLineBreaksTest";

// Every call passes this helper's own line number to CopyTosChar, not the line of the caller.
void SetText(sChar** text, const char16_t* value) { CopyTosChar(kFile, __LINE__, text, value); }
std::u16string Text(const sChar* text) { return sCharString(text); }

class JunctionStandardLineBreaksTest : public EngineTest {};

TEST_F(JunctionStandardLineBreaksTest, RunsOfSpacesInOlderFilesBecomeLineBreaks) {
  // The three runs sit on both sides of the limit: the run of three and the run of four spaces
  // each become a single \r\n, while the two spaces before "fourth" are too few and stay.
  const std::u16string spaced = u"First   second    third  fourth";
  const std::u16string broken = u"First\r\nsecond\r\nthird  fourth";
  struct Case {
    const char* name;
    int32_t version;
    // Picks the expected text further down. The neighbouring versions 180137 and 180138 pin the
    // switch exactly, so moving the limit by one in either direction fails a case.
    bool converted;
  };
  // Groups file their texts from 180133 on, so every case holds them.
  const Case cases[] = {
      {"the first version with the texts of groups", 180133, true},
      {"the last version with spaces for breaks", 180137, true},
      {"the first version with real breaks", 180138, false},
      {"current", 190010, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Old");
    SetText(&file->Description, spaced.c_str());
    SetText(&file->Notes, spaced.c_str());
    JunctionStandardGroup* group = NewJunctionStandardGroup(file, nullptr, u"Group");
    SetText(&group->Description, spaced.c_str());
    SetText(&group->Notes, spaced.c_str());
    JunctionStandard* standard =
        NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, group, nullptr, nullptr);
    SetText(&standard->Description, spaced.c_str());
    SetText(&standard->Notes, spaced.c_str());
    // A name is not a description: it keeps its spaces.
    SetText(&standard->Name, spaced.c_str());

    // The version has to be set before the write. The read below is never handed c.version.
    BufferWriter out;
    out.writer.DataVersion = c.version;
    ASSERT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
    const std::vector<uint8_t> bytes = out.Finish();
    // The bytes are already held in their own vector, so the source file can go before the read,
    // and the checks see only what came through the stream.
    DropJunctionStandardFile(&file);

    LibraryStandardFile* back = NewJunctionStandardFile(nullptr, u"");
    ByteReader in(bytes, 0);
    ASSERT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, back), 1);
    // When nothing is converted, even the runs of three and four spaces must come back untouched.
    const std::u16string& expected = c.converted ? broken : spaced;
    EXPECT_EQ(Text(back->Description), expected);
    EXPECT_EQ(Text(back->Notes), expected);
    const JunctionStandardGroup* readGroup = nullptr;
    const JunctionStandard* readStandard = nullptr;
    // Groups and standards share this one list, so the StructID decides the cast. Taking
    // everything else for a standard holds because the file was given just one group and one
    // standard.
    for (const void* item = back->Items.Head; item; item = HeaderOf(item)->Next) {
      if (HeaderOf(item)->StructID == kStructIdJunctionStandardGroup)
        readGroup = static_cast<const JunctionStandardGroup*>(item);
      else
        readStandard = static_cast<const JunctionStandard*>(item);
    }
    // Assertions that stop the test, since both pointers are dereferenced next and stay null if
    // the item was not read back.
    ASSERT_NE(readGroup, nullptr);
    ASSERT_NE(readStandard, nullptr);
    EXPECT_EQ(Text(readGroup->Description), expected);
    EXPECT_EQ(Text(readGroup->Notes), expected);
    EXPECT_EQ(Text(readStandard->Description), expected);
    EXPECT_EQ(Text(readStandard->Notes), expected);
    // Compared with the spaced text in every case, so a conversion that also touched names would
    // fail for the older versions.
    EXPECT_EQ(Text(readStandard->Name), spaced);
    DropJunctionStandardFile(&back);
  }
}

}  // namespace

}  // namespace db_junction_standard_line_breaks_test
}  // namespace
