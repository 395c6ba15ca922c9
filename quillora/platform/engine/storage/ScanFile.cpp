/*
 * Opens a scan file, checks its header and container directory, and reads entries, points,
 * segments and the preview from it on request. Opening a ScanFile validates version, checksum and
 * description in that order, then runs `refresh`, which each later look at the directory goes
 * through as well. `refresh` reads the state at the start of the file, reads the directory under
 * it, and starts over when the two do not agree. The state, the finest cell edge and the kept
 * directory are shared between threads under one mutex, while a ScanReader has its own file
 * handle, directory and window of entries. Failures surface as ScanFileError, except in
 * `checkFormat`, which returns a code.
 */
#include <quillora/platform/engine/storage/ScanFile.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <cstring>
#include <optional>
#include <utility>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

template <size_t Size>
std::wstring textOf(const std::array<char, Size>& field) {
  // A text that fills the field has no terminating zero, so the search for one stops at the
  // field's end.
  return PZStringUtils::string2WString({field.data(), strnlen(field.data(), Size)});
}

// The size is compared with what remains after the offset, because `offset + size` could wrap
// around for a damaged header. An empty range may start right at the end of the file, but not
// inside the header.
bool liesInFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset >= ScanHeaderSize && offset <= fileSize && size <= fileSize - offset;
}

// The larger of a value and its negative is its magnitude, so one comparison covers both signs.
// The limit is twice MaxCoordinate: -1.5e12 passes and -2.5e12 fails.
bool isInRange(const PZVector3d& millimetres) {
  return millimetres.isFinite() && componentMax(millimetres, -millimetres).maxComponent() <= 2.0 * MaxCoordinate;
}

/// What is wrong with a header's description; null when nothing is.
const char* faultOf(const ScanDescription& description, uint64_t fileSize) {
  const PZBox& bounds = description.bounds;
  // Both counts are limited before they are multiplied by an entry size further down.
  if (description.containerCount > MaxContainerCount) return "its header claims more containers than a scan may have";
  if (description.segmentCount > NoSegment) return "its header claims more segments than a scan may have";
  if (!liesInFile(description.directoryOffset, description.containerCount * sizeof(ContainerEntry), fileSize)) {
    return "its header puts the container directory outside the file, which may be cut short";
  }
  if (!liesInFile(description.segmentsOffset, description.segmentCount * sizeof(SegmentEntry), fileSize)) {
    return "its header puts the segment table outside the file, which may be cut short";
  }
  if (!liesInFile(description.previewOffset, description.previewSize, fileSize)) {
    return "its header puts the preview image outside the file, which may be cut short";
  }
  if (!PZTransform::fromPlacement(description.translation, description.rotation, description.scale).isInvertible()) {
    return "its header holds a placement that cannot be inverted";
  }
  // A default box is exempt from the range test. Other bounds are divided by Millimetre because
  // `isInRange` expects millimetres.
  if (bounds != PZBox() && !(isInRange(bounds.getMin() / Millimetre) && isInRange(bounds.getMax() / Millimetre))) {
    return "its header holds bounds that are not finite or lie too far out";
  }
  return nullptr;
}

/// Why a file of this state is refused or read as the older format, in words for the log.
std::string versionFault(const ScanState& state) {
  // The magic comes first, since the version numbers of a file that is no scan would mean nothing.
  if (state.magic != ScanState::Magic) return "it is no scan file: it does not begin with \"KVOCT\"";
  return "its format is " + std::to_string(state.format) + '.' + std::to_string(state.subVersion) +
         ", and this library reads " + std::to_string(ScanFormatVersion) + '.' + std::to_string(ScanSubVersion) +
         ", and " + std::to_string(ScanFormatVersion) + '.' + std::to_string(OlderScanSubVersion) +
         " without segments and time stamps";
}

/// Why a file that does not open or is too short cannot be a scan.
std::string sizeFault(const FileReader& file, const std::wstring& path) {
  if (!file.isOpen()) {
    std::string why = Filesystem::whyUnreadable(path);
    return why.empty() ? "it cannot be opened" : why;
  }
  return "it is too short for a scan file: " + std::to_string(file.size()) + " bytes, where the header alone takes " +
         std::to_string(ScanHeaderSize);
}

