/*
 * Simulates a laser scan by casting one ray per point from a station and keeping the nearest
 * surface it meets. The constructor first finds where the ray leaves the hall, then lets each box
 * from furniture() replace that hit if it lies nearer, so crates and columns throw shadows. Both
 * steps use cross(), whose axis also picks the colour, the shade and the intensity. builder() then
 * hands over the filled arrays along with the station.
 */
#include "tests/site/Hall.h"

#include <random>

namespace Kestrava::Site {
namespace {

struct Solid {
  PZBox box;
  PZVector3d color;
};

std::vector<Solid> furniture() {
  std::vector<Solid> solids;
  for (const double x : {-20.0, -8.0, 8.0, 20.0}) {
    for (const double y : {-8.0, 8.0})
      solids.push_back({{{x - 0.4, y - 0.4, 0}, {x + 0.4, y + 0.4, 9}}, {235, 230, 215}});
  }
  solids.push_back({{{9, -3, 0}, {15, -0.5, 2.6}}, {215, 85, 55}});
  solids.push_back({{{12, 3, 0}, {14, 5, 1.2}}, {225, 175, 70}});
  solids.push_back({{{-14, 1, 0}, {-11.5, 7, 2.6}}, {60, 130, 205}});
  solids.push_back({{{-3, -13, 0}, {3, -11, 1.5}}, {90, 170, 110}});
  return solids;
}

/// Where a ray crosses a face: how far along, and the face's axis.
using Crossing = std::pair<double, int>;

/// Where the ray enters the box and where it leaves it.
std::pair<Crossing, Crossing> cross(const PZBox& box, const PZVector3d& origin, const PZVector3d& reciprocal) {
  // Each axis narrows the stretch of the ray that lies inside the box, so a missed box ends with
  // `in` beyond `out`. A ray along +x from y = 0 never gets between y = -3 and y = -0.5: `out`
  // falls to -INFINITY.
  Crossing in{-INFINITY, 0}, out{INFINITY, 0};
  for (int axis = 0; axis < 3; ++axis) {
    const double a = (box.getMin()[axis] - origin[axis]) * reciprocal[axis];
    const double b = (box.getMax()[axis] - origin[axis]) * reciprocal[axis];
    if (std::min(a, b) > in.first) in = {std::min(a, b), axis};
    if (std::max(a, b) < out.first) out = {std::max(a, b), axis};
  }
  return {in, out};
}

PZVector3d colorOfShell(const PZVector3d& p, int axis) {
  // Rounds down rather than towards zero, or the two cells on either side of 0 would merge into
  // one of double width.
  const auto cell = [](double value, double size) { return static_cast<int>(std::floor(value / size)); };
  if (axis == 2) return (cell(p.x, 3) + cell(p.y, 3)) % 2 ? PZVector3d(150, 150, 155) : PZVector3d(175, 175, 178);
  // 1 - axis is the horizontal direction along the wall. Windows are 3 m wide and repeat after 6
  // m: 0 falls in cell 0 and is glass, 3 in cell 1 and is wall, 6 in cell 2 and is glass.
  const bool isWindow = p.z > 4 && p.z < 7.5 && cell(p[1 - axis] + 1.5, 3) % 2 == 0;
  return isWindow ? PZVector3d(165, 210, 245) : PZVector3d(205, 160, 130);
}

}  // namespace

HallScan::HallScan(const PZVector3d& station, size_t pointCount) : station(station) {
  constexpr double Lowest = Math::toRadians(-60), Highest = Math::toRadians(90);
  const std::vector<Solid> solids = furniture();
  // Makes the steps of elevation and azimuth about equal. For 1,000,000 points, 150° of elevation
  // over 360° gives 646 rows, 0.23° apart, and as many points pass before the azimuth has moved
  // 0.23°. The 1 added keeps the divisor below above zero.
  const auto rows =
      static_cast<size_t>(std::sqrt(static_cast<double>(pointCount) * (Highest - Lowest) / (2 * Math::Pi))) + 1;
  std::minstd_rand random(1);
  std::uniform_real_distribution noise(-0.002, 0.002);
  positions.reserve(pointCount);

  for (size_t i = 0; i < pointCount; ++i) {
    const double azimuth = 2 * Math::Pi * (static_cast<double>(i) + 0.5) / static_cast<double>(pointCount);
    const double elevation =
        Lowest + (Highest - Lowest) * (static_cast<double>(i % rows) + 0.37) / static_cast<double>(rows);
    const PZVector3d ray(std::cos(azimuth) * std::cos(elevation), std::sin(azimuth) * std::cos(elevation),
                         std::sin(elevation));
    const PZVector3d reciprocal(1 / ray.x, 1 / ray.y, 1 / ray.z);

    // The exit counts here, as the station must stand inside the hall. The ray has length 1, so
    // `first` is a distance in metres.
    Crossing hit = cross(HallBox, station, reciprocal).second;
    PZVector3d color = colorOfShell(station + ray * hit.first, hit.second);
    for (const Solid& solid : solids) {
      const auto [in, out] = cross(solid.box, station, reciprocal);
      // Passes over a box that is behind or around the station, missed, or farther than the
      // nearest hit so far.
      if (in.first <= 0 || in.first > out.first || in.first > hit.first) continue;
      hit = in;
      color = solid.color;
    }
    positions.push_back(ray * (hit.first + noise(random)));
    // Shades faces by their axis, as if lit from above: 0.7 for x, 0.85 for y and 1 for z.
    colors.emplace_back(PZVector3T<uint8_t>(color * (0.7 + 0.15 * hit.second)), 255);
    // The face's normal is an axis, so this component of the ray is the cosine of the angle at
    // which it strikes. A cosine of 0.25 gives 127.
    intensities.push_back(static_cast<uint8_t>(255 * std::sqrt(std::abs(ray[hit.second]))));
  }
}

ScanBuilder HallScan::builder() const {
  return {.positions = positions, .colors = colors, .intensities = intensities, .translation = station};
}

}  // namespace Kestrava::Site
