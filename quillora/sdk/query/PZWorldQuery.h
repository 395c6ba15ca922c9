#pragma once

#include <quillora/platform/engine/view/Occlusion.h>
#include <quillora/platform/engine/view/Refinement.h>
#include <quillora/platform/engine/view/ShownPoints.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/points/HostUnloads.h>
#include <quillora/sdk/query/APZQuery.h>
#include <quillora/sdk/query/PZQueryThread.h>
#include <quillora/sdk/query/ViewConverter.h>

#include <map>

namespace Kestrava::Quillora::SDK::Interface {

/// The query that does the work, behind one or more proxies. Each group of its operations has a file of its own.
///
/// `engineLock_` guards the views, the filters, the visibility and culling. What a cull produces is a snapshot that
/// never changes, so refining, filling and picking take the lock only to fetch that, and a host's callback runs without
/// it.
class PZWorldQuery : public APZQuery {
 public:
  /// Opens the file of `data` once more, unless that wraps a host's model. When this fails the query has no state, and
  /// gives the empty answers.
  PZWorldQuery(IPZData* data, unsigned int queryId, IPZFilePathResolver* resolver, bool mergeLevels);
  ~PZWorldQuery() override;

  /// The bytes that a new query may cache: a third of the memory that the process may use up to 4 GiB, and 512 MiB
  /// where it may use little.
  static uint64_t cacheSizeFor(uint64_t usableMemory);

  APZQuery* Clone() override { return nullptr; }

  void AddView(IPZView* view) override;
  void RemoveView(IPZView* view) override;
  void ReplaceView(IPZView* oldView, IPZView* newView) override;
  void ReplaceViewAt(int index, IPZView* newView) override;

  void Update(bool now, int pointCount, PZBuffer<bool>* changedViews, bool wait) override;
  int GetViewCount() const override;
  IPZView* GetView(int index) const override;

  int GetScanCount() const override;
  PZScanInfo* GetScanInfo(int index) const override;

  PZBox GetBounds() override;

  PZBox GetVisibleVoxelExtents() override;
  bool SetScanVisible(const wchar_t* scanId, bool visible) override;
  void SetScanVisibleAt(int index, bool visible) override;

  bool IsRegionVisible(const wchar_t* regionId) const override;
  void SetRegionVisible(const wchar_t* regionId, bool visible) override;
  bool IsIgnoreClip() const override { return ignoreClip_; }

  bool IsLoadingComplete() const override;
  bool IsViewComplete(IPZView* view) const override;
  bool IsLoading() const override { return !IsLoadingComplete(); }

  float Refine(int interval, const bool& abort, PZBuffer<bool>* changedViews) override;

  void FillPointCloudBuffer(IPZView* view, IPZVisiblePointVisitor* visitor, int maxPoints) override;

  IPZPointCollection* CreatePointCollection(APZSpatialFilter* filter, double fraction) override;
  bool GetIntersectionByCamera(const CameraViewParams& camera, int x, int y, int width, int height,
                               PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly) override;
  bool GetIntersection(IPZView* view, int x, int y, int width, int height, PZBuffer<PZIntersectionPixel>* pixels,
                       bool nearestOnly) override;
  bool GetIntersectionWithSegmentation(IPZView* view, int x, int y, int width, int height,
                                       PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly, bool segment) override;
  bool GetIntersectionWithSelection(const APZSelectionFilter& selection, int level, void* viewId, bool invert) override;
  bool GetIntersectionWithFilter(const APZSpatialFilter& filter, int level, void* viewId, bool invert) override;
  bool FindClosestPoint(IPZView* view, const float* corner1, const float* corner2, double* point) override;
  bool FindClosestPointTo(IPZView* view, const float* corner1, const float* corner2, const PZVector3d* reference,
                          double* point) override;

  void StopThread() override { thread_.Stop(true); }
  unsigned int GetQueryId() const override { return queryId_; }

  void AddAttributeFilter(APZAttributeFilter* filter) override;
  void AddSpatialFilter(APZSpatialFilter* filter) override;
  void ClearSpatialFilters() override;
  void ClearAttributeFilters() override;

  void SetUpdateInterval(int interval) override { thread_.SetUpdateInterval(interval); }

  void SetObserver(IPZQueryObserver* observer) override { thread_.SetObserver(observer); }
  void SetEventLogger(IPZEventLogger* logger) override { thread_.SetEventLogger(logger); }

  bool GetOriginalCoordinateSystem(const wchar_t* key, wchar_t*& value) const override;
  bool GetTargetCoordinateSystem(const wchar_t* key, wchar_t*& value) const override;

  PZCode SetTargetCoordinateSystem(const wchar_t* key, const wchar_t* value) override;
  PZCode SetTargetCoordinateSystemString(const wchar_t* text) override;
  void SetGeoReference(const double* xyz) override;