bool isSound(const ContainerEntry& entry, const ScanDescription& description, uint64_t fileSize) {
  // The order matters: `edgeLog2` must be in range before anything shifts by it, and the level
  // count must be limited before it serves as an end within `levelEnds`. Sorted ends mean that no
  // level has a negative number of points. The shift tests that `tightMax` lies inside the cube:
  // with an `edgeLog2` of 10, 1023 gives 0 and passes, 1024 gives 1 and fails.
  return entry.edgeLog2 >= 0 && entry.edgeLog2 <= description.maxEdgeLog2() && entry.levelCount >= 2 &&
         entry.lastLevel() <= std::max(entry.edgeLog2, 1) &&
         std::is_sorted(entry.levelEnds.begin(), entry.levelEnds.begin() + entry.levelCount) &&
         entry.pointCount() <= MaxContainerPoints && isInRange(PZVector3d(entry.origin)) &&
         componentMin(entry.tightMin, entry.tightMax) == entry.tightMin &&
         entry.tightMax.maxComponent() >> entry.edgeLog2 == 0 &&
         liesInFile(entry.offset, description.sizeOf(entry), fileSize);
}

// The entries must already have the pending one in place, because the directory checksum in the
// state is compared with them in that form.
bool isSound(const ScanState& state, const std::vector<ContainerEntry>& entries, const ScanDescription& description,
             uint64_t fileSize) {
  uint64_t pointCount = 0;
  for (const ContainerEntry& entry : entries) {
    if (!isSound(entry, description, fileSize)) return false;
    pointCount += entry.pointCount();
  }
  // Containers that overlap could otherwise make a small file ask for any amount of memory.
  return pointCount == state.pointCount && pointCount * description.recordSize() <= fileSize &&
         checksumOf(entries) == state.directoryChecksum;
}

void readOrThrow(const FileReader& file, const std::wstring& path, uint64_t offset, std::span<std::byte> target) {
  if (file.read(offset, target.data(), target.size())) return;
  // An open file has failed in reading; for one that is not open, `sizeFault` finds the reason.
  throw ScanFileError(path, file.isOpen() ? "it cannot be read, or has been cut short" : sizeFault(file, path));
}

/// The entries at `first` as they lie in the file, with the pending one in its place.
std::vector<ContainerEntry> readEntriesAt(const FileReader& file, const std::wstring& path,
                                          const ScanDescription& description, const ScanState& state, size_t first,
                                          size_t count) {
  std::vector<ContainerEntry> entries(count);
  readOrThrow(file, path, description.directoryOffset + first * sizeof(ContainerEntry),
              std::as_writable_bytes(std::span(entries)));
  // Comparing before subtracting keeps the unsigned difference from wrapping. With `first` 64 and
  // `count` 32, a pending index of 70 replaces slot 6, while 96 leaves the entries as they were
  // read.
  if (state.pendingIndex >= first && state.pendingIndex - first < count)
    entries[state.pendingIndex - first] = state.pending;
  return entries;
}

}  // namespace

// The level ends of all containers go into one array, each container being given the index where
// its own begin: level counts of 3 and 5 give starts 0 and 3.
ScanDirectory::ScanDirectory(const ScanState& state, std::span<const ContainerEntry> entries, uint64_t fileSize)
    : state(state), fileSize(fileSize) {
  size_t endCount = 0;
  for (const ContainerEntry& entry : entries) endCount += entry.levelCount;
  // The exact reserve is needed: the loop below passes `levelEnds.data()` on while the array is
  // still filling, and a reallocation would leave the earlier containers with an old address.
  levelEnds.reserve(endCount);
  containers.reserve(entries.size());
  for (const ContainerEntry& entry : entries) {
    containers.emplace_back(entry, levelEnds.data(), static_cast<uint32_t>(levelEnds.size()));
    levelEnds.insert(levelEnds.end(), entry.levelEnds.begin(), entry.levelEnds.begin() + entry.levelCount);
  }
}

ScanFileError::ScanFileError(const std::wstring& path, const std::string& cause, PZCode code)
    : runtime_error(PZStringUtils::wstring2String(path) + ": " + cause), code_(code) {}

// Looks at the state alone and verifies no checksum, so `PZCode::Ok` does not rule out damage.
// `cause` is also filled for the older format, which is readable but not `Ok`; on `Ok` it is left
// untouched.
PZCode ScanFile::checkFormat(const std::wstring& path, std::string* cause) {
  const FileReader file(path);
  ScanState state;
  if (file.size() <= ScanHeaderSize || !file.read(0, &state, sizeof state)) {
    if (cause) *cause = file.size() <= ScanHeaderSize ? sizeFault(file, path) : "it cannot be read";
    return PZCode::ScanHeaderUnreadable;
  }
  const PZCode code = checkVersion(state);
  if (cause && code != PZCode::Ok) *cause = versionFault(state);
  return code;
}

