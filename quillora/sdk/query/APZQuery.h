#pragma once

#include <quillora/platform/baseapi/APZSelectionFilter.h>
#include <quillora/sdk/data/IPZData.h>
#include <quillora/sdk/points/IPZPointCollection.h>
#include <quillora/sdk/query/IPZView.h>
#include <quillora/sdk/query/IPZVisiblePointVisitor.h>
#include <quillora/sdk/query/QueryCallbacks.h>
#include <quillora/sdk/query/QueryRecords.h>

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
  /// spatial filters, the scans' visibility and where the points lie (target system, geo-reference and global
  /// transform), and nothing else.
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

  /// Around all scans as this query places them. The `IPZData`'s scan boxes and extents keep the data's placement.
  virtual PZBox GetBounds() = 0;

  /// Around the containers that have points to show.
  virtual PZBox GetVisibleVoxelExtents() = 0;
  /// False when no scan has that id. A scan or region that does not exist is left alone, and a clone keeps sharing.
  virtual bool SetScanVisible(const wchar_t* scanId, bool visible) = 0;
  virtual void SetScanVisibleAt(int index, bool visible) = 0;

  /// The empty id stands for the points that are in no region; false for a region that does not exist.
  virtual bool IsRegionVisible(const wchar_t* regionId) const = 0;
  virtual void SetRegionVisible(const wchar_t* regionId, bool visible) = 0;
  virtual bool IsIgnoreClip() const = 0;

  // Loading and filling

  virtual bool IsLoadingComplete() const = 0;
  /// Whether the view holds what it needs, as far as the files can be read: false after a host has unloaded a voxel
  /// that it needs, until an `Update` has loaded it again.
  virtual bool IsViewComplete(IPZView* view) const = 0;
  virtual bool IsLoading() const = 0;

  /// Does the worker's job on this thread, for about `interval` milliseconds or until `abort` is set. Returns the
  /// progress, from 0 to 1.
  virtual float Refine(int interval, const bool& abort, PZBuffer<bool>* changedViews) = 0;

  /// Hands the visitor what is loaded of a view, or of all views for null. A `maxPoints` of 0 or more thins every
  /// container alike.
  virtual void FillPointCloudBuffer(IPZView* view, IPZVisiblePointVisitor* visitor, int maxPoints) = 0;

  // Editing

  /// Walks the points that `filter`, which may be null, keeps. Of each container it visits that `fraction`, evenly
  /// spread. The host deletes it, before or after the query. It takes in hidden scans, and ignores the query's filters.
  /// Do not change the visibility or the placement from another thread while it moves.
  virtual IPZPointCollection* CreatePointCollection(APZSpatialFilter* filter, double fraction) = 0;

  // Picking. It sees the loaded points that a view shows, and may run while the worker refines. Pixels count from the
  // top left, and a rectangle is cut to the viewport. An unknown view gives false.

  /// Picks with the view of this viewport size whose matrices are the most alike.
  virtual bool GetIntersectionByCamera(const CameraViewParams& camera, int x, int y, int width, int height,
                                       PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly) = 0;

  /// Whether a point lies in the rectangle of a camera view. Appends to `pixels`, which may be null, the nearest point
  /// of each pixel, row by row, or only the nearest of all.
  virtual bool GetIntersection(IPZView* view, int x, int y, int width, int height,
                               PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly) = 0;

  /// With `segment`, only the largest group of picked points that hang together in space.
  virtual bool GetIntersectionWithSegmentation(IPZView* view, int x, int y, int width, int height,
                                               PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly,
                                               bool segment) = 0;

  /// Level 0 asks whether any shown point lies inside; level 1 whether, besides, none lies outside.
  virtual bool GetIntersectionWithSelection(const APZSelectionFilter& selection, int level, void* viewId,
                                            bool invert) = 0;
  virtual bool GetIntersectionWithFilter(const APZSpatialFilter& filter, int level, void* viewId, bool invert) = 0;

  /// Of the points between two pixel positions, in either order, the nearest to the camera or to `reference`. `point`
  /// may be null, and gets three doubles.
  virtual bool FindClosestPoint(IPZView* view, const float* corner1, const float* corner2, double* point) = 0;
  virtual bool FindClosestPointTo(IPZView* view, const float* corner1, const float* corner2,
                                  const PZVector3d* reference, double* point) = 0;

  // The query itself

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
  /// nothing. Positions stay metres, even where a system is defined in feet.
  virtual PZCode SetTargetCoordinateSystem(const wchar_t* key, const wchar_t* value) = 0;
  virtual PZCode SetTargetCoordinateSystemString(const wchar_t* text) = 0;
  /// Three numbers, subtracted from project coordinates before the global transform. Null, or a point that is not
  /// finite, changes nothing.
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

  // Scans and segments of points. A position belongs to the nearest stored point within 5 cm. Segment 65535 stands for
  // none, and a `count` below 1 for all scans. A null pointer gives false.

  /// `container` gets the `VoxelContainer*` from which a `PZVoxel` can be made.
  virtual bool DetectPointScan(const PZVector3d* point, void** container) = 0;

  /// Free `scanId` with `delete[]`.
  virtual bool DetectPointScanId(const wchar_t** scanIds, int count, const PZVector3d* point, wchar_t** scanId) = 0;

  /// This one answers for the `IPZData`.
  virtual bool DetectPointBelonger(const PZVector3d& point, PZScanInfo& info) = 0;
  virtual bool GetPointSegmentId(const PZIntersectionPixel* pixel, unsigned int* segment) = 0;
  virtual bool CalcSegmentId(const wchar_t* scanId, const PZVector3d* point, int* segment) = 0;

  /// -1 when the position has no stored point or its scan no segments, and 0 when no scan has one of the ids.
  virtual int DetectPointSegmentId(const wchar_t** scanIds, int count, const PZVector3d* point) = 0;

  /// As `IPZData::getPointDataBySegmentPointCount`, with this query's placement and visibility.
  virtual bool GetPointDataBySegment(const wchar_t* scanId, IPZPointDataBuffer*& points, unsigned long long pointCount,
                                     int segment, APZSpatialFilter* spatialFilter, APZAttributeFilter* attributeFilter,
                                     unsigned int attributes, unsigned long long maxPoints) = 0;

  /// These four give false for a point in no segment.
  virtual bool GetPointSegmentInfo(const PZIntersectionPixel* pixel, unsigned int* segment, PZSegmentInfo* info) = 0;
  virtual bool GetSegmentInfo(const wchar_t* scanId, const PZVector3d* point, int* segment, PZSegmentInfo* info) = 0;
  virtual bool DetectPointSegmentInfo(const wchar_t** scanIds, int count, const PZVector3d* point, int* segment,
                                      PZSegmentInfo* info) = 0;
  virtual bool GetSegmentInfoAt(int scanIndex, int segment, PZSegmentInfo* info) = 0;

  /// `points` gets a new buffer to release; one that it held before stays the host's. A `maxPoints` below 1 is no
  /// limit.
  virtual bool GetPointsInSegment(const wchar_t* scanId, int segment, IPZPointDataBuffer*& points, int maxPoints,
                                  unsigned int attributes) = 0;

  // Planes. `point` and `normal` get three doubles each, a point of the plane and its unit normal, and `inliers` the
  // points that belong to it; after false all three are as they were, and the log has one line that says why. `angle`
  // is how many degrees the surface around an inlier may lean against the plane, 0 for no limit.
  // docs/picking-and-editing.md has the details.

  /// `FitOrPropagatePlane` on what `GetPointsInSegment` gives.
  virtual bool FitPlaneInSegment(const wchar_t* scanId, int segment, const PZVector3d* seed, double* point,
                                 double* normal, PZBuffer<PZVector3d>& inliers, unsigned int maxPoints,
                                 double tolerance, double angle) = 0;

  /// `FitPlane`, or else, where the points have a plane but most of them lie off it, `PropagatePlane`, which needs
  /// `seed`. False where the points have no plane at all.
  virtual bool FitOrPropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                                   PZBuffer<PZVector3d>& inliers, double tolerance, double angle) = 0;

  /// The plane at `seed`, as far as it reaches without meeting an edge or something that stands on it.
  virtual bool PropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                              PZBuffer<PZVector3d>& inliers, double angle) = 0;

  /// The plane that most points lie on. False unless more than half of them are within `tolerance` metres of it.
  virtual bool FitPlane(IPZPointDataBuffer* points, double* point, double* normal, PZBuffer<PZVector3d>& inliers,
                        double tolerance, double angle) = 0;

  // Hidden points and filters

  /// Whether a fill leaves out the points that are clipped, filtered or deleted, instead of flagging them.
  virtual bool GetSkipHiddenPoints() const = 0;
  virtual void SetSkipHiddenPoints(bool skip) = 0;

  /// The query's own lists. Do not change them, nor read them while another thread changes the filters.
  virtual PZBuffer<APZSpatialFilter*>* GetSpatialFilters() = 0;
  virtual PZBuffer<APZAttributeFilter*>* GetAttributeFilters() = 0;
};

}  // namespace Kestrava::Quillora::SDK::Interface
