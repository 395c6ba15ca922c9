#pragma once

#include <quillora/quillora.h>

#include "benchmarks/Bench.h"

namespace Kestrava::Bench {

constexpr size_t HallPoints = 20'000'000;
constexpr size_t LargeHallPoints = 100'000'000;
constexpr PZVector3d HallStation(2, -1, 1.6);

/// The scan file of the hall, turned a little so that decoding has a real transform to apply.
std::wstring hallFile(size_t pointCount = HallPoints);
PZAutoPtr<IPZData> openHall(size_t pointCount = HallPoints);

/// A whole traversal in portions of a million, with colours and intensities.
void traverse(IPZData& data);

/// A full-HD camera that sees 500 metres ahead.
std::unique_ptr<PZCameraView> cameraAt(const PZVector3d& eye, const PZVector3d& center);

}  // namespace Kestrava::Bench
