#include <quillora/platform/utility/HugePageHeap.h>

#include "tests/site/Hall.h"
#include "tests/support/Processes.h"
#include "tests/support/Views.h"

namespace Kestrava::Tests {
namespace {

// Queries tour one scan under small limits, so that each cache keeps loading and evicting. The free room between the
// blocks that a cache keeps is counted by none, and held 34 MiB here beyond what the caches said, at every stop and
// after the views had turned away. Now each cache's heap keeps about a mebibyte of it. The queries live all along, so
// a slab that empties is soon taken again, and the pool of empty slabs holds little until the caches are freed.
TEST(CacheAccount, TheProcessHoldsLittleMoreThanTheCachesCount) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr int Queries = 6, Stops = 30;
  constexpr ptrdiff_t Bound = 16 << 20;
  const TempFolder folder;
  const std::wstring path = folder / L"hall.pzs";
  const PZVector3d station(1, 2, 1.6);
  Site::HallScan(station, 6'000'000).builder().write(path.c_str());

  std::vector<Data> data;
  std::vector<Query> queries;
  for (int q = 0; q < Queries; ++q) {
    data.push_back(new IPZData(path.c_str()));
    queries.push_back(data.back()->createQuery());
    queries.back()->SetLRUCacheSize(24 << 20);
  }
  const auto start = static_cast<ptrdiff_t>(residentBytes());
  const auto excess = [&] {
    ptrdiff_t counted = 0;
    for (const Query& query : queries) counted += static_cast<ptrdiff_t>(query->GetEngineValueA());
    return static_cast<ptrdiff_t>(residentBytes()) - start - counted;
  };

  std::vector<std::unique_ptr<PZCameraView>> views(Queries);
  const auto lookFrom = [&](int q, const PZVector3d& eye, const PZVector3d& heading) {
    auto next =
        std::make_unique<PZCameraView>(lookAt(eye, eye + heading, {0, 0, 1}),
                                       PZProjection::perspective(1, 16.0 / 9, 0.1, 100), 1920, 1080, 1, nullptr);
    if (views[q]) {
      queries[q]->ReplaceViewAt(0, next.get());
    } else {
      queries[q]->AddView(next.get());
    }
    views[q] = std::move(next);
    queries[q]->Update(true, -1, nullptr, true);
  };
  ptrdiff_t worst = 0;
  for (int stop = 0; stop < Stops; ++stop) {
    for (int q = 0; q < Queries; ++q) {
      const double angle = stop * 0.5 + q;
      const PZVector3d heading(std::cos(angle), std::sin(angle), 0);
      lookFrom(q, station + heading * (stop % 3 * 5.0), heading);
    }
    worst = std::max(worst, excess());
  }
  uint64_t counted = 0;
  for (const Query& query : queries) counted += query->GetEngineValueA();
  EXPECT_GT(counted, uint64_t{Queries} * (16 << 20)) << "the tour fills the caches";
  EXPECT_LE(worst, Bound) << (worst >> 20) << " MiB held beyond the count";

  for (int q = 0; q < Queries; ++q) lookFrom(q, station + PZVector3d(0, 0, 500), {0, 0, 1});
  EXPECT_LE(excess(), Bound) << "once the views have turned away";
  for (const Query& query : queries) query->FreeLRUCache();
  EXPECT_LE(excess(), Bound + static_cast<ptrdiff_t>(HugePageHeap::MostPooled)) << "once the caches are freed";
  for (int q = 0; q < Queries; ++q) queries[q]->RemoveView(views[q].get());
}

}  // namespace
}  // namespace Kestrava::Tests
