#pragma once

#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/common/PZVector.h>

#include <cstdint>
#include <span>
#include <string>

namespace Kestrava::Quillora::SDK::Engine {

/// How far from the origin a coordinate of a scan may lie, in millimetres. A million kilometres still leaves a double
/// finer than a micrometre.
constexpr int64_t MaxCoordinate = 1'000'000'000'000;

/// Makes a scan file from points in memory: fill in the fields and call `write`. The arrays are only borrowed. Each
/// attribute is either empty or has one entry for every position.
struct QUILLORA_API ScanBuilder {
  /// Metres in the scan's own frame, stored to the nearest millimetre.
  std::span<const PZVector3d> positions;

  /// Red, green and blue; alpha is not stored.
  std::span<const PZVector4b> colors;
  std::span<const uint8_t> intensities;

  /// Stored as directions, to about a degree.
  std::span<const PZVector3f> normals;

  /// Only a lidar scan has room for these.
  std::span<const uint8_t> classifications;

  /// 65535 stands for no segment.
  std::span<const uint16_t> segmentIds;
  std::span<const double> timeStamps;

  /// A lidar scan takes 20 bytes a point instead of 12, and suits sparse points over a wide area.
  bool isLidar = false;

  /// At most 255 characters. When it is empty the scan gets a fresh UUID.
  std::wstring id;

  /// The placement: translation × rotation × scale, the rotation being degrees about x, then y, then z.
  PZVector3d translation{0, 0, 0};
  PZVector3d rotation{0, 0, 0};
  PZVector3d scale{1, 1, 1};

  /// Any name that PROJ accepts, such as "EPSG:25832"; empty when it is not known. `positions` are metres whatever
  /// unit the system is defined in.
  std::wstring coordinateSystem;

  /// The bytes of an image file, handed back by `IPZData::createThumbnailPreview`.
  std::span<const unsigned char> preview;

  /// Needs 20 to 32 bytes of memory for each point, and works on all the cores that the calling thread may run on; the
  /// file is the same on any number. The file appears by rename, so after `PZCode::Failed`, whose cause is logged,
  /// `path` is as it was. Refused are coordinates that are not finite or beyond a million kilometres, arrays
  /// of the wrong length, a placement that cannot be inverted and a coordinate system that PROJ does not know.
  PZCode write(const wchar_t* path) const;

  /// Metres per unit of x, y and z in `coordinateSystem`, by which to multiply coordinates given in its units, such as
  /// 0.3048 for international feet. Heights take the unit of x where the system gives them none. False where `write`
  /// would refuse the system, and where its coordinates are angles, which no factor turns into metres.
  static bool getMetresPerUnit(const wchar_t* coordinateSystem, PZVector3d& metresPerUnit);
};

}  // namespace Kestrava::Quillora::SDK::Engine
