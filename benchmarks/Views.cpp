/*
 * Times the loading and moving of a view of the whole hall, and bounds the memory of a long tour
 * through it. The load goals share a helper that makes a new query each time, and compare it with
 * a plain read of as many bytes or with a larger hall. The move and memory goals keep one query,
 * replace its single view and pass its points through a copying visitor.
 */
#include <quillora/platform/engine/storage/ScanFormat.h>
#include <quillora/platform/utility/File.h>

#include "benchmarks/Hall.h"

#include <malloc.h>

#include <cstring>

namespace Kestrava::Bench {
namespace {

// The target stays fixed, so a step sideways also turns the camera slightly.
std::unique_ptr<PZCameraView> viewOfWholeHall(double sideways = 0) {
  return cameraAt({-20 + sideways, -50, 38}, {0, -2, 0});
}

struct Loaded {
  double seconds;
  size_t bytes;
};

Loaded loadWholeHall(IPZData& data) {
  // Otherwise the load would get the pages that the last one freed, and the baseline fresh ones.
  malloc_trim(0);
  const auto view = viewOfWholeHall();
  const PZAutoPtr<APZQuery> query = data.createQuery();
  query->AddView(view.get());
  const double seconds = secondsOf([&] { query->Update(true, -1, nullptr, true); });
  require(query->IsViewComplete(view.get()), "the view is complete");
  return {seconds, query->GetEngineValueA()};
}

/// Copies the points as a renderer would, into memory that has been used before.
struct Copier final : IPZVisiblePointVisitor {
  explicit Copier(size_t capacity) { target.Resize(static_cast<unsigned>(capacity)); }

  void BeginProject() override { size = 0; }
  void EndProject() override {}
  void BeginScan(const PZScanProperties&) override {}
  void EndScan() override {}
  void BeginLeafNode(const PZLeafNodeInfo&) override {}
  void EndLeafNode() override {}
  void ProcessPoints(const void* points, int count) override {
    const size_t bytes = count * sizeof(PZPointTerrestrial);
    // A fill larger than the target starts over at its beginning, and `size` then counts only the
    // bytes since.
    if (size + bytes > target.GetSize()) size = 0;
    std::memcpy(target.GetData() + size, points, bytes);
    size += bytes;
  }

  PZBuffer<std::byte> target;
  size_t size = 0;
};

const Goal viewLoadGoal("view-load", AtMost, 4, [] {
  const auto data = openHall();
  const size_t bytes = loadWholeHall(*data).bytes;
  const auto readOnce = [&, file = FileReader(hallFile())] {
    malloc_trim(0);
    PZBuffer<std::byte> fresh;
    return secondsOf([&] {
      // Resizing inside the timed part charges the read for its fresh memory too.
      fresh.ResizeForOverwrite(static_cast<unsigned>(bytes));
      require(file.read(ScanHeaderSize, fresh.GetData(), bytes), "the file can be read");
    });
  };
  return medianRatio([&] { return loadWholeHall(*data).seconds; }, std::cref(readOnce), 9);
});

const Goal viewScaleGoal("view-scale", AtMost, 2, [] {
  const auto large = openHall(LargeHallPoints), small = openHall();
  return medianRatio([&] { return loadWholeHall(*large).seconds; }, [&] { return loadWholeHall(*small).seconds; }, 9);
});

const Goal viewMoveGoal("view-move", AtMost, 3, [] {
  const std::unique_ptr<PZCameraView> views[] = {viewOfWholeHall(), viewOfWholeHall(0.2)};
  const PZAutoPtr<APZQuery> query = openHall()->createQuery();
  query->AddView(views[0].get());
  // Both views are loaded before the timing. The loop ends on the second, so the first move, at
  // turn 0, goes back to views[0], and every move changes the view.
  for (const auto& view : views) {
    query->ReplaceViewAt(0, view.get());
    query->Update(true, -1, nullptr, true);
  }

  Copier copier(query->GetEngineValueA()), source(query->GetEngineValueA());
  int turn = 0;
  const auto move = [&] {
    IPZView* view = views[turn++ % 2].get();
    query->ReplaceViewAt(0, view);
    query->Update(true, -1, nullptr, false);
    query->FillPointCloudBuffer(view, &copier, -1);
  };
  // Copies as many bytes as the last fill left in `copier.size`, so it needs a move before it.
  const auto copy = [&] { keep(std::memcpy(copier.target.GetData(), source.target.GetData(), copier.size)); };
  return timeRatio(move, copy, 15);
});

// Nothing is subtracted from the peak: of the 384 MiB, the cache may take 256, which leaves 128
// for all else.
const Goal viewMemoryGoal("view-memory", AtMost, 384, [] {
  std::unique_ptr<PZCameraView> view = viewOfWholeHall();
  const PZAutoPtr<APZQuery> query = openHall(LargeHallPoints)->createQuery();
  query->SetLRUCacheSize(256 << 20);
  query->SetDesiredPointCount(8'000'000);
  query->AddView(view.get());

  // Around the hall, then along its floor looking down, where the points are densest.
  Copier copier(4 << 20);
  // Stops 0 to 23 circle at radius 15, facing inward; from stop 24 the radius grows from 4 / 6.0,
  // about 0.67, to 51 / 6.0 = 8.5 at stop 71, facing outward.
  for (int stop = 0; stop < 72; ++stop) {
    const PZVector3d heading(std::cos(stop * 0.5), std::sin(stop * 0.5), 0);
    const PZVector3d eye = HallStation + heading * (stop < 24 ? 15 : (stop - 20) / 6.0) + PZVector3d(0, 0, stop % 3);
    auto next = cameraAt(eye, eye + heading * (stop < 24 ? -9 : 1) + PZVector3d(0, 0, stop % 2 ? -2 : 2));
    query->ReplaceViewAt(0, next.get());
    // The old view is freed only here, after the query has been given the next one.
    view = std::move(next);
    query->Update(true, -1, nullptr, true);
    query->FillPointCloudBuffer(view.get(), &copier, -1);
  }
  require(query->GetEngineValueA() > 200 << 20, "the tour fills the cache");
  return peakResidentMiB();
});

}  // namespace
}  // namespace Kestrava::Bench
