/*
 * Lets several host queries run on one world query. What depends on a proxy's own views and
 * callbacks, or would alter what its clones see, is handled by the proxy itself; the other calls
 * go straight through `world()`, whose shared pointer keeps the target alive until the call
 * returns. Settings that are forwarded, such as the point budget, the cache size or the placement,
 * therefore reach the clones too. A `Shared` holds the world query with the groups for its
 * callbacks, and a proxy that has to differ moves to a `Shared` of its own.
 */
#pragma once

#include <quillora/sdk/query/CallbackGroups.h>
#include <quillora/sdk/query/PZWorldQuery.h>

namespace Kestrava::Quillora::SDK::Interface {

/// The query that a host holds. It has its own views and callbacks, and shares a world query with its clones until it
/// changes what that shows.
class PZProxyQuery final : public APZQuery {
 public:
  // These are what a world query needs to open the project once more. When that fails, it stays
  // without a state, so the proxy exists all the same and gives empty answers, such as an empty
  // box for `GetBounds`.
  PZProxyQuery(IPZData* data, IPZFilePathResolver* resolver, bool mergeLevels);
  ~PZProxyQuery() override;

  // Cloning belongs to the proxy: the world query's own `Clone` gives null. A clone needs no
  // second opening of the project for as long as both show the same.
  APZQuery* Clone() override;
  void AddView(IPZView* view) override;
  void RemoveView(IPZView* view) override;
  void ReplaceView(IPZView* oldView, IPZView* newView) override;
  void ReplaceViewAt(int index, IPZView* newView) override;
  // The flags in `changedViews` follow the order of this proxy's views, so the first speaks of
  // `GetView(0)`. The world query writes them in its own order, and `translate` turns one into the
  // other.
  void Update(bool now, int pointCount, PZBuffer<bool>* changedViews, bool wait) override;
  int GetViewCount() const override;
  IPZView* GetView(int index) const override;
  // Visibility is part of what a query shows, so a scan hidden here has to stay visible in the
  // clones: the change needs a world query that no clone shares. `scanVisibility` lets a setting
  // that changes nothing be recognised first, which spares a detach.
  bool SetScanVisible(const wchar_t* scanId, bool visible) override;
  void SetScanVisibleAt(int index, bool visible) override;
  void SetRegionVisible(const wchar_t* regionId, bool visible) override;
  float Refine(int interval, const bool& abort, PZBuffer<bool>* changedViews) override;
  void AddAttributeFilter(APZAttributeFilter* filter) override;
  void AddSpatialFilter(APZSpatialFilter* filter) override;
  void ClearSpatialFilters() override;
  void ClearAttributeFilters() override;
  // Clones share one worker, which has room for one observer; the group in `Shared` is what lets
  // each proxy have its own.
  void SetObserver(IPZQueryObserver* observer) override;
  void SetEventLogger(IPZEventLogger* logger) override;

  // The rest is the world query's.

