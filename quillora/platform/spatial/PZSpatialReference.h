#pragma once

#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/common/PZTransform.h>

#include <memory>
#include <optional>
#include <string_view>

namespace Kestrava::Brimvale::SpatialReference {

/// Takes points from one coordinate system to another. Safe from any thread; it never prints or uses the network.
///
/// On both sides a point is easting, northing and height in metres, whatever order and unit its system is defined
/// with. Heights are converted only when both systems say what they are measured from.
class PZSpatialReference {
 public:
  /// A name is anything that PROJ accepts: "EPSG:25832", WKT or a PROJ string. Null when either system is unknown,
  /// names a file by its path or has angles for coordinates, or when nothing leads from one to the other.
  static std::unique_ptr<PZSpatialReference> create(std::wstring_view source, std::wstring_view target);

  /// Whether PROJ knows a system by that name, and `create` would look at it: false for one named by a path.
  static bool isKnown(std::wstring_view name);

  /// Metres per unit of easting, northing and height; nothing where `create` would refuse the system on its own. A
  /// height that the system gives no unit is taken to be in the unit of easting, as a table of its points would be.
  static std::optional<PZVector3d> getMetresPerUnit(std::wstring_view name);

  ~PZSpatialReference();

  /// On failure the point is unchanged.
  PZCode transform(PZVector3d& point) const;

  /// The affine map that agrees with `transform` at `centre`, in value and slope; nothing where that fails. Its error
  /// grows with the square of the distance from the centre: between neighbouring UTM zones it is about 0.1 mm at 100 m
  /// and 1 cm at 1 km.
  std::optional<PZTransform> getAffineAt(const PZVector3d& centre) const;

 private:
  struct Private;

  explicit PZSpatialReference(std::unique_ptr<Private> parts);

  const std::unique_ptr<Private> private_;
};

}  // namespace Kestrava::Brimvale::SpatialReference
