#pragma once

#include <quillora/platform/baseapi/APZAttributeFilter.h>
#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/engine/view/IOccluderTarget.h>
#include <quillora/platform/utility/IPZFileProtocol.h>
#include <quillora/sdk/data/APZRefObject.h>
#include <quillora/sdk/data/IPZFilePathResolver.h>
#include <quillora/sdk/data/PZAutoPtr.h>
#include <quillora/sdk/data/ProjectInfo.h>
#include <quillora/sdk/points/IPZPointDataBuffer.h>
#include <quillora/sdk/points/PZScan.h>

#include <memory>

namespace Kestrava::Brimvale::Project {
class PZProjectData;
}

namespace Kestrava::Quillora::SDK::Interface {

class APZQuery;

/// Which of a project's scans have an attribute.
enum class PropStatus { All = -1, Some = 0, None = 1 };

/// One open project or scan. Create it with `new` and hold it in a `PZAutoPtr`.
///
/// Lengths are metres. Positions, boxes and filters are all in one frame: project coordinates less the geo-reference,
/// then taken through the to-global-from-world transform. No operation throws, and after a failed open each answers as
/// for an empty project. The object is not locked: use it from one thread at a time.
class QUILLORA_API IPZData : public APZRefObject {
 public:
  /// Opens a project (.pzp) or a scan (.pzs); `getOpenCode` tells how that went, and for any code but 100 the log has a
  /// line that names the file and says what is wrong. `resolver` may be null. With `lightWeight` neither regions nor
  /// clips are applied to the points, with `ignoreClip` no clips are.
  explicit IPZData(const wchar_t* path, IPZFilePathResolver* resolver = nullptr, bool lightWeight = false,
                   bool ignoreClip = false);

  /// Wraps a model that the caller keeps alive. The information records appear with `triggerUpdateWorld`.
  explicit IPZData(PZProjectData* project);

 protected:
  ~IPZData() override;

 public:
  /// For the whole process; null goes back to this machine's files.
  static void setExternalFileProtocol(IPZFileProtocol* protocol);

  PZCode getOpenCode() const;
  bool isOpen() const;
  bool isLightWeight() const;
  bool isIgnoreClip() const;

  /// Whether the object wraps a caller's model.
  bool nativeV5() const;
  PZProjectData* getWorldObject() const;
  double unitInMeters() const { return 1.0; }

  /// Builds the information records anew, which ends the life of the old ones. Answers `isOpen`.
  bool triggerUpdateWorld();

  // Scans

  int getScanCount() const;

  /// Null, or a handle that names nothing, for an index out of range.
  const PZScanInfo* getScanInfo(int index) const;
  PZScan getScan(int index) const;

  unsigned long long getTotalPoints() const;
  PropStatus hasClassification() const;
  PropStatus hasIntensity() const;

  /// Whether the project lists a scan whose file was not found. Such a scan is not among those counted.
  bool hasInvalidScans() const;

  /// Scan files hold no inferred geometry.
  PropStatus hasInferredGeometry() const { return PropStatus::None; }

  void setScanVisible(int index, bool visible);

  /// Shows the given scans and hides all others.
  void isolateScan(int index);
  void isolateScan(const int* indices, int count);

  // Regions and clips. A region is named by its position or by the layer index that its record gives.

  int getRegionCount() const;
  int getTotalRegions() const { return getRegionCount(); }

  /// Null when there is no such region.
  const PZRegionInfo* getRegionInfo(int layerIndex) const;
  const PZRegionInfo* getRegionInfoAt(int position) const;

  /// Shows the given regions and hides all other points. An index of 0 that no region has stands for the points that
  /// are in no region.
  bool isolateRegion(int layerIndex) { return isolateRegions(&layerIndex, 1); }
  bool isolateRegions(const int* layerIndices, int count);

  /// How many scans a region applies to. If any, `*scanIds` gets their ids, each followed by "|", to be freed with
  /// `PZDelBuffer`.
  int getScansByRegionId(int layerIndex, wchar_t** scanIds) const;

  /// For a region that is one multi selection: d in n · p + d = 0 for a plane of a prism of one of its rectangles.
  /// Otherwise 0.
  double getRegionSelectionVolume(int position, int selection, int volume, int plane) const;

  /// Both count no clips when they are ignored.
  bool isClipInfoAvailable() const { return getClipCount() > 0; }
  int getClipCount() const;

  // View states

  /// -1 when nothing is open.
  int getViewStateCount() const;

  /// Null for an index out of range. The 3D views come first; the record of a view out of a scan is empty. A change of
  /// the global transform fills the record anew, and ends the life of all that it pointed at. Records share their
  /// status arrays where the statuses are the same, so never write to them. Null also when the statuses would take the
  /// records of the process past their budget of 256 MiB; the log says so once, and the record may be had once others
  /// end.
  const PZViewStateInfo* getViewStateInfo(int index) const;

  // Placement

  /// Around all scans; from -1 to 1 when nothing is open.
  PZBox extents() const;
  PZBox updateExtents();

  const PZTransform& getToGlobalFromWorld() const;
  void setToGlobalFromWorld(const PZTransform& transform);

  /// Switches between the identity and the transform last set, which is remembered.
  void enableGlobalTransformation(bool enable);

  /// The negated translation of the to-global-from-world transform in force.
  PZVector3d getGlobalOffSet() const;

  /// The bytes of the stored preview image, to be freed with `PZDelBuffer`; null and 0 when there is none.
  char* createThumbnailPreview(unsigned int& size) const;

