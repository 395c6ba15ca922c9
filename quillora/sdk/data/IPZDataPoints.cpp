// The requests and the traversal of `IPZData`.

#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/data/IPZDataImpl.h>
#include <quillora/sdk/points/PZPointDataBufferImp.h>
#include <quillora/sdk/points/PointRequest.h>

#include <cmath>
#include <utility>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// The fraction of a millimetre does not count.
double toMetres(double millimetres) { return std::trunc(millimetres) * Millimetre; }

}  // namespace

// This and the two requests after it build the same PointRequest and differ only in which
// criterion they name; the criteria left out keep their defaults. The precision is handed on
// without conversion, unlike that of the traversal, which comes in millimetres.
bool IPZData::getPointDataByPrecision(const wchar_t** scanNames, int nameCount, IPZPointDataBuffer*& buffer,
                                      double precision, APZSpatialFilter* spatialFilter,
                                      APZAttributeFilter* attributeFilter, unsigned int attributes,
                                      unsigned long long maxPoints, bool visibleOnly) {
  return PointRequest{impl_->cloud(), impl_->path, scanNames, nameCount, spatialFilter, attributeFilter, visibleOnly}
      .deliver(buffer, {.precision = precision}, attributes, maxPoints);
}

bool IPZData::getPointDataByPercentage(const wchar_t** scanNames, int nameCount, IPZPointDataBuffer*& buffer,
                                       double percentage, APZSpatialFilter* spatialFilter,
                                       APZAttributeFilter* attributeFilter, unsigned int attributes,
                                       unsigned long long maxPoints, bool visibleOnly) {
  return PointRequest{impl_->cloud(), impl_->path, scanNames, nameCount, spatialFilter, attributeFilter, visibleOnly}
      .deliver(buffer, {.percentage = percentage}, attributes, maxPoints);
}

// The wanted count travels as the maxCount criterion, while maxPoints goes to deliver as a
// separate limit, so the two must not be merged or swapped.
bool IPZData::getPointDataByPointCount(const wchar_t** scanNames, int nameCount, IPZPointDataBuffer*& buffer,
                                       unsigned long long pointCount, APZSpatialFilter* spatialFilter,
                                       APZAttributeFilter* attributeFilter, unsigned int attributes,
                                       unsigned long long maxPoints, bool visibleOnly) {
  return PointRequest{impl_->cloud(), impl_->path, scanNames, nameCount, spatialFilter, attributeFilter, visibleOnly}
      .deliver(buffer, {.maxCount = pointCount}, attributes, maxPoints);
}

// Only one scan can be asked, so its id is passed as an array of one name that lives as long as
// the call. There is no visibleOnly parameter here: the request always passes true for it, ahead
// of the segment.
bool IPZData::getPointDataBySegmentPointCount(const wchar_t* scanId, IPZPointDataBuffer*& buffer,
                                              unsigned long long pointCount, int segmentId,
                                              APZSpatialFilter* spatialFilter, APZAttributeFilter* attributeFilter,
                                              unsigned int attributes, unsigned long long maxPoints) {
  return PointRequest{impl_->cloud(), impl_->path, &scanId, 1, spatialFilter, attributeFilter, true, segmentId}.deliver(
      buffer, {.maxCount = pointCount}, attributes, maxPoints);
}

// The count is written only inside the callback, so a request that is refused before reaching it
// leaves the caller's value as it was. Callers that need a defined result on failure must set it
// first, as getPointCountTraversal does with 0.
bool IPZData::getPointCountByPrecision(const wchar_t** scanNames, int nameCount, double precision,
                                       unsigned long long& count, APZSpatialFilter* spatialFilter,
                                       APZAttributeFilter* attributeFilter) const {
  const PointRequest request{impl_->cloud(), impl_->path, scanNames, nameCount, spatialFilter, attributeFilter};
  request.noteNotANumber({.precision = precision});
  return request.run(
      [&](const PointCriteria& criteria) { count = PointCloudDataFactory::getPointDataCount(criteria, precision); });
}

bool IPZData::getApproximatePointCountByPrecision(const wchar_t** scanNames, int nameCount, double precision,
                                                  unsigned long long& count, APZSpatialFilter* spatialFilter,
                                                  APZAttributeFilter* attributeFilter) const {
  const PointRequest request{impl_->cloud(), impl_->path, scanNames, nameCount, spatialFilter, attributeFilter};
  request.noteNotANumber({.precision = precision});
  return request.run([&](const PointCriteria& criteria) {
    count = PointCloudDataFactory::getApproximatePointDataCount(criteria, precision);
  });
}

