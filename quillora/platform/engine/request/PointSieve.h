#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/engine/request/ContainerScratch.h>
#include <quillora/platform/engine/request/FilterInScan.h>
#include <quillora/platform/engine/request/IAttributeFilter.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Which points a request, a count or a traversal is about. The filters are in the host's frame, and only borrowed.
struct PointCriteria {
  ScanList scans;
  const APZSpatialFilter* spatialFilter = nullptr;
  const IAttributeFilter* attributeFilter = nullptr;
  std::optional<int> segment;
  bool includeHidden = false;
};

/// The criteria as they apply to one scan, moved into its frame once.
class PointSieve {
 public:
  /// A container that may hold points that pass.
  struct Candidate {
    uint32_t container;

    /// Whether the spatial filter has to be asked about each point.
    bool straddles;

    /// Whether the regions and clips have to be.
    bool needsRules;
  };

  PointSieve(const PointCriteria& criteria, const VoxelTreeRunTime& scan);

  const VoxelTreeRunTime& getScan() const { return scan_; }
  const std::vector<Candidate>& getCandidates() const { return candidates_; }

  /// A reader of the scan that reads the directory again only if it has changed since the sieve read it. Neither keeps
  /// the directory in the scan's file: what a request or a traversal reads goes with it.
  ScanReader makeReader() const { return {scan_.getFile(), directory_}; }

  /// The level that gives a precision of so many metres in the host's frame; the last for 0 or less.
  template <class Entry>
  int levelFor(const ContainerShape<Entry>& entry, double precision) const {
    return entry.levelFor(precision / stretch_);
  }
  template <class Entry>
  double cellEdge(const ContainerShape<Entry>& entry, int level) const {
    return entry.cellEdge(level) * stretch_;
  }

  /// From the directory alone: never less than `read` leaves.
  uint32_t upperBound(const Candidate& candidate, double precision) const;

  /// Whether all of the container passes, so that it can be counted without reading it.
  bool keepsWhole(const Candidate& candidate) const {
    return !candidate.straddles && !candidate.needsRules && !attributeFilter_ && !segment_;
  }

  /// Leaves in `scratch` one point that passes in each cell of `level` that has any: that of `level` or a coarser one
  /// where it passes, else the first of the finer ones. They come with the side arrays among `attributes`. `entry` is
  /// the candidate's, as `reader` has read it.
  void read(const ScanReader& reader, const ContainerEntry& entry, const Candidate& candidate, int level,
            uint32_t attributes, ContainerScratch& scratch) const;

 private:
  /// Leaves in `scratch` the points up to `level` that pass.
  void sieve(const ScanReader& reader, const ContainerEntry& entry, const Candidate& candidate, int level,
             uint32_t attributes, ContainerScratch& scratch) const;
  APZSpatialFilter::FilterResult judge(const PZBox& box) const;
  PZBox boxOfSegment() const;

  const VoxelTreeRunTime& scan_;
  std::shared_ptr<const ScanDirectory> directory_;
  double stretch_;
  PointRules rules_;
  FilterInScan spatialFilter_;
  FilterPtr<IAttributeFilter> attributeFilter_;
  std::optional<int> segment_;
  std::vector<Candidate> candidates_;
};

/// For a scan that may hold points that pass, whether it is shown or not. Where it lacks one of `attributes`, which
/// are `ScanFlag`s, its file is asked whether an edit has added it since.
std::optional<PointSieve> makeSieve(const PointCriteria& criteria, const VoxelTreeRunTime& scan, uint32_t attributes);

/// One for each scan that may hold points that pass, as `makeSieve`, of those shown unless the criteria include hidden
/// scans.
std::vector<PointSieve> makeSieves(const PointCriteria& criteria, uint32_t attributes);

}  // namespace Kestrava::Quillora::SDK::Engine
