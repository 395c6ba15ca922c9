/*
 * Unpacks archives built byte by byte and checks both the result code and what is left on disk.
 * The codes keep apart an archive that is damaged, cut short or refused for its size from a
 * machine that failed to read or write.
 */
#include <quillora/platform/utility/Zip.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/RawZip.h"

#include <sys/resource.h>
#include <zlib.h>

#include <csignal>

namespace Kestrava::Tests {
namespace {

using Zip::Result;

class Unpacking : public Test {
 protected:
  Unpacking() { std::filesystem::create_directory(nativePath(out)); }
  Result unpack(const std::string& archive) { return Zip::decompressFile(folder.write(L"a.zip", archive), out); }

  // Declared before the output path, whose initializer already uses it.
  TempFolder folder;
  std::wstring out = folder / L"out";
};

TEST_F(Unpacking, WritesPlainFilesAndFolders) {
  // A backslash separates folders too, and two dots inside a name are harmless. The entry marked
  // as a symbolic link becomes a plain file that holds the target as text.
  ASSERT_EQ(unpack(rawZip({{"a.xml", "<a/>"},
                           {"empty/", ""},
                           {"sub\\b..c.txt", "two"},
                           {.name = "link", .content = "/etc/passwd", .unixMode = 0120777}})),
            Result::Unpacked);
  EXPECT_EQ(readFile(out + L"/a.xml"), "<a/>");
  EXPECT_EQ(readFile(out + L"/sub/b..c.txt"), "two");
  EXPECT_TRUE(Filesystem::isDirectory(out + L"/empty"));
  EXPECT_EQ(readFile(out + L"/link"), "/etc/passwd");
}

TEST_F(Unpacking, RefusesAnEntryThatLeavesTheFolderBeforeWritingAnything) {
  const std::string absolute = nativePath(folder / L"x");
  for (const std::string name : {"../x", "..\\x", "a/../../x", "a\\..\\b", "\\x", "C:\\x", absolute.c_str()}) {
    // The good entry comes first, so finding no file afterwards shows that all names are checked
    // before anything is written.
    EXPECT_EQ(unpack(rawZip({{"good", "1"}, {name, "2"}})), Result::Damaged) << name;
    EXPECT_THAT(Filesystem::list(folder.path(), true), ElementsAre(folder / L"a.zip", out)) << name;
  }
}

TEST_F(Unpacking, RefusesDamagedAndOversizedArchives) {
  std::vector<RawZipEntry> many;
  // Runs to one entry more than the limit.
  for (int i = 0; i <= Zip::MaxEntries; ++i) many.push_back({std::to_string(i), ""});
  const std::string sound = rawZip({{"a", "text"}});

  const std::pair<const char*, std::string> archives[] = {
      {"empty", ""},
      {"no archive", "some text that is long enough to be looked at"},
      {"bad checksum", rawZip({{.name = "a", .content = "text", .declaredChecksum = 1}})},
      {"shorter than declared", rawZip({{"a", "text", 9}})},
      {"a file as a folder", rawZip({{"a", "text"}, {"a/b", "text"}})},

  };
  for (const auto& [name, archive] : archives) EXPECT_EQ(unpack(archive), Result::Damaged) << name;
  // The closing record of a zip takes 22 bytes without a comment, so 30 bytes remove it and a part
  // of the directory before it.
  EXPECT_EQ(unpack(sound.substr(0, sound.size() - 30)), Result::CutShort);
  // Each size fits in 32 bits, but together they declare 6 GB. The entries are empty, so the
  // declared sizes alone decide.
  EXPECT_EQ(unpack(rawZip({{"big1", "", 3'000'000'000}, {"big2", "", 3'000'000'000}})), Result::Refused);
  EXPECT_EQ(unpack(rawZip(many)), Result::Refused);
  EXPECT_THAT(Filesystem::list(out, true), ElementsAre(out + L"/a"));
  EXPECT_EQ(Zip::decompressFile(folder / L"missing.zip", out), Result::Damaged);
}

TEST_F(Unpacking, StopsAtTheDeclaredSize) {
  EXPECT_EQ(unpack(rawZip({{"bomb", std::string(60'000, 'x'), 10}})), Result::Damaged);
  EXPECT_LE(Filesystem::fileSize(out + L"/bomb"), 10u);
}

TEST_F(Unpacking, DoesNotBlameTheArchiveForAFailedRead) {
  MemoryFiles host;
  host.files[L"remote.zip"] = rawZip({{"a", "text"}});
  ASSERT_EQ(Zip::decompressFile(L"remote.zip", out), Result::Unpacked);

  // The sound run counts the reads; then each of them fails once, with the count starting again at
  // 0.
  const int readCount = host.reads;
  for (host.failingRead = 0; host.failingRead < readCount; ++host.failingRead) {
    host.reads = 0;
    EXPECT_EQ(Zip::decompressFile(L"remote.zip", out), Result::MachineFailure) << host.failingRead;
  }
}

TEST_F(Unpacking, DoesNotBlameTheArchiveForAFullDisk) {
  const std::wstring archive = folder.write(L"a.zip", rawZip({{"a", std::string(5000, 'x')}}));
  const auto unpackWithoutSpace = [&] {
    const rlimit limit{1000, 1000};
    // Otherwise the signal would end the process at the limit; ignored, it lets the write fail
    // with an error.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::_Exit(static_cast<int>(Zip::decompressFile(archive, out)));
  };
  // Runs in a child process, so the limit of 1000 bytes does not stay with the other tests.
  EXPECT_EXIT(unpackWithoutSpace(), ExitedWithCode(static_cast<int>(Result::MachineFailure)), "");
}

TEST(KnownBuffer, InflatesOnlyToExactlyItsSize) {
  const std::vector<unsigned char> plain(100, 7);
  unsigned char packed[64];
  uLongf packedSize = sizeof packed;
  ASSERT_EQ(compress(packed, &packedSize, plain.data(), plain.size()), Z_OK);

  // One byte too few and one too many must both fail.
  for (const size_t size : {99, 100, 101}) {
    std::vector<unsigned char> target(size);
    EXPECT_EQ(decompress_known_buffer(packed, packedSize, target.data(), size), size == 100);
    EXPECT_EQ(target == plain, size == 100);
  }
}

}  // namespace
}  // namespace Kestrava::Tests
