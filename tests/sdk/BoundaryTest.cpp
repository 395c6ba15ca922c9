/*
 * Drives the SDK's public calls into failures that come from outside it: a file read that fails, a
 * host callback that throws, an archive past the size limit, and a query that finds fewer scans
 * than its project did. The tests write their own input through the fixture and check what the
 * caller gets back. The first one repeats a single long sequence of reading calls, each time with
 * a different read failing, so that sequence has to make its reads in the same order on every run.
 */
#include "tests/support/MemoryFiles.h"
#include "tests/support/Projects.h"
#include "tests/support/RawZip.h"
#include "tests/support/Views.h"

namespace Kestrava::Tests {
namespace {

class Boundary : public ProjectTest {
 protected:
  /// Does all that reads a file, and returns how many steps went well. A step that says so must be right.
  int useEverything() const {
    const Data data = new IPZData(path.c_str());
    if (!data->isOpen()) return 0;
    EXPECT_EQ(data->getScanCount(), 2);

    // Opening counts as the first step. The six calls of step and the two points shown at the end
    // make 1 + 6 + 2 = 9, the total that the caller expects.
    int done = 1;
    const auto step = [&](bool succeeded, auto isRight) {
      // isRight runs only after a success, since a failed call need not have set its outputs. A
      // failure is merely not counted, but a success with a wrong result fails the test.
      EXPECT_TRUE(!succeeded || isRight()) << "step " << done;
      done += succeeded;
    };
    const Query query = data->createQuery();
    if (!query) return done;
    // A pixel that no pick gave, of the point of the second scan, before anything else has looked at that scan.
    const PZIntersectionPixel pixel(0, 0, 0.5, 1, {1, 2, 3}, 0, 0);
    unsigned pixelSegment = 0;
    step(query->GetPointSegmentId(&pixel, &pixelSegment), [&] { return pixelSegment == 7; });

    Points points;
    unsigned count = 0;
    int segment = 0;
    const auto hasBothPoints = [&] { return points->GetPointCount() == 2 && equals(points.positions()[1], {1, 2, 3}); };
    step(data->getPointDataByPointCount(nullptr, 0, points.buffer, 2, nullptr, nullptr, PZAttribute::All, 0, true),
         hasBothPoints);
    step(data->beginPointDataTraversal(nullptr, 0, nullptr, 0) &&
             data->getPointDataTraversal(points.buffer, 9, count, 0),
         hasBothPoints);
    step(data->calcSegmentId(L"b", {1, 2, 3}, segment), [&] { return segment == 7; });
    step(data->getScan(0).GetVoxel(0).ForceGetPoints(9, count), [&] { return count == 1; });
    const std::unique_ptr<char[]> preview(data->createThumbnailPreview(count));
    step(preview != nullptr, [&] { return std::string(preview.get(), count) == "jpeg"; });

    PZUniformView view(5, nullptr);
    query->AddView(&view);
    query->Update(true, -1, nullptr, true);
    // Must hold after a failed read too: a container that cannot be read may not keep the query
    // loading for ever.
    EXPECT_TRUE(query->IsLoadingComplete());
    return done + static_cast<int>(Fill(*query, &view).shown.size());
  }
};

TEST_F(Boundary, AFailedReadAnywhereGivesACodeOrFalse) {
  const std::wstring scans[] = {writeScan(L"a.pzs", L"a"), writeScan(L"b.pzs", L"b")};
  writeProject(path, scanXml("a", "a.pzs") + scanXml("b", "b.pzs"), "<PreviewImage ImageSize='4'/>",
               {{"preview.jpg", "jpeg"}});
  MemoryFiles host;
  for (const std::wstring& file : {scans[0], scans[1], path}) host.files[file] = readFile(file);

  constexpr int AllSteps = 9;
  ASSERT_EQ(useEverything(), AllSteps);
  // The run without a failure sets the range of the loop: with n reads, failingRead goes from 0 to
  // n - 1.
  const int readCount = host.reads;
  for (host.failingRead = 0; host.failingRead < readCount; ++host.failingRead) {
    host.reads = 0;
    const size_t logged = readLog().size();
    // A finer round of refining makes up for a coarser one that failed.
    const bool isNoticed =
        useEverything() < AllSteps || readLog().find("refining a container failed", logged) != std::string::npos;
    EXPECT_TRUE(isNoticed) << "read " << host.failingRead;
  }
}

TEST_F(Boundary, WhatAHostThrowsComesBackAsAFailure) {
  struct Resolver : IPZFilePathResolver {
    PZCode resolvePath(const wchar_t*, const wchar_t*, wchar_t*&) override { throw 1; }
  } resolver;
  EXPECT_EQ(open(scanXml("a", "missing.pzs"), "", &resolver)->getOpenCode(), PZCode::Failed);

  struct Filter : APZAttributeFilter {
    bool checkPoint(const IPZPointAttributes&) const override { throw 2; }
    APZAttributeFilter* clone() const override { return new Filter; }
    APZAttributeFilter* transformFilter(const PZTransform&) const override { return clone(); }
  } filter;
  const Data data = new IPZData(writeScan(L"a.pzs").c_str());
  Points points;
  EXPECT_FALSE(data->getPointDataByPrecision(nullptr, 0, points.buffer, 0, nullptr, &filter, 0, 0, true));

  struct Observer : IPZQueryObserver {
    void Notify(const wchar_t*, void*, float) override { throw 3; }
  } observer;
  PZUniformView view(5, nullptr);
  const Query query = data->createQuery();
  // The observer stays set to the end, so the point shown once the filter is cleared is shown with
  // a throwing observer still in place.
  query->SetObserver(&observer);
  query->AddAttributeFilter(&filter);
  query->AddView(&view);
  query->Update(true, -1, nullptr, true);
  EXPECT_THAT(Fill(*query, &view).shown, IsEmpty());
  query->ClearAttributeFilters();
  EXPECT_THAT(Fill(*query, &view).shown, SizeIs(1));
}

TEST_F(Boundary, AnArchiveOverTheLimitsOpensFromItsBackupButIsNotReplacedByIt) {
  writeProject(folder.write(L"site Support/site.pzp.bk1", ""), "");
  // Each entry declares 3,000,000,000 bytes, which is below 4 GiB (4,294,967,296), but the two
  // together declare 6,000,000,000.
  const std::string huge = rawZip({{"a.xml", "", 3'000'000'000}, {"b.jpg", "", 3'000'000'000}});
  writeFile(path, huge);
  EXPECT_EQ(codeOf(path), PZCode::Ok);
  EXPECT_EQ(readFile(path), huge);
}

TEST_F(Boundary, AQueryThatFindsFewerScansHidesTheRightOnes) {
  struct Resolver : IPZFilePathResolver {
    PZCode resolvePath(const wchar_t*, const wchar_t*, wchar_t*& newPath) override {
      // newPath points into elsewhere, so that string must live and stay unchanged while the
      // project opens.
      newPath = elsewhere.data();
      return PZCode::Ok;
    }
    std::wstring elsewhere;
  } resolver;
  resolver.elsewhere = writeScan(L"moved/a.pzs", L"a");
  writeScan(L"b.pzs", L"b");
  const Data data = open(scanXml("a", "a.pzs") + scanXml("b", "b.pzs"), "", &resolver);
  // Scan 0 is a, which is found only through the resolver. The query below is made without it and
  // so has b as its first scan; hiding by bare index would hide b and leave the extents empty.
  data->setScanVisible(0, false);
  EXPECT_FALSE(Query(data->createQuery())->GetVisibleVoxelExtents().isEmpty());
}

}  // namespace
}  // namespace Kestrava::Tests
