// A world query's life, its scans and regions, and its filters.

#include <quillora/platform/utility/PhysicalMemory.h>
#include <quillora/sdk/data/IPZDataImpl.h>
#include <quillora/sdk/data/OpenProject.h>
#include <quillora/sdk/filters/AttributeFilterConverter.h>
#include <quillora/sdk/filters/AttributeFilters.h>
#include <quillora/sdk/query/PZWorldQuery.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

template <class Filter>
void appendClone(const Filter* filter, PZBuffer<Filter*>& filters) {
  FilterPtr<Filter> clone = cloneOf(filter);
  // The smart pointer lets go only once the buffer has the clone; if the append fails, it frees
  // the clone instead.
  if (clone && filters.Append(clone.get())) std::ignore = clone.release();
}

template <class Filter>
void freeAll(PZBuffer<Filter*>& filters) {
  std::ranges::for_each(filters, FreeFilter());
  filters.Reset();
}

}  // namespace

uint64_t PZWorldQuery::cacheSizeFor(uint64_t usableMemory) { return PointCache::limitFor(usableMemory); }

PZWorldQuery::PZWorldQuery(IPZData* data, unsigned int queryId, IPZFilePathResolver* resolver, bool mergeLevels)
    : data_(data), queryId_(queryId), mergeLevels_(mergeLevels) {
  thread_.SetQuery(this);
  if (!data || !data->isOpen()) return;

  // A host's model is used where it is and stays the data's; otherwise the query opens a state of
  // its own, so that culling and visibility here do not disturb the data or other queries.
  if (data->nativeV5()) {
    state_ = data->getWorldObject();
  } else {
    PZCode code = PZCode::Failed;
    ignoreClip_ = data->isIgnoreClip();
    RememberingResolver& resolved = data->impl_->resolved;
    if (!resolver && resolved.hasAnswers()) resolver = &resolved;
    ownState_ =
        openProjectData(data->impl_->path, code, resolver, data->isLightWeight(), ignoreClip_, data->impl_->openLog);
    state_ = ownState_.get();
    if (!state_) return;
    toGlobalFromWorld_ = state_->getToGlobalFromWorldTransform();
    PZWorldQuery::GetBounds();
  }

  for (int index = 0; const PZScanInfo* scan = data->getScanInfo(index); ++index) {
    // By id, since another resolver may have found other scans.
    if (VoxelTreeRunTime* own = cloud().getScanById(scan->id)) own->setVisible(scan->visible);
  }
  cloud().getCache().setLimit(cacheSizeFor(Memory::usableSize()));
}

PZWorldQuery::~PZWorldQuery() {
  // The worker may still be culling with the filters, so it has to end before they are freed.
  thread_.Stop(true);
  freeAll(spatialFilters_);
  freeAll(attributeFilters_);
}

int PZWorldQuery::GetScanCount() const { return data_ ? data_->getScanCount() : 0; }

PZScanInfo* PZWorldQuery::GetScanInfo(int index) const {
  return data_ && data_->getScanInfo(index) ? &data_->impl_->scans[index] : nullptr;
}

PZBox PZWorldQuery::GetBounds() {
  if (!state_) return {};
  // The data's records keep the data's own placement, so that a host may read them while a query moves.
  const std::scoped_lock lock(engineLock_);
  return cloud().getBoundingBox();
}

PZBox PZWorldQuery::GetVisibleVoxelExtents() {
  const std::scoped_lock lock(engineLock_);
  if (!state_) return {};
  return guarded("APZQuery::GetVisibleVoxelExtents", {}, [&] { return getVisibleVoxelExtents(*currentCrop()); });
}

int PZWorldQuery::findScanIndex(const wchar_t* scanId) const {
  // `state_` is asked first in each round because `cloud()` cannot be called without one; a null
  // id ends in -1 as well.
  for (int index = 0; state_ && scanId && index < cloud().getScanCount(); ++index) {
    if (cloud().getScanAt(index)->getId() == scanId) return index;
  }
  return -1;
}

