#pragma once

#include <quillora/sdk/data/IPZData.h>
#include <quillora/sdk/query/IPZView.h>
#include <quillora/sdk/query/IPZVisiblePointVisitor.h>
#include <quillora/sdk/query/QueryCallbacks.h>

namespace Kestrava::Quillora::SDK::Engine {
class PZEngineState;
}

namespace Kestrava::Quillora::SDK::Interface {

/// Keeps the points of some views loaded, refining them on a worker thread. `IPZData::createQuery` makes one; hold it
/// in a `PZAutoPtr`. Its operations are safe from any thread and never throw; docs/threads.md has the details.
class QUILLORA_API APZQuery : public APZRefObject {
 public:
  /// A query that shares this one's points and settings, with no views of its own yet, and one reference for the
  /// caller. Whichever of them first changes visibility or filters gets a state of its own, which keeps its views, its
  /// spatial filters and the scans' visibility, and nothing else.
  virtual APZQuery* Clone() = 0;

  // Views. A change takes effect with the next `Update`.

  virtual void AddView(IPZView* view) = 0;
  virtual void RemoveView(IPZView* view) = 0;
  virtual void ReplaceView(IPZView* oldView, IPZView* newView) = 0;
  virtual void ReplaceViewAt(int index, IPZView* newView) = 0;

  /// When anything has changed, culls and starts the worker, which refines the views and tells the observer. With
  /// neither `now` nor `wait` the worker does the culling too. A positive `pointCount` replaces the desired point count
  /// for this cull. `changedViews` may be null, and gets a flag for each view. `wait` returns once the worker is idle.
  virtual void Update(bool now, int pointCount, PZBuffer<bool>* changedViews, bool wait) = 0;
  virtual int GetViewCount() const = 0;
  virtual IPZView* GetView(int index) const = 0;

  // Scans and regions

  /// These two answer for the `IPZData`.
  virtual int GetScanCount() const = 0;
  virtual PZScanInfo* GetScanInfo(int index) const = 0;

  /// Around all scans as this query places them. The `IPZData`'s scan boxes and extents are brought into line.
  virtual PZBox GetBounds() = 0;

  /// Around the containers that have points to show.
  virtual PZBox GetVisibleVoxelExtents() = 0;
  virtual bool SetScanVisible(const wchar_t* scanId, bool visible) = 0;
  virtual void SetScanVisibleAt(int index, bool visible) = 0;

  /// The empty id stands for the points that are in no region.
  virtual bool IsRegionVisible(const wchar_t* regionId) const = 0;
  virtual void SetRegionVisible(const wchar_t* regionId, bool visible) = 0;
  virtual bool IsIgnoreClip() const = 0;

  // Loading and filling

  virtual bool IsLoadingComplete() const = 0;
  virtual bool IsViewComplete(IPZView* view) const = 0;
  virtual bool IsLoading() const = 0;

  /// Does the worker's job on this thread, for about `interval` milliseconds or until `abort` is set. Returns the
  /// progress, from 0 to 1.
  virtual float Refine(int interval, const bool& abort, PZBuffer<bool>* changedViews) = 0;

  /// Hands the visitor what is loaded of a view, or of all views for null. A `maxPoints` of 0 or more thins every
  /// container alike.
  virtual void FillPointCloudBuffer(IPZView* view, IPZVisiblePointVisitor* visitor, int maxPoints) = 0;

  /// Stops the worker and waits for it.
  virtual void StopThread() = 0;
  virtual unsigned int GetQueryId() const = 0;

  // Filters. The query keeps clones, which it may ask from several threads at once.

  virtual void AddAttributeFilter(APZAttributeFilter* filter) = 0;
  virtual void AddSpatialFilter(APZSpatialFilter* filter) = 0;
  virtual void ClearSpatialFilters() = 0;
  virtual void ClearAttributeFilters() = 0;

  // The worker

  /// How many milliseconds it refines between notifications; 1000 by default.
  virtual void SetUpdateInterval(int interval) = 0;

