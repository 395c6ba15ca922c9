/*
 * Checks what queries promise when several threads, clones and callbacks are at work at once.
 * Queries made by cloning share one engine state until a real change detaches one of them, so the
 * tests compare what each proxy then sees, flags and reports. Much of the rest is about lifetime:
 * observers, loggers and views belong to the test, and a query must be dropped, or told to let go
 * of them, before they are destroyed. Latches and semaphores force the critical interleavings
 * where possible, and many rounds look for the others.
 */
#include <quillora/platform/engine/cloud/PointCache.h>

#include "tests/site/ProjectXml.h"
#include "tests/support/Views.h"

#include <latch>
#include <mutex>
#include <random>
#include <semaphore>
#include <thread>

namespace Kestrava::Tests {
namespace {

TEST(WorkerThread, LosesNoStartAndSetsItsFlagBeforeItWaits) {
  struct Worker : APZWorkerThread {
    // Stops here and not in the base class, because the task uses this class's semaphores and
    // counter, which are gone by the time a base destructor runs.
    ~Worker() override { Stop(true); }
    void Task() override {
      entered.release();
      // The first run stays inside the task until the test lets it go, so that the second Start
      // meets a running worker. The second run ends only when it sees the stop flag.
      if (++runs == 1) return mayLeave.acquire();
      while (!std::atomic_ref(const_cast<bool&>(StopRequested()))) std::this_thread::yield();
    }
    std::counting_semaphore<> entered{0}, mayLeave{0};
    int runs = 0;
  } worker;

  EXPECT_TRUE(worker.Start());
  worker.entered.acquire();
  // False, as the worker is already running, but the request is kept: the second entered.acquire()
  // below returns only if the task runs again.
  EXPECT_FALSE(worker.Start());
  worker.mayLeave.release();
  worker.entered.acquire();
  // The second run spins until the flag is set, so a Stop that waited first and set the flag
  // afterwards would never return. Once it has returned, the plain counter can be read.
  worker.Stop(true);
  EXPECT_EQ(worker.runs, 2);
  EXPECT_FALSE(worker.IsRunning());
}

class Queries : public Test {
 protected:
  // Waits for the update to finish and returns one flag for each of this proxy's own views, in the
  // order in which it holds them.
  static std::vector<bool> flagsOfUpdate(APZQuery& query) {
    PZBuffer<bool> flags;
    query.Update(true, -1, &flags, true);
    return std::vector<bool>(flags.begin(), flags.end());
  }

  // Clone hands over a reference that the caller owns, and the smart pointer takes one of its own,
  // so the first is given back. The result of createQuery carries none, which is why it is
  // assigned directly elsewhere.
  static Query cloneOf(APZQuery& query) {
    Query clone = query.Clone();
    clone->DecRefCount();
    return clone;
  }

