#pragma once

#include <quillora/platform/common/PZVector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestrava::Quillora::SDK::Engine {

/// A scan as a project file lists it. A field that the file leaves out keeps the value given here. What it says of the
/// points is only the project's note: a scan that is loaded answers from its own file.
struct VoxelTreeNode {
  bool visible = true;
  bool registered = false;
  PZVector4f color{1, 1, 1, 1};
  bool selected = false;
  PZVector3d translation;
  PZVector3d rotation;
  PZVector3d scale{1, 1, 1};
  std::wstring nodeName = L"VoxelTreeRunTime";
  std::wstring group;

  /// Where the file was found, or else where the project says it is.
  std::wstring path;
  std::wstring relativePath;
  std::wstring scanId;
  uint64_t pointCount = 0;
  bool hasRGB = false;
  bool hasNormals = true;
  bool hasIntensity = true;
  bool fileFound = false;
  /// When no file was found: what is wrong with what lies where the project says, if anything lies there.
  std::string whyNotFound;
  bool normalizeIntensity = false;
  float minIntensity = 1;
  float maxIntensity = 0;
  int32_t rangeImageWidth = 0;
  int32_t rangeImageHeight = 0;
  bool isLidarData = false;

  /// Ascending.
  std::vector<uint16_t> lidarClasses;
};

}  // namespace Kestrava::Quillora::SDK::Engine