  // Requests
  //
  // `scanNames` are the ids of the scans, or all scans when `nameCount` is below 1. Filters may be null, and stay the
  // caller's. `attributes` is a set of `PZAttribute` bits. At most `maxPoints` points come back; 0 sets no limit. With
  // `visibleOnly`, hidden scans, hidden regions and clipped points are left out; deleted points always are.
  //
  // A buffer that is passed in is released first, so pass null or a live one. The answer is false, with a null buffer,
  // when no name matches or when the points cannot be produced; the log then has the cause.

  /// One point for each occupied cell of a grid over each scan, whose edge lies between half of `precision` metres and
  /// all of it: a power of two millimetres in the scan's own frame. So a surface gives one to four points for each
  /// square of `precision` edge. A container smaller than a cell gives one point, and one that has no level so fine
  /// gives all of its points. Every point for 0 or less, and for a precision that is not a number, which the log notes.
  bool getPointDataByPrecision(const wchar_t** scanNames, int nameCount, IPZPointDataBuffer*& buffer, double precision,
                               APZSpatialFilter* spatialFilter, APZAttributeFilter* attributeFilter,
                               unsigned int attributes, unsigned long long maxPoints, bool visibleOnly);

  /// From 0 to 100 percent of the points that pass the filters, spread evenly over space. A percentage that is not a
  /// number gives none, as 0 does, and the log notes it.
  bool getPointDataByPercentage(const wchar_t** scanNames, int nameCount, IPZPointDataBuffer*& buffer,
                                double percentage, APZSpatialFilter* spatialFilter, APZAttributeFilter* attributeFilter,
                                unsigned int attributes, unsigned long long maxPoints, bool visibleOnly);

  /// Exactly `pointCount` of the points that pass the filters, or all when fewer do, spread evenly over space.
  bool getPointDataByPointCount(const wchar_t** scanNames, int nameCount, IPZPointDataBuffer*& buffer,
                                unsigned long long pointCount, APZSpatialFilter* spatialFilter,
                                APZAttributeFilter* attributeFilter, unsigned int attributes,
                                unsigned long long maxPoints, bool visibleOnly);

  /// The same for the visible points of one segment of one scan.
  bool getPointDataBySegmentPointCount(const wchar_t* scanId, IPZPointDataBuffer*& buffer,
                                       unsigned long long pointCount, int segmentId, APZSpatialFilter* spatialFilter,
                                       APZAttributeFilter* attributeFilter, unsigned int attributes,
                                       unsigned long long maxPoints);

  /// How many visible points a request by precision would return.
  bool getPointCountByPrecision(const wchar_t** scanNames, int nameCount, double precision, unsigned long long& count,
                                APZSpatialFilter* spatialFilter, APZAttributeFilter* attributeFilter) const;

  /// The same without reading a point, and never too low.
  bool getApproximatePointCountByPrecision(const wchar_t** scanNames, int nameCount, double precision,
                                           unsigned long long& count, APZSpatialFilter* spatialFilter,
                                           APZAttributeFilter* attributeFilter) const;

  // Traversal: the visible points in portions, in bounded memory. There is one at a time. A traversal that fails says
  // why in the log once, when it begins or at the portion that fails.

  bool beginPointDataTraversal(const wchar_t** scanNames, int nameCount, APZSpatialFilter* spatialFilter,
                               unsigned int attributes);

  /// The next `maxPoints` points; fewer at the end, and none after it. Pass the last buffer back in and its memory is
  /// used again. `precisionInMillimetres` is 0 for every point. Once a portion has failed, all later ones fail.
  bool getPointDataTraversal(IPZPointDataBuffer*& buffer, unsigned int maxPoints, unsigned int& delivered,
                             double precisionInMillimetres);

  bool endPointDataTraversal(IPZPointDataBuffer*& buffer);
  bool endPointDataTraversal();

  /// How many points such a traversal would deliver; 0 on failure. It ends a traversal that is under way.
  unsigned long long getPointCountTraversal(const wchar_t** scanNames, int nameCount, APZSpatialFilter* spatialFilter,
                                            int precisionInMillimetres);

  // Look-ups

  /// The finest precision that any scan offers.
  bool getMinDistPrecision(double& precision) const;

  /// The scan with the nearest stored point within 5 cm.
  bool detectPointBelonger(const PZVector3d& point, PZScanInfo& info) const;

  /// The segment of that scan's nearest point within 5 cm; 65535 when it lies in none.
  bool calcSegmentId(const wchar_t* scanId, const PZVector3d& point, int& segmentId) const;

  // Queries

  /// A query over its own copy of the project, which it opens again; null when that fails or `enable` is false. Without
  /// a `resolver` it finds the scans where the resolver of this object's constructor found them, and that resolver is
  /// not asked again. It holds a reference to this object, and has none itself yet. With `mergeLevels` and several
  /// views, a cull keeps the visible counts of what it leaves unchanged.
  virtual APZQuery* createQuery(bool enable = true, IPZFilePathResolver* resolver = nullptr, bool mergeLevels = false);

  /// Makes later queries fill `leafCount` leaves of `pointCount` made-up points each.
  void useFakeDataInCreateQuery(bool use, int pointCount, int leafCount);

  /// The factory makes its device now, and releases it when it is replaced or this object is destroyed.
  virtual void setOccluderTargetFactory(IOccluderTargetFactory* factory);
  virtual IOccluderTargetFactory* getOccluderTargetFactory();
  virtual void* getOccluderDevice() const;

  struct QUILLORA_INTERNAL Impl;

 private:
  friend class PZWorldQuery;

  std::unique_ptr<Impl> impl_;
};

/// Frees an array that the library handed out, and sets the pointer to null.
QUILLORA_API void PZDelBuffer(char*& buffer);
QUILLORA_API void PZDelBuffer(wchar_t*& buffer);

}  // namespace Kestrava::Quillora::SDK::Interface
