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
  leave();
  logLostEdits("keeping edits to ");
}

bool ProjectPointCollection::Reset() {
  unopened_.clear();
  return restart();
}

bool ProjectPointCollection::restart() {
  leave();
  place_ = {};
  scope_.reset();
  return MoveNext();
}

bool ProjectPointCollection::MoveNext() {
  return guarded("IPZPointCollection::MoveNext", false, [&] {
    return (visit_ && visit_->moveToFirstFrom(visit_->getPointIndex() + 1)) || moveToNextContainer();
  });
}

bool ProjectPointCollection::moveToNextContainer() {
  while (!IsDone()) {
    VoxelContainer* container = containerAt(place_);
    if (!container) {
      place_ = {place_.scan + 1, 0};
      continue;
    }
    if (!visit_ && isInScope(*container)) {
      visit_ = beginVisit(place_, true);
      if (visit_->moveToFirstFrom(0)) return true;
    }
    if (visit_) release(*container);
    leave();
    ++place_.container;
  }
  return false;
}

bool ProjectPointCollection::MoveTo(Id id) {
  const Place place{static_cast<int>(id / IdsPerScan), static_cast<int>(id % IdsPerScan / IdsPerContainer)};
  return guarded("IPZPointCollection::MoveTo", false, [&] { return moveTo(place, id % IdsPerContainer); });
}

bool ProjectPointCollection::moveTo(const Place& place, uint32_t point) {
  VoxelContainer* container = containerAt(place);
  if (!container || !container->getScan().isVisible()) return false;
  const bool isCurrent = visit_ && place == place_;
  if (isCurrent && visit_->moveTo(point)) return true;
  if (!isInScope(*container)) return false;

  // Marks can be taken back until they are applied, so their container counts as being in memory.
  const bool hasMarks = marks_.contains(place);
  std::unique_ptr<ContainerVisit> next = beginVisit(place, hasMarks);
  if (hasMarks) release(*container);
  if (!next->moveTo(point)) return false;

  leave();
  // More of the container has been loaded since it was entered, and the new copy lacks the changes just written.
  if (isCurrent) return moveTo(place, point);
  visit_ = std::move(next);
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

VoxelContainer* ProjectPointCollection::containerAt(const Place& place) const {
  VoxelTreeRunTime* scan = project_.getScanAt(place.scan);
  // A scan whose directory cannot be read again is passed over, as one whose file does not open is.
  return scan ? guarded("reading a scan's directory", nullptr,
                        [&] { return scan->getVoxelContainerAt(place.container); })
              : nullptr;
}

bool ProjectPointCollection::isInScope(const VoxelContainer& container) {
  if (!scope_ || &scope_->scan != &container.getScan()) {
    scope_ = std::make_shared<ScanScope>(container.getScan(), filter_.get());
  }
  return scope_->judge(container.getTightBox()) != APZSpatialFilter::Outside;
}

std::unique_ptr<ContainerVisit> ProjectPointCollection::beginVisit(const Place& place, bool load) {
  VoxelContainer& container = *containerAt(place);
  const std::scoped_lock lock(container.getMutex());
  // A file that does not open is logged once until the host resets, and its containers keep what they hold.
  if (load && !unopened_.contains(&container.getScan())) {
    std::optional<ScanReader> reader;
    // A damaged container is met again at each restart, and is logged once.
    if (guarded("loading a container", [&] { reader.emplace(container.getScan().getFile()); })) {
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

void ProjectPointCollection::leave(bool applyMarks) {
  if (!visit_) return;
  hasLostEdits_ |= !guarded("leaving a container", [&] {
    ContainerEdit edit = std::exchange(visit_, nullptr)->takeEdit();
    marks_.erase(place_);
    if (!applyMarks && !edit.removed.empty()) marks_[place_] = std::exchange(edit.removed, {});
    if (!edit.changed.empty() || !edit.removed.empty()) write(place_, edit);
  });
}

void ProjectPointCollection::write(const Place& place, const ContainerEdit& edit) {
  VoxelContainer& container = *containerAt(place);
  const ScanFile& file = container.getScan().getFile();
  bool isWritten = false;
  try {
    writeBack(file, place.container, edit);
    isWritten = true;
  } catch (const std::exception& error) {
    loseEdits(place, error.what());
  } catch (...) {
    loseEdits(place, "unknown exception");
  }
  const auto reload = [&] { container.loadLevel(VoxelContainer::NoLevel, ScanReader(file)); };
  if (isWritten) {
    guarded("reloading a container", reload);
    return;
  }
  try {
    reload();
  } catch (const std::exception&) {
    // The file cannot be read for the same cause, mostly, and that has been logged.
    unopened_.insert(&container.getScan());
  }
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
