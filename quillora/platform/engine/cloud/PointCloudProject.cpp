/*
 * Keeps a project's scans, places them in the host's frame and evicts points that no view needs.
 * Placement is derived: a new geo reference, world transform or target system only updates stored
 * parts, and placeScans then hands each scan the combined transform. Eviction starts in
 * freeLRUCache for one project or in freeSharedCache for all listed ones, and both end in evict.
 * The constructor and destructor maintain that process-wide list. Locks are taken in the order
 * projectsLock, evicting_, container mutex.
 */
#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/utility/OptionalCause.h>
#include <quillora/platform/utility/PZStringUtils.h>

namespace Kestrava::Quillora::SDK::Engine {

VoxelTreeRunTime* PointCloudProject::addScan(std::unique_ptr<VoxelTreeRunTime> scan) {
  // Evicting from all projects walks this list from another thread, and a list that grows moves its elements.
  const std::scoped_lock lock(evicting_);
  VoxelTreeRunTime* added = scans_.emplace_back(std::move(scan)).get();
  // The key is a view into the scan's own id, so the entry must go before the scan does. If the id
  // is taken, emplace leaves the earlier entry in place.
  scansById_.emplace(added->getId(), added);
  // Only the project's placement is applied here; conversions to a target system are worked out in
  // setTargetCoordinateSystem for the scans present at that call.
  added->setAdditionalTransform(world_.getPlacement());
  return added;
}

void PointCloudProject::unloadProject() {
  const std::scoped_lock lock(evicting_);
  const HugePageHeap::Dropping dropping(cache_.getHeap());
  // The conversions are keyed by scan address, which a scan loaded later could get again, so they
  // must not outlive the scans.
  target_ = {};
  scansById_.clear();
  scans_.clear();
}

ScanList PointCloudProject::getAllScans() const {
  ScanList scans;
  for (const auto& scan : scans_) scans.push_back(scan.get());
  return scans;
}

VoxelTreeRunTime* PointCloudProject::getScanAt(int index) const {
  return index >= 0 && index < getScanCount() ? scans_[index].get() : nullptr;
}

VoxelTreeRunTime* PointCloudProject::getScanById(const std::wstring& id) const {
  const auto found = scansById_.find(id);
  return found == scansById_.end() ? nullptr : found->second;
}

void PointCloudProject::setGeoReference(const PZVector3d& geoReference) {
  world_.geoReference = geoReference;
  placeScans();
}

void PointCloudProject::setToGlobalFromWorldTransform(const PZTransform& transform) {
  world_.toGlobalFromWorld = transform;
  placeScans();
}

// Compares every scan with the first. Without scans the answer is true and the name empty.
bool PointCloudProject::allScansHaveSameOriginalCoordinateSystem(std::wstring& name) const {
  name = scans_.empty() ? L"" : scans_.front()->getCoordinateSystem();
  const bool same = std::ranges::all_of(
      scans_, [&](const auto& scan) { return PZStringUtils::wequal(scan->getCoordinateSystem(), name); });
  if (!same) name.clear();
  return same;
}

namespace {

/// Why no conversion leads from the system of `scan` to `target`.
std::string whyNoConversion(const VoxelTreeRunTime& scan, const std::wstring& target) {
  // The order of the tests matters: units are asked only of systems already found to be known, and
  // the final sentence is reached only when both are known and measure lengths.
  const std::wstring& source = scan.getCoordinateSystem();
  const std::string file = PZStringUtils::wstring2String(scan.getFileName());
  if (source.empty()) return "the scan " + file + " does not say in which coordinate system it lies";
  if (!PZSpatialReference::isKnown(source)) {
    return "the coordinate system " + excerpt(source) + " of the scan " + file + " is not known";
  }
  if (!PZSpatialReference::isKnown(target))
    return "the target " + excerpt(target) + " is not a known coordinate system";
  if (!PZSpatialReference::getMetresPerUnit(target)) {
    return "the target " + excerpt(target) + " gives angles, not lengths, for coordinates";
  }
  if (!PZSpatialReference::getMetresPerUnit(source)) {
    return "the coordinate system " + excerpt(source) + " of the scan " + file + " gives angles, not lengths";
  }
  return "no conversion leads from " + excerpt(source) + ", the system of the scan " + file + ", to " + excerpt(target);
}

}  // namespace

PZCode PointCloudProject::setTargetCoordinateSystem(const std::wstring& name, std::string* cause) {
  const auto fail = failingWith(cause, PZCode::Failed);
  if (scans_.empty()) return fail("it holds no scan to place");

  // Everything is built in this local value and moved into target_ only after the last scan has
  // succeeded, so a failing return leaves the old target and placements as they were.
  Target target{name};
  std::unordered_map<std::wstring, std::unique_ptr<PZSpatialReference>> references;
  for (const auto& scan : scans_) {
    // Scans that share a system share one reference: three scans in two systems create two.
    auto& reference = references[scan->getCoordinateSystem()];
    if (!reference) reference = PZSpatialReference::create(scan->getCoordinateSystem(), name);
    if (!reference) return fail(cause ? whyNoConversion(*scan, name) : "");
    // The affine map is taken at the centre of each scan's box, so two scans of the same system
    // can still get different maps.
    const auto conversion = reference->getAffineAt(scan->getPlacement() * scan->getBoundingBox().getCenter());
    if (!conversion) {
      return fail("the conversion to " + excerpt(name) + " fails at the centre of the scan " +
                  PZStringUtils::wstring2String(scan->getFileName()));
    }
    target.conversions[scan.get()] = *conversion;
  }
  if (std::wstring original; allScansHaveSameOriginalCoordinateSystem(original))
    target.fromOriginal = std::move(references[original]);

  target_ = std::move(target);
  placeScans();
  return PZCode::Ok;
}

// Builds the whole transform anew from world_ and target_, so repeated calls do not accumulate.
// The conversion applies first, then the project's placement. A scan without a conversion gets a
// default-constructed one, which the lookup inserts.
void PointCloudProject::placeScans() {
  for (const auto& scan : scans_) scan->setAdditionalTransform(world_.getPlacement() * target_.conversions[scan.get()]);
}

PZBox PointCloudProject::getBoundingBox() const {
  PZBox box;
  for (const auto& scan : scans_) box.updateBounds(scan->getTransformedBounds());
  return box;
}

double PointCloudProject::computeMinVoxelFinestBoundLength() const {
  double finest = INFINITY;
  for (const auto& scan : scans_) {
    // A scaled scan has scaled cells: a finest edge of 0.01 with a stretch of 2 counts as 0.02.
    // Infinity is the neutral start of the minimum and becomes 0 if nothing replaces it.
    const double stretch = scan->getTransform().getRotation().largestStretch();
    finest = std::min(finest, scan->getFile().getFinestCellEdge() * stretch);
  }
  return std::isfinite(finest) ? finest : 0;
}

namespace {

/// The projects of the process, whose caches share one limit.
std::mutex projectsLock;
// Not owned. Entries come and go under projectsLock, so whoever holds it can rely on each listed
// project being alive.
std::vector<PointCloudProject*> projects;

}  // namespace

PointCloudProject::PointCloudProject() {
  const std::scoped_lock lock(projectsLock);
  projects.push_back(this);
}

PointCloudProject::~PointCloudProject() {
  {
    // Leaving the list comes first: it waits for a shared eviction that is running, and no later
    // one can reach this project while its scans are destroyed.
    const std::scoped_lock lock(projectsLock);
    std::erase(projects, this);
  }
  // Every container goes now, and the slabs that they empty go to the pool whole, for the next project to load into.
  const HugePageHeap::Dropping dropping(cache_.getHeap());
  scansById_.clear();
  scans_.clear();
}

uint64_t PointCloudProject::freeLRUCache(uint64_t bytes) {
  PointCloudProject* self = this;
  return evict({&self, 1}, [&] { return cache_.getBytes() <= bytes; });
}

uint64_t PointCloudProject::freeSharedCache(uint64_t bytes) {
  const std::scoped_lock lock(projectsLock);
  return evict(projects, [&] { return PointCache::getSharedBytes() <= bytes; });
}

uint64_t PointCloudProject::letGo(VoxelContainer& container) {
  // Eviction lists the containers that it may drop before it drops them, so none may go meanwhile.
  const std::scoped_lock lock(evicting_);
  // The hold must be released before the drop is tried, or it would itself keep the container. The
  // reference may dangle once the drop returns.
  VoxelTreeRunTime::releaseVoxelContainer(container);
  return container.getScan().dropVoxelContainer(container);
}

uint64_t PointCloudProject::evict(std::span<PointCloudProject* const> from, const std::function<bool()>& isDone) {
  if (isDone()) return 0;
  // Only this drops containers, so those listed stay until it does, and no project adds or drops a scan meanwhile.
  std::vector<std::unique_lock<std::mutex>> locks;
  // Several of these are held at once only under projectsLock, so two shared evictions cannot
  // block each other by locking in different orders.
  for (PointCloudProject* project : from) locks.emplace_back(project->evicting_);

  struct Candidate {
    uint64_t lastUse;
    VoxelContainer* container;
    bool isDropped;
    // Compares members in order, so lastUse decides. Its ticks come from one clock for all caches,
    // which makes ages comparable across projects.
    auto operator<=>(const Candidate&) const = default;
  };
  std::vector<Candidate> unneeded;
  for (const PointCloudProject* project : from) {
    for (const auto& scan : project->scans_) {
      scan->visitContainers([&](VoxelContainer& container) {
        // What no view sees goes as a whole, and of the rest the levels that no view needs.
        const int requested = container.getRequestedLevel();
        const bool isDropped = !container.isKept() && requested == VoxelContainer::NoLevel;
        // With level 5 loaded and 3 requested, levels 4 and 5 can go. A kept container with no
        // requested level loses all its points but stays itself.
        if (isDropped || container.getLoadedLevel() > requested)
          unneeded.push_back({container.getLastUse(), &container, isDropped});
      });
    }
  }
  std::ranges::sort(unneeded);

  uint64_t freed = 0;
  for (const auto& [lastUse, container, isDropped] : unneeded) {
    if (isDone()) break;
    if (isDropped) {
      freed += container->getScan().dropVoxelContainer(*container);
      continue;
    }
    // A container that someone holds is in use, and waiting for it could deadlock.
    const std::unique_lock lock(container->getMutex(), std::try_to_lock);
    // The requested level is read again, since a view may have raised it after the listing; if it
    // now covers what is loaded, nothing is freed. The container's mutex must be recursive, as
    // unloadAbove locks it once more.
    if (lock) freed += container->unloadAbove(container->getRequestedLevel());
  }
  return freed;
}

}  // namespace Kestrava::Quillora::SDK::Engine