  int GetScanCount() const override { return world()->GetScanCount(); }
  PZScanInfo* GetScanInfo(int index) const override { return world()->GetScanInfo(index); }
  PZBox GetBounds() override { return world()->GetBounds(); }
  PZBox GetVisibleVoxelExtents() override { return world()->GetVisibleVoxelExtents(); }
  bool IsRegionVisible(const wchar_t* regionId) const override { return world()->IsRegionVisible(regionId); }
  bool IsIgnoreClip() const override { return world()->IsIgnoreClip(); }
  bool IsLoadingComplete() const override { return world()->IsLoadingComplete(); }
  bool IsViewComplete(IPZView* view) const override { return world()->IsViewComplete(view); }
  bool IsLoading() const override { return world()->IsLoading(); }
  // The visitor is host code and may release or detach this proxy. The temporary pointer from
  // `world()` lasts to the end of the statement, so the world query outlives the fill even then.
  void FillPointCloudBuffer(IPZView* view, IPZVisiblePointVisitor* visitor, int maxPoints) override {
    world()->FillPointCloudBuffer(view, visitor, maxPoints);
  }
  IPZPointCollection* CreatePointCollection(APZSpatialFilter* filter, double fraction) override {
    return world()->CreatePointCollection(filter, fraction);
  }
  bool GetIntersectionByCamera(const CameraViewParams& camera, int x, int y, int width, int height,
                               PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly) override {
    return world()->GetIntersectionByCamera(camera, x, y, width, height, pixels, nearestOnly);
  }
  bool GetIntersection(IPZView* view, int x, int y, int width, int height, PZBuffer<PZIntersectionPixel>* pixels,
                       bool nearestOnly) override {
    return world()->GetIntersection(view, x, y, width, height, pixels, nearestOnly);
  }
  bool GetIntersectionWithSegmentation(IPZView* view, int x, int y, int width, int height,
                                       PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly, bool segment) override {
    return world()->GetIntersectionWithSegmentation(view, x, y, width, height, pixels, nearestOnly, segment);
  }
  bool GetIntersectionWithSelection(const APZSelectionFilter& selection, int level, void* viewId,
                                    bool invert) override {
    return world()->GetIntersectionWithSelection(selection, level, viewId, invert);
  }
  bool GetIntersectionWithFilter(const APZSpatialFilter& filter, int level, void* viewId, bool invert) override {
    return world()->GetIntersectionWithFilter(filter, level, viewId, invert);
  }
  bool FindClosestPoint(IPZView* view, const float* corner1, const float* corner2, double* point) override {
    return world()->FindClosestPoint(view, corner1, corner2, point);
  }
  bool FindClosestPointTo(IPZView* view, const float* corner1, const float* corner2, const PZVector3d* reference,
                          double* point) override {
    return world()->FindClosestPointTo(view, corner1, corner2, reference, point);
  }
  // Waits until the worker has ended, and it is the clones' worker too: their loading stops with
  // this one's.
  void StopThread() override { world()->StopThread(); }
  unsigned int GetQueryId() const override { return world()->GetQueryId(); }
  // The worker reads the interval before each refinement, so a new value takes effect with the
  // next pass, for the clones as well.
  void SetUpdateInterval(int interval) override { world()->SetUpdateInterval(interval); }
  bool GetOriginalCoordinateSystem(const wchar_t* key, wchar_t*& value) const override {
    return world()->GetOriginalCoordinateSystem(key, value);
  }
  bool GetTargetCoordinateSystem(const wchar_t* key, wchar_t*& value) const override {
    return world()->GetTargetCoordinateSystem(key, value);
  }
  PZCode SetTargetCoordinateSystem(const wchar_t* key, const wchar_t* value) override {
    return world()->SetTargetCoordinateSystem(key, value);
  }
  PZCode SetTargetCoordinateSystemString(const wchar_t* text) override {
    return world()->SetTargetCoordinateSystemString(text);
  }
  void SetGeoReference(const double* xyz) override { world()->SetGeoReference(xyz); }
  IPZData* GetData() const override { return world()->GetData(); }
  PZEngineState* GetEngineState() const override { return world()->GetEngineState(); }
  /// Clones share one cache, which one of them counts and the others give as 0, so that their sum counts each byte
  /// once.
  unsigned long long GetEngineValueA() const override;
  unsigned long long GetEngineValueB() const override { return world()->GetEngineValueB(); }
  void SetLRUCacheSize(long long bytes) override { world()->SetLRUCacheSize(bytes); }
  unsigned long long FreeLRUCache() override { return world()->FreeLRUCache(); }
  bool EnableOcclusionCulling(bool enable) override { return world()->EnableOcclusionCulling(enable); }
  bool IsOcclusionCullingEnabled() const override { return world()->IsOcclusionCullingEnabled(); }
  // Stored in an atomic without the lock, and without noting that a cull is needed; the same holds
  // for the point budget.
  void SetMinDensityReduction(unsigned int reduction) override { world()->SetMinDensityReduction(reduction); }
  unsigned int GetMinDensityReduction() const override { return world()->GetMinDensityReduction(); }
  void SetPointBudget(unsigned int budget) override { world()->SetPointBudget(budget); }
  unsigned int GetPointBudget() const override { return world()->GetPointBudget(); }
  unsigned int GetAnnouncedPointCount(void* viewId) const override { return world()->GetAnnouncedPointCount(viewId); }
  unsigned int GetFilledPointCount(void* viewId) const override { return world()->GetFilledPointCount(viewId); }
  unsigned int GetVisiblePointCount(void* viewId) override { return world()->GetVisiblePointCount(viewId); }
  int GetDesiredPointCount() const override { return world()->GetDesiredPointCount(); }
  void SetDesiredPointCount(unsigned int count) override { world()->SetDesiredPointCount(count); }
  void EnablePerfCount() override { world()->EnablePerfCount(); }
  void DisablePerfCount() override { world()->DisablePerfCount(); }
  unsigned int GetLoadedPointCount(void* viewId) const override { return world()->GetLoadedPointCount(viewId); }
  // These four times count milliseconds from the making of the world query's thread object, so
  // they cannot be compared between proxies that no longer share one. They stay 0 until counting
  // is on and the event has happened.
  long long GetLoadingStartTime() const override { return world()->GetLoadingStartTime(); }
  long long GetLoadingCompletedTime() const override { return world()->GetLoadingCompletedTime(); }
  long long GetLastThreadStartTime() const override { return world()->GetLastThreadStartTime(); }
  long long GetLastThreadStopTime() const override { return world()->GetLastThreadStopTime(); }
  // The reference leads into the world query, which `world()` keeps alive only until the return.
  // Copy the transform if this proxy may detach or go before it is used.
  const PZTransform& GetToGlobalFromWorld() const override { return world()->GetToGlobalFromWorld(); }
  void SetToGlobalFromWorld(const PZTransform& transform) override { world()->SetToGlobalFromWorld(transform); }
  void EnableGlobalTransformation(bool enable) override { world()->EnableGlobalTransformation(enable); }
  bool DetectPointScan(const PZVector3d* point, void** container) override {
    return world()->DetectPointScan(point, container);
  }
  bool DetectPointScanId(const wchar_t** scanIds, int count, const PZVector3d* point, wchar_t** scanId) override {
    return world()->DetectPointScanId(scanIds, count, point, scanId);
  }
  bool DetectPointBelonger(const PZVector3d& point, PZScanInfo& info) override {
    return world()->DetectPointBelonger(point, info);
  }
  bool GetPointSegmentId(const PZIntersectionPixel* pixel, unsigned int* segment) override {
    return world()->GetPointSegmentId(pixel, segment);
  }
  bool CalcSegmentId(const wchar_t* scanId, const PZVector3d* point, int* segment) override {
    return world()->CalcSegmentId(scanId, point, segment);
  }
  int DetectPointSegmentId(const wchar_t** scanIds, int count, const PZVector3d* point) override {
    return world()->DetectPointSegmentId(scanIds, count, point);
  }
  bool GetPointDataBySegment(const wchar_t* scanId, IPZPointDataBuffer*& points, unsigned long long pointCount,
                             int segment, APZSpatialFilter* spatialFilter, APZAttributeFilter* attributeFilter,
                             unsigned int attributes, unsigned long long maxPoints) override {
    return world()->GetPointDataBySegment(scanId, points, pointCount, segment, spatialFilter, attributeFilter,
                                          attributes, maxPoints);
  }
  bool GetPointSegmentInfo(const PZIntersectionPixel* pixel, unsigned int* segment, PZSegmentInfo* info) override {
    return world()->GetPointSegmentInfo(pixel, segment, info);
  }
  bool GetSegmentInfo(const wchar_t* scanId, const PZVector3d* point, int* segment, PZSegmentInfo* info) override {
    return world()->GetSegmentInfo(scanId, point, segment, info);
  }
  bool DetectPointSegmentInfo(const wchar_t** scanIds, int count, const PZVector3d* point, int* segment,
                              PZSegmentInfo* info) override {
    return world()->DetectPointSegmentInfo(scanIds, count, point, segment, info);
  }
  bool GetSegmentInfoAt(int scanIndex, int segment, PZSegmentInfo* info) override {
    return world()->GetSegmentInfoAt(scanIndex, segment, info);
  }
  bool GetPointsInSegment(const wchar_t* scanId, int segment, IPZPointDataBuffer*& points, int maxPoints,
                          unsigned int attributes) override {
    return world()->GetPointsInSegment(scanId, segment, points, maxPoints, attributes);
  }
  bool FitPlaneInSegment(const wchar_t* scanId, int segment, const PZVector3d* seed, double* point, double* normal,
                         PZBuffer<PZVector3d>& inliers, unsigned int maxPoints, double tolerance,
                         double angle) override {
    return world()->FitPlaneInSegment(scanId, segment, seed, point, normal, inliers, maxPoints, tolerance, angle);
  }
  bool FitOrPropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                           PZBuffer<PZVector3d>& inliers, double tolerance, double angle) override {
    return world()->FitOrPropagatePlane(points, seed, point, normal, inliers, tolerance, angle);
  }
  bool PropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                      PZBuffer<PZVector3d>& inliers, double angle) override {
    return world()->PropagatePlane(points, seed, point, normal, inliers, angle);
  }
  bool FitPlane(IPZPointDataBuffer* points, double* point, double* normal, PZBuffer<PZVector3d>& inliers,
                double tolerance, double angle) override {
    return world()->FitPlane(points, point, normal, inliers, tolerance, angle);
  }
  bool GetSkipHiddenPoints() const override { return world()->GetSkipHiddenPoints(); }
  void SetSkipHiddenPoints(bool skip) override { world()->SetSkipHiddenPoints(skip); }
  // The buffer is the world query's own, shared with the clones, and its filters are copies of
  // what the host added. Clearing frees them, so keep no pointer past that. A change made through
  // the buffer takes no lock, leaves the crop as it was and asks for no cull; `AddSpatialFilter`
  // sees to all three.
  PZBuffer<APZSpatialFilter*>* GetSpatialFilters() override { return world()->GetSpatialFilters(); }
  PZBuffer<APZAttributeFilter*>* GetAttributeFilters() override { return world()->GetAttributeFilters(); }

 private:
  /// A world query with what its proxies have in common.
  struct Shared {
    Shared(IPZData* data, IPZFilePathResolver* resolver, bool mergeLevels);
    ~Shared();

    PZObserverGroup observers;
    PZLoggerGroup loggers;
    // Declared after the groups, hence let go before them, so that they outlast whatever the query
    // still tells them. Constant, as a proxy changes its world query by changing its `Shared`.
    const PZAutoPtr<PZWorldQuery> query;
    std::atomic<int> proxyCount = 1;

    /// The proxy whose `GetEngineValueA` gives the cache; the next to ask once it has gone.
    std::mutex countingMutex;
    // Null while no proxy counts. If three clones share a cache of 600 bytes, the one noted here
    // answers 600 and the others 0; without this, their sum would be 1800.
    const PZProxyQuery* counting = nullptr;
  };

  explicit PZProxyQuery(std::shared_ptr<Shared> shared);

  /// It lives for as long as the pointer does, even when a callback releases or detaches the proxy meanwhile.
  std::shared_ptr<PZWorldQuery> world() const;

  /// Runs `change` on a world query that no other proxy shares.
  template <class Change>
  void changeAlone(Change change);
  void detach();
  // The `Shared` is an argument so that it can name the one being left, whatever `shared_` holds
  // by then.
  void stopCounting(Shared& shared) const;

  /// From the world query's order of views to this proxy's.
  void translate(const PZBuffer<bool>& worldFlags, PZBuffer<bool>& ownFlags) const;

  // `group` points to a member of `Shared`, so that observers and loggers go through the same
  // code: it is `&Shared::observers` with `observer_`, and `&Shared::loggers` with `logger_`.
  template <class Callback, class Group>
  void subscribe(Callback* callback, std::shared_ptr<Subscription<Callback>>& own, Group Shared::*group);

  /// Never held while waiting for a worker or a callback.
  mutable PZMutex mutex_;
  std::shared_ptr<Shared> shared_;
  // In the order in which this proxy's indices count; the views belong to the host. If the world
  // query holds A, B, C and this proxy C, A, then the world flags true, false, false become false,
  // true here.
  std::vector<IPZView*> views_;
  PZObserverGroup::Member observer_;
  PZLoggerGroup::Member logger_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