  TempFolder folder;
  Cloud cloud = Cloud::random(3000, {{-8, -8, 0}, {8, 8, 1}});
  Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());
  PZPlaneSpatialFilter east{std::array{1.0, 0.0, 0.0, 0.0005}.data()};
  // What the filter is expected to leave, counted from the source positions and not by a query.
  size_t eastCount = cloud.idsWhere([this](size_t i) { return cloud.positions[i].x >= 0; }).size();
  // Only the addresses of these serve, as the ids under which progress is reported. viewA and
  // coarseA share one, so replacing one by the other continues the same id.
  int a = 0, b = 0;
  PZUniformView viewA{31, &a}, viewB{31, &b}, coarseA{1, &a};
  Progress progress;
  // Declared last so that it is destroyed first, while the observer, views and filter that it may
  // point to still exist.
  Query query = data->createQuery();
};

TEST_F(Queries, EveryChangeOfAViewEndsWithProgressOne) {
  query->SetObserver(&progress);
  query->AddView(&viewA);
  for (int round = 0; round < 300; ++round) {
    // Rounds 0, 3, 6 and so on take the coarse view and the others the full one, so the sequence
    // goes coarse, full, full: more to load, nothing new, then less. Each case has to report its
    // completion.
    query->ReplaceViewAt(0, round % 3 ? &viewA : &coarseA);
    query->Update(round % 2, -1, nullptr, false);
    progress.waitForComplete(&a);
  }

  PZUniformView blind(0, &b);
  query->AddView(&blind);
  query->Update(false, -1, nullptr, false);
  progress.waitForComplete(&b);
  // A view that sees nothing still gets an empty delivery, "()", unlike one that the query does
  // not hold, which gets no call at all.
  EXPECT_EQ(Fill(*query, &blind).calls, "()");
  // The blind view is local and would be destroyed before the fixture's query.
  query = nullptr;
}

TEST_F(Queries, AnUpdateFlagsTheViewsThatChangedInEachProxysOrder) {
  const Query clone = cloneOf(*query);
  query->AddView(&viewA);
  clone->AddView(&viewB);
  EXPECT_THAT(flagsOfUpdate(*clone), ElementsAre(true));
  // False because the clone's update served the shared engine, and with it this proxy's view.
  EXPECT_THAT(flagsOfUpdate(*query), ElementsAre(false));
  query->ReplaceView(&viewA, &coarseA);
  // Even a coarser view, whose points are loaded already, is incomplete until an update has dealt
  // with it.
  EXPECT_FALSE(query->IsViewComplete(&coarseA));
  EXPECT_THAT(flagsOfUpdate(*clone), ElementsAre(false));

  query->RemoveView(&coarseA);
  EXPECT_EQ(Fill(*clone, &viewB).shown.size(), 3000u) << "a view keeps its own points when one before it goes";
  clone->AddSpatialFilter(&east);
  // Takes in the filter, so that the flag checked below comes from clearing it alone.
  flagsOfUpdate(*clone);
  clone->ClearSpatialFilters();
  EXPECT_THAT(flagsOfUpdate(*clone), ElementsAre(true));
}

TEST_F(Queries, AChangeDetachesAProxyWithItsViewsAndSpatialFilters) {
  // The range runs from 1 down to 0, so no intensity lies within it and the filter hides every
  // point.
  PZIntensityAttributeFilter nothing(1, 0);
  query->AddSpatialFilter(&east);
  query->AddAttributeFilter(&nothing);
  query->AddView(&viewA);
  const Query clone = cloneOf(*query);
  clone->AddView(&viewB);
  // None of these five calls changes anything: the scan is visible already, and the other scans
  // and the region do not exist. The proxies must therefore go on sharing their state.
  clone->SetScanVisibleAt(0, true);
  EXPECT_TRUE(clone->SetScanVisible(data->getScanInfo(0)->id, true));
  EXPECT_FALSE(clone->SetScanVisible(L"no such scan", false));
  clone->SetScanVisibleAt(99, true);
  clone->SetRegionVisible(L"no such region", true);
  EXPECT_EQ(clone->GetEngineState(), query->GetEngineState()) << "what does not exist cannot be changed";

  clone->ClearAttributeFilters();
  EXPECT_NE(clone->GetEngineState(), query->GetEngineState());
  flagsOfUpdate(*query);
  flagsOfUpdate(*clone);
  EXPECT_EQ(Fill(*query, &viewA).shown.size(), 0u);
  // The detached clone has lost the attribute filter but kept its own copy of the spatial one,
  // while the original still shows nothing.
  EXPECT_EQ(Fill(*clone, &viewB).shown.size(), eastCount);
  EXPECT_EQ(Fill(*query, &viewB).calls, "");
}

TEST_F(Queries, NothingOfAProxyIsCalledOnceItIsGoneOrHasReplacedIt) {
  // On the heap, so that both can be destroyed in the middle of the test, while the clones live
  // on.
  auto observer = std::make_unique<Progress>();
  auto view = std::make_unique<PZUniformView>(3, &a);
  query->SetObserver(observer.get());
  query->AddView(view.get());
  const Query sharing = cloneOf(*query), detached = cloneOf(*query);
  detached->AddSpatialFilter(&east);
  const auto showB = [&](APZQuery& other) {
    other.AddView(&viewB);
    flagsOfUpdate(other);
    other.RemoveView(&viewB);
  };
  showB(*detached);
  const size_t heard = observer->count(&b);
  EXPECT_GT(heard, 0u);

  query->SetObserver(&progress);
  showB(*detached);
  // Replacing the observer through the original also silences the old one for a clone that has
  // detached since.
  EXPECT_EQ(observer->count(&b), heard);

  // The proxy goes before its observer and view do; from here on, neither clone may touch them.
  query = nullptr;
  observer = nullptr;
  view = nullptr;
  showB(*sharing);
  showB(*detached);
  // Covers the earlier round as well: the detached clone did not pass to the new observer either.
  EXPECT_EQ(progress.count(&b), 0u);
}

TEST_F(Queries, AQueryWithoutViewsCompletesItsFirstUpdate) {
  query->Update(true, -1, nullptr, true);
  EXPECT_TRUE(query->IsLoadingComplete());
  EXPECT_FALSE(query->IsLoading());
}

TEST_F(Queries, AFakeQueryLetsGoOfItsObserverAsAProxyDoes) {
  data->useFakeDataInCreateQuery(true, 10, 1);
  Query fake = data->createQuery();
  std::latch entered(1), replacing(1);
  std::atomic<bool> hasReplaced = false;
  bool hadReplacedMeanwhile = false;
  std::once_flag first;
  progress.onNotify = [&] {
    std::call_once(first, [&] {
      entered.count_down();
      replacing.wait();
      // Gives SetObserver ample time to return too early. The loop is bounded because, when all is
      // well, SetObserver waits for this very callback and the flag never turns true here.
      for (int turn = 0; turn < 100'000 && !hasReplaced; ++turn) std::this_thread::yield();
      hadReplacedMeanwhile = hasReplaced;
    });
  };
  fake->SetObserver(&progress);
  fake->AddView(&viewA);
  fake->Update(true, -1, nullptr, false);
  entered.wait();
  std::jthread([&] {
    replacing.count_down();
    fake->SetObserver(nullptr);
    hasReplaced = true;
  }).join();
  EXPECT_FALSE(hadReplacedMeanwhile) << "the observer was let go while it was being called";
  fake = nullptr;
}

TEST_F(Queries, TheLastReferenceMayGoInsideANotification) {
  std::latch updated(1);
  APZQuery* raw = data->createQuery();
  // The pointer from createQuery is not counted, so this reference is the only one left once the
  // fixture's query and data are dropped.
  raw->IncRefCount();
  query = nullptr;
  data = nullptr;
  progress.onNotify = [&] {
    // Holds back the release until Update has returned on the test's thread, since the query may
    // be gone right after it.
    updated.wait();
    raw->DecRefCount();
  };
  raw->SetObserver(&progress);
  raw->AddView(&viewA);
  raw->AddView(&viewB);
  raw->Update(true, -1, nullptr, false);
  updated.count_down();
  progress.waitForComplete(&a);
  // The first view's notification gave up the last reference, so none may follow for the second.
  EXPECT_EQ(progress.count(&b), 0u);
}

TEST_F(Queries, TheLoggerHearsOnlyWhileCountingIsOn) {
  struct Logger : IPZEventLogger {
    void OnLoadingStarted(APZQuery* query) override {
      story += query->GetLoadingStartTime() == query->GetLastThreadStartTime() ? "loading " : "loading apart ";
    }
    void OnLoadingCompleted(APZQuery*) override { story += "loaded "; }
    void OnThreadStarted(APZQuery*) override { story += "start "; }
    void OnThreadStopped(APZQuery*) override { story += "stop "; }
    std::string story;
  } logger;
  query->SetEventLogger(&logger);
  query->AddView(&coarseA);
  flagsOfUpdate(*query);
  EXPECT_EQ(query->GetLoadedPointCount(&a), 0u);

  query->EnablePerfCount();
  for (int round = 0; round < 2; ++round) {
    query->ReplaceViewAt(0, &viewA);
    flagsOfUpdate(*query);
  }
  flagsOfUpdate(*query);
  // The first round loads points. The second replaces the view by itself, so the thread runs but
  // no loading is announced, and the last update, without any change, starts nothing.
  EXPECT_EQ(logger.story, "loading start loaded stop start loaded stop ");
  EXPECT_EQ(query->GetLoadedPointCount(&a), 3000u);
  // The logger is local and would be destroyed before the fixture's query.
  query = nullptr;
}

TEST_F(Queries, UpdatesThatWaitOnTwoThreadsBothReturnWithTheirViewsLoaded) {
  // The thread that culls is told of the start before the worker runs, and holds it back for a while, or until the
  // other thread has returned: a wait that ends only with the worker cannot return meanwhile.
  struct Logger : IPZEventLogger {
    void OnLoadingStarted(APZQuery*) override {}
    void OnLoadingCompleted(APZQuery*) override {}
    void OnThreadStarted(APZQuery*) override { hasReturned.try_acquire_for(std::chrono::milliseconds(20)); }
    void OnThreadStopped(APZQuery*) override {}
    std::counting_semaphore<> hasReturned{0};
  };
  for (const bool cloned : {false, true}) {
    int incomplete = 0, shortFills = 0;
    for (int round = 0; round < 40; ++round) {
      Logger logger;
      const Query first = data->createQuery();
      const Query second = cloned ? cloneOf(*first) : first;
      first->SetEventLogger(&logger);
      first->EnablePerfCount();
      std::latch added(2);
      std::atomic<int> incompleteHere = 0, shortHere = 0;
      const auto host = [&](APZQuery& query, int* id) {
        PZUniformView view(31, id);
        query.AddView(&view);
        // Both views are added before either thread updates, so each update concerns both.
        added.arrive_and_wait();
        query.Update(true, -1, nullptr, true);
        logger.hasReturned.release();
        if (!query.IsViewComplete(&view)) ++incompleteHere;
        if (Fill(query, &view).shown.size() != 3000u) ++shortHere;
        // The view lives on this thread's stack and must leave the query before the function
        // returns.
        query.RemoveView(&view);
      };
      { const std::jthread one(host, std::ref(*first), &a), two(host, std::ref(*second), &b); }
      first->SetEventLogger(nullptr);
      incomplete += incompleteHere;
      shortFills += shortHere;
    }
    EXPECT_EQ(incomplete, 0) << (cloned ? "a query and its clone" : "one query");
    EXPECT_EQ(shortFills, 0) << (cloned ? "a query and its clone" : "one query");
  }
}

TEST_F(Queries, AQuerysPlacementLeavesTheRecordsOfItsDataAlone) {
  const PZBox box = data->getScanInfo(0)->boundingBox, extents = data->extents();
  std::latch started(2);
  std::atomic<bool> done = false;
  int changes = 0;
  std::jthread reader([&] {
    started.arrive_and_wait();
    while (!done) {
      if (data->getScanInfo(0)->boundingBox != box || data->extents() != extents) ++changes;
    }
  });
  started.arrive_and_wait();
  for (int round = 0; round < 2000; ++round) {
    // The offset runs through 0 to 6 m, so the query's bounds keep moving while the reader
    // compares the data's own records.
    const double offset[] = {double(round % 7), 0, 0};
    query->SetGeoReference(offset);
    EXPECT_THAT(query->GetBounds().getMin(), isNear(box.getMin() - PZVector3d(offset[0], 0, 0), 1e-6));
  }
  done = true;
  reader.join();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(data->getScanInfo(0)->boundingBox, box);
  EXPECT_EQ(query->GetScanInfo(0)->boundingBox, box) << "a query hands out the records of its data";
}

TEST_F(Queries, ManyThreadsAtOnceAllEndComplete) {
  query->SetUpdateInterval(0);
  query->SetLRUCacheSize(1000);
  const auto host = [&](unsigned seed) {
    std::minstd_rand random(seed);
    Progress heard;
    std::unique_ptr<IPZView> view = std::make_unique<PZUniformView>(1, &heard);
    Query own;
    bool isFiltered = false;
    for (int step = 0; step < 250; ++step) {
      // The first step has no query yet and therefore always takes choice 0, which makes one.
      const unsigned choice = own ? random() % 10 : 0;
      if (choice == 0) {
        // The old clone is dropped before the view is given to a new one. That one starts without
        // a filter, since the query it is cloned from never gets any.
        own = nullptr;
        own = cloneOf(*query);
        isFiltered = false;
        own->SetObserver(&heard);
        own->AddView(view.get());
      } else if (choice == 1) {
        (isFiltered = !isFiltered) ? own->AddSpatialFilter(&east) : own->ClearSpatialFilters();
      } else if (choice < 6) {
        auto moved = std::make_unique<PZCameraView>(lookAt({double(random() % 20), 5, 3}, {}, {0, 0, 1}),
                                                    PZProjection::perspective(1, 1, 0.1, 99), 200, 200, 1, &heard);
        // The replaced view must stay alive until the query has let go of it; the assignment below
        // destroys it.
        own->ReplaceView(view.get(), moved.get());
        view = std::move(moved);
      } else {
        Fill(*own, view.get());
        own->FreeLRUCache();
      }
      own->Update(random() % 2, -1, nullptr, false);
    }

    // Its own address is its id, so the wait below cannot be satisfied by a late notification for
    // an earlier view, all of which use the observer's address.
    PZUniformView last(31, &last);
    own->ReplaceView(view.get(), &last);
    own->Update(false, -1, nullptr, false);
    heard.waitForComplete(&last);
    EXPECT_TRUE(own->IsViewComplete(&last));
    EXPECT_EQ(Fill(*own, &last).shown.size(), isFiltered ? eastCount : 3000u);
    // The last view was declared after the query and would otherwise be destroyed before it.
    own = nullptr;
  };
  std::vector<std::jthread> hosts;
  for (unsigned seed = 1; seed <= 4; ++seed) hosts.emplace_back(host, seed);
}

// Past the limit that all caches share, a query evicts from the scans of every project, also of one whose scans
// another thread is adding as it opens. Small loads evict often, and each opening adds many scans.
TEST(SharedCache, EvictingFromEveryProjectWhileAnotherOpensIsSafe) {
  const TempFolder folder;
  const Cloud small = Cloud::random(200, {{0, 0, 0}, {1, 1, 1}});
  const Data evicting = new IPZData(small.write(folder / L"small.pzs").c_str());
  std::string scans;
  constexpr int ScanCount = 100;
  for (int i = 0; i < ScanCount; ++i) {
    Cloud cloud = Cloud::random(1, {{0, 0, 0}, {1, 1, 1}}, false, i);
    cloud.settings.id = L"scan" + std::to_wstring(i);
    cloud.write(folder / (L"scan" + std::to_wstring(i) + L".pzs"));
    scans += Site::scanXml("scan" + std::to_string(i), "scan" + std::to_string(i) + ".pzs");
  }
  const Data opening = new IPZData(Site::writeProject(folder / L"site.pzp", scans).c_str());
  ASSERT_EQ(opening->getScanCount(), ScanCount);

  // Sets the shared limit and restores it at the end of the test. The member is initialised before
  // the constructor's body runs, so it holds the old limit and not the new one.
  struct SharedLimit {
    explicit SharedLimit(uint64_t bytes) { PointCache::setSharedLimit(bytes); }
    ~SharedLimit() { PointCache::setSharedLimit(before); }
    const uint64_t before = PointCache::getSharedLimit();
  } limit(1);

  std::atomic<bool> isOpening = true;
  const auto evict = [&] {
    const Query query = evicting->createQuery();
    PZUniformView everything(31, nullptr), nothing(0, nullptr);
    query->AddView(&everything);
    // Showing nothing leaves the points free to be evicted, and showing everything loads them
    // again. At least one full pass runs, and the loop ends with everything shown, as the checks
    // below need.
    do {
      query->ReplaceViewAt(0, &nothing);
      query->Update(true, -1, nullptr, true);
      query->FreeLRUCache();
      query->ReplaceViewAt(0, &everything);
      query->Update(true, -1, nullptr, true);
    } while (isOpening);
    EXPECT_TRUE(query->IsViewComplete(&everything));
    EXPECT_EQ(Fill(*query, &everything).shown.size(), small.positions.size());
    // The views are declared after the query and so are destroyed before it.
    query->RemoveView(&everything);
  };
  std::vector<std::jthread> evictors;
  for (int i = 0; i < 2; ++i) evictors.emplace_back(evict);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(Query(opening->createQuery()));
  // The evicting threads are joined when their vector is destroyed, and without this they would
  // never end.
  isOpening = false;
}

}  // namespace
}  // namespace Kestrava::Tests
