#pragma once

#include <quillora/project/PZAssetInfo.h>

#include <iterator>
#include <memory>

namespace Kestrava::Quillora::SDK::Interface {

class IPZData;

/// A copy of a project's assets, in the project's order. It stays valid after the project is closed; one that was moved
/// from is empty.
class QUILLORA_API PZAssetCollection {
 public:
  /// Valid until its collection is destroyed or assigned to.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = PZAssetInfo;
    using difference_type = std::ptrdiff_t;

    const_iterator() = default;

    const PZAssetInfo& operator*() const { return *asset_; }
    const PZAssetInfo* operator->() const { return asset_; }
    const_iterator& operator++() {
      ++asset_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(asset_++); }
    bool operator==(const const_iterator&) const = default;

   private:
    friend class PZAssetCollection;
    explicit const_iterator(const PZAssetInfo* asset) : asset_(asset) {}

    const PZAssetInfo* asset_ = nullptr;
  };

  /// Empty when nothing is open.
  static PZAssetCollection CreateCollection(const IPZData& data);

  PZAssetCollection(const PZAssetCollection& other);
  PZAssetCollection(PZAssetCollection&& other) noexcept;
  PZAssetCollection& operator=(const PZAssetCollection& other);
  PZAssetCollection& operator=(PZAssetCollection&& other) noexcept;
  ~PZAssetCollection();

  const_iterator begin() const;
  const_iterator end() const;

  /// The first asset with this id, or `end()`.
  const_iterator find(const PZUUID& id) const;
  unsigned long long size() const;

  /// `index` must be below `size()`.
  const PZAssetInfo& operator[](unsigned long long index) const;

 private:
  PZAssetCollection();

  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
