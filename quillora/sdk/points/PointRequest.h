#pragma once

#include <quillora/platform/baseapi/APZAttributeFilter.h>
#include <quillora/platform/engine/request/PointCloudDataFactory.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/sdk/filters/AttributeFilterConverter.h>
#include <quillora/sdk/points/IPZPointDataBuffer.h>

namespace Kestrava::Quillora::SDK::Interface {

/// The scans with these ids, in the order given; all scans when `count` is below 1.
ScanList selectScansByName(const PointCloudProject& cloud, const wchar_t* const* names, int count);

/// From `PZAttribute` bits to `ScanFlag`s.
uint32_t toScanFlags(unsigned int attributes);

/// What a host asks for, in the terms of the API.
struct PointRequest {
  /// Null when nothing is open.
  const PointCloudProject* cloud;
  /// The project or scan that was opened, for the log.
  std::wstring_view file;
  const wchar_t* const* scanNames;
  int nameCount;
  const APZSpatialFilter* spatialFilter = nullptr;
  const APZAttributeFilter* attributeFilter = nullptr;
  bool visibleOnly = true;
  std::optional<int> segment;

  /// Calls `work` with the request in the engine's terms. False when it names no scan or when that throws; the log
  /// then says why, in one line, under `operation` and the file.
  template <class Work>
  bool run(Work work, std::string_view operation = "a point request") const {
    return guarded(operation, false, [&] {
      return guarded(std::string(operation).append(" on ").append(PZStringUtils::wstring2String(file)), false, [&] {
        if (!cloud) throw std::runtime_error("it is not open, and the line of its opening says why");
        const AttributeFilterConverter converter(attributeFilter);
        const PointCriteria criteria{selectScansByName(*cloud, scanNames, nameCount), spatialFilter,
                                     attributeFilter ? &converter : nullptr, segment, !visibleOnly};
        if (criteria.scans.empty()) throw std::runtime_error(whyNoScan());
        work(criteria);
        return true;
      });
    });
  }

  /// Why a request has no scan to read, in words for the log.
  std::string whyNoScan() const;

  /// A precision or percentage that is not a number is taken as 0 is, as every comparison with it fails. That answers
  /// true, so the log says what it gave instead, in one line.
  void noteNotANumber(const PointDensity& density) const noexcept;

  /// Releases `buffer` and puts the points in its place, or null. A `maxPoints` of 0 sets no limit.
  bool deliver(IPZPointDataBuffer*& buffer, PointDensity density, unsigned int attributes, uint64_t maxPoints) const;
};

}  // namespace Kestrava::Quillora::SDK::Interface
