// Known folders under the root, folder listings, file times, exclusive
// creation, the locale's answers and the asctime text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/binaryfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fileversion.h"
#include "platform/folders.h"
#include "platform/locale.h"
#include "platform/module.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/textfile.h"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::U16;

namespace {

TEST(KnownFoldersTest, FoldersLieUnderTheRootAndAreMade) {
  TempDir root;
  platform::SetKnownFolderRoot(root.path().u16string());
  struct Case {
    platform::KnownFolder Folder;
    const char* Path;
  };
  for (const Case& c : {Case{platform::KnownFolder::CommonAppData, "ProgramData"},
                        Case{platform::KnownFolder::RoamingAppData, "AppData/Roaming"},
                        Case{platform::KnownFolder::Documents, "Documents"},
                        Case{platform::KnownFolder::PublicDocuments, "Public/Documents"}}) {
    EXPECT_EQ(platform::KnownFolderPath(c.Folder), U16((root.path() / c.Path).string()));
    EXPECT_TRUE(fs::is_directory(root.path() / c.Path)) << c.Path;
  }
  EXPECT_EQ(platform::ExpandEnvironmentStrings(u"%APPDATA%\\Brindel"),
            U16((root.path() / "AppData/Roaming").string()) + u"\\Brindel");
  // Both names Windows gives the per-machine application data folder.
  EXPECT_EQ(platform::ExpandEnvironmentStrings(u"%PROGRAMDATA%\\Brindel"),
            U16((root.path() / "ProgramData").string()) + u"\\Brindel");
  EXPECT_EQ(platform::ExpandEnvironmentStrings(u"%allusersprofile%"), U16((root.path() / "ProgramData").string()));
  EXPECT_EQ(platform::ExpandEnvironmentStrings(u"%NOT_A_PATHORA_NAME%x"), u"%NOT_A_PATHORA_NAME%x");
  EXPECT_EQ(platform::ExpandEnvironmentStrings(u"100%"), u"100%");
  // One level at a time, as Windows makes folders.
  EXPECT_FALSE(platform::CreateFolder(U16((root.path() / "a/b").string())));
  EXPECT_TRUE(platform::CreateFolder(U16((root.path() / "a").string())));
  EXPECT_FALSE(platform::CreateFolder(U16((root.path() / "a").string())));
  platform::SetKnownFolderRoot(u"");
}

TEST(FolderListingTest, ThreeLetterExtensionsAlsoMatchLongerOnes) {
  TempDir dir;
  for (const char* name : {"Fleet.KTL", "fleet2.ktl", "x.KTLX", "y.KT", "z.KTS", "Fleet.KTL.bak", "KTLX"})
    std::ofstream(dir.path() / name) << name;
  fs::create_directories(dir.path() / "Sub.KTL");
  std::vector<std::string> names;
  for (const platform::FoundFile& found : platform::FindFiles(U16(dir.path().string()), u"*.KTL"))
    names.push_back(platform::Utf16ToUtf8(found.Name) + (found.Folder ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"Fleet.KTL", "Sub.KTL/", "fleet2.ktl", "x.KTLX"}));
  EXPECT_EQ(platform::FindFiles(U16(dir.path().string()), u"*").size(), 8u);
  EXPECT_TRUE(platform::FindFiles(U16((dir.path() / "missing").string()), u"*").empty());
}

// "*" stands for any run of characters, "?" for any one; letters match
// without regard to case.
TEST(FolderListingTest, WildcardsStandForAnyRunOrAnyOneCharacter) {
  TempDir dir;
  for (const char* name : {"Fleet.KTL", "fleet2.ktl", "x.KTLX", "y.KT", "z.KTS", "Fleet.KTL.bak", "KTLX"})
    std::ofstream(dir.path() / name) << name;
  struct Case {
    const char16_t* Pattern;
    std::vector<std::string> Names;
  };
  const Case cases[] = {
      {u"fleet?.KTL", {"fleet2.ktl"}},
      {u"F*.ktl", {"Fleet.KTL", "fleet2.ktl"}},
      {u"Fl?et.*", {"Fleet.KTL", "Fleet.KTL.bak"}},
      {u"*2*", {"fleet2.ktl"}},
      {u"*e*t*", {"Fleet.KTL", "Fleet.KTL.bak", "fleet2.ktl"}},
      {u"*T*S", {"z.KTS"}},
      {u"*X", {"KTLX", "x.KTLX"}},
      {u"Y.kt", {"y.KT"}},
      {u"?", {}},
      {u"Fleet", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const platform::FoundFile& found : platform::FindFiles(U16(dir.path().string()), c.Pattern))
      names.push_back(platform::Utf16ToUtf8(found.Name));
    EXPECT_EQ(names, c.Names) << platform::Utf16ToUtf8(c.Pattern);
  }
}

