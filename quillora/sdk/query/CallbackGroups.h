#pragma once

#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/query/QueryCallbacks.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace Kestrava::Quillora::SDK::Interface {

/// A host's observer or logger, for as long as the proxy that was given it says so. Any number of groups may hold it.
template <class Callback>
class Subscription {
 public:
  explicit Subscription(Callback* callback) : callback_(callback) {}

  /// When this returns the callback is not running on another thread, and is never called again.
  void revoke() {
    std::unique_lock lock(mutex_);
    callback_ = nullptr;
    returned_.wait(lock,
                   [&] { return std::ranges::count(callers_, std::this_thread::get_id()) == std::ssize(callers_); });
  }

  bool isRevoked() {
    const std::scoped_lock lock(mutex_);
    return !callback_;
  }

  template <class Call>
  void call(Call call) {
    std::unique_lock lock(mutex_);
    Callback* callback = callback_;
    if (!callback) return;
    callers_.push_back(std::this_thread::get_id());
    lock.unlock();
    guarded("a host's callback", [&] { call(*callback); });
    lock.lock();
    callers_.erase(std::ranges::find(callers_, std::this_thread::get_id()));
    returned_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable returned_;
  Callback* callback_;
  std::vector<std::thread::id> callers_;
};

/// One callback at a time, which can be replaced while it is called from another thread.
template <class Callback>
class CallbackSlot {
 public:
  /// When this returns the previous callback is not running on another thread, and is never called again. Null empties
  /// the slot.
  void set(Callback* callback) {
    std::shared_ptr<Subscription<Callback>> next =
        callback ? std::make_shared<Subscription<Callback>>(callback) : nullptr;
    std::unique_lock lock(mutex_);
    std::shared_ptr<Subscription<Callback>> previous = std::exchange(current_, std::move(next));
    lock.unlock();
    if (previous) previous->revoke();
  }

  template <class Call>
  void call(Call call) {
    std::unique_lock lock(mutex_);
    const std::shared_ptr<Subscription<Callback>> current = current_;
    lock.unlock();
    if (current) current->call(call);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<Subscription<Callback>> current_;
};

/// Forwards a world query's calls to the callbacks of all proxies that share it.
template <class Callback>
class PZCallbackGroup : public Callback {
 public:
  using Member = std::shared_ptr<Subscription<Callback>>;

  /// A member may destroy the group and its query from within a call; the others are then not called.
  ~PZCallbackGroup() override {
    const std::scoped_lock lock(list_->mutex);
    list_->members.clear();
  }

  /// Null is ignored.
  void add(const Member& member) {
    const std::scoped_lock lock(list_->mutex);
    std::erase_if(list_->members, [](const Member& old) { return old->isRevoked(); });
    if (member) list_->members.push_back(member);
  }

  /// Becomes a copy of `other`, with `own` moved from there to the end.
  void splitFrom(PZCallbackGroup& other, const Member& own) {
    {
      const std::scoped_lock lock(other.list_->mutex, list_->mutex);
      std::erase(other.list_->members, own);
      list_->members = other.list_->members;
    }
    add(own);
  }

 protected:
  /// Each member is called once, also one that joins meanwhile.
  template <class Call>
  void forward(Call call) {
    const std::shared_ptr<List> list = list_;
    std::vector<Member> called;
    while (Member member = list->firstNotIn(called)) called.emplace_back(std::move(member))->call(call);
  }

 private:
  struct List {
    Member firstNotIn(const std::vector<Member>& others) {
      const std::scoped_lock lock(mutex);
      const auto found =
          std::ranges::find_if(members, [&](const Member& m) { return std::ranges::count(others, m) == 0; });
      return found == members.end() ? nullptr : *found;
    }

    std::mutex mutex;
    std::vector<Member> members;
  };

  std::shared_ptr<List> list_ = std::make_shared<List>();
};

class PZObserverGroup final : public PZCallbackGroup<IPZQueryObserver> {
 public:
  void Notify(const wchar_t* message, void* viewId, float progress) override {
    forward([=](IPZQueryObserver& observer) { observer.Notify(message, viewId, progress); });
  }
};

class PZLoggerGroup final : public PZCallbackGroup<IPZEventLogger> {
 public:
  void OnLoadingStarted(APZQuery* query) override { forwardEvent(&IPZEventLogger::OnLoadingStarted, query); }
  void OnLoadingCompleted(APZQuery* query) override { forwardEvent(&IPZEventLogger::OnLoadingCompleted, query); }
  void OnThreadStarted(APZQuery* query) override { forwardEvent(&IPZEventLogger::OnThreadStarted, query); }
  void OnThreadStopped(APZQuery* query) override { forwardEvent(&IPZEventLogger::OnThreadStopped, query); }

 private:
  void forwardEvent(void (IPZEventLogger::*event)(APZQuery*), APZQuery* query) {
    forward([=](IPZEventLogger& logger) { (logger.*event)(query); });
  }
};

}  // namespace Kestrava::Quillora::SDK::Interface
