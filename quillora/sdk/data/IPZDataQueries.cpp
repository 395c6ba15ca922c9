// How `IPZData` makes queries.

#include <quillora/platform/utility/Utf8.h>
#include <quillora/sdk/data/IPZDataImpl.h>
#include <quillora/sdk/query/PZFakeQuery.h>
#include <quillora/sdk/query/PZProxyQuery.h>

namespace Kestrava::Quillora::SDK::Interface {

APZQuery* IPZData::createQuery(bool enable, IPZFilePathResolver* resolver, bool mergeLevels) {
  if (!isOpen() || !enable) return nullptr;
  // A query that fails gives up its reference, which must not be the last of an object that its host has not counted
  // yet.
  IncRefCount();

  APZQuery* made = guarded("IPZData::createQuery", nullptr, [&]() -> APZQuery* {
    const Impl::UseFakeDataInCreateQuery& fake = impl_->fakeData;
    std::unique_ptr<APZQuery> query;
    if (fake.use) {
      query = std::make_unique<PZFakeQuery>(this, fake.leafCount, fake.pointCount);
    } else {
      query = std::make_unique<PZProxyQuery>(this, resolver, mergeLevels);
      // A query opens the project again, and the line of that names only the file.
      if (!query->GetEngineState()) {
        logFailure("IPZData::createQuery",
                   "the query could not open " + PZStringUtils::wstring2String(impl_->path) + " again");
        return nullptr;
      }
    }
    query->SetToGlobalFromWorld(impl_->toGlobalFromWorld);
    return query.release();
  });
  forgetReference();
  return made;
}

void IPZData::useFakeDataInCreateQuery(bool use, int pointCount, int leafCount) {
  impl_->fakeData = {use, pointCount, leafCount};
}

void IPZData::setOccluderTargetFactory(IOccluderTargetFactory* factory) {
  guarded("IPZData::setOccluderTargetFactory", [&] {
    impl_->occluderDevice = nullptr;
    if (IOccluderTargetFactory* previous = std::exchange(impl_->occluderFactory, factory)) previous->releaseDevice();
    if (factory) impl_->occluderDevice = factory->createDevice();
  });
}

IOccluderTargetFactory* IPZData::getOccluderTargetFactory() { return impl_->occluderFactory; }
void* IPZData::getOccluderDevice() const { return impl_->occluderDevice; }

}  // namespace Kestrava::Quillora::SDK::Interface