ScanFile::ScanFile(std::wstring path) : path_(std::move(path)) {
  FileReader file(path_);
  const auto header = std::make_unique<OctreeFileHeader>();
  if (file.size() <= ScanHeaderSize) throw ScanFileError(path_, sizeFault(file, path_));
  readOrThrow(file, path_, 0, std::as_writable_bytes(std::span(header.get(), 1)).first(ScanHeaderSize));

  const PZCode version = checkVersion(header->state);
  if (!succeeded(version)) throw ScanFileError(path_, versionFault(header->state), version);
  // Kept for the life of the object: `refresh` compares it with the state it reads to notice that
  // another scan now lies at this path.
  descriptionChecksum_ = header->computeDescriptionChecksum();
  if (descriptionChecksum_ != header->state.descriptionChecksum) {
    throw ScanFileError(path_, "its header is damaged: it fails its checksum");
  }
  if (const char* fault = faultOf(header->description, file.size())) throw ScanFileError(path_, fault);

  id_ = textOf(header->id);
  coordinateSystem_ = textOf(header->coordinateSystem);
  description_ = header->description;
  if (version == PZCode::OkOlderScanFormat) {
    // With the flags cleared, `readSegments` returns an empty list for the older format without
    // touching the file.
    description_.flags &= ~(ScanFlag::Segments | ScanFlag::TimeStamps);
  }
  // Checks the directory and records the state and the finest cell edge, but keeps no directory in
  // memory.
  refresh(file, Keeping::None);
}

// The file is read without holding the mutex, so two threads that both find no directory may each
// read it.
std::shared_ptr<const ScanDirectory> ScanFile::getDirectory() const {
  if (auto known = knownDirectory()) return known;
  FileReader file(path_);
  return refresh(file);
}

// Does not itself make the object hold on to the directory: under `AsBefore` a result is stored
// only where one is held at that moment, so otherwise it lives as long as the caller's pointer.
std::shared_ptr<const ScanDirectory> ScanFile::readDirectory() const {
  if (auto known = knownDirectory()) return known;
  FileReader file(path_);
  return refresh(file, Keeping::AsBefore);
}

std::shared_ptr<const ScanDirectory> ScanFile::knownDirectory() const {
  const std::scoped_lock lock(mutex_);
  return directory_;
}

ScanState ScanFile::getState() const {
  const std::scoped_lock lock(mutex_);
  return state_;
}

double ScanFile::getFinestCellEdge() const {
  const std::scoped_lock lock(mutex_);
  return finestCellEdge_;
}

void ScanFile::refresh() const {
  FileReader file(path_);
  refresh(file, Keeping::AsBefore);
}

// Drops the directory only if it is still the one the caller means; one that a refresh has stored
// since stays. Readers that share the dropped one keep it alive.
void ScanFile::forgetDirectory(const ScanDirectory* directory) const {
  const std::scoped_lock lock(mutex_);
  if (directory_.get() == directory) directory_.reset();
}

