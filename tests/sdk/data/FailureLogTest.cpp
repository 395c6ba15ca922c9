/*
 * Checks what the SDK writes to its log when a call fails: one line that names the file concerned
 * and holds the cause, and a later line with a count if the same cause recurs. The usual path is
 * to prepare damaged or missing input, create a NewLogLines to mark the end of the log, make the
 * call, and pass the marker to expectOneLine. That order matters, because a marker sees only what
 * is appended after its construction. Counts are written when a query or project object ends, so
 * several tests use scopes to look at the log before and after that moment.
 */
#include <quillora/platform/utility/PZLog.h>

#include "tests/support/MemoryFiles.h"
#include "tests/support/Processes.h"
#include "tests/support/Projects.h"
#include "tests/support/RawZip.h"
#include "tests/support/ScanBytes.h"
#include "tests/support/Views.h"

namespace Kestrava::Tests {
namespace {

using namespace std::string_literals;

// Well-formed, with the expected root and an empty scans section, so an archive case that holds it
// fails for what is wrong with the archive and not for its XML.
const std::string EmptyProject = "<Kestrava><Nodes/></Kestrava>";

/// The lines that the log gains while this lives, but for those that name each path that `IPZData` is given.
class NewLogLines {
 public:
  // Reads the log again at each call, so one marker can be asked several times while more lines
  // arrive. The log must not have become shorter than start_, since substr throws for a position
  // past the end.
  std::vector<std::string> get() const {
    std::vector<std::string> lines;
    std::istringstream added(readLog().substr(start_));
    for (std::string line; std::getline(added, line);) {
      if (line.find("IPZData::IPZData:") == std::string::npos) lines.push_back(line);
    }
    return lines;
  }

 private:
  // Length of the log at construction, in bytes. Markers do not affect each other, so two of them
  // may cover the same stretch.
  size_t start_ = readLog().size();
};

/// Cancels as soon as it is asked, or else removes a file and finds nothing.
struct Resolver final : IPZFilePathResolver {
  // With a victim set, Ok is returned while newPath stays untouched, which is how it finds
  // nothing. Being asked twice does no harm, as remove merely answers false for a file that is
  // already gone.
  PZCode resolvePath(const wchar_t*, const wchar_t*, wchar_t*&) override {
    if (victim.empty()) return PZCode::Cancelled;
    std::filesystem::remove(nativePath(victim));
    return PZCode::Ok;
  }
  std::wstring victim;
};

// The helpers write one input file each below the test's folder and return its full path, which
// serves both to open the file and to look for its name in the log.
class FailureLog : public ProjectTest {
 protected:
  std::wstring archive(const std::wstring& name, const std::string& xml) const {
    return writeArchive(folder / name, {{"project.xml", xml}});
  }

  std::wstring project(const std::wstring& name, const std::string& scans) const {
    return writeProject(folder / name, scans);
  }

  /// A scan of the given format, written under `name`.
  std::wstring scanOfVersion(const std::wstring& name, uint32_t format, uint32_t subVersion) const {
    const std::wstring scan = writeScan(name);
    setScanVersion(scan, format, subVersion);
    return scan;
  }