  IPZData* GetData() const override { return data_; }
  PZEngineState* GetEngineState() const override { return state_; }

  unsigned long long GetEngineValueA() const override;
  unsigned long long GetEngineValueB() const override;
  void SetLRUCacheSize(long long bytes) override;

  unsigned long long FreeLRUCache() override;

  bool EnableOcclusionCulling(bool enable) override;
  bool IsOcclusionCullingEnabled() const override;

  void SetMinDensityReduction(unsigned int reduction) override { minDensityReduction_ = reduction; }
  unsigned int GetMinDensityReduction() const override { return minDensityReduction_; }

  void SetPointBudget(unsigned int budget) override { pointBudget_ = budget; }
  unsigned int GetPointBudget() const override { return pointBudget_; }

  unsigned int GetAnnouncedPointCount(void* viewId) const override;
  unsigned int GetFilledPointCount(void* viewId) const override;
  unsigned int GetVisiblePointCount(void* viewId) override;

  int GetDesiredPointCount() const override;
  void SetDesiredPointCount(unsigned int count) override;

  void EnablePerfCount() override { thread_.EnablePerfCount(); }
  void DisablePerfCount() override { thread_.DisablePerfCount(); }
  unsigned int GetLoadedPointCount(void* viewId) const override;
  long long GetLoadingStartTime() const override { return thread_.GetLoadingStartTime(); }
  long long GetLoadingCompletedTime() const override { return thread_.GetLoadingCompletedTime(); }
  long long GetLastThreadStartTime() const override { return thread_.GetLastThreadStartTime(); }
  long long GetLastThreadStopTime() const override { return thread_.GetLastThreadStopTime(); }

  const PZTransform& GetToGlobalFromWorld() const override { return toGlobalFromWorld_; }
  void SetToGlobalFromWorld(const PZTransform& transform) override;
  void EnableGlobalTransformation(bool enable) override;

