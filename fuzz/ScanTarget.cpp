// The input is a scan file without the bulk of its header, which is the room for the coordinate system's name. Its
// checksums are repaired, as a hostile writer would, so that the checks behind them and the decoder are reached.

#include <quillora/platform/engine/storage/ScanFormat.h>

#include "fuzz/Host.h"
#include "fuzz/Samples.h"

#include <cstring>
#include <random>

namespace Kestrava::Fuzz {
namespace {

// The seeds lose the header's bytes from here on and tryInput puts zeros in their place, so
// offsets in the file still refer to the full layout.
constexpr size_t KeptHeaderSize = offsetof(OctreeFileHeader, coordinateSystem) + 16;

constexpr double EdgeNumbers[] = {0, -1, 1e9, 1e18, 1e100, 1e154, 1e308, -1e308, 1e-9, 1e-100, 1e-320, HUGE_VAL, NAN};

/// As many of these bytes as the file has.
std::string_view partOf(std::string_view file, uint64_t offset, uint64_t size) {
  // Offsets come from the input, and substr throws when one lies past the end. Clamped, offset 50
  // in a file of 10 bytes gives an empty view.
  return file.substr(std::min(offset, file.size()), size);
}

uint64_t checksumAt(std::string_view file, uint64_t offset, uint64_t size) {
  return checksumOf(std::as_bytes(std::span(partOf(file, offset, size))));
}

// Bounds the loop that writes levelChecksums, since levelCount comes from the input.
bool hasLevels(const ContainerEntry& entry) { return entry.levelCount > 0 && entry.levelCount <= MaxLevelCount; }

void repair(ContainerEntry& entry, const ScanDescription& description, std::string_view file) {
  if (!hasLevels(entry)) return;
  for (int level = 0; level < entry.levelCount; ++level) {
    // pointCount(level) is a running total, so a level spans a difference: with totals of 5 and 12
    // and records of 16 bytes, level 1 starts at 80 and has 112 bytes.
    const uint64_t start = entry.pointCount(level - 1) * description.recordSize();
    entry.levelChecksums[level] =
        checksumAt(file, entry.offset + start, entry.pointCount(level) * description.recordSize() - start);
  }
  entry.segmentIdsChecksum =
      checksumAt(file, description.segmentIdsOffset(entry), entry.pointCount() * sizeof(uint16_t));
  entry.timeStampsChecksum = checksumAt(file, description.timeStampsOffset(entry), entry.pointCount() * sizeof(double));
}

/// The total of the points counts as a checksum too.
void repairDirectory(ScanState& state, const ScanDescription& description, std::string& file) {
  const std::string_view bytes =
      partOf(file, description.directoryOffset, description.containerCount * sizeof(ContainerEntry));
  std::vector<ContainerEntry> directory(bytes.size() / sizeof(ContainerEntry));
  // With no whole entry in the file, directoryOffset may lie past its end, so the write below must
  // not be reached.
  if (directory.empty()) return;
  const size_t size = std::span(directory).size_bytes();
  std::memcpy(directory.data(), bytes.data(), size);
  for (ContainerEntry& entry : directory) repair(entry, description, file);
  std::memcpy(&file[description.directoryOffset], directory.data(), size);

  repair(state.pending, description, file);
  // Done after the write above: the file keeps its own entry at this index, while the checksum and
  // the total take the pending one.
  if (state.pendingIndex < directory.size()) directory[state.pendingIndex] = state.pending;
  state.directoryChecksum = checksumOf(directory);
  state.pointCount = 0;
  for (const ContainerEntry& entry : directory) state.pointCount += hasLevels(entry) ? entry.pointCount() : 0;
}

void repair(std::string& file) {
  const auto header = std::make_unique<OctreeFileHeader>();
  file.copy(reinterpret_cast<char*>(header.get()), sizeof *header);
  ScanDescription& description = header->description;
  // Comes first because it changes the file: a preview or segment table that overlaps the
  // directory needs its checksum from the changed bytes.
  repairDirectory(header->state, description, file);
  description.segmentsChecksum =
      checksumAt(file, description.segmentsOffset, description.segmentCount * sizeof(SegmentEntry));
  description.previewChecksum = checksumAt(file, description.previewOffset, description.previewSize);
  header->seal();
  std::memcpy(file.data(), header.get(), sizeof *header);
}

}  // namespace

Start makeStart() {
  Start start;
  const auto addSeed = [&] {
    start.seeds.push_back(readFile("seed.pzs").erase(KeptHeaderSize, sizeof(OctreeFileHeader) - KeptHeaderSize));
  };
  // Two kinds, three reaches and a seed before and after the edits make twelve seeds.
  for (const bool isLidar : {false, true}) {
    for (const double reach : {0.001, 1.0, 2.5}) {
      writeSampleScan("seed.pzs", isLidar, reach);
      addSeed();
      useAsHost(pathOf("seed.pzs"), true);
      addSeed();
    }
  }
  start.dictionary = {"EPSG:4326", "\xF4\x8F\xBF\xBF"};
  return start;
}

void tryInput(std::string_view input) {
  std::string file(input.substr(0, KeptHeaderSize));
  // Also fills up an input shorter than the kept part, since repair copies a whole header back
  // into the file.
  file.resize(sizeof(OctreeFileHeader));
  file += partOf(input, KeptHeaderSize, input.size());
  repair(file);
  useAsHost(writeFile("scan.pzs", file), true);
}

/// Bytes that move leave every offset wrong, so most of the time this changes one field where it lies.
extern "C" size_t LLVMFuzzerCustomMutator(char* data, size_t size, size_t maxSize, unsigned seed) {
  constexpr size_t FieldSize = 8;
  std::mt19937 random(seed);
  const auto oneIn = [&](unsigned count) { return random() % count == 0; };
  // The size check also keeps size - FieldSize below from wrapping around.
  if (size < KeptHeaderSize || oneIn(10)) return LLVMFuzzerMutate(data, size, maxSize);

  const size_t at = oneIn(4) ? sizeof(ScanState) + random() % sizeof(ScanDescription) : random() % (size - FieldSize);
  if (oneIn(4)) {
    // Rounding down aligns the field: 29 becomes 24 here and 28 in the other branch.
    std::memcpy(data + at - at % FieldSize, &EdgeNumbers[random() % std::size(EdgeNumbers)], FieldSize);
  } else {
    // The returned size is dropped: even a shortened field keeps its eight bytes, so nothing after
    // it moves.
    LLVMFuzzerMutate(data + at - at % sizeof(uint32_t), FieldSize, FieldSize);
  }
  return size;
}

}  // namespace Kestrava::Fuzz
