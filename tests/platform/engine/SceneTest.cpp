/*
 * Checks which points a camera projects and sees, and which a limit box holds, with nodes filled
 * in by hand and passed to onLoad.
 */
#include <quillora/platform/engine/scene/qoLimitBox.h>
#include <quillora/platform/engine/scene/qoQuendaCamera.h>

#include "tests/support/Testing.h"

namespace Kestrava::Tests {
namespace {

TEST(Camera, ProjectsAndBoundsWhatItSees) {
  // A quarter turn about x, and not of unit length: from 10 m south of the centre it looks north, with z up.
  const PZVector3d site(500'000, 5'400'000, 30);
  CameraNode node{.orientation = {3, {3, 0, 0}}, .center = site, .distance = 10, .farPlane = 100, .fieldOfView = 90};
  qoQuendaCamera camera;
  camera.setCameraSize(400, 200);

  for (const bool orthographic : {false, true}) {
    node.orthographic = orthographic;
    camera.onLoad(node);
    EXPECT_TRUE(equals(camera.projectCamera(site + PZVector3d(0.001, 0, 0)), {200.01f, 100}, 1e-4));
    // The 90° span the height, so 100 pixels equal the depth. This point is 20 m deep: 10 / 20 ×
    // 100 = 50 right and 5 / 20 × 100 = 25 up. The orthographic scale is that at the centre, 10
    // pixels per metre.
    EXPECT_TRUE(equals(camera.projectCamera(site + PZVector3d(10, 10, 5)),
                       orthographic ? PZVector2f(300, 50) : PZVector2f(250, 75), 1e-3));

    const std::pair<PZVector3d, bool> cases[] = {
        {{19, 0, 9}, true},  {{-21, 0, 0}, false}, {{0, 0, 11}, false},          {{0, 89, 0}, true},
        {{0, 91, 0}, false}, {{0, -11, 0}, false}, {{30, 10, 0}, !orthographic}, {{NAN, 0, 0}, false}};
    for (const auto& [offset, seen] : cases) {
      EXPECT_EQ(camera.getFrustum().pointInFrustum(site + offset), seen) << PrintToString(offset);
    }
  }
}

TEST(LimitBox, HoldsWhatLiesBetweenItsFacesWhicheverWayTheyRun) {
  // A square standing on one corner, 2 m high.
  const PZVector3f ring[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, up(0, 0, 2);
  LimitBoxNode node{.visible = true, .nodeName = L"Tower"};
  for (int i = 0; i < 4; ++i) {
    node.faces[i].corners = {ring[i], ring[(i + 1) % 4], ring[(i + 1) % 4] + up, ring[i] + up};
    // The ring runs the same way in both, so the bottom's normal points into the box and the top's
    // out of it.
    node.faces[4].corners[i] = ring[i];
    node.faces[5].corners[i] = ring[i] + up;
  }
  qoLimitBox box(PZBox({-5, -5, 0}, {5, 5, 5}));
  box.onLoad(node);
  EXPECT_EQ(box.getNodeName(), L"Tower");
  EXPECT_TRUE(box.pointInBox({0.4, -0.4, 1}));
  // Lies on a face, as 0.5 + 0.5 = 1, and counts as inside; 0.6 + 0.6 does not.
  EXPECT_TRUE(box.pointInBox({0.5, 0.5, 2}));
  EXPECT_FALSE(box.pointInBox({0.6, 0.6, 1}));
  EXPECT_FALSE(box.pointInBox({0, 0, -0.1}));
  box.setVisible(false);
  // A hidden box limits nothing.
  EXPECT_TRUE(box.pointInBox({9, 9, 9}));

  // A visible box without faces holds nothing, not even what the previous faces held.
  box.onLoad({.visible = true});
  EXPECT_FALSE(box.pointInBox({0.4, -0.4, 1}));
}

}  // namespace

}  // namespace Kestrava::Tests
