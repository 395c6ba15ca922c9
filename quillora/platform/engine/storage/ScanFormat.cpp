/*
 * Checksums a scan file's header and directory entries over their raw bytes, and tells from a
 * header's leading fields whether its version can be read.
 */
#include <quillora/platform/engine/storage/ScanFormat.h>

namespace Kestrava::Quillora::SDK::Engine {

uint64_t ContainerEntry::computeChecksum() const { return checksumOf(std::as_bytes(std::span(this, 1))); }

uint64_t ScanState::computeChecksum() const {
  return checksumOf(std::as_bytes(std::span(this, 1)).first(offsetof(ScanState, checksum)));
}

uint64_t OctreeFileHeader::computeDescriptionChecksum() const {
  // Skips the state, which has its own checksum, and stops before the struct's trailing padding.
  return checksumOf(std::as_bytes(std::span(this, 1)).first(ScanHeaderSize).subspan(sizeof state));
}

void OctreeFileHeader::seal() {
  // This comes first, because the state's checksum also covers `descriptionChecksum`.
  state.descriptionChecksum = computeDescriptionChecksum();
  state.checksum = state.computeChecksum();
}

PZCode checkVersion(const ScanState& state) {
  if (state.magic != ScanState::Magic) return PZCode::ScanHeaderUnreadable;
  if (state.format != ScanFormatVersion)
    return state.format > ScanFormatVersion ? PZCode::ScanTooNew : PZCode::ScanOutdated;
  if (state.subVersion == ScanSubVersion) return PZCode::Ok;
  return state.subVersion == OlderScanSubVersion ? PZCode::OkOlderScanFormat : PZCode::ScanOutdated;
}

}  // namespace Kestrava::Quillora::SDK::Engine
