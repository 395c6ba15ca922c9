/*
 * Checks picking by pixel, corner, volume and camera against a projection worked out by hand. The
 * Picking fixture places a camera in a scan, limits the query with a box and projects the points
 * itself into a list sorted by depth, from which the tests take the expected hits. It runs once
 * with terrestrial points in perspective and once with lidar points in an orthographic view. The
 * last test builds a picture of known pixels instead, to follow segmentation, edits and the level
 * of the view.
 */
#include "tests/support/Filters.h"

#include <climits>
#include <map>

namespace Kestrava::Tests {
namespace {

using Pixels = PZBuffer<PZIntersectionPixel>;
constexpr int Width = 64, Height = 48;

/// A camera amid a placed scan, with points behind it and beyond its far plane. Its view wants every point, and the
/// query shows those above the scan's origin.
class Picking : public TestWithParam<bool> {
 protected:
  // The index leads back to the cloud's normals, colors and segments. Pixels count from the top
  // left corner, and depth runs from 0 at the near plane to 1 at the far plane.
  struct Seen {
    size_t index;
    PZVector3d position;
    PZVector2d pixel;
    double depth;
  };

  Picking() {
    // The box starts slightly below the origin's height, and the loop below compares with the same
    // low.z, so the query and the expectation cut at one height.
    const PZVector3d low = centre - PZVector3d(99, 99, 0.00007), high = centre + PZVector3d(99, 99, 99);
    PZBoxSpatialFilter above(low.data(), high.data());
    query->AddSpatialFilter(&above);
    query->AddView(&view);
    query->Update(true, 0, nullptr, true);

    for (size_t i = 0; i < cloud.positions.size(); ++i) {
      const PZVector3d position = cloud.placement() * cloud.positions[i];
      const PZVector4d clip = view.GetProjectionMatrix() * PZVector4d(view.GetModelViewMatrix() * position, 1);
      const PZVector3d p = clip.xyz() / clip.w;
      // The test of w stands before that of p, so the result of a division by zero is not looked
      // at.
      if (position.z < low.z || clip.w <= 0 || componentMax(p, -p).maxComponent() > 1) continue;
      // The vertical axis is flipped: p.y = 1 becomes row 0 and p.y = -1 becomes 48, while p.x = 0
      // falls on column 32.
      seen.push_back({i, position, {(p.x + 1) / 2 * Width, (1 - p.y) / 2 * Height}, (p.z + 1) / 2});
    }
    // Later steps rely on this order: seenIn preserves it, so its first element is the nearest
    // point.
    std::ranges::sort(seen, {}, &Seen::depth);
  }

  /// The nearest first.
  std::vector<Seen> seenIn(double left, double top, double right, double bottom) const {
    std::vector<Seen> within;
    std::ranges::copy_if(seen, std::back_inserter(within), [&](const Seen& point) {
      // The right and bottom edges are excluded, so a point on the border of two pixels belongs to
      // one of them.
      return point.pixel.x >= left && point.pixel.x < right && point.pixel.y >= top && point.pixel.y < bottom;
    });
    return within;
  }

