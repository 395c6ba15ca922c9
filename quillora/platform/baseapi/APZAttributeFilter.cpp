#include <quillora/platform/baseapi/APZAttributeFilter.h>

namespace Kestrava::Quillora::SDK::BaseAPI {

APZAttributeFilter::~APZAttributeFilter() = default;

void APZAttributeFilter::free() { delete this; }

}  // namespace Kestrava::Quillora::SDK::BaseAPI