std::optional<bool> PZWorldQuery::scanVisibility(int index) const {
  const std::scoped_lock lock(engineLock_);
  const VoxelTreeRunTime* scan = state_ ? cloud().getScanAt(index) : nullptr;
  return scan ? std::optional(scan->isVisible()) : std::nullopt;
}

// False for a hidden scan and for a missing one; `scanVisibility` tells them apart.
bool PZWorldQuery::IsScanVisible(int index) const { return scanVisibility(index).value_or(false); }

bool PZWorldQuery::SetScanVisible(const wchar_t* scanId, bool visible) {
  const int index = findScanIndex(scanId);
  SetScanVisibleAt(index, visible);
  return index >= 0;
}

void PZWorldQuery::SetScanVisibleAt(int index, bool visible) {
  changeWhatIsShown([&] {
    if (VoxelTreeRunTime* scan = cloud().getScanAt(index)) scan->setVisible(visible);
  });
}

std::optional<bool> PZWorldQuery::regionVisibility(const wchar_t* regionId) const {
  const std::scoped_lock lock(engineLock_);
  const int region = state_ && regionId ? regions().getLayerIndexById(regionId) : -1;
  return region >= 0 ? std::optional(regions().isRegionVisible(region)) : std::nullopt;
}

bool PZWorldQuery::IsRegionVisible(const wchar_t* regionId) const { return regionVisibility(regionId).value_or(false); }

void PZWorldQuery::SetRegionVisible(const wchar_t* regionId, bool visible) {
  // A null id is turned away before the lock, so that it neither drops the crop nor costs a cull.
  if (regionId) changeWhatIsShown([&] { regions().setRegionVisible(regions().getLayerIndexById(regionId), visible); });
}

void PZWorldQuery::AddSpatialFilter(APZSpatialFilter* filter) {
  // The query keeps a clone, so the host may change or free its filter afterwards without effect
  // here.
  if (filter) changeWhatIsShown([&] { appendClone(filter, spatialFilters_); });
}

void PZWorldQuery::AddAttributeFilter(APZAttributeFilter* filter) {
  if (filter) changeWhatIsShown([&] { appendClone(filter, attributeFilters_); });
}

void PZWorldQuery::ClearSpatialFilters() {
  // Waits before taking the lock: the worker needs the same lock to cull, so waiting with it held
  // could leave each waiting for the other.
  thread_.Stop(true);
  changeWhatIsShown([&] { freeAll(spatialFilters_); });
}

void PZWorldQuery::ClearAttributeFilters() {
  changeWhatIsShown([&] { freeAll(attributeFilters_); });
}

bool PZWorldQuery::hasSpatialFilters() const {
  const std::scoped_lock lock(engineLock_);
  return !spatialFilters_.Empty();
}

bool PZWorldQuery::hasAttributeFilters() const {
  const std::scoped_lock lock(engineLock_);
  return !attributeFilters_.Empty();
}

const std::shared_ptr<const Crop>& PZWorldQuery::currentCrop() {
  // Built once and kept until a change resets it; call it with the lock held. A reset drops only
  // this pointer, so a fill or a pick that holds the old crop can finish with it.
  if (crop_) return crop_;

  // An intersection: of two filters that pass points 1 to 5 and 4 to 9, points 4 and 5 remain.
  PZMultiAttributeFilter all(PZMultiAttributeFilter::Intersection);
  for (const APZAttributeFilter* filter : attributeFilters_) all.addFilter(filter);
  // `all` and `converter` end with this call, so a crop entry has to take what it needs from them
  // while it is being made.
  const AttributeFilterConverter converter(&all);
  Crop crop;
  for (VoxelTreeRunTime* scan : cloud().getAllScans()) {
    // Null rather than an empty intersection, so that a scan without attribute filters is not
    // tested against one.
    crop.emplace_back(*scan, spatialFilters_, attributeFilters_.Empty() ? nullptr : &converter);
  }
  return crop_ = std::make_shared<const Crop>(std::move(crop));
}

// Needs data, which a query with a state has.
const std::wstring& PZWorldQuery::getPath() const { return data_->impl_->path; }

}  // namespace Kestrava::Quillora::SDK::Interface
