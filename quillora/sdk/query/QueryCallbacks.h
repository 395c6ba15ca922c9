#pragma once

#include <quillora/platform/utility/Api.h>

namespace Kestrava::Quillora::SDK::Interface {

class APZQuery;

/// The message with which a view's progress is announced.
constexpr const wchar_t* LodReadyMessage = L"LOD Ready";

class QUILLORA_API IPZQueryObserver {
 public:
  virtual ~IPZQueryObserver() = default;

  /// A view has more points to fill. After every change of a view, the last call has a `progress` of 1. It comes on a
  /// query's worker thread, which may call the query, and even release it.
  virtual void Notify(const wchar_t* message, void* viewId, float progress) = 0;
};

/// Hears of a query's work while its performance counting is on. The two starts come on the thread that updates, the
/// other two on the worker. `query` is valid during the call.
class QUILLORA_API IPZEventLogger {
 public:
  virtual ~IPZEventLogger() = default;

  /// These two hold their places in the table for hosts; the library never calls them.
  virtual void OnEventBegin(const wchar_t* /*name*/) {}
  virtual void OnEventEnd(const wchar_t* /*name*/) {}

  virtual void OnLoadingStarted(APZQuery* query) = 0;
  virtual void OnLoadingCompleted(APZQuery* query) = 0;
  virtual void OnThreadStarted(APZQuery* query) = 0;
  virtual void OnThreadStopped(APZQuery* query) = 0;
};

}  // namespace Kestrava::Quillora::SDK::Interface
