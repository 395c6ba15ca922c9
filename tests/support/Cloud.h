#pragma once

#include <quillora/quillora.h>

#include "tests/support/Testing.h"

#include <functional>

namespace Kestrava::Tests {

using Data = PZAutoPtr<IPZData>;

/// Points with every attribute. A point's time stamp is its id, by which a test recognises it.
struct Cloud {
  /// `count` points on the millimetre grid, spread at random over `box`. Ids count from `firstId`.
  static Cloud random(size_t count, const PZBox& box, bool isLidar = false, int firstId = 0);

  /// The same with a rotation, an uneven scale and a northing in the millions.
  static Cloud placed(size_t count, bool isLidar);

  void add(const PZVector3d& position);
  ScanBuilder builder() const;

  /// Returns `path`.
  std::wstring write(const std::wstring& path) const;

  PZTransform placement() const {
    return PZTransform::fromPlacement(settings.translation, settings.rotation, settings.scale);
  }

  /// The ids of the points for whose index `keeps` is true, ascending.
  std::vector<int> idsWhere(const std::function<bool(size_t)>& keeps) const;

  /// Everything but the arrays.
  ScanBuilder settings;
  int firstId = 0;

  std::vector<PZVector3d> positions;
  std::vector<PZVector4b> colors;
  std::vector<uint8_t> intensities;
  std::vector<PZVector3f> normals;
  std::vector<uint8_t> classifications;
  std::vector<uint16_t> segmentIds;
  std::vector<double> timeStamps;
};

/// Owns the buffer that requests fill.
struct Points {
  Points() = default;
  Points(Points&& other) noexcept : buffer(std::exchange(other.buffer, nullptr)) {}
  ~Points() {
    if (buffer) buffer->Release();
  }

  IPZPointDataBuffer* operator->() const { return buffer; }
  std::span<const PZVector3d> positions() const { return {buffer->GetPositions(), buffer->GetPointCount()}; }

  /// Ascending.
  std::vector<int> ids() const;

  IPZPointDataBuffer* buffer = nullptr;
};

/// Every point that passes, with every attribute. Throws when the request fails.
Points request(IPZData& data, APZSpatialFilter* spatial = nullptr, APZAttributeFilter* attribute = nullptr,
               bool visibleOnly = true);

/// The ids that a whole traversal delivers, ascending.
std::vector<int> traverse(IPZData& data, unsigned portion, APZSpatialFilter* spatial = nullptr, double millimetres = 0);

}  // namespace Kestrava::Tests
