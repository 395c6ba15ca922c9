/*
 * Checks that the log keeps each message on one line, cuts long text, moves full files aside and
 * counts repeated failures. The tests of PZLog write to a file of their own in a temporary folder
 * and read it back. Those of RepeatedFailures go through the shared log, so they note its size
 * first and look only at what follows, or at its last lines. The counts are written when the
 * RepeatedFailures object is destroyed, which is why it lives in an inner scope that ends before
 * the log is read.
 */
#include <quillora/platform/utility/Escapes.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include "tests/support/Processes.h"
#include "tests/support/Testing.h"

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

namespace Kestrava::Tests {
namespace {

using Brimvale::Utility::escapeControls;
using Brimvale::Utility::excerpt;
using Brimvale::Utility::PZLog;
using Brimvale::Utility::RepeatedFailures;
using Brimvale::Utility::PZStringUtils::string2WString;
using namespace std::string_literals;

std::string inQuotes(std::string_view text) { return std::string(1, '\'').append(text).append(1, '\''); }

std::string repeated(std::string_view text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// The line feeds are dropped, and a last line without one still counts.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(Log, WritesEachMessageAsOneLineThatNoTextCanForge) {
  const TempFolder folder;
  PZLog log(nativePath(folder / L"log"));
  // Each message stands beside the bytes expected in the file. A backslash is doubled, so that the
  // two characters \n in a message can be told from a real line feed.
  const std::tuple<std::wstring, std::string> cases[] = {
      {L"a\n2026-01-01T00:00:00Z opened x", "a\\n2026-01-01T00:00:00Z opened x"},
      {L"cr\r tab\t bell\a escape\x1b[2J", "cr\\r tab\\t bell\\x07 escape\\x1b[2J"},
      {L"null\0byte"s, "null\\x00byte"},
      {L"delete\x7f next\x85 csi\x9b", "delete\\x7f next\\u0085 csi\\u009b"},
      {L"separator\u2028paragraph\u2029 reversed\u202e", "separator\\u2028paragraph\\u2029 reversed\\u202e"},
      {L"Straße X:\\scans\\north.pzs \U0001F600", "Straße X:\\\\scans\\\\north.pzs \U0001F600"},
      {L"a line feed\n and the text \\n", "a line feed\\n and the text \\\\n"},
      {L"marks \u200e\u200f\u061c", "marks \\u200e\\u200f\\u061c"},
      {L"trailing\n", "trailing\\n"},
  };
  for (const auto& [message, shown] : cases) {
    // The file grows with each message, so only what was added after this size is compared. The
    // log stays open meanwhile, so a message must reach the file before addMessage returns.
    const size_t start = readFile(folder / L"log").size();
    // With false the line has no time or process in front, so it can be compared whole.
    log.addMessage(message, false);
    EXPECT_EQ(readFile(folder / L"log").substr(start), shown + "\n");
  }

  // Bytes that are not UTF-8 come from file names, and survive the wide text as themselves.
  const size_t start = readFile(folder / L"log").size();
  log.addMessage(string2WString("bad \xff\xc0\xaf end"), false);
  EXPECT_EQ(readFile(folder / L"log").substr(start), "bad \\xff\\xc0\\xaf end\n");

  // Escaping doubles the 10000 line feeds to 20000 bytes, which is past the limit of a line.
  log.addMessage(std::wstring(10000, L'\n'));
  const std::vector<std::string> lines = linesOf(readFile(folder / L"log"));
  // Nine cases, the line of broken bytes and the long one make 11 lines; a line feed that got
  // through would add more.
  EXPECT_EQ(lines.size(), std::size(cases) + 2);
  // Cut before an escape, so a byte or so short of the limit.
  EXPECT_THAT(lines.back().size() + 1, AllOf(Le(PZLog::MaxLineBytes), Gt(PZLog::MaxLineBytes - 4)));
  EXPECT_THAT(lines.back(), EndsWith("\\n\\n..."));
}

TEST(Log, QuotesTextCutAfterFortyBytesOfItsEscapes) {
  // The 40 bytes are counted after escaping, and no escape or character is split. After 39 letters
  // neither a line feed, two bytes as an escape, nor é, two bytes in UTF-8, still fits. An escape
  // character takes four bytes, so ten of the twenty are shown.
  const std::tuple<std::string, std::string> cases[] = {
      {"project.xml", inQuotes("project.xml")},
      {"a\nb", inQuotes("a\\nb")},
      {repeated("x", 40), inQuotes(repeated("x", 40))},
      {repeated("x", 41), inQuotes(repeated("x", 40).append("..."))},
      {repeated("x", 39).append("\n"), inQuotes(repeated("x", 39).append("..."))},
      {repeated("x", 39).append("é"), inQuotes(repeated("x", 39).append("..."))},
      {repeated("\x1b", 20), inQuotes(repeated("\\x1b", 10).append("..."))},
  };
  // As the log shows it, which escapes the excerpt once.
  for (const auto& [text, shown] : cases) EXPECT_EQ(escapeControls(excerpt(text)), shown) << text;
  EXPECT_EQ(escapeControls(excerpt(std::wstring_view(L"entry\n2026 forged"))), "'entry\\n2026 forged'");
}

TEST(Log, KeepsTheLastFullFileAndEveryLineOfWritersInSeveralProcesses) {
  const TempFolder folder;
  const std::wstring path = folder / L"log";
  // Must be gone at the end: its text has no numbers in front, so the parsing below would fail on
  // it.
  writeFile(path + L".1", "an older rotation\n");
  constexpr int Writers = 4, LinesEach = 400;
  // Has no spaces, so the %s below reads it as one word, and a line torn by another writer no
  // longer matches it.
  const std::string filler(1000, '.');

  std::vector<pid_t> children;
  for (int writer = 0; writer < Writers; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Opened after the fork, so each writer has a log of its own on the same path.
      PZLog log(nativePath(path));
      for (int i = 0; i < LinesEach; ++i) {
        log.addMessage(string2WString(std::to_string(writer) + " " + std::to_string(i) + " " + filler), false);
      }
      // Leaves without running the exit handlers and destructors that were inherited from the test
      // program. The lines must therefore be in the file already, since the log is not closed
      // either.
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
  }

  // 1.6 MB in all is more than one file holds and less than two, so it was moved aside once.
  const std::string older = readFile(path + L".1"), newer = readFile(path);
  // The file that was moved aside must have been full to within about one line, so it was not
  // moved too early.
  EXPECT_GE(older.size() + 1001, PZLog::MaxBytes);
  EXPECT_LE(newer.size(), PZLog::MaxBytes);
  std::set<std::pair<int, int>> seen;
  for (const std::string& line : linesOf(older + newer)) {
    int writer = -1, i = -1;
    char rest[1024] = {};
    // Reads at most 1023 characters, which leaves room for the terminating null in the buffer of
    // 1024.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %1023s", &writer, &i, rest), 3) << line;
    EXPECT_EQ(rest, filler) << line;
    // No line may come twice; together with the count of 1600 below, this shows that none was lost
    // when the files were switched.
    EXPECT_TRUE(seen.emplace(writer, i).second) << line;
  }
  EXPECT_EQ(seen.size(), size_t{Writers * LinesEach});
}

TEST(Log, WritesARepeatedFailureOnceAndItsCountAtTheEnd) {
  const size_t start = readLog().size();
  {
    RepeatedFailures failures;
    for (int i = 0; i < 300; ++i) {
      // The result tells whether the failure was written. The two causes alternate, so a
      // comparison with just the previous failure would write all 600.
      EXPECT_EQ(failures.logFailure("refining", "container 3 is damaged"), i == 0);
      EXPECT_EQ(failures.logFailure("refining", "container 4 is damaged"), i == 0);
    }
    // Happens once, so it gets no line with a count at the end.
    EXPECT_TRUE(failures.logFailure("refining", "container 5 is damaged"));
  }
  std::vector<std::string> lines = linesOf(readLog().substr(start));
  // Cuts off the time and the process, which end with the first "] ".
  for (std::string& line : lines) line = line.substr(line.find("] ") + 2);
  EXPECT_THAT(lines,
              UnorderedElementsAre("refining failed: container 3 is damaged", "refining failed: container 4 is damaged",
                                   "refining failed: container 5 is damaged",
                                   "refining failed: container 3 is damaged (300 times in all)",
                                   "refining failed: container 4 is damaged (300 times in all)"));
}

TEST(Log, NamesTheProcessOfEachLine) {
  const TempFolder folder;
  PZLog log(nativePath(folder / L"log"));
  log.addMessage(L"parent");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The log was opened by the parent, so the process number must be found out when a line is
    // written and not when the log is opened.
    log.addMessage(L"child");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::vector<std::string> lines = linesOf(readFile(folder / L"log"));
  ASSERT_EQ(lines.size(), 2u);
  const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z quillora-tests";
  EXPECT_THAT(lines[0], MatchesRegex(stamp + "\\[" + std::to_string(getpid()) + "\\] parent"));
  EXPECT_THAT(lines[1], MatchesRegex(stamp + "\\[" + std::to_string(child) + "\\] child"));
}

TEST(Log, CountsTheContainersOfACauseInOneLine) {
  const size_t start = readLog().size();
  {
    RepeatedFailures failures;
    for (int round = 0; round < 50; ++round) {
      for (uint64_t container = 0; container < 15; ++container) {
        // The containers share one cause, so only the first of the 50 times 15 failures is
        // written, and the end reports 15 containers and 750 times.
        EXPECT_EQ(failures.logFailure("refining a container", "/a.pzs: its points are damaged", container),
                  round == 0 && container == 0);
      }
    }
    // Container 7 has failed before, but in another file, which makes this a cause of its own.
    failures.logFailure("refining a container", "/b.pzs: its points are damaged", 7);
  }
  std::vector<std::string> lines = linesOf(readLog().substr(start));
  for (std::string& line : lines) line = line.substr(line.find("] ") + 2);
  EXPECT_THAT(lines,
              UnorderedElementsAre(
                  "refining a container failed: /a.pzs: its points are damaged",
                  "refining a container failed: /b.pzs: its points are damaged",
                  "refining a container failed: /a.pzs: its points are damaged (15 containers, 750 times in all)"));
}

TEST(Log, KeepsNoMoreOfALongCauseThanTheLogShowsAndEndsItWithItsCount) {
  {
    // Not used under the sanitizers, whose own memory would distort the measurement.
    [[maybe_unused]] const size_t before = residentBytes();
    RepeatedFailures failures;
    for (int i = 0; i < 256; ++i) {
      // The number stands in front so that the causes still differ once they are cut. Kept whole,
      // the 256 causes would take 256 MiB.
      const std::string cause = std::to_string(i) + std::string(1 << 20, '.');
      failures.logFailure("reading", cause);
      // The second failure gives each cause a count of 2, and so a line at the end.
      failures.logFailure("reading", cause);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The larger value is taken first, since the unsigned difference would wrap around if the
    // process had shrunk.
    EXPECT_LE(std::max(residentBytes(), before) - before, size_t{16} << 20) << "each cause is a MiB";
#endif
  }
  // The lines fill more than a log, which has been moved aside meanwhile.
  const std::vector<std::string> lines = linesOf(readLog());
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) ASSERT_LE(line.size() + 1, PZLog::MaxLineBytes);
  // The count comes after the cut, so a long cause does not push it out of the line.
  EXPECT_THAT(lines.back(), EndsWith("... (2 times in all)"));
}

TEST(Log, CountsTheFailuresPastThoseItRemembers) {
  const size_t start = readLog().size();
  {
    RepeatedFailures failures;
    for (int i = 0; i < 300; ++i) failures.logFailure("refining", "container " + std::to_string(i) + " is damaged");
  }
  const std::vector<std::string> lines = linesOf(readLog().substr(start));
  // The first 256 causes are written and remembered. The other 44 of the 300 share the one closing
  // line, and no cause came twice, so there are no lines with counts.
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_THAT(lines[255], EndsWith("container 255 is damaged"));
  EXPECT_THAT(lines.back(), EndsWith("44 more failures were not written, since so many others came before them"));
}

}  // namespace
}  // namespace Kestrava::Tests