TEST(FileTimesTest, TimesAreWindowsTicksAndFollowChanges) {
  TempDir dir;
  const fs::path file = dir.path() / "f.txt";
  std::ofstream(file) << "12345";
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(file, when);
  const auto times = platform::GetFileTimes(U16(file.string()));
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->Size, 5u);
  const auto seconds = platform::FileModifiedSeconds(U16(file.string()));
  ASSERT_TRUE(seconds.has_value());
  EXPECT_EQ(times->LastWriteTime / 10000000 - 11644473600ULL, static_cast<uint64_t>(*seconds));
  EXPECT_GE(times->CreationTime, times->LastWriteTime);
  EXPECT_FALSE(platform::GetFileTimes(U16((dir.path() / "none").string())).has_value());
}

TEST(FileTimesTest, TimesBeforeTheFirstTickAreTheFirstTick) {
  // The times need a file system that keeps dates before 1901: tmpfs does.
  char folder[] = "/dev/shm/filetimes.XXXXXX";
  if (!::mkdtemp(folder)) GTEST_SKIP() << "no /dev/shm";
  const std::string file = std::string(folder) + "/f";
  std::ofstream(file) << "x";
  struct Case {
    const char* Name;
    int64_t Seconds;  // since 1970
    uint64_t Ticks;   // 100 ns since 1601
  };
  const Case cases[] = {
      {"1 January 1970", 0, 116444736000000000ULL},
      {"a second after 1 January 1601", -11644473599LL, 10000000ULL},
      {"1 January 1601", -11644473600LL, 0},
      {"a day before 1601", -11644473600LL - 86400, 0},
      {"1 January 1500", -14831769600LL, 0},
  };
  int32_t beforeTheFirstTick = 0;
  for (const Case& c : cases) {
    const struct timespec when[2] = {{static_cast<time_t>(c.Seconds), 0}, {static_cast<time_t>(c.Seconds), 0}};
    struct stat kept {};
    if (::utimensat(AT_FDCWD, file.c_str(), when, 0) != 0 || ::stat(file.c_str(), &kept) != 0 ||
        kept.st_mtime != c.Seconds) {
      continue;  // a file system that cannot keep the date
    }
    if (c.Seconds < -11644473600LL) ++beforeTheFirstTick;
    const auto times = platform::GetFileTimes(U16(file));
    ASSERT_TRUE(times.has_value()) << c.Name;
    EXPECT_EQ(times->LastWriteTime, c.Ticks) << c.Name;
  }
  fs::remove_all(folder);
  // Say so rather than pass when no date before the first tick could be set.
  if (beforeTheFirstTick == 0) GTEST_SKIP() << "the file system keeps no date before 1601";
}

TEST(FileChangesTest, ClosingAFileThatIsNotOpenSucceeds) {
  TempDir dir;
  const std::u16string path = U16((dir.path() / "f.txt").string());
  const std::u16string unopenable = U16((dir.path() / "none" / "f.txt").string());
  {
    platform::BinaryFile never;
    EXPECT_TRUE(never.Close());
    platform::BinaryFile failed = platform::BinaryFile::CreateForWriting(unopenable);
    EXPECT_FALSE(failed.IsOpen());
    EXPECT_TRUE(failed.Close());
    platform::BinaryFile written = platform::BinaryFile::CreateForWriting(path);
    ASSERT_TRUE(written.IsOpen());
    EXPECT_TRUE(written.Write("abc", 3));
    EXPECT_TRUE(written.Close());
    EXPECT_FALSE(written.IsOpen());
    EXPECT_TRUE(written.Close());
  }
  {
    platform::TextFile never;
    EXPECT_TRUE(never.Close());
    platform::TextFile failed = platform::TextFile::OpenForWriting(unopenable, false);
    EXPECT_FALSE(failed.IsOpen());
    EXPECT_TRUE(failed.Close());
    platform::TextFile written = platform::TextFile::OpenForWriting(path, true);
    ASSERT_TRUE(written.IsOpen());
    EXPECT_TRUE(written.WriteAndFlush("de"));
    EXPECT_TRUE(written.Close());
    EXPECT_FALSE(written.IsOpen());
    EXPECT_TRUE(written.Close());
  }
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcde");
}

