/*
 * Runs `Task` on a thread of its own and lets other threads start it, stop it and wait for it.
 * `Start` launches `State::run`, which repeats `Task` while new starts have arrived and no stop is
 * asked for. One mutex guards the flags and counts; `run` releases it while `Task` works, so
 * `Task` may call these methods itself.
 */
#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/query/APZWorkerThread.h>
#include <quillora/sdk/query/SharedFlag.h>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <vector>

namespace Kestrava::Quillora::SDK::Interface {

struct APZWorkerThread::State {
  void run(APZWorkerThread& owner) {
    // Blocks until `Start` has released the mutex, so `thread` and `running` are set before `Task`
    // first runs.
    std::unique_lock lock(mutex);
    do {
      // Cleared before `Task`, so starts that arrive during it merge: three calls give one more
      // pass, not three.
      startPending = false;
      lock.unlock();
      guarded("a worker's task", [&] { owner.Task(); });
      lock.lock();
    } while (startPending && !readFlag(stopRequested));
    running = false;
    becameIdle.notify_all();
  }

  bool isWorker() const { return running && thread.get_id() == std::this_thread::get_id(); }

  // The worker would wait for itself forever, so it does not wait. A start that the calling thread
  // itself has promised is left out for the same reason.
  void waitUntilIdle(std::unique_lock<std::mutex>& lock, bool forExpectedStarts = false) {
    const auto isStartExpected = [&] {
      return std::ranges::any_of(expectedStarters, [](std::thread::id id) { return id != std::this_thread::get_id(); });
    };
    if (!isWorker()) becameIdle.wait(lock, [&] { return !running && !(forExpectedStarts && isStartExpected()); });
  }

  std::mutex mutex;
  std::condition_variable becameIdle;
  std::thread thread;
  bool stopRequested = true;
  bool running = false;
  bool startPending = false;

  /// How many threads wait in `Stop`. The worker cannot undo their request by starting itself.
  int stoppers = 0;

  /// The threads that have said they will start the worker and have not yet done so.
  std::vector<std::thread::id> expectedStarters;
};

APZWorkerThread::APZWorkerThread() : state_(std::make_shared<State>()) {}

APZWorkerThread::~APZWorkerThread() {
  APZWorkerThread::Stop(true);
  // A worker that destroys its owner cannot join itself. Its own share of the state lets `run`
  // finish, and the stop flag set above ends the loop before `owner` is used again.
  if (isCurrentThread()) state_->thread.detach();
  if (state_->thread.joinable()) state_->thread.join();
}

bool APZWorkerThread::Start() {
  const std::scoped_lock lock(state_->mutex);
  if (const auto expected = std::ranges::find(state_->expectedStarters, std::this_thread::get_id());
      expected != state_->expectedStarters.end()) {
    state_->expectedStarters.erase(expected);
    // A thread that waits for this start finds the worker running, or else nothing more to wait for.
    state_->becameIdle.notify_all();
  }
  // A start from another thread withdraws a stop, and a waiting `Stop` then waits for that run
  // too.
  if (state_->stoppers == 0 || !state_->isWorker()) writeFlag(state_->stopRequested, false);
  if (state_->running) {
    state_->startPending = true;
    return false;
  }
  // The old thread has already let go of the mutex, so joining it under the lock cannot deadlock.
  // Assigning to a joinable `std::thread` would terminate the program.
  if (state_->thread.joinable()) state_->thread.join();
  state_->running =
      guarded("starting a worker", [&] { state_->thread = std::thread(&State::run, state_, std::ref(*this)); });
  return state_->running;
}

void APZWorkerThread::Stop(bool wait) {
  std::unique_lock lock(state_->mutex);
  writeFlag(state_->stopRequested, true);
  if (!wait) return;
  ++state_->stoppers;
  state_->waitUntilIdle(lock);
  --state_->stoppers;
}

void APZWorkerThread::ExpectStart() {
  const std::scoped_lock lock(state_->mutex);
  state_->expectedStarters.push_back(std::this_thread::get_id());
}

void APZWorkerThread::Join() {
  std::unique_lock lock(state_->mutex);
  state_->waitUntilIdle(lock, true);
}

bool APZWorkerThread::IsRunning() const {
  const std::scoped_lock lock(state_->mutex);
  return state_->running;
}

bool APZWorkerThread::isCurrentThread() const {
  const std::scoped_lock lock(state_->mutex);
  return state_->isWorker();
}

const bool& APZWorkerThread::StopRequested() const { return state_->stopRequested; }

void APZWorkerThread::AcknowledgeStarts() {
  const std::scoped_lock lock(state_->mutex);
  state_->startPending = false;
}

}  // namespace Kestrava::Quillora::SDK::Interface