  bool DetectPointScan(const PZVector3d* point, void** container) override;
  bool DetectPointScanId(const wchar_t** scanIds, int count, const PZVector3d* point, wchar_t** scanId) override;
  bool DetectPointBelonger(const PZVector3d& point, PZScanInfo& info) override;
  bool GetPointSegmentId(const PZIntersectionPixel* pixel, unsigned int* segment) override;
  bool CalcSegmentId(const wchar_t* scanId, const PZVector3d* point, int* segment) override;
  int DetectPointSegmentId(const wchar_t** scanIds, int count, const PZVector3d* point) override;
  bool GetPointDataBySegment(const wchar_t* scanId, IPZPointDataBuffer*& points, unsigned long long pointCount,
                             int segment, APZSpatialFilter* spatialFilter, APZAttributeFilter* attributeFilter,
                             unsigned int attributes, unsigned long long maxPoints) override;
  bool GetPointSegmentInfo(const PZIntersectionPixel* pixel, unsigned int* segment, PZSegmentInfo* info) override;
  bool GetSegmentInfo(const wchar_t* scanId, const PZVector3d* point, int* segment, PZSegmentInfo* info) override;
  bool DetectPointSegmentInfo(const wchar_t** scanIds, int count, const PZVector3d* point, int* segment,
                              PZSegmentInfo* info) override;
  bool GetSegmentInfoAt(int scanIndex, int segment, PZSegmentInfo* info) override;
  bool GetPointsInSegment(const wchar_t* scanId, int segment, IPZPointDataBuffer*& points, int maxPoints,
                          unsigned int attributes) override;
  bool FitPlaneInSegment(const wchar_t* scanId, int segment, const PZVector3d* seed, double* point, double* normal,
                         PZBuffer<PZVector3d>& inliers, unsigned int maxPoints, double tolerance,
                         double angle) override;
  bool FitOrPropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                           PZBuffer<PZVector3d>& inliers, double tolerance, double angle) override;
  bool PropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                      PZBuffer<PZVector3d>& inliers, double angle) override;
  bool FitPlane(IPZPointDataBuffer* points, double* point, double* normal, PZBuffer<PZVector3d>& inliers,
                double tolerance, double angle) override;

  bool GetSkipHiddenPoints() const override { return skipHiddenPoints_; }
  void SetSkipHiddenPoints(bool skip) override { skipHiddenPoints_ = skip; }

  PZBuffer<APZSpatialFilter*>* GetSpatialFilters() override { return &spatialFilters_; }
  PZBuffer<APZAttributeFilter*>* GetAttributeFilters() override { return &attributeFilters_; }

  virtual bool IsScanVisible(int index) const;

  /// Places the scans where `other` places them: its target system, geo-reference and global transforms.
  void takePlacementOf(const PZWorldQuery& other);

  /// Nothing when there is no such scan or region, so that a proxy can tell a change from a setting that does nothing.
  std::optional<bool> scanVisibility(int index) const;
  std::optional<bool> regionVisibility(const wchar_t* regionId) const;

  bool hasSpatialFilters() const;
  bool hasAttributeFilters() const;

  /// -1 when there is no such scan or view.
  int findScanIndex(const wchar_t* scanId) const;
  int findViewIndex(const IPZView* view) const;

  /// The ids of the views whose flags are set.
  std::vector<void*> getViewIds(const PZBuffer<bool>& flags) const;

 private:
  /// The outcome of one cull, and its loading.
  struct Frame {
    Frame(LodList culled, std::vector<uint64_t> slots, PointCloudProject& project, const Frame* previous)
        : list(std::move(culled)),
          slots(std::move(slots)),
          refinement(list, project, previous ? &previous->list : nullptr) {}

    /// Where a view's records are in the list; nothing for a view that was added since.
    std::optional<size_t> columnOf(const ViewConverter& view) const;

    /// Whether a host has unloaded, since the cull, a container that the view in `column` needs (any view, for none).
    /// The refinement counts that container as done, while fills fall short of it.
    bool hasLostPoints(std::optional<size_t> column) const;

    /// Taken before the refinement plans, which loads what was unloaded before.
    const uint64_t hostUnloads = countHostUnloads();
    const LodList list;
    const std::vector<uint64_t> slots;
    Refinement refinement;
    std::atomic<bool> isSuperseded = false;
  };

  /// What a view shows at one moment, with all that has to stay alive for it.
  struct Sight {
    std::shared_ptr<const Frame> frame;
    std::shared_ptr<const Crop> crop;
    std::optional<size_t> column;
    std::optional<CameraViewParams> camera;
    ShownPoints points;
  };

  struct FillCounts {
    unsigned int announced = 0;
    unsigned int filled = 0;
  };

  PointCloudProject& cloud() const { return state_->getPointCloudProject(); }
  /// The project or scan that the query shows, as the log names it.
  const std::wstring& getPath() const;
  PointRegionManager& regions() const { return state_->getPointSelectionManager().getPointRegionManager(); }
  std::shared_ptr<Frame> currentFrame() const;
  FillCounts countsOfLastFill(void* viewId) const;

  /// Runs `change` under the lock, when there is a state, and notes that other points are to be shown.
  template <class Change>
  void changeWhatIsShown(Change change) {
    const std::scoped_lock lock(engineLock_);
    if (!state_) return;
    guarded("changing a query", change);
    crop_.reset();
    cullNeeded_ = true;
  }

  /// The answer of `ask` for the sight of the view that `find` gives. Only `find` runs under the lock.
  template <class Find, class Ask>
  bool askShown(const char* operation, Find find, Ask ask);

  VoxelTreeRunTime* scanById(const wchar_t* scanId) const;
  ScanList scansByIds(const wchar_t** scanIds, int count) const;

  // Hold `engineLock_` for these.
  const ViewConverter* findView(const IPZView* view) const;
  const ViewConverter* findViewById(void* viewId) const;
  const std::shared_ptr<const Crop>& currentCrop();
  void cull(int pointCount, PZBuffer<bool>* changedViews);
  void applyPointBudget(const ViewConverter& view);

  /// Of all views together for null. A view that has not been culled yet shows nothing.
  Sight sightOf(const ViewConverter* view);

  const PZAutoPtr<IPZData> data_;
  std::unique_ptr<PZProjectData> ownState_;
  PZProjectData* state_ = nullptr;
  const unsigned int queryId_;
  const bool mergeLevels_;
  bool ignoreClip_ = false;
  PZTransform toGlobalFromWorld_;

  mutable PZMutex engineLock_;
  std::vector<ViewConverter> views_;
  uint64_t lastSlot_ = 0;
  PZBuffer<APZSpatialFilter*> spatialFilters_;
  PZBuffer<APZAttributeFilter*> attributeFilters_;
  std::optional<Occlusion> occlusion_;
  bool cullsWithOccluders_ = false;
  unsigned int desiredPointCount_ = 1 << 25;
  bool cullNeeded_ = false;
  std::map<void*, FillCounts> fillCounts_;

  /// Null while it is out of date.
  std::shared_ptr<const Crop> crop_;

  /// Null until the first cull.
  std::shared_ptr<Frame> frame_;

  std::atomic<unsigned int> minDensityReduction_ = 0;
  std::atomic<unsigned int> pointBudget_ = 1 << 24;
  std::atomic<bool> skipHiddenPoints_ = false;

  PZQueryThread thread_;
};

/// The API counts in 32 bits; a larger count reads as the largest.
template <class Count = unsigned int>
Count saturated(uint64_t count) {
  return static_cast<Count>(std::min<uint64_t>(count, std::numeric_limits<Count>::max()));
}

}  // namespace Kestrava::Quillora::SDK::Interface