TEST(FileChangesTest, AWriteTheFileSystemRefusesIsReportedAsFailed) {
  // The process may make files of at most four bytes: the six-byte text gets
  // only part way, so the write must not answer that it was done. The limit
  // and the signal are put back before anything is checked, so that the test's
  // own output is not cut.
  TempDir dir;
  const std::u16string path = U16((dir.path() / "f.txt").string());
  platform::TextFile file = platform::TextFile::OpenForWriting(path, false);
  ASSERT_TRUE(file.IsOpen());
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  rlimit limit{}, before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  limit = before;
  limit.rlim_cur = 4;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  const bool limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  const bool written = limited && file.WriteAndFlush("abcdef");
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  file.Close();
  ASSERT_TRUE(limited);
  EXPECT_FALSE(written);
  // Within the limit the same call succeeds.
  platform::TextFile again = platform::TextFile::OpenForWriting(path, false);
  ASSERT_TRUE(again.IsOpen());
  EXPECT_TRUE(again.WriteAndFlush("abcdef"));
  EXPECT_TRUE(again.Close());
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcdef");
}

TEST(ModuleTest, AnExportIsLookedUpOnlyInAModule) {
  // The platform library itself is a loaded module: "malloc" is no export of
  // its own, and with no module there is nothing to look in, even for a name
  // the process knows.
  const platform::ModuleHandle library =
      platform::ModuleOfAddress(reinterpret_cast<const void*>(&platform::FindExport));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(platform::FindExport(nullptr, "malloc"), nullptr);
  EXPECT_EQ(platform::FindExport(library, nullptr), nullptr);
  EXPECT_EQ(platform::FindExport(nullptr, nullptr), nullptr);
}

TEST(ModuleTest, AModulesFileNameIsItsFullPath) {
  // The main program's handle names the program's own file.
  const platform::ModuleHandle program = ::dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(platform::ModuleFileName(program), U16(fs::read_symlink("/proc/self/exe").string()));
  ::dlclose(program);
  // A library names its file, through its handle or an address in it.
  const std::u16string library = U16(fs::canonical(fs::path(PATHORA_BIN_DIR) / "libpathora_platform.so").string());
  const void* inLibrary = reinterpret_cast<const void*>(&platform::FindExport);
  EXPECT_EQ(platform::ModuleFileName(platform::ModuleOfAddress(inLibrary)), library);
  EXPECT_EQ(platform::ModulePathOfAddress(inLibrary), library);
  EXPECT_EQ(platform::ModuleFileName(nullptr), u"");
  EXPECT_EQ(platform::ModulePathOfAddress(nullptr), u"");
}

TEST(FileChangesTest, ExclusiveCreationCopiesAndReplacement) {
  TempDir dir;
  const std::u16string lock = U16((dir.path() / "lib.KTLLocked").string());
  EXPECT_TRUE(platform::CreateNewFile(lock, "[Data]\r\n"));
  EXPECT_FALSE(platform::CreateNewFile(lock, "other"));
  std::ifstream in(platform::NativePath(lock), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Data]\r\n");
  // The lock file is read by the other users of the library: it is made as
  // any file the program writes (its owner reads and writes it, nobody
  // executes it), with the same permissions as one written the plain way.
  std::ofstream(dir.path() / "plain") << "x";
  const fs::perms made = fs::status(platform::NativePath(lock)).permissions();
  EXPECT_EQ(made, fs::status(dir.path() / "plain").permissions());
  EXPECT_EQ(made & (fs::perms::owner_all | fs::perms::sticky_bit), fs::perms::owner_read | fs::perms::owner_write);

  const std::u16string copy = U16((dir.path() / "copy").string());
  EXPECT_TRUE(platform::CopyFile(lock, copy, true));
  EXPECT_FALSE(platform::CopyFile(lock, copy, true));
  EXPECT_TRUE(platform::CopyFile(lock, copy, false));
  EXPECT_FALSE(platform::CopyFile(U16((dir.path() / "none").string()), copy, false));
  EXPECT_TRUE(platform::ReplaceFile(copy, lock));
  EXPECT_FALSE(fs::exists(platform::NativePath(copy)));
  // Only a file replaces another: a folder stays where it is.
  fs::create_directory(dir.path() / "folder");
  EXPECT_FALSE(platform::ReplaceFile(U16((dir.path() / "folder").string()), U16((dir.path() / "moved").string())));
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
  EXPECT_FALSE(fs::exists(dir.path() / "moved"));
  // Deleting answers true when the file was there and is gone, false when
  // there was none.
  EXPECT_TRUE(platform::DeleteFile(lock));
  EXPECT_FALSE(fs::exists(platform::NativePath(lock)));
  EXPECT_FALSE(platform::DeleteFile(lock));
}