bool IPZData::beginPointDataTraversal(const wchar_t** scanNames, int nameCount, APZSpatialFilter* spatialFilter,
                                      unsigned int attributes) {
  // The old traversal goes before the new request is tried, so a refusal cannot leave the host
  // reading portions of the earlier one. Both noted flags start again as well, which gives each
  // traversal its own log lines.
  impl_->traversal.reset();
  impl_->traversalNotedNaN = false;
  impl_->traversalNotedUnbegun = false;
  // The outcome is kept because later portions depend on it: after a refusal,
  // getPointDataTraversal returns false without logging the cause again.
  impl_->traversalRefused = !PointRequest{impl_->cloud(), impl_->path, scanNames, nameCount, spatialFilter}.run(
      [&](const PointCriteria& criteria) { impl_->traversal.emplace(criteria, toScanFlags(attributes)); },
      "beginning a traversal");
  return !impl_->traversalRefused;
}

bool IPZData::getPointDataTraversal(IPZPointDataBuffer*& buffer, unsigned int maxPoints, unsigned int& delivered,
                                    double precisionInMillimetres) {
  // The storage of the previous portion is taken back from the host's buffer to be filled again
  // below. This comes before every check, so a return of false also releases it.
  std::unique_ptr<GenericPointCloudData> data = PZPointDataBufferImp::reclaim(buffer);
  // Zeroed before the first return, so every failure, including an exception further down, reports
  // no points.
  delivered = 0;
  // A traversal that was refused has said why when it began.
  if (impl_->traversalRefused) return false;
  const std::string operation = "a portion of a traversal of " + PZStringUtils::wstring2String(impl_->path);
  // getScanCount gives 0 both for a closed project and for an open one without scans, so the
  // message has to ask isOpen to tell them apart.
  if (getScanCount() == 0) {
    logFailure(operation, isOpen() ? "it holds no scan" : "it is not open, and the line of its opening says why");
    return false;
  }

  // Each portion is asked with its own precision, but one that is not a number is told of once for the traversal.
  if (std::isnan(precisionInMillimetres) && !std::exchange(impl_->traversalNotedNaN, true)) {
    // This request names no scans and is never run; it exists only to write the note. The flag in
    // the condition changes only when a precision is not a number, because the exchange is skipped
    // otherwise.
    PointRequest{impl_->cloud(), impl_->path, nullptr, 0}.noteNotANumber({.precision = precisionInMillimetres});
  }
  // Without a traversal the answer is true and holds no point, which the host may not expect.
  if (!impl_->traversal && !std::exchange(impl_->traversalNotedUnbegun, true)) {
    PZLog::getLogFile()->addMessage(
        PZStringUtils::string2WString(operation + " gives no point: no traversal has begun since the last one ended"));
  }
  return guarded(operation, [&] {
    // Reclaimed storage can still hold the last portion. With no traversal, next does not run to
    // replace it, so an empty object is needed for the answer to hold no point.
    if (!data || !impl_->traversal) data = std::make_unique<GenericPointCloudData>();
    // The precision is read anew for each portion, so the host may vary it within one traversal.
    // Whole millimetres count: 2.7 is used as 2, and 0.4 as 0.
    if (impl_->traversal) impl_->traversal->next(maxPoints, toMetres(precisionInMillimetres), *data);
    // The host holds this raw pointer until it passes it back to the next portion or to
    // endPointDataTraversal, where reclaim takes it.
    buffer = new PZPointDataBufferImp(std::move(data));
    delivered = buffer->GetPointCount();
  });
}

bool IPZData::endPointDataTraversal(IPZPointDataBuffer*& buffer) {
  // The storage that reclaim returns is not kept, so it is freed here.
  PZPointDataBufferImp::reclaim(buffer);
  return endPointDataTraversal();
}

// The result does not tell whether a traversal was running: it is true whenever the project has a
// scan and the last beginning or count was not refused. The refusal itself is kept, so asking for
// a portion after this still returns false until a later beginning or count succeeds.
bool IPZData::endPointDataTraversal() {
  impl_->traversal.reset();
  impl_->traversalNotedUnbegun = false;
  return getScanCount() > 0 && !impl_->traversalRefused;
}

// Counting ends a running traversal, and its outcome replaces the refused flag, so the host must
// begin again before asking for portions. A result of 0 can mean either no points or a failure.
unsigned long long IPZData::getPointCountTraversal(const wchar_t** scanNames, int nameCount,
                                                   APZSpatialFilter* spatialFilter, int precisionInMillimetres) {
  unsigned long long count = 0;
  impl_->traversal.reset();
  impl_->traversalRefused =
      !getPointCountByPrecision(scanNames, nameCount, toMetres(precisionInMillimetres), count, spatialFilter, nullptr);
  return count;
}

}  // namespace Kestrava::Quillora::SDK::Interface
