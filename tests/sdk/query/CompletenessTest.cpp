#include <quillora/project/PZProjectData.h>

#include "tests/support/Views.h"

namespace Kestrava::Tests {
namespace {

TEST(Completeness, AViewIsCompleteOnlyWhileItHoldsWhatItNeeds) {
  const TempFolder folder;
  // Three containers in a row, of about 300 points each.
  const Cloud cloud = Cloud::random(900, {{0, 0, 0}, {12.2, 4, 4}});
  PZProjectData model;
  PZCode code{};
  model.openScanFile(cloud.write(folder / L"scan.pzs"), code);
  const Data data = new IPZData(&model);
  data->triggerUpdateWorld();
  const Query query = data->createQuery();
  PZUniformView view(31, nullptr);
  query->AddView(&view);
  query->Update(true, -1, nullptr, true);
  ASSERT_TRUE(query->IsViewComplete(&view));
  ASSERT_EQ(Fill(*query, &view).shown.size(), cloud.positions.size());

  // The query works on the data's own containers, so the voxel is one that the view holds.
  PZVoxel voxel = data->getScan(0).GetVoxel(1);
  ASSERT_GT(voxel.GetLoadedPointCount(), 0u);
  voxel.UnloadPoints();
  EXPECT_FALSE(query->IsViewComplete(&view));
  EXPECT_LT(Fill(*query, &view).shown.size(), cloud.positions.size());

  query->Update(true, -1, nullptr, true);
  EXPECT_TRUE(query->IsViewComplete(&view));
  EXPECT_EQ(Fill(*query, &view).shown.size(), cloud.positions.size()) << "an update loads it again";
}

}  // namespace
}  // namespace Kestrava::Tests
