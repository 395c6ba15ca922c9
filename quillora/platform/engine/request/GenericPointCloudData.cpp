/*
 * Collects the decoded points of a request in parallel arrays, where one index means the same
 * point throughout. `prepare` works out which attributes the scans have and sizes the arrays,
 * `append` writes each batch behind the last at `size_`, and `finish` trims the unused tail. An
 * attribute that no scan has keeps an empty array, which the fill helpers take as a sign to skip
 * it.
 */
#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/engine/request/GenericPointCloudData.h>
#include <quillora/platform/engine/storage/PositionDecoder.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// One tight loop for each array that is in use; the records stay in the processor's cache between them.
template <class Record, class Value, class Decode>
void fill(PZBuffer<Value>& array, uint32_t first, std::span<const Record> records, Decode decode) {
  if (array.Empty()) return;
  Value* __restrict target = array.GetData() + first;
  for (const Record& record : records) *target++ = decode(record);
}

template <class Value>
void fillFromSideArray(PZBuffer<Value>& array, uint32_t first, const std::vector<Value>& values, uint32_t from,
                       uint32_t count, Value neutral) {
  if (array.Empty()) return;
  // This scan has no such values although another one does. The neutral value must still be
  // written, because the array was resized without setting its elements.
  if (values.empty()) {
    std::fill_n(array.GetData() + first, count, neutral);
  } else {
    std::copy_n(values.data() + from, count, array.GetData() + first);
  }
}

}  // namespace

void GenericPointCloudData::prepare(uint64_t capacity, uint32_t attributes, const ScanList& scans) {
  // Checked while the count still has 64 bits, before the cast to 32 below could cut it.
  if (capacity > PZBuffer<PZVector3d>::MaxSize) throw std::length_error("more points than a buffer can count");

  inSomeScan_ = 0;
  // Starts with all that was asked for and loses what any scan lacks, while the other mask gathers
  // what at least one has. With colour and normals requested, one scan having both and another
  // only colour, normals end up in `inSomeScan_` alone.
  inEveryScan_ = attributes;
  for (const VoxelTreeRunTime* scan : scans) {
    inSomeScan_ |= attributes & scan->getFile().getFlags();
    inEveryScan_ &= scan->getFile().getFlags();
  }
  size_ = 0;
  resize(0);
  resize(static_cast<uint32_t>(capacity));
}

uint32_t GenericPointCloudData::append(const ContainerScratch& scratch, uint32_t first, uint32_t count,
                                       const VoxelTreeRunTime& scan) {
  // `first` must not exceed the size of the scratch, or the unsigned subtraction wraps. With 100
  // points there, `first` 90, 50 asked for and room for 30, 10 are appended.
  count = std::min({count, scratch.size() - first, getRoom()});
  const ContainerContent& content = scratch.getContent();
  content.points.visit([&](auto records) { decode(records.subspan(first, count), scratch.getCorner(), scan); });
  fillFromSideArray(segmentIds_, size_, content.segmentIds, first, count, NoSegment);
  fillFromSideArray(timeStamps_, size_, content.timeStamps, first, count, 0.0);
  // Moved on only after every array is written, since all of them use the old value as their
  // start.
  size_ += count;
  return count;
}

void GenericPointCloudData::finish() { resize(size_); }

template <class Record>
void GenericPointCloudData::decode(std::span<const Record> records, const PZVector3d& corner,
                                   const VoxelTreeRunTime& scan) {
  const PZTransform& transform = scan.getTransform();
  fill(points_, size_, records, PositionDecoder(transform, corner));
  fill(colors_, size_, records, [](const Record& point) { return colorOf(point.getRGBA()); });
  fill(intensities_, size_, records, [](const Record& point) { return intensityOf(point.getRGBA()); });
  fill(classifications_, size_, records, [](const Record& point) { return point.getLidarClassification(); });

  if (normals_.Empty()) return;
  // The normals array exists as soon as one scan has normals, so this scan may have none; its own
  // normal matrix is then not used.
  const PZRotationMatrix turn =
      scan.has(ScanFlag::Normals) ? transform.getNormalMatrix() : PZRotationMatrix::fromScale({});
  fill(normals_, size_, records, [&](const Record& point) {
    // Normalized again because a matrix that contains scale can change the length of a normal.
    return (turn * PZVector3d(NormalUtils::normalForIndex(point.getNormalIndex()))).normalized();
  });
}

const PZBuffer<unsigned char>& GenericPointCloudData::GetPrimitiveClassifications() const {
  static const PZBuffer<unsigned char> none;
  return none;
}

PZIPointCloudData::HasResult GenericPointCloudData::has(uint32_t flag) const {
  // Tested first because, with an empty list of scans, `inEveryScan_` still holds all requested
  // flags.
  if (!(inSomeScan_ & flag)) return HasResult::Absent;
  return inEveryScan_ & flag ? HasResult::Wholly : HasResult::Partly;
}

void GenericPointCloudData::resize(uint32_t size) {
  const auto resizeIfUsed = [&](auto& array, uint32_t flag) {
    // Size 0 keeps an unused attribute's array empty even when there are points.
    array.ResizeForOverwrite(inSomeScan_ & flag ? size : 0);
  };
  points_.ResizeForOverwrite(size);
  resizeIfUsed(normals_, ScanFlag::Normals);
  resizeIfUsed(classifications_, ScanFlag::Classification);
  resizeIfUsed(colors_, ScanFlag::Color);
  resizeIfUsed(intensities_, ScanFlag::Intensity);
  resizeIfUsed(segmentIds_, ScanFlag::Segments);
  resizeIfUsed(timeStamps_, ScanFlag::TimeStamps);
}

}  // namespace Kestrava::Quillora::SDK::Engine
