/*
 * Turns a host's request into a new point buffer. `deliver` drops the old buffer, logs a density
 * that is not a number, applies the point limit and generates the data inside `run`, with the
 * attribute bits translated to scan flags. The other functions pick scans by name and word the
 * reason when none was found.
 */
#include <quillora/sdk/points/PZPointDataBufferImp.h>
#include <quillora/sdk/points/PointRequest.h>

#include <cmath>

namespace Kestrava::Quillora::SDK::Interface {

ScanList selectScansByName(const PointCloudProject& cloud, const wchar_t* const* names, int count) {
  if (count < 1) return cloud.getAllScans();
  ScanList scans;
  for (int i = 0; names && i < count; ++i) {
    // Null and unknown names are passed over, so the list may end up empty, which differs from a
    // count below 1: that selects all scans.
    if (VoxelTreeRunTime* scan = names[i] ? cloud.getScanById(names[i]) : nullptr) scans.push_back(scan);
  }
  return scans;
}

uint32_t toScanFlags(unsigned int attributes) {
  static constexpr std::pair<unsigned int, uint32_t> flagOfAttribute[] = {
      {PZAttribute::Intensity, ScanFlag::Intensity}, {PZAttribute::LidarClassification, ScanFlag::Classification},
      {PZAttribute::Color, ScanFlag::Color},         {PZAttribute::Normal, ScanFlag::Normals},
      {PZAttribute::SegmentId, ScanFlag::Segments},  {PZAttribute::TimeStamp, ScanFlag::TimeStamps}};
  uint32_t flags = 0;
  // Attributes 5, which is intensity and colour, give those two scan flags; bits outside the table
  // are ignored.
  for (const auto& [attribute, flag] : flagOfAttribute) flags |= attributes & attribute ? flag : 0;
  return flags;
}

std::string PointRequest::whyNoScan() const {
  if (cloud->getAllScans().empty()) return "it holds no scan: the line of its opening names those that are missing";
  constexpr int MaxNamed = 3;
  std::string names;
  for (int i = 0; scanNames && i < std::min(nameCount, MaxNamed); ++i) {
    names += (i > 0 ? ", " : "") + (scanNames[i] ? excerpt(std::wstring_view(scanNames[i])) : "null");
  }
  // Five names are reported as the first three "and 2 more".
  if (nameCount > MaxNamed) names += " and " + std::to_string(nameCount - MaxNamed) + " more";
  return "none of its scans has the id asked for: " + (names.empty() ? "none is given" : names);
}

// An exception that leaves a `noexcept` function ends the program, so running out of memory while
// building the message is caught here.
void PointRequest::noteNotANumber(const PointDensity& density) const noexcept try {
  const bool isPrecision = std::isnan(density.precision), isPercentage = std::isnan(density.percentage);
  if (!isPrecision && !isPercentage) return;
  const std::string outcome = isPrecision ? "the precision is not a number, and gives every point, as 0 does"
                                          : "the percentage is not a number, and gives no point, as 0 does";
  PZLog::getLogFile()->addMessage(PZStringUtils::string2WString(
      "a point request on " + PZStringUtils::wstring2String(file) + " took what it was given: " + outcome));
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

bool PointRequest::deliver(IPZPointDataBuffer*& buffer, PointDensity density, unsigned int attributes,
                           uint64_t maxPoints) const {
  // Sets the host's pointer to null first, so it does not keep a released buffer if the request
  // fails.
  PZPointDataBufferImp::reclaim(buffer);
  noteNotANumber(density);
  // A limit of 0 adds none, and a smaller `maxCount` stands: 500 with a limit of 1000 stays 500.
  if (maxPoints > 0) density.maxCount = std::min(density.maxCount, maxPoints);
  return run([&](const PointCriteria& criteria) {
    buffer = new PZPointDataBufferImp(
        PointCloudDataFactory::generatePointCloudData(criteria, density, toScanFlags(attributes)));
  });
}

}  // namespace Kestrava::Quillora::SDK::Interface
