#include <quillora/platform/engine/storage/ScanFormat.h>

#include <xxhash.h>
#if defined(__x86_64__) && __has_include(<xxh_x86dispatch.h>)
#include <xxh_x86dispatch.h>  // the same XXH3, on the widest vectors that the processor has
#endif

namespace Kestrava::Quillora::SDK::Engine {

PZBox ContainerEntry::tightBox() const {
  if (pointCount() == 0) return {};
  return {corner() + PZVector3d(tightMin) * Millimetre, corner() + PZVector3d(tightMax) * Millimetre};
}

int ContainerEntry::levelFor(double edge) const {
  int level = 0;
  while (level < lastLevel() && !(cellEdge(level) <= edge)) ++level;
  return level;
}

uint64_t ScanState::computeChecksum() const {
  return checksumOf(std::as_bytes(std::span(this, 1)).first(offsetof(ScanState, checksum)));
}

uint64_t OctreeFileHeader::computeDescriptionChecksum() const {
  return checksumOf(std::as_bytes(std::span(this, 1)).first(ScanHeaderSize).subspan(sizeof state));
}

void OctreeFileHeader::seal() {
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

uint64_t checksumOf(std::span<const std::byte> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace Kestrava::Quillora::SDK::Engine