// Another process may be writing containers back, each with a state of its own, so a state that does not add up with
// what lies beside it is read again for as long as it changes. Under one state the directory does not change: a writer
// only copies the pending entry, which the state overrides, into it. So the same state in a file of the same size that
// fails twice is damage.
std::shared_ptr<const ScanDirectory> ScanFile::refresh(FileReader& file, Keeping keeping,
                                                       const std::shared_ptr<const ScanDirectory>& held) const {
  // What the last attempt found wrong: a commit in progress may explain either, until the same state shows it twice.
  const char* cause = "its directory is damaged";
  std::optional<std::pair<ScanState, uint64_t>> failed;
  const auto isDamage = [&](const ScanState& state) {
    // Stores this attempt and compares it with the one before. The first failure finds nothing
    // stored and is no damage; states A, B, B give false, false, true.
    return std::exchange(failed, std::pair(state, file.size())) == std::pair(state, file.size());
  };
  for (bool isFirst = true;; isFirst = false) {
    // The handle belongs to the caller, so a ScanReader goes on with the file opened last, the one
    // its directory was read from.
    if (!isFirst) file = FileReader(path_);
    file.announce();

    ScanState state;
    readOrThrow(file, path_, 0, std::as_writable_bytes(std::span(&state, 1)));
    if (state.checksum != state.computeChecksum()) {
      cause = "the state at the start of its header is damaged: its checksum does not match";
      if (isDamage(state)) break;
      continue;
    }
    // Set again on each pass, as an earlier one may have left the message about the state.
    cause = "its directory is damaged";
    if (state.descriptionChecksum != descriptionChecksum_) throw ScanFileError(path_, "another scan has replaced it");
    // Another reader may have seen this state first, in a file that had grown since this one opened it. Opened again,
    // a file that is still shorter has been cut short, as reading it will tell.
    std::shared_ptr<const ScanDirectory> known = knownDirectory();
    // The caller's own directory serves when none is stored, which spares reading the entries
    // again under an unchanged state.
    if (!known) known = held;
    if (known && known->state == state) {
      if (known->fileSize <= file.size() || !isFirst) return known;
      continue;
    }

    const std::vector<ContainerEntry> entries =
        readEntriesAt(file, path_, description_, state, 0, description_.containerCount);
    if (!isSound(state, entries, description_, file.size())) {
      if (isDamage(state)) break;
      continue;
    }

    // Stays infinite for a scan without containers; otherwise no edge counts as finer than a
    // millimetre.
    double finest = INFINITY;
    for (const ContainerEntry& entry : entries) {
      finest = std::min(finest, std::max(entry.cellEdge(entry.lastLevel()), Millimetre));
    }
    auto directory =
        keeping != Keeping::None ? std::make_shared<const ScanDirectory>(state, entries, file.size()) : nullptr;
    // Taken only now, so that other threads are not blocked during the reading. The three members
    // change under one lock and thus describe the same state.
    const std::scoped_lock lock(mutex_);
    state_ = state;
    finestCellEdge_ = finest;
    // `AsBefore` replaces a stored directory but does not bring back one that was forgotten
    // meanwhile. `None` stores null, which is also what it returns.
    if (keeping == Keeping::Always || keeping == Keeping::None || directory_) directory_ = directory;
    return directory;
  }
  throw ScanFileError(path_, cause);
}

ScanReader::ScanReader(const ScanFile& scanFile)
    : scanFile_(scanFile), file_(scanFile.getPath()), directory_(scanFile.refresh(file_)) {}

ScanReader::ScanReader(const ScanFile& scanFile, const std::shared_ptr<const ScanDirectory>& held)
    : scanFile_(scanFile),
      file_(scanFile.getPath()),
      directory_(scanFile.refresh(file_, ScanFile::Keeping::AsBefore, held)),
      keeping_(ScanFile::Keeping::AsBefore) {}

// `container` must be below the number of containers; it is not checked here. The entry is
// returned as a copy, since the window it comes from is replaced by later reads.
ContainerEntry ScanReader::getEntry(size_t container) const {
  // Between two write-backs the directory on disk holds an entry that only the newer state describes, and a commit may
  // publish many states while the entry is read. One that does not match twice under the same state is damage.
  std::optional<ScanState> mismatched;
  for (;;) {
    if (container < windowFirst_ || container - windowFirst_ >= window_.size()) readWindow(container);
    const ContainerEntry& entry = window_[container - windowFirst_];
    if (entry.computeChecksum() == directory_->containers[container].entryChecksum) return entry;
    if (std::exchange(mismatched, directory_->state) == directory_->state) break;
    directory_ = scanFile_.refresh(file_, keeping_, directory_);
    // An empty window contains no index, so the next pass must read the entry from the file again.
    window_.clear();
  }
  throw ScanFileError(scanFile_.getPath(), "its directory is damaged");
}

void ScanReader::readWindow(size_t container) const {
  const size_t end = windowFirst_ + window_.size();
  // Access counts as sequential when it lands less than one window past the end. After a window of
  // entries 0 to 63, container 100 continues at 64 with 128 entries, if the maximum allows;
  // container 200 starts afresh at a multiple of EntriesPerRead.
  const bool follows = !window_.empty() && container >= end && container - end < window_.size();
  const size_t first = follows ? end : container - container % EntriesPerRead;
  const size_t count = follows ? std::min(2 * window_.size(), MaxEntriesPerRead) : EntriesPerRead;
  // The count is cut at the end of the directory, where fewer entries may remain.
  window_ = readEntriesAt(file_, scanFile_.getPath(), getDescription(), directory_->state, first,
                          std::min(count, directory_->containers.size() - first));
  windowFirst_ = first;
}