  const TempFolder folder;
  const Cloud cloud = Cloud::placed(20'000, GetParam());
  const PZVector3d centre = cloud.settings.translation;
  // The tiny point size makes the view ask for every point. Its initializer uses centre, which
  // uses cloud, so these members must keep their order.
  PZCameraView view{
      lookAt(centre + PZVector3d(-4.01, -3.02, 1.03), centre, {0, 0, 1}),
      GetParam() ? PZProjection::orthographic(12, 9, 0.5, 11) : PZProjection::perspective(1, 4.0 / 3, 0.5, 11),
      Width,
      Height,
      1e-6f,
      this};
  const Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());
  const PZAutoPtr<APZQuery> query = data->createQuery();
  std::vector<Seen> seen;
};

INSTANTIATE_TEST_SUITE_P(, Picking, Bool(),
                         [](const auto& info) { return info.param ? "LidarOrthographic" : "TerrestrialPerspective"; });

TEST_P(Picking, GivesTheNearestShownPointOfEachPixel) {
  const int rectangles[][4] = {{30, 14, 5, 5}, {-3, -3, 12, 22}, {50, 10, INT_MAX, INT_MAX}, {0, 0, Width, Height}};
  for (const auto& [x, y, width, height] : rectangles) {
    // The sum is made in double, because 50 + INT_MAX would overflow an int.
    const std::vector<Seen> within = seenIn(x, y, 1.0 * x + width, 1.0 * y + height);
    std::map<std::pair<int, int>, Seen> expected;
    // The first point emplaced for a pixel is the nearest, and later ones are ignored. With the
    // row as the first part of the key, the map runs row by row, in the order in which the pixels
    // are expected.
    for (const Seen& point : within) expected.emplace(std::pair<int, int>(point.pixel.y, point.pixel.x), point);

    Pixels pixels;
    ASSERT_TRUE(query->GetIntersection(&view, x, y, width, height, &pixels, false)) << x;
    ASSERT_EQ(pixels.GetSize(), expected.size());
    for (const PZIntersectionPixel* pixel = pixels.begin(); const auto& [place, point] : expected) {
      const PZVector3d normal = cloud.placement().getNormalMatrix() * PZVector3d(cloud.normals[point.index]);
      ASSERT_EQ(std::pair(pixel->y, pixel->x), place);
      ASSERT_THAT(pixel->point, isNear(point.position, 1e-6));
      ASSERT_NEAR(pixel->depth, point.depth, 1e-6);
      ASSERT_THAT(pixel->normal, isNear(normal.normalized(), 1e-5));
      ASSERT_EQ(pixel->color, cloud.colors[point.index]);
      unsigned int segment = 0;
      ASSERT_TRUE(query->GetPointSegmentId(pixel++, &segment));
      ASSERT_EQ(segment, cloud.segmentIds[point.index]);
    }

    // With the last argument true only the nearest hit of the whole rectangle is wanted, and it is
    // appended to the pixels already there.
    ASSERT_TRUE(query->GetIntersection(&view, x, y, width, height, &pixels, true));
    ASSERT_EQ(pixels.GetSize(), expected.size() + 1) << "pixels accumulate";
    EXPECT_THAT(pixels.end()[-1].point, isNear(within[0].position, 1e-6));
    EXPECT_TRUE(query->GetIntersection(&view, x, y, width, height, nullptr, false));
  }

  // Negative and zero sizes, a start just past the right edge, and sums beyond the range of int
  // must all find nothing.
  const int empty[][4] = {{30, 14, -5, -5},
                          {30, 14, 0, 5},
                          {Width, 0, 9, 9},
                          {INT_MAX, 0, INT_MAX, 9},
                          {INT_MIN, INT_MIN, INT_MIN, INT_MIN}};
  for (const auto& [x, y, width, height] : empty) {
    Pixels pixels;
    EXPECT_FALSE(query->GetIntersection(&view, x, y, width, height, &pixels, false)) << x << ' ' << width;
  }
}

TEST_P(Picking, FindsTheClosestPointBetweenCornersInEitherOrder) {
  const float first[] = {20.5f, 8}, second[] = {31, 22.25f}, nowhere[] = {NAN, NAN}, outside[] = {-9, -9};
  const std::vector<Seen> within = seenIn(first[0], first[1], second[0], second[1]);
  // Distance from a given position can favour another point than depth does, so the two searches
  // have separate expectations.
  const Seen nearCentre = std::ranges::min(within, {}, [&](const Seen& p) { return (p.position - centre).length(); });
  for (const auto& [a, b] : {std::pair(first, second), std::pair(second, first)}) {
    PZVector3d point;
    ASSERT_TRUE(query->FindClosestPoint(&view, a, b, &point.x));
    EXPECT_THAT(point, isNear(within[0].position, 1e-6));
    ASSERT_TRUE(query->FindClosestPointTo(&view, a, b, &centre, &point.x));
    EXPECT_THAT(point, isNear(nearCentre.position, 1e-6));
  }
  EXPECT_TRUE(query->FindClosestPoint(&view, first, second, nullptr));
  // Corners that are not numbers, lie outside the viewport or are null must be refused, not passed
  // on to the search.
  for (const float* corner : {nowhere, outside, static_cast<const float*>(nullptr)}) {
    EXPECT_FALSE(query->FindClosestPoint(&view, corner, corner, nullptr));
  }
}

TEST_P(Picking, TestsVolumesAgainstTheShownPoints) {
  int id = 0;
  PZUniformView everything(31, &id);
  query->AddView(&everything);
  query->Update(true, 0, nullptr, true);

  std::vector<SpatialCase> cases = everySpatialFilter(centre);
  for (const double bottom : {-0.001, 0.5, 50.0}) {
    for (const double top : {-0.0005, 99.0}) {
      // The minimum keeps the box at least 9 high: bottom 50 with top -0.0005 becomes -9.0005 to
      // -0.0005. That slice ends below the shown points, so only points hidden by the fixture's
      // filter could lie in it.
      const PZBox box(centre + PZVector3d(-99, -99, std::min(bottom, top - 9)), centre + PZVector3d(99, 99, top));
      cases.push_back({"slice", std::make_shared<PZBoxSpatialFilter>(box.getMin().data(), box.getMax().data()),
                       [box](const PZVector3d& p) { return box.contains(p); }});
    }
  }
  for (const auto& [name, filter, keeps] : cases) {
    bool any = false, all = true;
    for (const PZVector3d& own : cloud.positions) {
      const PZVector3d position = cloud.placement() * own;
      // Points that the query does not show count neither for any nor against all.
      if (position.z >= centre.z - 0.00007) keeps(position) ? any = true : all = false;
    }
    // Mode 0 asks whether some shown point passes the filter, and the last argument turns that
    // answer round; mode 1 asks whether all of them pass.
    EXPECT_EQ(query->GetIntersectionWithFilter(*filter, 0, &id, false), any) << name;
    EXPECT_EQ(query->GetIntersectionWithFilter(*filter, 0, &id, true), !any) << name;
    EXPECT_EQ(query->GetIntersectionWithFilter(*filter, 1, &id, false), all) << name;
    EXPECT_FALSE(query->GetIntersectionWithFilter(*filter, 0, &cases, true)) << "no such view";
  }

  const float corner[] = {0, 0};
  // A uniform view has no pixels, so both ways of picking in it fail although its points are
  // loaded.
  EXPECT_FALSE(query->FindClosestPoint(&everything, corner, corner, nullptr));
  EXPECT_FALSE(query->GetIntersection(&everything, 0, 0, Width, Height, nullptr, true));
  // The view and its key are locals, while the query belongs to the fixture and outlives them.
  query->RemoveView(&everything);
}

TEST_P(Picking, ACameraChoosesTheMostAlikeViewOfItsSize) {
  CameraViewParams camera;
  view.GetCameraParameters(camera);
  // Looks straight up from 99 above the scan, so a view with this camera has no points to pick.
  camera.modelView = lookAt(centre + PZVector3d(0, 0, 99), centre + PZVector3d(0, 0, 999), {0, 1, 0});
  PZCameraView skyward(camera.modelView, camera.projection, Width, Height, 1, nullptr);
  query->AddView(&skyward);
  query->Update(true, 0, nullptr, true);
  // Captures the camera by reference, so each call sees the changes made to it in between.
  const auto picks = [&] { return query->GetIntersectionByCamera(camera, 0, 0, Width, Height, nullptr, true); };

  EXPECT_FALSE(picks());
  // A shift by 1 from the original camera is still far closer to it than to the skyward one, so
  // the view with points is chosen. One more column of width then matches no view.
  camera.modelView = PZTransform::fromTranslation({1, 0, 0}) * view.GetModelViewMatrix();
  EXPECT_TRUE(picks());
  ++camera.viewportWidth;
  EXPECT_FALSE(picks());
  query->RemoveView(&skyward);
}

TEST_P(Picking, PicksAndEditsWhileTheWorkerRefines) {
  const PZAutoPtr<APZQuery> busy = data->createQuery();
  busy->AddView(&view);
  // The last argument is false here, so the call does not wait and the loop below runs while
  // points are still being loaded.
  busy->Update(true, 0, nullptr, false);
  const std::unique_ptr<IPZPointCollection> points(busy->CreatePointCollection(nullptr, 1));
  for (int step = 0; step < 3000 && points->MoveNext(); ++step) {
    // Filters the points of steps 0, 1,000 and 2,000, which are the 3 missing from the count at
    // the end.
    if (step % 1000 == 0) points->GetCurrentPoint()->SetFiltered(true);
    if (step % 100 == 0) busy->GetIntersection(&view, 20, 10, 20, 20, nullptr, true);
  }
  EXPECT_TRUE(points->Commit());
  busy->Update(true, 0, nullptr, true);
  EXPECT_TRUE(busy->GetIntersection(&view, 20, 10, 20, 20, nullptr, true));
  EXPECT_EQ(request(*data)->GetPointCount(), cloud.positions.size() - 3);
}

TEST(SegmentedPicking, KeepsTheLargestGroupAndSeesEditsAndOnlyTheViewsLevel) {
  // One point in each pixel: a near board in the left five columns, and a far wall in the other eleven.
  Cloud cloud;
  // For i = 37 the column is 5 and the row 2, which gives (0.55, 0.25, 0) on the wall. Each pixel
  // covers 0.1, so the points lie in the middle of their pixels.
  for (int i = 0; i < 16 * 16; ++i) cloud.add({0.05 + i % 16 * 0.1, 0.05 + i / 16 * 0.1, i % 16 < 5 ? 3.0 : 0.0});
  const TempFolder folder;
  PZCameraView view(lookAt({0.8, 0.8, 9}, {0.8, 0.8, 0}, {0, 1, 0}), PZProjection::orthographic(1.6, 1.6, 1, 20), 16,
                    16, 0.01f, nullptr);
  const Data data = new IPZData(cloud.write(folder / L"scan.pzs").c_str());
  const PZAutoPtr<APZQuery> query = data->createQuery();
  query->AddView(&view);
  query->Update(true, 0, nullptr, true);
  const auto pick = [&](int width, bool segment) {
    Pixels pixels;
    query->GetIntersectionWithSegmentation(&view, 0, 0, width, 16, &pixels, false, segment);
    return std::vector(pixels.begin(), pixels.end());
  };

  EXPECT_THAT(pick(16, false), SizeIs(16 * 16));
  // The wall wins with 11 * 16 = 176 pixels against 80, although the board is nearer. Cut to 7
  // columns, the wall has only 32 and the board is kept.
  EXPECT_THAT(pick(16, true), AllOf(SizeIs(11 * 16), Each(Field(&PZIntersectionPixel::x, Ge(5)))));
  EXPECT_THAT(pick(7, true), AllOf(SizeIs(5 * 16), Each(Field(&PZIntersectionPixel::x, Lt(5)))));

  const std::unique_ptr<IPZPointCollection> points(query->CreatePointCollection(nullptr, 1));
  while (points->MoveNext()) points->GetCurrentPoint()->SetFiltered(points->GetCurrentPoint()->GetPosition()[2] > 1);
  ASSERT_TRUE(points->Commit());
  // Without another update, the committed edit removes the board, and its pixels stay empty.
  EXPECT_THAT(pick(16, false), SizeIs(11 * 16));

  // The finer points remain loaded, but picking must follow the view's reduced level, at which a
  // single point is left.
  view.SetLODReduction(99);
  EXPECT_THAT(pick(16, false), SizeIs(1));
}

}  // namespace
}  // namespace Kestrava::Tests