  /// Expects exactly one line, which names `file` and holds each of `causes`.
  static void expectOneLine(const NewLogLines& log, const std::wstring& file, const std::vector<std::string>& causes) {
    const std::vector<std::string> lines = log.get();
    // A fatal failure leaves only this function, so a caller that loops goes on with its next
    // case. It also keeps lines[0] from being read when there is no line.
    ASSERT_EQ(lines.size(), 1u) << PrintToString(lines);
    EXPECT_THAT(lines[0], HasSubstr(nativePath(file).string()));
    for (const std::string& cause : causes) EXPECT_THAT(lines[0], HasSubstr(cause));
  }
};

// Each case opens one input and expects its code and its single line. The good, older and too new
// scans written first also serve the project cases as scans that are found.
TEST_F(FailureLog, EveryOpenButASoundOneTellsWhatToFixInOneLine) {
  std::filesystem::create_directory(nativePath(folder / L"folder.pzp"));
  std::filesystem::create_directory(nativePath(folder / L"folder.pzs"));
  const std::wstring good = writeScan(L"good.pzs");
  // Byte 2000 lies in what the header's checksum covers, so one changed byte makes the header
  // unreadable. The change is made to a copy, and good.pzs stays intact for the projects that
  // refer to it.
  const std::wstring damaged = folder.write(L"damaged.pzs", readFile(good).replace(2000, 1, 1, '!'));
  const std::wstring flat = writeScan(L"flat.pzs");
  // A scale of 0 in y squeezes the scan flat, so its placement has no inverse.
  forgeScan(flat, [](OctreeFileHeader& header, auto&) { header.description.scale = {1, 0, 1}; });
  const std::wstring tooNew = scanOfVersion(L"new.pzs", 4, 0);
  const std::wstring older = scanOfVersion(L"older.pzs", 3, 1);
  // Declares version 1.3.0, readable from minor version 2 on, which gives the 1.3.0 and the 1.2.0
  // in the expected line.
  const std::string newerProject =
      tag("Kestrava", "<Nodes/>" + tag("ProjectMetaData", "",
                                       numbers({{"MajorVersion", 1},
                                                {"MinorVersion", 3},
                                                {"PatchVersion", 0},
                                                {"OldestCompatibleReaderMinorVersion", 2}})));
  const std::string zip = rawZip({{"p.xml", EmptyProject}});
  std::string encrypted = zip, inflatable = zip;
  // The flags are at offset 6 of the local header, which begins the file, and at offset 8 of the
  // central directory's entry, whose signature the search finds. Bit 0 stands for encryption.
  encrypted[6] = encrypted[zip.find("PK\1\2") + 8] = 1;  // the flag of encryption, in both headers
  // The local header takes 30 bytes and the name 5, without the terminator that std::size counts,
  // so byte 35 is the first of the data. 0x07 is binary 111: the last block, of type 3.
  inflatable[30 + std::size("p.xml") - 1] = 0x07;        // a deflate block of the reserved type
  std::string nested = "<Kestrava>";
  // 2000 elements are opened and none is closed, so the depth has to be noticed before the end of
  // the text, where an unclosed element would be the cause instead.
  for (int i = 0; i < 2000; ++i) nested += "<a>";

  using enum PZCode;
  struct Case {
    const char* what;
    std::wstring path;
    PZCode code;
    std::vector<std::string> causes;
    // The file that the line must name when it is not the one opened: a project whose scan is too
    // new is told of under that scan's path.
    std::wstring named = L"";
  };
  const Case cases[] = {
      {"no project", folder / L"gone.pzp", NotAProject, {"does not exist"}},
      {"a folder", folder / L"folder.pzp", NotAProject, {"is a folder"}},
      {"no ZIP", folder.write(L"text.pzp", "plain text"), NotAProject, {"not a ZIP archive"}},
      {"an entry that leaves its folder",
       folder.write(L"up.pzp", rawZip({{"../up.xml", EmptyProject}})),
       NotAProject,
       {"'../up.xml'", "outside"}},
      {"entries past the limit",
       folder.write(L"huge.pzp", rawZip({{"a", "", 3'000'000'000}, {"b", "", 3'000'000'000}})),
       NotAProject,
       {"'b'", "limit of 4 GiB"}},
      {"a checksum",
       folder.write(L"crc.pzp", rawZip({{"p.xml", EmptyProject, {}, 1}})),
       NotAProject,
       {"'p.xml'", "cannot be unpacked: it fails its checksum"}},
      {"a cut archive",
       folder.write(L"cut.pzp", zip.substr(0, zip.size() - 30)),
       NotAProject,
       {"begins as a ZIP archive", "cut short"}},
      {"an encrypted entry", folder.write(L"secret.pzp", encrypted), NotAProject, {"'p.xml'", "is encrypted"}},
      {"damaged compressed data",
       folder.write(L"inflate.pzp", inflatable),
       NotAProject,
       {"'p.xml'", "its compressed data are damaged"}},
      {"no XML", writeArchive(folder / L"txt.pzp", {{"a.txt", EmptyProject}}), NotAProject, {"no .xml file"}},
      {"broken XML",
       archive(L"broken.pzp", "<Kestrava>\n  <Nodes>\n</Kestrava>"),
       NotAProject,
       {"'project.xml'", "line 3, column"}},
      {"broken XML that is rewritten before it is parsed",
       archive(L"placed.pzp",
               "<?xml version='1.0'?>\n\n<Kestrava>\n  <Nodes/>\n  <Color r='1'/><!-- a -- b -->\n</Kestrava>\n"
               "   <Extra a='\n'/>\n"),
       NotAProject,
       {"'project.xml'", "line 7, column 4:"}},
      {"too deep XML", archive(L"deep.pzp", nested), NotAProject, {"nested too deeply"}},
      {"a duplicate attribute",
       archive(L"twice.pzp", "<Kestrava>\n  <Nodes a='1' a='2'/>\n</Kestrava>"),
       NotAProject,
       {"'project.xml'", "line 2, column 18", "attribute 'a' is already specified"}},
      {"a duplicate attribute after a comment that the rewrite mends",
       archive(L"twice after a comment.pzp", "<Kestrava>\n  <!-- a -- b -->\n  <Nodes a='1' a='2'/>\n</Kestrava>"),
       NotAProject,
       {"'project.xml'", "line 3, column 18", "attribute 'a' is already specified"}},
      {"another root", archive(L"other.pzp", "<Other/>"), NotAProject, {"'project.xml'", "\"Kestrava\""}},
      {"too old",
       archive(L"old.pzp", tag("Kestrava", "<Nodes/>", "Version='0.2'")),
       ProjectTooOld,
       {"0.2.0", "1.0.0", "'project.xml'"}},
      {"too new", archive(L"newer.pzp", newerProject), ProjectTooNew, {"1.3.0", "1.2.0", "1.1.1", "'project.xml'"}},
      {"a scene", folder.write(L"scene.pzp", "<QTML/>"), SceneFile, {"scene file"}},
      {"no scans section", archive(L"bare.pzp", "<Kestrava/>"), Failed, {"'project.xml'", "\"Nodes\""}},
      {"a scan that is not there", folder / L"gone.pzs", Failed, {"does not exist"}},
      {"a scan that is a folder", folder / L"folder.pzs", ScanHeaderUnreadable, {"is a folder"}},
      {"a project's scan that is a folder",
       project(L"withfolder.pzp", scanXml("f", "folder.pzs")),
       Ok,
       {"lacks 1 scan file", "folder.pzs (it is a folder, not a file)"}},
      {"another extension", writeScan(L"scan.pzs.bak"), Failed, {".pzp", ".pzs"}},
      {"a short scan", folder.write(L"short.pzs", "KVOCT"), ScanHeaderUnreadable, {"too short", "5 bytes"}},
      {"a damaged header", damaged, ScanHeaderUnreadable, {"header", "checksum"}},
      {"a flat placement", flat, ScanHeaderUnreadable, {"placement", "inverted"}},
      {"an outdated scan", scanOfVersion(L"outdated.pzs", 2, 2), ScanOutdated, {"2.2", "3.2"}},
      {"an older scan", scanOfVersion(L"alone.pzs", 3, 1), OkOlderScanFormat, {"older"}},
      {"a project's scan too new",
       project(L"withnew.pzp", scanXml("new", "new.pzs")),
       ScanTooNew,
       {"4.0", "3.2"},
       tooNew},
      {"a project's missing scans",
       project(L"missing.pzp", scanXml("a", "a.pzs") + scanXml("g", "good.pzs") + scanXml("b", "X:\\b.pzs")),
       Ok,
       {"lacks 2 scan files", "a.pzs", "X:\\\\b.pzs"}},
      {"a project's older scan",
       project(L"withold.pzp", scanXml("o", "older.pzs")),
       OkOlderScanFormat,
       {"older format", nativePath(older).string()}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const NewLogLines log;
    // The temporary Data ends with this statement, so anything written while the project closes
    // counts towards the one line too.
    EXPECT_EQ(Data(new IPZData(test.path.c_str()))->getOpenCode(), test.code);
    expectOneLine(log, test.named.empty() ? test.path : test.named, test.causes);
  }

  const NewLogLines log;
  // Its victim is still empty, so it cancels when it is asked for a.pzs, which does not exist.
  Resolver resolver;
  const std::wstring cancelled = project(L"cancelled.pzp", scanXml("a", "a.pzs"));
  EXPECT_EQ(Data(new IPZData(cancelled.c_str(), &resolver))->getOpenCode(), Cancelled);
  expectOneLine(log, cancelled, {"cancelled"});

  const NewLogLines robbed;
  // The project's first scan exists when the opening begins. The missing a.pzs makes the SDK ask
  // the resolver, which then removes that first scan. Neither scan is left, and the code is
  // ScanFilesMissing, whereas the project above that kept one scan of three opened with Ok.
  resolver.victim = writeScan(L"victim.pzs");
  const std::wstring vanished = project(L"robbed.pzp", scanXml("v", "victim.pzs") + scanXml("a", "a.pzs"));
  EXPECT_EQ(Data(new IPZData(vanished.c_str(), &resolver))->getOpenCode(), ScanFilesMissing);
  expectOneLine(robbed, vanished, {"a.pzs", "vanished", nativePath(resolver.victim).string()});

  const NewLogLines hosted;
  const std::wstring elsewhere = folder / L"elsewhere.pzp";
  {
    // The protocol is in place only for the opening and holds no file, so the project cannot be
    // found through it. The line has to mention the protocol, since a look at the disk would not
    // explain the failure.
    const MemoryFiles host;
    EXPECT_EQ(Data(new IPZData(elsewhere.c_str()))->getOpenCode(), NotAProject);
  }
  expectOneLine(hosted, elsewhere, {"host's file protocol"});

  // Each view state has a status for each scan and region, more of them than a count once allowed, and they are sound.
  std::string layers, viewStates;
  // One scan and 2999 regions make 3000 statuses for a view state, and 700 view states make
  // 2,100,000 in all. Only the record of the last one, index 699, is asked for.
  for (int i = 0; i < 2999; ++i) layers += layerXml(std::to_string(i), i + 1, true, {});
  for (int i = 0; i < 700; ++i) viewStates += "<ViewState/>";
  const std::wstring crowded = writeProject(folder / L"crowded.pzp", scanXml("g", "good.pzs"),
                                            segmentListXml(layers) + tag("ViewStates", viewStates));
  const NewLogLines crowd;
  const Data crowdedData = new IPZData(crowded.c_str());
  EXPECT_EQ(crowdedData->getOpenCode(), Ok);
  EXPECT_TRUE(crowdedData->getViewStateInfo(699)->scanStatus[0].status);
  EXPECT_THAT(crowd.get(), IsEmpty());

  const NewLogLines sound;
  EXPECT_TRUE(Data(new IPZData(project(L"sound.pzp", scanXml("g", "good.pzs")).c_str()))->isOpen());
  EXPECT_THAT(sound.get(), IsEmpty());
}

// A view state's record holds a status of a kilobyte for each scan and region, and the records of the process share a
// budget of 256 MiB for them.
TEST_F(FailureLog, ARecordPastTheBudgetOfViewStatesIsRefusedWithOneLineUntilOthersEnd) {
  // There are more view states than the budget can hold. Views 0 and 301 are empty, and view i
  // between them hides the region at index i - 1.
  constexpr int RegionCount = 1000, HidingCount = 300;
  constexpr size_t Budget = size_t{256} << 20;
  std::string layers, views = "<ViewState/>";
  for (int i = 0; i < RegionCount; ++i) layers += layerXml(std::to_string(i), i + 1, true, {});
  for (int i = 0; i < HidingCount; ++i) {
    views += tag("ViewState", tag("Regions", "<Status ID='id-" + std::to_string(i) + "' Visible='0'/>"));
  }
  views += "<ViewState/>";
  const std::wstring file = writeProject(folder / L"views.pzp", "", segmentListXml(layers) + tag("ViewStates", views));
  // At 1024 bytes a status, one record needs 1,024,000 bytes, and 268,435,456 / 1,024,000 gives
  // 262. Views 0 to 261 then get records, views 262 to 300 are refused, and view 301 succeeds
  // because it needs no statuses of its own.
  const int lastView = HidingCount + 1, fitting = static_cast<int>(Budget / (RegionCount * sizeof(PZStatus)));

  const NewLogLines log;
  const Data data = new IPZData(file.c_str());
  std::vector<const PZViewStateInfo*> records;
  // Read only by the check that builds with a sanitizer leave out, hence the attribute.
  [[maybe_unused]] const size_t growth = peakGrowthOf([&] {
    for (int i = 0; i <= lastView; ++i) records.push_back(data->getViewStateInfo(i));
  });
  for (int i = 0; i <= lastView; ++i) {
    // The last has no entry, as the first, and shares its statuses.
    ASSERT_EQ(records[i] != nullptr, i < fitting || i == lastView) << i;
    // Refused views left a null pointer in records, so the pointer is tested before it is
    // followed.
    if (records[i] && i > 0 && i < lastView) {
      ASSERT_FALSE(records[i]->regionStatus[i - 1].status) << i;
    }
  }
  EXPECT_TRUE(records[lastView]->regionStatus[RegionCount - 1].status);
  // The line names the first view that was refused, number fitting. The refusals after it have the
  // same cause and add no line while the project is open.
  expectOneLine(log, file, {"view state " + std::to_string(fitting), "256 MiB", "1000 regions"});
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The peak may pass the budget by 64 MiB, 320 MiB in all, for what the calls allocate besides
  // the statuses.
  EXPECT_LE(growth, Budget + (size_t{64} << 20));
#endif

  // Those of another project share the budget, and are given once the records that took it end.
  const Data other = new IPZData(file.c_str());
  EXPECT_FALSE(other->getViewStateInfo(HidingCount));
  // Ends the records of data and so gives their part of the budget back. The pointers in records
  // must not be followed from here on.
  EXPECT_TRUE(data->triggerUpdateWorld());
  ASSERT_TRUE(other->getViewStateInfo(HidingCount));
  EXPECT_FALSE(other->getViewStateInfo(HidingCount)->regionStatus[HidingCount - 1].status);
  // A refusal is not final: once there is room, data gets new records as well, here for view 299.
  EXPECT_TRUE(data->getViewStateInfo(HidingCount - 1));
}

TEST_F(FailureLog, NoTextFromAFileOrAPathCanAddALine) {
  // Looks like a complete line of the log, so a raw line break in front of it would let it pass
  // for one.
  const std::string forged = "2026-01-01T00:00:00Z opening /site/hall.pzp failed: forged";
  // No such file is written. Failing to open it is enough to bring the name into the log.
  const std::wstring newlines = folder / L"a\nb\nc\nd\ne.pzs";
  // In the first case &#10; is an XML character reference, so the path that the SDK gets holds a
  // real line break, which has to come out as a backslash and an n. The entry's name is cut short
  // as well, so that the forged text stops after "/site".
  const struct {
    const char* what;
    std::wstring path;
    std::vector<std::string> shown;
  } cases[] = {
      {"a scan path",
       project(L"path.pzp", scanXml("a", "gone.pzs&#10;" + forged)),
       {"gone.pzs\\n2026-01-01T00:00:00Z opening"}},
      {"an entry's name",
       folder.write(L"entry.pzp", rawZip({{"../a\n" + forged, EmptyProject}})),
       {"'../a\\n2026-01-01T00:00:00Z opening /site...'"}},
      {"a file name", newlines, {"a\\nb\\nc\\nd\\ne.pzs"}},
      {"a terminal's controls", folder / L"\x1b[2J\x1b[1;1H.pzs", {"\\x1b[2J\\x1b[1;1H.pzs"}},
  };
  for (const auto& [what, path, shown] : cases) {
    SCOPED_TRACE(what);
    // Counts from here include the constructor's line, which NewLogLines leaves out. That is why
    // one opening gives one line in log but two line breaks after start.
    const size_t start = readLog().size();
    const NewLogLines log;
    Data(new IPZData(path.c_str()));
    const std::vector<std::string> lines = log.get();
    ASSERT_EQ(lines.size(), 1u) << PrintToString(lines);
    for (const std::string& text : shown) EXPECT_THAT(lines[0], HasSubstr(text));
    // The constructor's line too, which names the path as the host gave it.
    EXPECT_EQ(std::ranges::count(readLog().substr(start), '\n'), 2);
  }
}

TEST_F(FailureLog, AFullLogIsKeptBesideTheNextOne) {
  const std::wstring log = PZStringUtils::string2WString(Brimvale::Utility::PZLog::getLogFile()->getPath().native());
  // Keeps what the log holds and adds lines of 100 bytes until at most 100 bytes are left below
  // MaxBytes. The file stays under the limit itself, and it is the next opening that has to begin
  // a new one.
  std::string full = readLog() + "2026-01-01T00:00:00Z opening /site/hall.pzp failed: it does not exist\n";
  while (full.size() + 100 < Brimvale::Utility::PZLog::MaxBytes) full += std::string(99, '.') + '\n';
  // Nothing may have been logged so far, in which case the folder is not there yet.
  std::filesystem::create_directories(nativePath(log).parent_path());
  writeFile(log, full);

  const std::wstring gone = folder / L"gone.pzp";
  Data(new IPZData(gone.c_str()));
  EXPECT_EQ(readFile(log + L".1"), full);
  // The new log holds just the two lines of this opening. A NewLogLines would not do here, as its
  // start would lie past the end of the shorter file.
  const std::string next = readLog();
  EXPECT_EQ(std::ranges::count(next, '\n'), 2) << next;
  EXPECT_THAT(next, HasSubstr("opening " + nativePath(gone).string() + " failed: it does not exist"));
}

TEST_F(FailureLog, AFalseAnswerOfARequestATraversalAFitOrACommitSaysWhyInOneLine) {
  const std::wstring kept = Cloud::random(400, {{0, 0, 0}, {2, 2, 2}}).write(folder / L"kept.pzs");
  const std::wstring gone = Cloud::random(2000, {{0, 0, 0}, {20, 2, 2}}).write(folder / L"gone.pzs");
  const std::wstring site = project(L"gone scans.pzp", scanXml("kept", "kept.pzs") + scanXml("gone", "gone.pzs"));
  const Data data = new IPZData(site.c_str());
  ASSERT_EQ(data->getScanCount(), 2);
  const Query query = data->createQuery();
  ASSERT_TRUE(query);
  // Removed after the project and its query were opened, so the calls below fail while reading and
  // not while opening. The other scan stays readable, and calls limited to onlyKept succeed.
  std::filesystem::remove(nativePath(gone));
  // No such project is written, so this object is never open.
  const Data failed = new IPZData((folder / L"none.pzp").c_str());

  const wchar_t* nobody[] = {L"nobody"};
  const wchar_t* onlyKept[] = {L"kept"};
  Points keptPoints;
  // All 400 points, spread through a cube of 2 m, for the plane fit that must refuse a volume. The
  // buffers two and linePoints serve the other refused fits.
  ASSERT_TRUE(data->getPointDataByPrecision(onlyKept, 1, keptPoints.buffer, 0, nullptr, nullptr, 0, 0, true));
  IPZPointDataBuffer* buffer = nullptr;
  unsigned long long count = 0;
  unsigned delivered = 0;
  PZVector3d point, normal;
  PZBuffer<PZVector3d> inliers;
  Points two;
  ASSERT_TRUE(data->getPointDataByPointCount(onlyKept, 1, two.buffer, 2, nullptr, nullptr, 0, 0, true));
  Cloud line;
  // The points run from x = 0 to x = 3.99, with y going back and forth by 1 mm. Their standard
  // deviation along x is 0.01 * sqrt((400 * 400 - 1) / 12) = 1.1547, the 1.155 m that the line has
  // to give.
  for (int i = 0; i < 400; ++i) line.add({i * 0.01, 0.001 * (i % 2), 0});
  const Data lineData = new IPZData(line.write(folder / L"line.pzs").c_str());
  Points linePoints;
  ASSERT_TRUE(lineData->getPointDataByPrecision(nullptr, 0, linePoints.buffer, 0, nullptr, nullptr, 0, 0, true));
  // Runs a traversal to its end. The loop stops at a false answer or at a true one without points,
  // and answered tells which it was. endPointDataTraversal stands first in the result so that it
  // runs after a failure too and takes the buffer back.
  const auto traverse = [&](const wchar_t** names, int nameCount) {
    bool answered = data->beginPointDataTraversal(names, nameCount, nullptr, 0);
    while ((answered = data->getPointDataTraversal(buffer, 1000, delivered, 0)) && delivered > 0) continue;
    return data->endPointDataTraversal(buffer) && answered;
  };

  // Each call runs later, in the loop, and must answer false. The third member is the file that
  // the line has to name: the scan's own file when reading it failed, otherwise the project. A
  // refused fit is told of under the project of its query, even where the points, as in
  // linePoints, come from another one.
  const std::tuple<const char*, std::function<bool()>, std::wstring, std::vector<std::string>> cases[] = {
      {"a request",
       [&] { return data->getPointDataByPrecision(nullptr, 0, buffer, 0, nullptr, nullptr, 0, 0, true); },
       gone,
       {"does not exist"}},
      {"a count",
       [&] { return data->getPointCountByPrecision(nullptr, 0, 0, count, nullptr, nullptr); },
       gone,
       {"does not exist"}},
      {"a request for no scan",
       [&] { return data->getPointDataByPercentage(nobody, 1, buffer, 100, nullptr, nullptr, 0, 0, true); },
       site,
       {"'nobody'"}},
      {"a request of what did not open",
       [&] { return failed->getPointDataByPrecision(nullptr, 0, buffer, 0, nullptr, nullptr, 0, 0, true); },
       folder / L"none.pzp",
       {"not open"}},
      {"a traversal", [&] { return traverse(nullptr, 0); }, gone, {"does not exist"}},
      {"a traversal of no scan", [&] { return traverse(nobody, 1); }, site, {"'nobody'"}},
      {"a fit of too few points",
       [&] { return query->FitPlane(two.buffer, &point.x, &normal.x, inliers, 1, 0); },
       site,
       {"2 points are too few"}},
      {"a fit of points in a cube",
       [&] { return query->FitOrPropagatePlane(keptPoints.buffer, &point, &point.x, &normal.x, inliers, 0.001, 0); },
       site,
       {"a quarter of the 400 points", "fill a volume", "in their thinnest direction"}},
      {"a fit of points along a line",
       [&] { return query->FitPlane(linePoints.buffer, &point.x, &normal.x, inliers, 1, 0); },
       site,
       {"a quarter of the 400 points", "along a line", "1.155 m along it"}},
      {"a fit in an empty segment",
       [&] { return query->FitPlaneInSegment(L"kept", 5, nullptr, &point.x, &normal.x, inliers, 0, 1, 0); },
       site,
       {"segment 5 of the scan 'kept' holds no point"}},
      {"a fit in no segment",
       [&] { return query->FitPlaneInSegment(L"kept", -1, nullptr, &point.x, &normal.x, inliers, 0, 1, 0); },
       site,
       {"segment -1"}},
      {"a fit in no scan",
       [&] { return query->FitPlaneInSegment(L"nobody", 1, nullptr, &point.x, &normal.x, inliers, 0, 1, 0); },
       site,
       {"'nobody'"}},
  };
  for (const auto& [what, call, file, causes] : cases) {
    SCOPED_TRACE(what);
    const NewLogLines log;
    EXPECT_FALSE(call());
    expectOneLine(log, file, causes);
  }
  // No failed call may leave the caller with a buffer to give back.
  EXPECT_EQ(buffer, nullptr);

  // A request answers true whatever its density, so one that is not a number is told of, with what it gave.
  Points given;
  // Each call returns how many points it gave or counted, so that what the line claims can be
  // compared with what was done.
  const std::tuple<const char*, std::function<unsigned long long()>, std::string> notANumber[] = {
      {"a precision",
       [&] {
         EXPECT_TRUE(data->getPointDataByPrecision(onlyKept, 1, given.buffer, NAN, nullptr, nullptr, 0, 0, true));
         return given->GetPointCount();
       },
       "precision is not a number, and gives every point"},
      {"a percentage",
       [&] {
         EXPECT_TRUE(data->getPointDataByPercentage(onlyKept, 1, given.buffer, NAN, nullptr, nullptr, 0, 0, true));
         return given->GetPointCount();
       },
       "percentage is not a number, and gives no point"},
      {"a count",
       [&] {
         EXPECT_TRUE(data->getPointCountByPrecision(onlyKept, 1, NAN, count, nullptr, nullptr));
         return count;
       },
       "precision is not a number, and gives every point"},
  };
  for (const auto& [what, call, cause] : notANumber) {
    SCOPED_TRACE(what);
    const NewLogLines log;
    // The expected number follows from the wording of the cause: "gives every point" stands for
    // the 400 points of kept, "gives no point" for 0.
    EXPECT_EQ(call(), cause.find("every") != std::string::npos ? 400u : 0u);
    expectOneLine(log, site, {cause});
  }
  const NewLogLines traversed;
  ASSERT_TRUE(data->beginPointDataTraversal(onlyKept, 1, nullptr, 0));
  // Portions of at most 150 points need at least three rounds to reach 400, and an empty one ends
  // the loop. NAN is passed with each of them and still gives one line.
  unsigned total = 0;
  while (data->getPointDataTraversal(buffer, 150, delivered, NAN) && delivered > 0) total += delivered;
  EXPECT_TRUE(data->endPointDataTraversal(buffer));
  EXPECT_EQ(total, 400u);
  expectOneLine(traversed, site, {"precision is not a number, and gives every point"});

  // An update cannot answer false, but it is told of each scan that it cannot read, once.
  PZUniformView everything(31, this);
  // The query was made while both scans existed and still wants both. The points of the missing
  // one stretch over 20 m and so over several containers, which have to share one line.
  query->AddView(&everything);
  const NewLogLines log;
  query->Update(true, -1, nullptr, true);
  expectOneLine(log, gone, {"does not exist"});
}

TEST_F(FailureLog, ATargetCoordinateSystemThatIsRefusedSaysWhy) {
  // This scan names its own coordinate system, so its refusals come from the key or the target.
  // The unplaced scan names none, and for it even a good target is refused.
  Cloud placed{.settings = {.translation = {700'000, 5'400'000, 0}, .coordinateSystem = L"EPSG:25832"}};
  placed.add({1, 2, 3});
  const std::wstring utm = placed.write(folder / L"utm.pzs"), unplaced = writeScan(L"unplaced.pzs");
  const Data utmData = new IPZData(utm.c_str()), unplacedData = new IPZData(unplaced.c_str());
  const Query utmQuery = utmData->createQuery(), unplacedQuery = unplacedData->createQuery();

  // The member query refers to one of the two queries above, which have to outlive this array.
  const struct {
    const Query& query;
    const wchar_t* key;
    const wchar_t* name;
    std::wstring file;
    std::vector<std::string> causes;
  } cases[] = {
      {utmQuery, L"Name", L"EPSG:4326", utm, {"the target 'EPSG:4326' gives angles, not lengths"}},
      {utmQuery, L"Name", L"nonsense", utm, {"the target 'nonsense' is not a known coordinate system"}},
      {utmQuery, L"Name", nullptr, utm, {"no name is given"}},
      {utmQuery, L"Code", L"EPSG:4647", utm, {"the key 'Code' is none", "\"Name\""}},
      {unplacedQuery, L"Name", L"EPSG:4647", unplaced, {"does not say in which coordinate system"}},
  };
  for (const auto& [query, key, name, file, causes] : cases) {
    // One case passes a null name, from which no path can be made.
    SCOPED_TRACE(name ? nativePath(name).string() : "null");
    const NewLogLines log;
    EXPECT_EQ(query->SetTargetCoordinateSystem(key, name), PZCode::Failed);
    expectOneLine(log, file, causes);
  }
  const NewLogLines log;
  // The target that was refused with the wrong key, and again for the unplaced scan, is accepted
  // here and leaves no line.
  EXPECT_EQ(utmQuery->SetTargetCoordinateSystemString(L"EPSG:4647"), PZCode::Ok);
  EXPECT_THAT(log.get(), IsEmpty());
}

TEST_F(FailureLog, AScanThatIsNotWrittenNamesItsFileAndWhy) {
  // A folder takes the name of the scan to be written, so the target exists but is no file that
  // could be replaced.
  std::filesystem::create_directory(nativePath(folder / L"taken.pzs"));
  Cloud sound;
  sound.add({1, 2, 3});
  // Keeps the sound point beside the infinite one, so a single point that is not finite is enough
  // to refuse the whole cloud.
  Cloud infinite = sound;
  infinite.add({INFINITY, 0, 0});
  // Root may write anywhere, so a folder without permission shows nothing here; its errno takes the same way.
  const std::tuple<const char*, const Cloud&, std::wstring, std::vector<std::string>> cases[] = {
      {"no folder", sound, folder / L"gone/a.pzs", {"no file can be made in", "No such file or directory"}},
      {"a folder", sound, folder / L"taken.pzs", {"it is not a plain file"}},
      {"a point", infinite, folder / L"infinite.pzs", {"not finite"}},
  };
  for (const auto& [what, cloud, path, causes] : cases) {
    SCOPED_TRACE(what);
    const NewLogLines log;
    // The code is Failed in all three cases, so only the line tells the causes apart. It must name
    // the path that was asked for, whether or not anything lies there.
    EXPECT_EQ(cloud.builder().write(path.c_str()), PZCode::Failed);
    expectOneLine(log, path, causes);
  }
}

TEST_F(FailureLog, ACauseThatRecursIsWrittenOnceAndCountedWhenItsQueryEnds) {
  // Three containers in a row, each with a damaged point.
  const std::wstring scan = Cloud::random(3000, {{0, 0, 0}, {12.2, 2, 2}}).write(folder / L"damaged.pzs");
  std::vector<ContainerEntry> entries;
  // Serves only to read the container directory: the callback copies the entries and changes none
  // of them.
  forgeScan(scan, [&](auto&, auto& directory) { entries.assign(directory.begin(), directory.end()); });
  ASSERT_EQ(entries.size(), 3u);
  std::string bytes = readFile(scan);
  for (const ContainerEntry& entry : entries) {
    // Flips one bit in the first byte of the container's last point, which starts pointCount() - 1
    // records after the container's offset.
    bytes[entry.offset + (entry.pointCount() - 1) * sizeof(PZPointTerrestrial)] ^= 0x08;
  }
  writeFile(scan, bytes);

  const Data data = new IPZData(scan.c_str());
  PZUniformView everything(31, this);
  // Both markers start at the same place. This one is read while the query lives, the other after
  // it has ended.
  const NewLogLines log;
  const NewLogLines all;
  {
    const Query query = data->createQuery();
    query->AddView(&everything);
    // A host replaces a view with itself when its camera moves, and each frame culls again.
    for (int frame = 0; frame < 100; ++frame) {
      query->Update(true, -1, nullptr, true);
      query->ReplaceView(&everything, &everything);
    }
    // A hundred frames over three damaged containers have given one line so far. The number of
    // repeats is written only when the query ends.
    expectOneLine(log, scan, {"refining a container failed", "its points are damaged"});
  }
  const std::vector<std::string> lines = all.get();
  ASSERT_EQ(lines.size(), 2u) << PrintToString(lines);
  // The line with the count repeats the first from " refining" to its end. What stands before that
  // may differ.
  EXPECT_THAT(lines[1], HasSubstr(lines[0].substr(lines[0].find(" refining"))));
  // Each cull tries each container in every round that wants its points.
  const std::string containers = " (3 containers, ";
  const size_t open = lines[1].rfind(containers);
  ASSERT_NE(open, std::string::npos) << lines[1];
  // Checks that nothing follows the count: the text from " times in all)" onwards must be exactly
  // that.
  EXPECT_EQ(lines[1].substr(lines[1].find(" times in all)", open)), " times in all)");
  const int tries = std::stoi(lines[1].substr(open + containers.size()));
  // One try for each of 3 containers in each of 100 frames makes 300. A further round tries all
  // three again in each frame, so two rounds make 600, and the total stays a multiple of 300.
  EXPECT_TRUE(tries >= 300 && tries % 300 == 0) << tries;
}

TEST_F(FailureLog, AVoxelOfAScanWhoseFileWentIsToldOfOnce) {
  const std::wstring scan = Cloud::random(3000, {{0, 0, 0}, {12.2, 2, 2}}).write(folder / L"gone.pzs");
  const NewLogLines log;
  {
    const Data data = new IPZData(scan.c_str());
    // The number of voxels is still known after the file is gone, but getting a voxel fails and
    // gives one equal to a default PZVoxel.
    std::filesystem::remove(nativePath(scan));
    const PZScan handle = data->getScan(0);
    ASSERT_EQ(handle.GetVoxelCount(), 3);
    // Two rounds over 3 voxels make the 6 failures that the second line counts.
    for (int round = 0; round < 2; ++round) {
      for (int index = 0; index < handle.GetVoxelCount(); ++index) EXPECT_EQ(handle.GetVoxel(index), PZVoxel());
    }
    // While data lives there is just the first line. The count follows when data ends with this
    // scope.
    expectOneLine(log, scan, {"PZScan::GetVoxel failed", "does not exist"});
  }
  const std::vector<std::string> lines = log.get();
  ASSERT_EQ(lines.size(), 2u) << PrintToString(lines);
  EXPECT_THAT(lines[1], EndsWith(" (6 times in all)"));
}

TEST_F(FailureLog, ATraversalSaysWhatItCouldNotDo) {
  const std::wstring scan = writeScan(L"scan.pzs");
  const Data data = new IPZData(scan.c_str());
  IPZPointDataBuffer* buffer = nullptr;
  // Starts at 99, so that the 0 expected below can only have come from the call.
  unsigned delivered = 99;

  const NewLogLines unbegun;
  // Without a traversal, a portion answers true and gives no point, which is also how a finished
  // traversal answers. Only the log tells the two apart, and three portions in a row write one
  // line.
  for (int portion = 0; portion < 3; ++portion) {
    EXPECT_TRUE(data->getPointDataTraversal(buffer, 10, delivered, 0)) << "as before, with no point";
    EXPECT_EQ(delivered, 0u);
  }
  expectOneLine(unbegun, scan, {"a portion of a traversal", "gives no point: no traversal has begun"});

  const wchar_t* nobody[] = {L"nobody"};
  const NewLogLines refused;
  EXPECT_FALSE(data->beginPointDataTraversal(nobody, 1, nullptr, 0));
  expectOneLine(refused, scan, {"beginning a traversal on ", "'nobody'"});
  // Ending is allowed after a beginning that was refused, and leaves the buffer null.
  data->endPointDataTraversal(buffer);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(FailureLog, AResolverThatNamesAWrongFileIsToldAndOpeningAgainRepeatsNoLine) {
  const std::wstring good = writeScan(L"good.pzs", L"g");
  const std::wstring damaged = writeScan(L"damaged.pzs", L"d");
  // Damages the header, so the cause to expect is that the file does not open as a scan, and not
  // that its id is the wrong one.
  writeFile(damaged, readFile(damaged).replace(2000, 1, 1, '!'));
  const std::wstring site =
      project(L"site.pzp", scanXml("a", "a.pzs") + scanXml("b", "b.pzs") + scanXml("g", "good.pzs"));
  // Names the same file for each scan that it is asked about, so a.pzs and b.pzs both get a wrong
  // one. newPath points into path, which must not change while a project opens.
  struct : IPZFilePathResolver {
    PZCode resolvePath(const wchar_t*, const wchar_t*, wchar_t*& newPath) override {
      newPath = path.data();
      return PZCode::Ok;
    }
    std::wstring path;
  } resolver;

  // The causes built on this end with a comma, because the line goes on after what it says of
  // a.pzs.
  const std::string missing =
      "lacks 2 scan files that lie neither where it says nor beside it, nor where the host "
      "looked: a.pzs, b.pzs; the host's resolver named ";
  const struct {
    std::wstring named;
    std::vector<std::string> causes;
    // How many lines one opening writes. The damaged scan adds a line of its own ahead of the
    // project's.
    size_t lineCount;
  } cases[] = {
      {good, {missing + nativePath(good).string() + " for a.pzs (its scan id is 'g', not 'a'), "}, 1},
      {damaged, {missing + nativePath(damaged).string() + " for a.pzs (it does not open as a scan), "}, 2},
  };
  for (const auto& [named, causes, lineCount] : cases) {
    SCOPED_TRACE(nativePath(named).string());
    resolver.path = named;
    const NewLogLines log;
    std::vector<std::string> opened;
    {
      const Data data = new IPZData(site.c_str(), &resolver);
      ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
      // The lines of the first opening. The log must still hold exactly these after the four
      // queries below have opened the project again.
      opened = log.get();
      ASSERT_EQ(opened.size(), lineCount) << PrintToString(opened);
      for (const std::string& cause : causes) EXPECT_THAT(opened.back(), HasSubstr(cause));
      if (lineCount == 2) {
        EXPECT_THAT(opened[0], HasSubstr("its header is damaged"));
      }

      // Each query opens the project again, with the resolver or without it.
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(Query(data->createQuery(true, &resolver)));
      EXPECT_TRUE(Query(data->createQuery()));
      EXPECT_EQ(log.get(), opened);
    }
    const std::vector<std::string> lines = log.get();
    // When data ends, each line that recurred is written once more with its count, so 1 line
    // becomes 2, and 2 become 4.
    ASSERT_EQ(lines.size(), 2 * lineCount) << PrintToString(lines);
    EXPECT_THAT(lines.back(), EndsWith(" times in all)"));
  }
}

TEST_F(FailureLog, AScanThatMayNotBeReadIsMissingAndTheLineSaysWhy) {
  namespace fs = std::filesystem;
  const std::wstring shut = writeScan(L"shut.pzs", L"shut");
  writeScan(L"locked/inside.pzs", L"inside");
  writeScan(L"good.pzs", L"good");
  const std::wstring site = project(
      L"site.pzp", scanXml("shut", "shut.pzs") + scanXml("inside", "locked/inside.pzs") + scanXml("good", "good.pzs"));
  // The file itself is closed to everyone, while the other scan lies in a folder that only its
  // owner may enter. The two are refused at different places, yet both must give the same reason.
  fs::permissions(nativePath(shut), fs::perms::none);
  fs::permissions(nativePath(folder / L"locked"), fs::perms::owner_all);

  // The user that opens the project may enter its folder, and write to the log and the temporary folder.
  const fs::path log = PZLog::getLogFile()->getPath();
  // Makes sure that the log exists, because permissions cannot be set on a missing file. The
  // message comes before the marker and so is not counted.
  PZLog::getLogFile()->addMessage(L"before a spare user opens a project");
  const std::pair<fs::path, fs::perms> grants[] = {{nativePath(folder.path()), fs::perms::others_exec},
                                                   {log.parent_path().parent_path(), fs::perms::others_exec},
                                                   {log.parent_path(), fs::perms::others_exec},
                                                   {log, fs::perms::others_write},
                                                   {nativePath(scratch.path()), fs::perms::others_all}};
  for (const auto& [path, perms] : grants) fs::permissions(path, perms, fs::perm_options::add);

  // Created before the user changes, because the marker reads the log, and the grants add only the
  // right to write it.
  const NewLogLines lines;
  constexpr uid_t Nobody = 65534;
  const uid_t user = geteuid();
  const gid_t group = getegid();
  // Root is not held back by permission bits, so a test run by root opens the project as another
  // user. The group changes first, because a process that has given up root may no longer change
  // it. On the way back the user is restored first for the same reason.
  ASSERT_EQ(setegid(user == 0 ? Nobody : group), 0);
  ASSERT_EQ(seteuid(user == 0 ? Nobody : user), 0);
  // The results are stored here and judged after the user is restored, since a fatal check in
  // between would leave the function under the wrong user. The project also ends inside the block,
  // so what it logs then is written as that user.
  PZCode code = PZCode::Failed;
  int scanCount = 0;
  bool hasInvalidScans = false;
  {
    const Data data = new IPZData(site.c_str());
    code = data->getOpenCode();
    scanCount = data->getScanCount();
    hasInvalidScans = data->hasInvalidScans();
  }
  ASSERT_EQ(seteuid(user), 0);
  ASSERT_EQ(setegid(group), 0);
  for (const auto& [path, perms] : grants) fs::permissions(path, perms, fs::perm_options::remove);
  // Takes away the folder named after that user's number, if there is one. remove_all accepts a
  // path that does not exist.
  fs::remove_all(nativePath(scratch / (L"quillora-" + std::to_wstring(Nobody))));

  EXPECT_EQ(code, PZCode::Ok);
  EXPECT_EQ(scanCount, 1);
  EXPECT_TRUE(hasInvalidScans);
  const std::string why = " (it may not be read: ask for permission to read it)";
  expectOneLine(lines, site, {"lacks 2 scan files", "shut.pzs" + why, "inside.pzs" + why});
}

TEST_F(FailureLog, ACommitSaysWhyItAnswersFalseAndNothingWhenItRemovedEveryPoint) {
  const std::wstring scan = Cloud::random(900, {{0, 0, 0}, {12.2, 4, 4}}).write(folder / L"edited.pzs");
  const Data data = new IPZData(scan.c_str());
  // The query ends when the lambda returns, and the collection goes on without it. The caller owns
  // the collection.
  const auto collect = [&] {
    return std::unique_ptr<IPZPointCollection>(
        PZAutoPtr<APZQuery>(data->createQuery())->CreatePointCollection(nullptr, 1));
  };

  // Marks each point of the scan as removed. The commit then leaves no point behind, which counts
  // as a success and not as a failure to be logged.
  const auto emptied = collect();
  while (emptied->MoveNext()) emptied->GetCurrentPoint()->SetFiltered(true);
  const NewLogLines allRemoved;
  EXPECT_TRUE(emptied->Commit()) << "every edit is written";
  EXPECT_TRUE(emptied->IsDone());
  EXPECT_THAT(allRemoved.get(), IsEmpty());

  // The first part emptied the scan, so it is written anew. The file again.pzs stays beside it,
  // and the parts below start from a copy of it.
  writeFile(scan, readFile(Cloud::random(900, {{0, 0, 0}, {12.2, 4, 4}}).write(folder / L"again.pzs")));
  const Data again = new IPZData(scan.c_str());
  const auto points =
      std::unique_ptr<IPZPointCollection>(PZAutoPtr<APZQuery>(again->createQuery())->CreatePointCollection(nullptr, 1));
  ASSERT_TRUE(points->MoveNext());
  points->GetCurrentPoint()->SetColor({1, 2, 3, 4});
  // Removed after the edit, so that the failure comes at the commit. A single point was changed,
  // which makes 1 container.
  std::filesystem::remove(nativePath(scan));
  const NewLogLines unwritten;
  EXPECT_FALSE(points->Commit());
  expectOneLine(
      unwritten, scan,
      {"the edits of 1 container were not written", "cannot be opened for writing: No such file or directory"});

  // A container whose changes and removals both fail to be written counts once.
  writeFile(scan, readFile(folder / L"again.pzs"));
  const Data fourth = new IPZData(scan.c_str());
  const auto both = std::unique_ptr<IPZPointCollection>(
      PZAutoPtr<APZQuery>(fourth->createQuery())->CreatePointCollection(nullptr, 1));
  // The first two points lie in the same container. One is recoloured and the other removed, so
  // both kinds of edit fail there while the count stays at 1.
  ASSERT_TRUE(both->MoveNext());
  both->GetCurrentPoint()->SetColor({1, 2, 3, 4});
  ASSERT_TRUE(both->MoveNext());
  both->GetCurrentPoint()->SetFiltered(true);
  // An optional, so that the protocol can be put in place after the scan was opened and taken away
  // by reset before the next part works on the disk again. The right side of the assignment is
  // evaluated first, so the scan's bytes are still read without the protocol.
  std::optional<MemoryFiles> protocol;
  protocol.emplace().files[scan] = readFile(scan);
  while (both->MoveNext()) continue;
  const NewLogLines bothUnwritten;
  EXPECT_FALSE(both->Commit());
  expectOneLine(bothUnwritten, scan, {"the edits of 1 container were not written", "host's file protocol"});
  protocol.reset();

  // Marks are applied at the commit, each container's in turn, and every one of them fails for the same cause.
  writeFile(scan, readFile(folder / L"again.pzs"));
  const Data third = new IPZData(scan.c_str());
  const auto marked =
      std::unique_ptr<IPZPointCollection>(PZAutoPtr<APZQuery>(third->createQuery())->CreatePointCollection(nullptr, 1));
  std::set<unsigned long long> containers;
  // Marks every second point, so each container loses some points and keeps others. A point's id
  // divided by MaxContainerPoints gives the number of its container.
  for (bool odd = false; marked->MoveNext(); odd = !odd) {
    if (odd) marked->GetCurrentPoint()->SetFiltered(true);
    containers.insert(marked->GetCurrentId() / MaxContainerPoints);
  }
  ASSERT_EQ(containers.size(), 3u) << "12.2 m in cubes of 4.096 m";
  std::filesystem::remove(nativePath(scan));
  const NewLogLines allUnwritten;
  EXPECT_FALSE(marked->Commit());
  // Three containers that fail for one cause are gathered into a single line that gives their
  // number.
  expectOneLine(allUnwritten, scan, {"the edits of 3 containers were not written", "cannot be opened for writing"});
}

TEST_F(FailureLog, AQueryThatCannotOpenTheProjectAgainSaysSoInItsLine) {
  writeScan(L"a.pzs", L"a");
  const Data data = open(scanXml("a", "a.pzs"));
  ASSERT_TRUE(data->isOpen());
  // The project is open already, and only its file is overwritten. createQuery meets the damage
  // because it opens the project again.
  for (const std::string& damage : {std::string("not an archive"), std::string()}) {
    SCOPED_TRACE(damage);
    writeFile(path, damage);
    const NewLogLines log;
    EXPECT_FALSE(Query(data->createQuery()));
    const std::vector<std::string> lines = log.get();
    ASSERT_THAT(lines, Not(IsEmpty()));
    // Opening the file again may log a cause of its own first, so only the last line has to name
    // createQuery and the path.
    EXPECT_THAT(lines.back(), AllOf(HasSubstr("IPZData::createQuery failed"), HasSubstr(nativePath(path).string())));
  }
}

}  // namespace
}  // namespace Kestrava::Tests
