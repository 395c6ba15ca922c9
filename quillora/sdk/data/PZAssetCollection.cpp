#include <quillora/platform/utility/Guard.h>
#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/data/IPZData.h>
#include <quillora/sdk/data/PZAssetCollection.h>

namespace Kestrava::Quillora::SDK::Interface {

struct PZAssetCollection::Impl {
  std::vector<PZAssetInfo> assets;
};

PZAssetCollection PZAssetCollection::CreateCollection(const IPZData& data) {
  PZAssetCollection collection;
  guarded("PZAssetCollection::CreateCollection", [&] {
    if (data.isOpen()) collection.impl_ = std::make_unique<Impl>(Impl{data.getWorldObject()->getAssets()});
  });
  return collection;
}

PZAssetCollection::PZAssetCollection() = default;
PZAssetCollection::PZAssetCollection(PZAssetCollection&&) noexcept = default;
PZAssetCollection& PZAssetCollection::operator=(PZAssetCollection&&) noexcept = default;
PZAssetCollection::~PZAssetCollection() = default;

PZAssetCollection::PZAssetCollection(const PZAssetCollection& other)
    : impl_(other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr) {}

PZAssetCollection& PZAssetCollection::operator=(const PZAssetCollection& other) {
  return this == &other ? *this : *this = PZAssetCollection(other);
}

PZAssetCollection::const_iterator PZAssetCollection::begin() const {
  return const_iterator(impl_ ? impl_->assets.data() : nullptr);
}

PZAssetCollection::const_iterator PZAssetCollection::end() const { return const_iterator(begin().asset_ + size()); }

PZAssetCollection::const_iterator PZAssetCollection::find(const PZUUID& id) const {
  return std::ranges::find(*this, id, &PZAssetInfo::id);
}

unsigned long long PZAssetCollection::size() const { return impl_ ? impl_->assets.size() : 0; }

const PZAssetInfo& PZAssetCollection::operator[](unsigned long long index) const { return impl_->assets[index]; }

}  // namespace Kestrava::Quillora::SDK::Interface
