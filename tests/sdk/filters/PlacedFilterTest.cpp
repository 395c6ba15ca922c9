/*
 * Holds several ways of reading filtered points to one rule: each has to keep exactly the points
 * that the filter's own checkPoint keeps. The fixture writes a cloud under a placement, as a
 * terrestrial or a lidar scan, and opens it. The test first requests the points without a filter,
 * lays filter faces through some of the delivered positions and works out the expected ids from
 * them. Requests, counts, a traversal, a point collection and a view then have to agree, without
 * tolerance.
 */
#include "tests/support/Cloud.h"
#include "tests/support/Views.h"

#include <map>
#include <ranges>

namespace Kestrava::Tests {
namespace {

struct Placement {
  std::string name;
  PZVector3d translation, degrees, scale{1, 1, 1};
};

void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

// Near 5.4 million a double still resolves about 1e-9, while a float steps by 0.5, so the last
// placement would expose a detour through single precision.
const Placement placements[] = {
    {"none", {0, 0, 1.5}, {}},
    {"turned 30 degrees about z", {0, 0, 1.5}, {0, 0, 30}},
    {"turned 90 degrees about z", {0, 0, 1.5}, {0, 0, 90}},
    {"turned about x", {0, 0, 1.5}, {25, 0, 0}},
    {"scaled", {0, 0, 1.5}, {}, {1.25, 0.75, 1.5}},
    {"at a northing of millions", {512'345.678, 5'412'345.678, 1.5}, {0, 0, 30}},
};

bool before(const PZVector3d& a, const PZVector3d& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }

/// A floor of 100 points and 100 more 20 cm above it, among others that spread over several containers.
Cloud floorAndRoom(const Placement& placement, bool isLidar) {
  const Cloud room = Cloud::random(1500, {PZVector3d(-5, -6, -1), PZVector3d(6, 5, 3)});
  Cloud floor{.settings = {.isLidar = isLidar}};
  for (const double z : {0.0, 0.2}) {
    // A point's id is its place in the cloud: 0 to 99 are the floor, 100 to 199 the layer above,
    // and the room follows from 200. facesThrough counts on id 0 lying on the floor.
    for (int i = 0; i < 100; ++i) floor.add({0.1 * (i % 10) - 0.3, 0.1 * (i / 10) - 0.4, z});
  }
  for (const PZVector3d& position : room.positions) floor.add(position);
  floor.settings.translation = placement.translation;
  floor.settings.rotation = placement.degrees;
  floor.settings.scale = placement.scale;
  return floor;
}

/// Filters whose faces pass through the points that a request delivers, where rounding decides.
std::vector<std::pair<std::string, std::shared_ptr<APZSpatialFilter>>> facesThrough(
    const std::map<int, PZVector3d>& delivered) {
  const PZVector3d q = delivered.at(7), r = delivered.at(333), s = delivered.at(1000), floor = delivered.at(0);
  const PZBox around = PZBox::around(std::views::values(delivered));
  const auto box = [](const PZVector3d& min, const PZVector3d& max) {
    return std::make_shared<PZBoxSpatialFilter>(min.data(), max.data());
  };
  // A zero axis gives a sphere and {0, 0, 1} an upright cylinder. The radius is the distance from
  // c to q, about 0.831 in space and 0.728 in plan, which puts q on the surface up to rounding.
  const auto circle = [](const PZVector3d& center, const PZVector3d& axis, double radius) {
    return std::make_shared<PZCircleSpatialFilter>(center.data(), axis.data(), radius);
  };
  const PZVector3d n(0.3, -0.5, 0.8), c = q + PZVector3d(0.7, 0.2, -0.4);

  const auto section =
      box({around.getMin().x, around.getMin().y, floor.z}, {around.getMax().x, around.getMax().y, floor.z + 0.5});
  // The points r and s are in no known order, so the corners are sorted by component. Each of the
  // two points then lies on three faces of the box.
  const auto betweenTwo = box(componentMin(r, s), componentMax(r, s));
  const auto atPoint = box(q, q);
  const auto planes = std::make_shared<PZMultiPlaneSpatialFilter>();
  // The offset makes n.dot(p) + d zero at r, so the plane runs through that point.
  planes->AddPlane(n.x, n.y, n.z, -n.dot(r));
  planes->AddPlane(-1, 0.25, 0, PZVector3d(1, -0.25, 0).dot(s));
  PZBuffer<PZVector2d> triangle;
  for (const PZVector2d corner : {PZVector2d(q.x, q.y), PZVector2d(r.x, q.y), PZVector2d(q.x, s.y)})
    triangle.Append(corner);
  // The returned list also holds atPoint and betweenTwo, so the raw pointers given to the union
  // and the inverses stay valid while the list is in use.
  const auto either = std::make_shared<PZMultiSpatialFilter>(PZMultiSpatialFilter::Union);
  either->addFilter(atPoint.get());
  either->addFilter(betweenTwo.get());

  // The test below picks out the first name and the prefix zero-size, so a rename here has to be
  // made there too.
  return {{"box from the floor up", section},
          {"box with a corner at a point", box(q, q + PZVector3d(3, 3, 3))},
          {"box with faces at two points", betweenTwo},
          {"inverted box", std::make_shared<PZInverseFilter>(betweenTwo.get())},
          {"zero-size box at a point", atPoint},
          {"inverted zero-size box", std::make_shared<PZInverseFilter>(atPoint.get())},
          {"plane", std::make_shared<PZPlaneSpatialFilter>(std::array{n.x, n.y, n.z, -n.dot(q)}.data())},
          {"planes", planes},
          {"sphere", circle(c, {}, (q - c).length())},
          {"cylinder", circle(c, {0, 0, 1}, PZVector2d(q.x - c.x, q.y - c.y).length())},
          {"polygon", std::make_shared<PZPolySpatialFilter>(triangle, PZTransform(), PZProjection())},
          {"union", either}};
}

class PlacedFilter : public TestWithParam<std::tuple<Placement, bool>> {
 protected:
  std::vector<int> keptIds(const std::map<int, PZVector3d>& delivered, const APZSpatialFilter& filter) const {
    std::vector<int> ids;
    for (const auto& [id, position] : delivered) {
      if (filter.checkPoint(position.data()) == APZSpatialFilter::Inside) ids.push_back(id);
    }
    return ids;
  }

  std::vector<PZVector3d> filled(APZSpatialFilter* filter) const {
    // The query lives as long as the fixture, so the filter of the call before has to go first, or
    // filters would pile up.
    query->ClearSpatialFilters();
    if (filter) query->AddSpatialFilter(filter);
    query->Update(true, -1, nullptr, true);
    std::vector<PZVector3d> shown = Fill(*query, &view).shown;
    std::ranges::sort(shown, before);
    return shown;
  }

  /// The positions that a point collection walks over, as it gives them.
  std::vector<PZVector3d> walked(APZSpatialFilter* filter) const {
    const std::unique_ptr<IPZPointCollection> points(query->CreatePointCollection(filter, 1));
    std::vector<PZVector3d> positions;
    for (bool more = points->Reset(); more; more = points->MoveNext())
      positions.emplace_back(points->GetCurrentPoint()->GetPosition());
    std::ranges::sort(positions, before);
    return positions;
  }

  TempFolder folder;
  const Placement& placement = std::get<0>(GetParam());
  Cloud cloud = floorAndRoom(placement, std::get<1>(GetParam()));
  Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());
  Query query = data->createQuery();
  mutable PZUniformView view{31, nullptr};
};

INSTANTIATE_TEST_SUITE_P(, PlacedFilter, Combine(ValuesIn(placements), Bool()), [](auto& param) {
  std::string name = std::get<0>(param.param).name + (std::get<1>(param.param) ? " lidar" : " terrestrial");
  // Test names may hold only letters, digits and underscores, so "turned about x lidar" becomes
  // turned_about_x_lidar.
  std::ranges::replace_if(
      name, [](char c) { return !std::isalnum(c); }, '_');
  return name;
});

TEST_P(PlacedFilter, KeepsWhatItsOwnCheckPointKeepsAtTheDeliveredPositions) {
  query->AddView(&view);
  std::map<int, PZVector3d> delivered;
  const Points all = request(*data);
  for (unsigned k = 0; k < all->GetPointCount(); ++k)
    delivered[static_cast<int>(all->GetTimeStamps()[k])] = all.positions()[k];
  // Ids travel as time stamps, so a full map shows that no point was lost and no id came twice.
  ASSERT_EQ(delivered.size(), cloud.positions.size());
  const std::vector<PZVector3d> shown = filled(nullptr);
  ASSERT_EQ(shown.size(), cloud.positions.size());

  for (const auto& [name, filter] : facesThrough(delivered)) {
    SCOPED_TRACE(name);
    const std::vector<int> expected = keptIds(delivered, *filter);
    if (name == "box from the floor up") {
      // Without a turn about x both layers lie within 0.5 of the floor, even at a z scale of 1.5,
      // where the upper one is 0.3 above. Turned 25 degrees, the floor rises 0.9 * sin 25 = 0.38
      // across its depth and stays in, but the upper layer starts 0.18 higher and partly leaves.
      ASSERT_GE(expected.size(), placement.degrees.x == 0 ? 200u : 100u);
    }
    if (name.starts_with("zero-size")) {
      // If the box kept nothing, the comparisons below would agree on empty lists and prove
      // little.
      ASSERT_THAT(expected, Contains(7));
    }

    EXPECT_EQ(request(*data, filter.get()).ids(), expected);
    EXPECT_EQ(data->getPointCountTraversal(nullptr, 0, filter.get(), 0), expected.size());
    unsigned long long exact = 0;
    EXPECT_TRUE(data->getPointCountByPrecision(nullptr, 0, 0, exact, filter.get(), nullptr));
    EXPECT_EQ(exact, expected.size());
    EXPECT_EQ(traverse(*data, 333, filter.get()), expected);
    std::vector<PZVector3d> positions;
    for (const int id : expected) positions.push_back(delivered.at(id));
    std::ranges::sort(positions, before);
    EXPECT_EQ(walked(filter.get()), positions) << "in a point collection";

    // The view is judged at the positions that it showed itself without a filter.
    std::vector<PZVector3d> kept;
    std::ranges::copy_if(shown, std::back_inserter(kept),
                         [&](const PZVector3d& p) { return filter->checkPoint(p.data()) == APZSpatialFilter::Inside; });
    EXPECT_EQ(filled(filter.get()), kept) << "in a view";
  }
}

}  // namespace
}  // namespace Kestrava::Tests
