#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/sdk/points/ProjectPointCollection.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

using Id = unsigned long long;
constexpr Id IdsPerContainer = MaxContainerPoints;
constexpr Id IdsPerScan = IdsPerContainer * MaxContainerCount;

void release(VoxelContainer& container) { container.unloadAbove(container.getRequestedLevel()); }

}  // namespace

ProjectPointCollection::ProjectPointCollection(PointCloudProject& project, const APZSpatialFilter* filter,
                                               double fraction, APZRefObject* owner, std::wstring file)
    : owner_(owner),
      project_(project),
      file_(std::move(file)),
      filter_(filter ? filter->clone() : nullptr),
      fraction_(fraction > 0 ? std::min(fraction, 1.0) : 0) {}

ProjectPointCollection::~ProjectPointCollection() {
  moveOn();
  logLostEdits("keeping edits to ");
}

bool ProjectPointCollection::Reset() {
  unopened_.clear();
  return restart();
}

bool ProjectPointCollection::restart() {
  leave();
  place_ = {};
  // The regions and clips may have changed since, but the directory is read again only if the file has.
  isScopeStale_ = true;
  return MoveNext();
}

bool ProjectPointCollection::MoveNext() {
  return guarded("IPZPointCollection::MoveNext", false, [&] {
    return (visit_ && visit_->moveToFirstFrom(visit_->getPointIndex() + 1)) || moveToNextContainer();
  });
}

bool ProjectPointCollection::moveToNextContainer() {
  while (!IsDone()) {
    if (!summaryAt(place_)) {
      place_ = {place_.scan + 1, 0};
      continue;
    }
    if (!visit_ && isInScope(place_)) {
      held_ = &hold(place_);
      try {
        visit_ = beginVisit(place_, *held_, true);
      } catch (...) {
        moveOn();
        throw;
      }
      if (visit_->moveToFirstFrom(0)) return true;
    }
    moveOn();
    ++place_.container;
  }
  return false;
}

bool ProjectPointCollection::MoveTo(Id id) {
  const Place place{static_cast<int>(id / IdsPerScan), static_cast<int>(id % IdsPerScan / IdsPerContainer)};
  return guarded("IPZPointCollection::MoveTo", false, [&] { return moveTo(place, id % IdsPerContainer); });
}

bool ProjectPointCollection::moveTo(const Place& place, uint32_t point) {
  if (!summaryAt(place) || !scope_->scan.isVisible()) return false;
  const bool isCurrent = visit_ && place == place_;
  if (isCurrent && visit_->moveTo(point)) return true;
  if (!isInScope(place)) return false;

  // Marks can be taken back until they are applied, so their container counts as being in memory.
  const bool hasMarks = marks_.contains(place);
  VoxelContainer& container = hold(place);
  std::unique_ptr<ContainerVisit> next;
  try {
    next = beginVisit(place, container, hasMarks);
  } catch (...) {
    letGo(container);
    throw;
  }
  if (hasMarks) release(container);
  const bool isFound = next->moveTo(point);
  // The current container stays held by the walk.
  if (!isFound || isCurrent) letGo(container);
  if (!isFound) return false;

  if (isCurrent) {
    // More of the container has been loaded since it was entered, and the new copy lacks the changes about to be
    // written: write them, and copy it again.
    finishVisit();
    const bool isMarked = marks_.contains(place);
    visit_ = beginVisit(place, *held_, isMarked);
    if (isMarked) release(*held_);
    return visit_->moveTo(point);
  }
  leave();
  visit_ = std::move(next);
  held_ = &container;
  place_ = place;
  return true;
}

Id ProjectPointCollection::GetCurrentId() const {
  return place_.scan * IdsPerScan + place_.container * IdsPerContainer + (visit_ ? visit_->getPointIndex() : 0);
}

bool ProjectPointCollection::Commit() {
  leave(true);
  for (auto& [place, removed] : std::exchange(marks_, {})) {
    const auto pointCount = static_cast<uint32_t>(removed.size());
    write(place, {.pointCount = pointCount, .removed = std::move(removed)});
  }
  // What could not be written has been logged as it happened. A walk that finds no point left is no failure: the
  // host's edits may well have removed them all.
  const bool isAllWritten = !std::exchange(hasLostEdits_, false);
  logLostEdits("committing edits to ");
  restart();
  return isAllWritten;
}

const ScanScope* ProjectPointCollection::scopeOf(int scanIndex, bool isLogged) {
  VoxelTreeRunTime* scan = project_.getScanAt(scanIndex);
  if (!scan) return nullptr;
  if (scope_ && &scope_->scan == scan && !isScopeStale_) return scope_.get();

  std::shared_ptr<const ScanDirectory> known = scope_ && &scope_->scan == scan ? scope_->directory : nullptr;
  scope_.reset();
  isScopeStale_ = false;
  const auto make = [&] { scope_ = std::make_shared<ScanScope>(*scan, filter_.get(), std::move(known)); };
  if (isLogged) {
    // A scan whose directory cannot be read again is passed over, as one whose file does not open is.
    guarded("reading a scan's directory", make);
  } else {
    try {
      make();
    } catch (const std::exception&) {
      // The caller reports the cause, which is mostly the same.
    }
  }
  return scope_.get();
}

