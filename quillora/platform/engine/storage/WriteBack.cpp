#include <quillora/platform/engine/storage/ContainerContent.h>
#include <quillora/platform/engine/storage/Morton.h>
#include <quillora/platform/engine/storage/WriteBack.h>
#include <quillora/platform/utility/Filesystem.h>

#include <system_error>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// The `ScanFlag`s of the attributes in which two records differ.
template <class Record>
uint32_t differences(const Record& a, const Record& b) {
  return (colorOf(a.getRGBA()) != colorOf(b.getRGBA())) * ScanFlag::Color |
         (intensityOf(a.getRGBA()) != intensityOf(b.getRGBA())) * ScanFlag::Intensity |
         (a.getNormalIndex() != b.getNormalIndex()) * ScanFlag::Normals |
         (a.getLidarClassification() != b.getLidarClassification()) * ScanFlag::Classification;
}

/// Returns the flags of the attributes that changed.
uint32_t applyChanges(const ContainerEdit& edit, PointArray& points) {
  uint32_t flags = 0;
  points.visit([&]<class Record>(std::span<Record> records) {
    const std::span<const Record> edited = edit.points.as<Record>();
    for (size_t i = 0; i < std::min(edit.changed.size(), edited.size()); ++i) {
      if (!edit.changed[i]) continue;
      flags |= differences(records[i], edited[i]);
      records[i] = edited[i];
      clearMarks(records[i]);
    }
  });
  return flags;
}

template <class Value>
void reorder(std::span<Value> values, const std::vector<KeyedPoint>& order) {
  if (values.empty()) return;
  const std::vector<Value> before(values.begin(), values.end());
  for (size_t i = 0; i < order.size(); ++i) values[i] = before[order[i].source];
}

/// The levels are made anew, since a removed point may have stood for a cell that still has others.
void applyRemovals(const std::vector<bool>& removed, ContainerContent& content, ContainerEntry& entry) {
  std::vector<KeyedPoint> kept;
  content.points.visit([&](auto records) {
    for (size_t i = 0; i < records.size(); ++i) {
      if (!removed[i]) kept.push_back({Morton::encode(records[i].template getMillimetres<uint32_t>()), i});
    }
  });
  std::ranges::stable_sort(kept, {}, &KeyedPoint::mortonCode);
  kept = arrangeInLevels(kept, entry);

  content.points.visit([&](auto records) { reorder(records, kept); });
  reorder(std::span(content.segmentIds), kept);
  reorder(std::span(content.timeStamps), kept);
  content.points.resize(entry.pointCount());
  content.segmentIds.resize(std::min(content.segmentIds.size(), kept.size()));
  content.timeStamps.resize(std::min(content.timeStamps.size(), kept.size()));
}

/// The first place for `size` bytes that nothing in this generation uses. It may reach past the end of the file.
uint64_t findFreeSpace(const ScanDescription& description, const std::vector<ContainerEntry>& entries, uint64_t size) {
  std::vector<std::pair<uint64_t, uint64_t>> used{
      {description.directoryOffset, description.containerCount * sizeof(ContainerEntry)},
      {description.segmentsOffset, description.segmentCount * sizeof(SegmentEntry)},
      {description.previewOffset, description.previewSize}};
  for (const ContainerEntry& entry : entries) used.emplace_back(entry.offset, description.sizeOf(entry));
  std::ranges::sort(used);

  uint64_t free = sizeof(OctreeFileHeader);
  for (const auto& [offset, length] : used) {
    if (length == 0) continue;
    if (offset >= free + size) break;
    free = std::max(free, offset + length);
  }
  return free;
}

class ContainerWriter {
 public:
  ContainerWriter(const ScanFile& scanFile, uint32_t container)
      : scanFile_(scanFile), description_(scanFile.getDescription()), container_(container), file_(scanFile.getPath()) {
    require(file_.isOpen(), "it cannot be opened for writing");
    const ScanReader reader(scanFile);
    state_ = reader.getDirectory().state;
    entries_ = reader.readEntries();
    ScanState stored;
    require(file_.read(0, &stored, sizeof stored) && stored == state_, "another file has replaced it");

    entry_ = entries_.at(container);
    content_.points.reset(description_.has(ScanFlag::Lidar));
    reader.readLevels(entry_, -1, entry_.lastLevel(), content_.points);
    if (description_.has(ScanFlag::Segments)) reader.readSegmentIds(entry_, content_.segmentIds);
    if (description_.has(ScanFlag::TimeStamps)) reader.readTimeStamps(entry_, content_.timeStamps);
  }

  void write(const ContainerEdit& edit) {
    require(entry_.pointCount() == edit.pointCount, "someone else has removed points that were being edited");
    ScanState state = state_;
    state.addedFlags |= applyChanges(edit, content_.points) & ~description_.flags;
    if (!edit.removed.empty()) applyRemovals(edit.removed, content_, entry_);
    content_.describeIn(entry_);
    state.pointCount -= edit.pointCount - entry_.pointCount();

    writeContent();
    publish(state);
  }

 private:
  /// Writes only where the current state does not look.
  void writeContent() {
    // A killed writer's last state may not be on the disk yet, and the one before it still uses the free space.
    require(file_.sync(), "it cannot be written");

    // A reader may be working from an older generation, whose containers lie in what is free space now.
    const uint64_t oldSize = file_.size();
    entry_.offset = file_.hasReaders() ? oldSize : findFreeSpace(description_, entries_, description_.sizeOf(entry_));
    uint64_t end = entry_.offset;
    content_.write([&](std::span<const std::byte> bytes) {
      file_.write(std::exchange(end, end + bytes.size()), bytes.data(), bytes.size());
    });

    // The state has room for one entry, so the previous one moves into the directory while it still overrides it.
    if (const ScanState& state = state_; state.pendingIndex < description_.containerCount) {
      file_.write(description_.directoryOffset + state.pendingIndex * sizeof entry_, &state.pending, sizeof entry_);
    }
    const bool isWritten = file_.sync();
    if (!isWritten) file_.truncate(oldSize);
    require(isWritten, "it cannot be written");
  }

  void publish(ScanState state) {
    entries_[container_] = entry_;
    ++state.generation;
    state.pendingIndex = container_;
    state.pending = entry_;
    state.directoryChecksum = checksumOf(entries_);
    state.checksum = state.computeChecksum();
    file_.write(0, &state, sizeof state);
    require(file_.sync(), "it cannot be written");
  }

  /// The complaint ends in the cause that the system gave, if any.
  void require(bool condition, const char* complaint) const {
    if (condition) return;
    const std::string cause = file_.error() != 0 ? std::generic_category().message(file_.error())
                              : Filesystem::protocolFor(scanFile_.getPath())
                                  ? "it is read through the host's file protocol, which cannot write"
                                  : "";
    throw ScanFileError(scanFile_.getPath(), cause.empty() ? complaint : std::string(complaint) + ": " + cause);
  }

  const ScanFile& scanFile_;
  const ScanDescription& description_;
  const uint32_t container_;
  FileEditor file_;
  ScanState state_;
  std::vector<ContainerEntry> entries_;
  ContainerEntry entry_;
  ContainerContent content_;
};

}  // namespace

void writeBack(const ScanFile& scanFile, uint32_t container, const ContainerEdit& edit) {
  ContainerWriter(scanFile, container).write(edit);
}

}  // namespace Kestrava::Quillora::SDK::Engine