  /// Once either returns, or the query is released, the previous callback is not running on another thread and is not
  /// called again.
  virtual void SetObserver(IPZQueryObserver* observer) = 0;
  virtual void SetEventLogger(IPZEventLogger* logger) = 0;

  // Placement. Change it while no fill or pick runs. The one key is "Name"; free `value` with `PZDelBuffer`.

  virtual bool GetOriginalCoordinateSystem(const wchar_t* key, wchar_t*& value) const = 0;
  virtual bool GetTargetCoordinateSystem(const wchar_t* key, wchar_t*& value) const = 0;

  /// Any name that PROJ accepts. An unknown or geographic target, or a scan with no known system, fails and changes
  /// nothing.
  virtual PZCode SetTargetCoordinateSystem(const wchar_t* key, const wchar_t* value) = 0;
  virtual PZCode SetTargetCoordinateSystemString(const wchar_t* text) = 0;
  virtual void SetGeoReference(const double* xyz) = 0;

  virtual IPZData* GetData() const = 0;
  virtual PZEngineState* GetEngineState() const = 0;

  // The cache. What the views need stays, even past the limit.

  /// The bytes cached, and the limit.
  virtual unsigned long long GetEngineValueA() const = 0;
  virtual unsigned long long GetEngineValueB() const = 0;
  virtual void SetLRUCacheSize(long long bytes) = 0;

  /// Evicts all that no view needs, and returns the bytes freed.
  virtual unsigned long long FreeLRUCache() = 0;

  /// Switching it on fails unless the `IPZData` has an occluder target factory.
  virtual bool EnableOcclusionCulling(bool enable) = 0;
  virtual bool IsOcclusionCullingEnabled() const = 0;

  // Budgets and counts

  virtual void SetMinDensityReduction(unsigned int reduction) = 0;
  virtual unsigned int GetMinDensityReduction() const = 0;

  /// The most points that one fill delivers, but for one point of each container; 2^24 by default, 0 for no limit.
  virtual void SetPointBudget(unsigned int budget) = 0;
  virtual unsigned int GetPointBudget() const = 0;

  /// Of a view's last fill: the points on offer, those used, and those of them that are not hidden.
  virtual unsigned int GetAnnouncedPointCount(void* viewId) const = 0;
  virtual unsigned int GetFilledPointCount(void* viewId) const = 0;
  virtual unsigned int GetVisiblePointCount(void* viewId) = 0;

  /// The most points that are loaded for all views together; 2^25 by default, 0 for no limit.
  virtual int GetDesiredPointCount() const = 0;
  virtual void SetDesiredPointCount(unsigned int count) = 0;

  /// The loaded count and the times, in milliseconds since the query was made, need performance counting.
  virtual void EnablePerfCount() = 0;
  virtual void DisablePerfCount() = 0;
  virtual unsigned int GetLoadedPointCount(void* viewId) const = 0;
  virtual long long GetLoadingStartTime() const = 0;
  virtual long long GetLoadingCompletedTime() const = 0;
  virtual long long GetLastThreadStartTime() const = 0;
  virtual long long GetLastThreadStopTime() const = 0;

  /// As the operations of `IPZData` with these names, for this query alone.
  virtual const PZTransform& GetToGlobalFromWorld() const = 0;
  virtual void SetToGlobalFromWorld(const PZTransform& transform) = 0;
  virtual void EnableGlobalTransformation(bool enable) = 0;

  /// Whether a fill leaves out the points that are clipped, filtered or deleted, instead of flagging them.
  virtual bool GetSkipHiddenPoints() const = 0;
  virtual void SetSkipHiddenPoints(bool skip) = 0;

  /// The query's own lists. Do not change them, nor read them while another thread changes the filters.
  virtual PZBuffer<APZSpatialFilter*>* GetSpatialFilters() = 0;
  virtual PZBuffer<APZAttributeFilter*>* GetAttributeFilters() = 0;
};

}  // namespace Kestrava::Quillora::SDK::Interface
