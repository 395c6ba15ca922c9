#pragma once

#include <quillora/platform/engine/storage/PointArray.h>
#include <quillora/platform/engine/storage/ScanFormat.h>
#include <quillora/platform/utility/File.h>

#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

namespace Kestrava::Quillora::SDK::Engine {

/// Why a scan file cannot be read. It never leaves the library.
class ScanFileError : public std::runtime_error {
 public:
  ScanFileError(const std::wstring& path, const std::string& cause, PZCode code = PZCode::ScanHeaderUnreadable);
  PZCode code() const { return code_; }

 private:
  PZCode code_;
};

/// The containers of a scan file in one generation, as they are kept: by their summaries, whose level ends lie side by
/// side. A later generation has the same cubes and never more points, so an old directory still gives upper bounds.
struct ScanDirectory {
  /// Of the entries as read, with the pending one in its place, from a file of `fileSize` bytes.
  ScanDirectory(const ScanState& state, std::span<const ContainerEntry> entries, uint64_t fileSize);
  ScanDirectory(const ScanDirectory&) = delete;
  ScanDirectory& operator=(const ScanDirectory&) = delete;

  ScanState state;
  /// What the entries were checked against. A reader that opened the file when it was shorter must open it again.
  uint64_t fileSize;
  std::vector<uint32_t> levelEnds;
  std::vector<ContainerSummary> containers;
};

/// What is known of a scan file while it is closed. Safe from any thread. A scan of a large site may never be looked
/// at, so the directory is checked on opening but kept only once something asks for it, and then as summaries.
class ScanFile {
 public:
  /// Reads and checks the header and the directory, but no point. Throws `ScanFileError`.
  explicit ScanFile(std::wstring path);

  /// Looks at the file's size and version only. Unless the code is `Ok`, `cause` says why in words for the log.
  static PZCode checkFormat(const std::wstring& path, std::string* cause = nullptr);

  const std::wstring& getPath() const { return path_; }
  const std::wstring& getId() const { return id_; }
  const std::wstring& getCoordinateSystem() const { return coordinateSystem_; }
  const ScanDescription& getDescription() const { return description_; }

  /// As it was when the file was last open. The first call reads it again, and throws `ScanFileError` when that fails.
  std::shared_ptr<const ScanDirectory> getDirectory() const;

  /// The same, but a directory that the file does not keep already is read without keeping it: a walk, a traversal or
  /// a request over a site reads each scan once, and what it read goes when it lets go of it.
  std::shared_ptr<const ScanDirectory> readDirectory() const;

  /// The header's changing part, as it was when the file was last open.
  ScanState getState() const;

  /// The description's `ScanFlag`s, with those that edits had added when the file was last open.
  uint32_t getFlags() const { return description_.flags | (getState().addedFlags & ScanFlag::Editable); }

  /// In metres, in the scan's frame: the narrowest cell of any container's last level, at least a millimetre.
  double getFinestCellEdge() const;

  /// Takes notice of what others have written back, keeping the directory only if it was kept. Throws `ScanFileError`.
  void refresh() const;

  /// Lets go of the directory, if it is still `directory`, for whoever asks next to read it again. A view calls it
  /// once it no longer needs a scan, so that a site keeps the directories of the scans that are seen, not of all seen.
  void forgetDirectory(const ScanDirectory* directory) const;

 private:
  friend class ScanReader;

  /// Whether a refresh keeps the directory that it reads: never, only in place of one that was kept, or always.
  enum class Keeping { None, AsBefore, Always };

  /// The current directory, which is read again only when the generation has changed, from what was kept or else from
  /// `held`, which the caller has read before. With `Keeping::None`, it is checked, and the state and what depends on
  /// it are noted, but the directory is neither kept nor returned.
  std::shared_ptr<const ScanDirectory> refresh(FileReader& file, Keeping keeping = Keeping::Always,
                                               const std::shared_ptr<const ScanDirectory>& held = nullptr) const;

  /// What the last refresh read, if anything has asked for it since opening.
  std::shared_ptr<const ScanDirectory> knownDirectory() const;

  std::wstring path_;
  std::wstring id_;
  std::wstring coordinateSystem_;
  ScanDescription description_;
  uint64_t descriptionChecksum_ = 0;

  mutable std::mutex mutex_;
  mutable ScanState state_;
  mutable double finestCellEdge_ = INFINITY;

  /// Null until something asks for it.
  mutable std::shared_ptr<const ScanDirectory> directory_;
};

/// Keeps a scan file open while it is being read. All that it reads is verified; every failure throws `ScanFileError`.
/// One thread at a time.
class ScanReader {
 public:
  /// Entries are read again at least this many at a time, which spares a read for each container where a view loads
  /// many. Where the reads follow each other, each reads twice as many as the last, up to `MaxEntriesPerRead`.
  static constexpr size_t EntriesPerRead = 32;
  static constexpr size_t MaxEntriesPerRead = 4096;

  explicit ScanReader(const ScanFile& scanFile);

  /// Keeps no directory in `scanFile` that it did not keep already, and reads none again while `held`, which
  /// `ScanFile::readDirectory` gave, is current.
  ScanReader(const ScanFile& scanFile, const std::shared_ptr<const ScanDirectory>& held);

  const ScanDescription& getDescription() const { return scanFile_.getDescription(); }
  /// Newer than when the reader was made, if `getEntry` has found a container written back since.
  const ScanDirectory& getDirectory() const { return *directory_; }

  /// Read from the directory on disk, a few entries at a time, and checked against the summary. Where another writer
  /// has written the container back meanwhile, the directory is read again, and the entry is the new one.
  ContainerEntry getEntry(size_t container) const;

  /// All of them, as `getDirectory` has them, checked against the directory's checksum.
  std::vector<ContainerEntry> readEntries() const;

  /// Makes `points`, which holds the levels up to `heldLevel` (-1 for none), hold those up to `level`. The same read
  /// fetches the levels up to `aheadLevel` as well, when that is higher: they lie unchecked in the storage past the end
  /// of `points`, which grows to hold them.
  void readLevels(const ContainerEntry& entry, int heldLevel, int level, PointArray& points, int aheadLevel = -1) const;

  /// One for each point of the container. The scan must have them.
  void readSegmentIds(const ContainerEntry& entry, std::vector<uint16_t>& ids) const;
  void readTimeStamps(const ContainerEntry& entry, std::vector<double>& timeStamps) const;

  /// By ascending id.
  std::vector<SegmentEntry> readSegments() const;
  std::vector<unsigned char> readPreview() const;

 private:
  template <class Record>
  void readChecked(uint64_t offset, size_t count, uint64_t checksum, std::vector<Record>& records) const;

  /// Reads the entries around `container` into the window.
  void readWindow(size_t container) const;

  const ScanFile& scanFile_;
  /// Opened again when the directory is.
  mutable FileReader file_;
  mutable std::shared_ptr<const ScanDirectory> directory_;
  const ScanFile::Keeping keeping_ = ScanFile::Keeping::Always;
  mutable std::vector<ContainerEntry> window_;
  mutable size_t windowFirst_ = 0;
};

/// Whether the levels above `heldLevel`, up to `level`, are in `points` as the entry says they should be.
bool areLevelsSound(const ContainerEntry& entry, int heldLevel, int level, const PointArray& points);

}  // namespace Kestrava::Quillora::SDK::Engine