const ContainerSummary* ProjectPointCollection::summaryAt(const Place& place, bool isLogged) {
  const ScanScope* scope = scopeOf(place.scan, isLogged);
  if (!scope || place.container < 0 || std::cmp_greater_equal(place.container, scope->directory->containers.size()))
    return nullptr;
  return &scope->directory->containers[place.container];
}

bool ProjectPointCollection::isInScope(const Place& place) {
  const ContainerSummary* summary = summaryAt(place);
  return summary && scope_->judge(summary->tightBox()) != APZSpatialFilter::Outside;
}

VoxelContainer& ProjectPointCollection::hold(const Place& place) {
  return scope_->scan.holdVoxelContainer(place.container, *summaryAt(place));
}

std::unique_ptr<ContainerVisit> ProjectPointCollection::beginVisit(const Place& place, VoxelContainer& container,
                                                                   bool load) {
  const std::scoped_lock lock(container.getMutex());
  // A file that does not open is logged once until the host resets, and its containers keep what they hold.
  if (load && !unopened_.contains(&container.getScan())) {
    std::optional<ScanReader> reader;
    // A damaged container is met again at each restart, and is logged once.
    if (guarded("loading a container", [&] { reader.emplace(container.getScan().getFile(), scope_->directory); })) {
      const auto name = [] { return "loading a container"; };
      guarded(
          project_.getRepeatedFailures(), name, [&] { container.loadLevel(MaxLevelCount, *reader); }, place.container);
    } else {
      unopened_.insert(&container.getScan());
    }
  }
  auto visit = std::make_unique<ContainerVisit>(scope_, container, fraction_);
  if (const auto marks = marks_.find(place); marks != marks_.end() && !visit->restoreMarks(marks->second)) {
    loseEdits(place,
              PZStringUtils::wstring2String(container.getScan().getFileName()) +
                  ": someone else has removed points from their container since they were marked, so mark them again");
    marks_.erase(marks);
  }
  return visit;
}

void ProjectPointCollection::finishVisit(bool applyMarks) {
  if (!visit_) return;
  hasLostEdits_ |= !guarded("leaving a container", [&] {
    ContainerEdit edit = std::exchange(visit_, nullptr)->takeEdit();
    marks_.erase(place_);
    if (!applyMarks && !edit.removed.empty()) marks_[place_] = std::exchange(edit.removed, {});
    if (!edit.changed.empty() || !edit.removed.empty()) write(place_, edit);
  });
}

void ProjectPointCollection::leave(bool applyMarks) {
  finishVisit(applyMarks);
  if (VoxelContainer* container = std::exchange(held_, nullptr)) VoxelTreeRunTime::releaseVoxelContainer(*container);
}

void ProjectPointCollection::moveOn() {
  finishVisit();
  if (VoxelContainer* container = std::exchange(held_, nullptr)) {
    release(*container);
    letGo(*container);
  }
}

void ProjectPointCollection::write(const Place& place, const ContainerEdit& edit) {
  VoxelTreeRunTime& scan = *project_.getScanAt(place.scan);
  const ScanFile& file = scan.getFile();
  bool isWritten = false;
  try {
    writeBack(file, place.container, edit);
    isWritten = true;
  } catch (const std::exception& error) {
    loseEdits(place, error.what());
  } catch (...) {
    loseEdits(place, "unknown exception");
  }
  // Whoever else holds the container sees what was written. One that nobody holds is made only for that.
  const bool isHeld = held_ && place == place_;
  const ContainerSummary* summary = isHeld ? nullptr : summaryAt(place, false);
  VoxelContainer* container = isHeld ? held_ : summary ? &hold(place) : nullptr;
  if (!container) {
    // The file cannot be read, and the failure to write has said why.
    if (!isWritten) unopened_.insert(&scan);
    return;
  }
  const std::shared_ptr<const ScanDirectory> directory = scope_ && &scope_->scan == &scan ? scope_->directory : nullptr;
  const auto reload = [&] { container->loadLevel(VoxelContainer::NoLevel, ScanReader(file, directory)); };
  if (isWritten) {
    guarded("reloading a container", reload);
  } else {
    try {
      reload();
    } catch (const std::exception&) {
      // The file cannot be read for the same cause, mostly, and that has been logged.
      unopened_.insert(&scan);
    }
  }
  if (container != held_) letGo(*container);
}

void ProjectPointCollection::loseEdits(const Place& place, std::string_view cause) noexcept {
  hasLostEdits_ = true;
  try {
    if (!lostPlaces_.insert(place).second || lostPlaces_.size() > 1) return;
    firstLoss_ = cause;
  } catch (const std::bad_alloc&) {
    firstLoss_.clear();
  }
}

void ProjectPointCollection::logLostEdits(const char* operation) noexcept try {
  const size_t lost = std::exchange(lostPlaces_, {}).size();
  if (lost == 0) return;
  logFailure(operation + PZStringUtils::wstring2String(file_),
             "the edits of " + std::to_string(lost) + (lost == 1 ? " container were" : " containers were") +
                 " not written back; the first because " + std::exchange(firstLoss_, {}));
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

}  // namespace Kestrava::Quillora::SDK::Interface