std::vector<ContainerEntry> ScanReader::readEntries() const {
  std::vector<ContainerEntry> entries =
      readEntriesAt(file_, scanFile_.getPath(), getDescription(), directory_->state, 0, directory_->containers.size());
  // The state is the one this reader's directory was made from, and a mismatch throws at once,
  // without the second look that `getEntry` takes.
  if (checksumOf(entries) != directory_->state.directoryChecksum) {
    throw ScanFileError(scanFile_.getPath(), "its directory is damaged");
  }
  return entries;
}

// `points` must already hold the levels up to `heldLevel`, and only what follows them is read.
// With 10 points held, 40 up to `level` and 100 up to `aheadLevel`, it grows to 100, reads 90 and
// shrinks to 40. The 60 points read ahead are dropped without being checked.
void ScanReader::readLevels(const ContainerEntry& entry, int heldLevel, int level, PointArray& points,
                            int aheadLevel) const {
  const size_t heldBytes = entry.pointCount(heldLevel) * getDescription().recordSize();
  points.resize(std::max(entry.pointCount(level), entry.pointCount(aheadLevel)));
  readOrThrow(file_, scanFile_.getPath(), entry.offset + heldBytes, points.bytes().subspan(heldBytes));
  points.resize(entry.pointCount(level));
  if (!areLevelsSound(entry, heldLevel, level, points))
    throw ScanFileError(scanFile_.getPath(), "its points are damaged");
}

template <class Record>
void ScanReader::readChecked(uint64_t offset, size_t count, uint64_t checksum, std::vector<Record>& records) const {
  records.resize(count);
  readOrThrow(file_, scanFile_.getPath(), offset, std::as_writable_bytes(std::span(records)));
  // Empty arrays are checked as well. On failure `records` is left with the content that was
  // rejected.
  if (checksumOf(records) != checksum) throw ScanFileError(scanFile_.getPath(), "it is damaged");
}

// Gives one id for every point of the container, over all its levels. Unlike `readSegments` it
// does not look at the flag, so the caller must know that the scan has segments.
void ScanReader::readSegmentIds(const ContainerEntry& entry, std::vector<uint16_t>& ids) const {
  readChecked(getDescription().segmentIdsOffset(entry), entry.pointCount(), entry.segmentIdsChecksum, ids);
}

void ScanReader::readTimeStamps(const ContainerEntry& entry, std::vector<double>& timeStamps) const {
  readChecked(getDescription().timeStampsOffset(entry), entry.pointCount(), entry.timeStampsChecksum, timeStamps);
}

std::vector<SegmentEntry> ScanReader::readSegments() const {
  const ScanDescription& description = getDescription();
  std::vector<SegmentEntry> segments;
  if (description.has(ScanFlag::Segments)) {
    readChecked(description.segmentsOffset, description.segmentCount, description.segmentsChecksum, segments);
  }
  return segments;
}

std::vector<unsigned char> ScanReader::readPreview() const {
  const ScanDescription& description = getDescription();
  std::vector<unsigned char> preview;
  readChecked(description.previewOffset, description.previewSize, description.previewChecksum, preview);
  return preview;
}

// Checks only the levels above `heldLevel`, each against its own checksum. Positions are counted
// from the container's first point, so `points` must begin there even when the lower levels were
// checked before.
bool areLevelsSound(const ContainerEntry& entry, int heldLevel, int level, const PointArray& points) {
  // Levels beyond the container's last one have no points of their own and no checksum to compare.
  for (int next = heldLevel + 1; next <= std::min(level, entry.lastLevel()); ++next) {
    const uint32_t first = entry.pointCount(next - 1), count = entry.pointCount(next) - first;
    const auto bytes = points.visit([&](auto records) { return std::as_bytes(records.subspan(first, count)); });
    if (checksumOf(bytes) != entry.levelChecksums[next]) return false;
  }
  if (points.as<VoxelLidarPoint>().empty()) return true;

  // Twelve bits cannot hold a harmful value, but a float can.
  const auto edge = static_cast<float>(1 << entry.edgeLog2);
  return std::ranges::all_of(points.as<VoxelLidarPoint>().subspan(entry.pointCount(heldLevel)),
                             [edge](const VoxelLidarPoint& point) {
                               const PZVector3f p = point.getWorldCoord();
                               // Written as what must hold rather than what must not, so that NaN,
                               // for which every comparison is false, is refused too.
                               return p.x >= 0 && p.x < edge && p.y >= 0 && p.y < edge && p.z >= 0 && p.z < edge;
                             });
}

}  // namespace Kestrava::Quillora::SDK::Engine