// A data file is read whole, byte for byte (line ends and NULs as they
// stand); a missing file or a folder gives nothing, an empty file no bytes.
TEST(FileReadingTest, AWholeFileIsReadAsItsBytes) {
  TempDir dir;
  const std::string bytes("{\"a\":1}\r\n\0\xFF", 11);
  std::ofstream(dir.path() / "doc.json", std::ios::binary) << bytes;
  std::ofstream(dir.path() / "empty.json", std::ios::binary);
  const std::optional<std::string> read = platform::ReadWholeFile(U16((dir.path() / "doc.json").string()));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, bytes);
  EXPECT_EQ(read->size(), 11u);
  EXPECT_EQ(platform::ReadWholeFile(U16((dir.path() / "empty.json").string())), std::optional<std::string>(""));
  EXPECT_EQ(platform::ReadWholeFile(U16((dir.path() / "none.json").string())), std::nullopt);
  EXPECT_EQ(platform::ReadWholeFile(U16(dir.path().string())), std::nullopt);
}

// A read answers for the bytes it reads: a write refused on a file open only
// for reading fails alone, and the read after it still gives the next bytes.
TEST(FileReadingTest, AWriteRefusedOnAFileOpenForReadingLeavesItsReadsWhole) {
  TempDir dir;
  const fs::path file = dir.path() / "f.bin";
  std::ofstream(file, std::ios::binary) << "abcdef";
  platform::BinaryFile in = platform::BinaryFile::OpenForReading(U16(file.string()));
  ASSERT_TRUE(in.IsOpen());
  char bytes[4] = {};
  ASSERT_EQ(in.Read(bytes, 2), 2);
  EXPECT_EQ(std::string(bytes, 2), "ab");
  EXPECT_FALSE(in.Write("x", 1));
  EXPECT_EQ(in.Read(bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "cdef");
  in.Close();
  std::ifstream again(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "abcdef");
}

// A log is appended to: the file is made on the first line, each later one
// goes at its end; a file that cannot be opened reports failure.
TEST(FileChangesTest, AppendingAddsAtTheEndAndAnUnopenableFileFails) {
  TempDir dir;
  const std::u16string log = U16((dir.path() / "log.csv").string());
  EXPECT_TRUE(platform::AppendToFile(log, "a\r\n"));
  EXPECT_TRUE(platform::AppendToFile(log, "bc"));
  std::ifstream in(platform::NativePath(log), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\r\nbc");
  EXPECT_FALSE(platform::AppendToFile(u"", "x"));
  EXPECT_FALSE(platform::AppendToFile(U16((dir.path() / "missing" / "log.csv").string()), "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// A module's file version is read from the file without loading it: major
// and minor in the high half, build and revision in the low half. A file
// whose header does not describe 64-bit section entries has no record.
TEST(FileVersionTest, ModulesCarryTheirVersionAndADamagedHeaderHasNone) {
  const fs::path bin = PATHORA_BIN_DIR;
  const auto v190 = platform::ReadFileVersion(U16((bin / "fixture_version_19_0.dll").string()));
  ASSERT_TRUE(v190.has_value());
  EXPECT_EQ(v190->MostSignificant, (19u << 16) | 0u);
  EXPECT_EQ(v190->LeastSignificant, (7u << 16) | 0u);
  const auto v191 = platform::ReadFileVersion(U16((bin / "fixture_version_19_1.dll").string()));
  ASSERT_TRUE(v191.has_value());
  EXPECT_EQ(v191->MostSignificant, (19u << 16) | 1u);
  EXPECT_EQ(v191->LeastSignificant, (9u << 16) | 3u);

  TempDir dir;
  EXPECT_FALSE(platform::ReadFileVersion(U16((dir.path() / "none.dll").string())).has_value());
  // The same module with its section-entry size (bytes 58-59 of the header)
  // given as 56 in place of 64.
  const fs::path damaged = dir.path() / "damaged.dll";
  fs::copy_file(bin / "fixture_version_19_0.dll", damaged);
  {
    std::fstream f(damaged, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(58);
    const char size56[2] = {56, 0};
    f.write(size56, 2);
  }
  EXPECT_FALSE(platform::ReadFileVersion(U16(damaged.string())).has_value());
}

// A process id above the largest a Linux system hands out: a save of it
// can only have been killed long ago.
constexpr const char* kGonePid = "4194305";

// The temporary files of a save beside a target carry the saving process's
// id; the next save to the target removes those of processes that no longer
// run (a killed save) and leaves every other file alone.
TEST(FileChangesTest, ASaveBesideATargetRemovesTheTemporariesKilledSavesLeft) {
  TempDir dir;
  const std::string own = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool stale;
  } cases[] = {
      {"~a.dxf." + std::string(kGonePid) + ".Xy12Ab", true},
      {"~a.dxf.4294967296.Xy12Ab", false},                     // no process id
      {"~a.dxf." + own + ".Xy12Ab", false},                    // a save that runs now
      {"~b.dxf." + std::string(kGonePid) + ".Xy12Ab", false},  // another target's
      {"~a.dxf." + std::string(kGonePid) + ".Xy12Abc", false},
      {"~a.dxf." + std::string(kGonePid) + ".Xy12A", false},
      {"~a.dxf.Xy12Ab", false},
      {"~a.dxf.12x4.Xy12Ab", false},
      {"a.dxf." + std::string(kGonePid) + ".Xy12Ab", false},
      {"~a.dxf.bak", false},
      {"a.dxf", false},
  };
  for (const Case& c : cases) std::ofstream(dir.path() / c.name) << "x";
  fs::create_directory(dir.path() / ("~a.dxf." + std::string(kGonePid) + ".Folder"));

  const std::u16string target = U16((dir.path() / "a.dxf").string());
  const std::u16string temporary = platform::CreateTemporaryFileBeside(target);
  ASSERT_FALSE(temporary.empty());
  const std::string made = fs::path(platform::NativePath(temporary)).filename().string();
  EXPECT_EQ(made.rfind("~a.dxf." + own + ".", 0), 0u) << made;
  EXPECT_EQ(made.size(), std::string("~a.dxf." + own + ".123456").size()) << made;
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.stale) << c.name;
  EXPECT_TRUE(fs::is_directory(dir.path() / ("~a.dxf." + std::string(kGonePid) + ".Folder")));

  // Removed on its own too, as the console does for its registry at start;
  // the save's own file stays while its process runs.
  std::ofstream(dir.path() / cases[0].name) << "x";
  EXPECT_EQ(platform::RemoveStaleTemporaryFilesBeside(target), 1);
  EXPECT_FALSE(fs::exists(dir.path() / cases[0].name));
  EXPECT_TRUE(fs::exists(platform::NativePath(temporary)));
  // No target names no folder: nothing is made, nothing removed.
  EXPECT_EQ(platform::CreateTemporaryFileBeside(u""), u"");
  EXPECT_EQ(platform::RemoveStaleTemporaryFilesBeside(u""), 0);
}

// The temporary file of a save becomes the saved file: it has the
// permissions the target has, or those of any new file for a new target.
TEST(FileChangesTest, ATemporaryFileHasThePermissionsOfTheFileItWillReplace) {
  TempDir dir;
  std::ofstream(dir.path() / "plain") << "x";
  const fs::perms plain = fs::status(dir.path() / "plain").permissions();
  std::ofstream(dir.path() / "kept.dxf") << "x";
  fs::permissions(dir.path() / "kept.dxf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct Case {
    const char* Target;
    fs::perms Permissions;
  };
  for (const Case& c : {Case{"new.dxf", plain},
                        Case{"kept.dxf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}}) {
    const std::u16string temporary = platform::CreateTemporaryFileBeside(U16((dir.path() / c.Target).string()));
    ASSERT_FALSE(temporary.empty()) << c.Target;
    EXPECT_EQ(fs::status(platform::NativePath(temporary)).permissions(), c.Permissions) << c.Target;
  }
  // A new file is read and written by its owner, and executed by nobody.
  EXPECT_EQ(plain & (fs::perms::owner_all | fs::perms::sticky_bit), fs::perms::owner_read | fs::perms::owner_write);
}

// A save through a symbolic link keeps the link: its temporary file lies
// beside the file the link names, and that file is the one replaced.
TEST(FileChangesTest, ASaveThroughASymbolicLinkReplacesTheFileItNames) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  std::ofstream(dir.path() / "real" / "a.dxf") << "old";
  fs::create_symlink("real/a.dxf", dir.path() / "link.dxf");
  const std::u16string link = U16((dir.path() / "link.dxf").string());
  const std::u16string temporary = platform::CreateTemporaryFileBeside(link);
  ASSERT_FALSE(temporary.empty());
  const fs::path made(platform::NativePath(temporary));
  EXPECT_EQ(made.parent_path(), dir.path() / "real");
  EXPECT_EQ(made.filename().string().rfind("~a.dxf." + std::to_string(::getpid()) + ".", 0), 0u) << made;
  std::ofstream(made) << "new";
  EXPECT_TRUE(platform::ReplaceFile(temporary, link));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.dxf"));
  std::ifstream in(dir.path() / "real" / "a.dxf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_FALSE(fs::exists(made));

  // A chain of 39 links still names the file; links that go round name
  // nothing, and the path stands for itself.
  for (int i = 1; i <= 39; ++i) {
    fs::create_symlink(i == 39 ? std::string("real/a.dxf") : "chain" + std::to_string(i + 1),
                       dir.path() / ("chain" + std::to_string(i)));
  }
  fs::create_symlink("round2", dir.path() / "round1");
  fs::create_symlink("round1", dir.path() / "round2");
  struct Case {
    const char* Target;
    fs::path Folder;
    std::string Prefix;
  };
  for (const Case& c : {Case{"chain1", dir.path() / "real", "~a.dxf."}, Case{"round1", dir.path(), "~round1."}}) {
    const std::u16string temporary = platform::CreateTemporaryFileBeside(U16((dir.path() / c.Target).string()));
    const fs::path beside(platform::NativePath(temporary));
    EXPECT_EQ(beside.parent_path(), c.Folder) << c.Target;
    EXPECT_EQ(beside.filename().string().rfind(c.Prefix + std::to_string(::getpid()) + ".", 0), 0u) << beside;
  }
}

TEST(LocaleTest, TerritoriesGiveTheCountryCodesOfTheLocale) {
  // Every left-hand-traffic country the engine knows, and a few others.
  struct Case {
    const char16_t* Territory;
    int32_t Code;
  };
  const Case cases[] = {{u"GB", 44},  {u"AU", 61}, {u"HK", 852}, {u"IN", 91}, {u"ID", 62},  {u"IE", 353},
                        {u"JP", 81},  {u"KE", 254}, {u"MO", 853}, {u"MY", 60}, {u"MV", 960}, {u"NZ", 64},
                        {u"PK", 92},  {u"SG", 65}, {u"ZA", 27},  {u"ZW", 263}, {u"TH", 66},  {u"US", 1},
                        {u"ca", 2},   {u"DE", 49}, {u"TR", 90},  {u"MX", 52}, {u"QA", 974}, {u"XX", 0},
                        {u"", 0},
                        // The right-hand-traffic countries it knows: their international dialling codes.
                        {u"BR", 55}, {u"AR", 54}, {u"CL", 56}, {u"CO", 57}, {u"FR", 33}, {u"ES", 34}, {u"IT", 39},
                        {u"NL", 31}, {u"BE", 32}, {u"LU", 352}, {u"CH", 41}, {u"AT", 43}, {u"DK", 45}, {u"SE", 46},
                        {u"NO", 47}, {u"FI", 358}, {u"IS", 354}, {u"PL", 48}, {u"CZ", 420}, {u"SK", 421}, {u"HU", 36},
                        {u"RO", 40}, {u"BG", 359}, {u"GR", 30}, {u"PT", 351}, {u"SI", 386}, {u"HR", 385}, {u"RS", 381},
                        {u"UA", 380}, {u"RU", 7}, {u"IL", 972}, {u"AE", 971}, {u"SA", 966}, {u"EG", 20}, {u"MA", 212},
                        {u"NG", 234}, {u"CN", 86}, {u"TW", 886}, {u"KR", 82}, {u"PH", 63}, {u"VN", 84}};
  for (const Case& c : cases) EXPECT_EQ(platform::CountryCodeOfTerritory(c.Territory), c.Code) << c.Code;
  EXPECT_EQ(platform::TerritoryOfLocaleName(u"en_GB.UTF-8"), u"GB");
  EXPECT_EQ(platform::TerritoryOfLocaleName(u"de_DE@euro"), u"DE");
  EXPECT_EQ(platform::TerritoryOfLocaleName(u"C"), u"");
}

// The process's own locale, through the environment.
class EnvironmentLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::string(value) : std::string("\x01"));
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value == "\x01")
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::vector<std::pair<std::string, std::string>> saved_;
  platform::DefaultServices machine_;
};

TEST_F(EnvironmentLocaleTest, MeasurementAndCountryFollowTheLocaleVariables) {
  std::u16string measure;
  int32_t country = 0;
  ::setenv("LANG", "en_GB.UTF-8", 1);
  ASSERT_TRUE(machine_.LocaleMeasurement(&measure));
  EXPECT_EQ(measure, u"0");
  ASSERT_TRUE(machine_.LocaleCountry(&country));
  EXPECT_EQ(country, 44);

  ::setenv("LC_MEASUREMENT", "en_US.UTF-8", 1);
  ASSERT_TRUE(machine_.LocaleMeasurement(&measure));
  EXPECT_EQ(measure, u"1");
  ASSERT_TRUE(machine_.LocaleCountry(&country));
  EXPECT_EQ(country, 1);

  // The C locale is installed everywhere: its own measurement data answer,
  // metric. As a measurement locale without a territory it leaves the
  // territory of LANG.
  ::setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(machine_.LocaleMeasurement(&measure));
  EXPECT_EQ(measure, u"0");
  ASSERT_TRUE(machine_.LocaleCountry(&country));
  EXPECT_EQ(country, 44);
  ::unsetenv("LANG");
  EXPECT_FALSE(machine_.LocaleCountry(&country));  // no territory at all
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MEASUREMENT");
  ::setenv("LANG", "tlh_QO.UTF-8", 1);
  EXPECT_FALSE(machine_.LocaleCountry(&country));  // a territory the table does not know
}

// A time that is no date (a 13th month, a 32nd day, an hour before
// midnight's) has no text: the lock file then says its time is unknown.
TEST(AsctimeTest, TheCLibrarysFormatWithoutItsLineFeed) {
  EXPECT_EQ(platform::AsctimeText({2026, 12, 12, 9, 5, 3, 7}), u"Sat Dec 12 09:05:03 2026");
  EXPECT_EQ(platform::AsctimeText({2024, 2, 5, 23, 59, 0, 0}), u"Mon Feb  5 23:59:00 2024");
  EXPECT_EQ(platform::AsctimeText({2024, 13, 5, 0, 0, 0, 0}), u"");
  // Each field at the ends of its range, and one past them: a field out of
  // range, or a year of more than four digits, cannot be formatted.
  struct Case {
    platform::SystemTime Time;
    const char16_t* Text;
  };
  for (const Case& c : {Case{{2024, 1, 31, 0, 0, 0, 0}, u"Wed Jan 31 00:00:00 2024"},
                        Case{{2024, 12, 1, 23, 59, 59, 999}, u"Sun Dec  1 23:59:59 2024"},
                        Case{{9999, 12, 31, 23, 59, 59, 0}, u"Fri Dec 31 23:59:59 9999"},
                        Case{{10000, 1, 1, 0, 0, 0, 0}, u""},
                        Case{{2024, 0, 5, 0, 0, 0, 0}, u""},
                        Case{{2024, 1, 0, 0, 0, 0, 0}, u""},
                        Case{{2024, 1, 32, 0, 0, 0, 0}, u""},
                        Case{{2024, 1, 5, -1, 0, 0, 0}, u""},
                        Case{{2024, 1, 5, 24, 0, 0, 0}, u""},
                        Case{{2024, 1, 5, 0, -1, 0, 0}, u""},
                        Case{{2024, 1, 5, 0, 60, 0, 0}, u""},
                        Case{{2024, 1, 5, 0, 0, -1, 0}, u""},
                        Case{{2024, 1, 5, 0, 0, 61, 0}, u""}}) {
    EXPECT_EQ(platform::AsctimeText(c.Time), c.Text) << c.Time.Year << "-" << c.Time.Month << "-" << c.Time.Day << " "
                                                     << c.Time.Hour << ":" << c.Time.Minute << ":" << c.Time.Second;
  }
}

}  // namespace
