#include <quillora/sdk/data/ProjectInfo.h>
#include <quillora/sdk/filters/CombinedSpatialFilters.h>
#include <quillora/sdk/filters/PlaneSpatialFilters.h>

namespace Kestrava::Quillora::SDK::Interface {

PZViewStateInfo::~PZViewStateInfo() {
  delete[] description;
  delete clipFilter;
  delete limitBoxFilter;
  delete[] scanStatus;
  delete[] regionStatus;
}

}  // namespace Kestrava::Quillora::SDK::Interface
