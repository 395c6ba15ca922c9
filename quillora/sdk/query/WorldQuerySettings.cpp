// A world query's placement, cache and occlusion culling.

#include <quillora/sdk/data/HostText.h>
#include <quillora/sdk/query/PZWorldQuery.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

// Comparing with a view compares the characters, not the pointers, and is case-sensitive: "name"
// is refused. The null test must come first, as a view cannot be made from a null pointer.
bool isNameKey(const wchar_t* key) { return key && key == std::wstring_view(L"Name"); }

// An empty name counts as no answer: the result is false and `value` keeps what it held.
bool handOver(const std::wstring& name, wchar_t*& value) {
  if (!name.empty()) value = copyForHost(name);
  return !name.empty();
}

}  // namespace

bool PZWorldQuery::GetOriginalCoordinateSystem(const wchar_t* key, wchar_t*& value) const {
  return state_ && isNameKey(key) && guarded("APZQuery::GetOriginalCoordinateSystem", false, [&] {
           std::wstring name;
           // The first call fills `name` and the second reads it, so their order is fixed. Scans
           // that differ in their original system give false, since no single name would hold for
           // all of them.
           return cloud().allScansHaveSameOriginalCoordinateSystem(name) && handOver(name, value);
         });
}

bool PZWorldQuery::GetTargetCoordinateSystem(const wchar_t* key, wchar_t*& value) const {
  const std::scoped_lock lock(engineLock_);
  return state_ && isNameKey(key) && guarded("APZQuery::GetTargetCoordinateSystem", false, [&] {
           return handOver(cloud().getTargetCoordinateSystem(), value);
         });
}

PZCode PZWorldQuery::SetTargetCoordinateSystem(const wchar_t* key, const wchar_t* value) {
  if (isNameKey(key)) return SetTargetCoordinateSystemString(value);
  // A wrong key changes nothing. It is logged only when there is a state, but the code is `Failed`
  // either way.
  if (state_) {
    logFailure("setting the target coordinate system of " + PZStringUtils::wstring2String(getPath()),
               (key ? "the key " + excerpt(std::wstring_view(key)) + " is none" : std::string("no key is given")) +
                   ": the one key is \"Name\"");
  }
  return PZCode::Failed;
}

PZCode PZWorldQuery::SetTargetCoordinateSystemString(const wchar_t* text) {
  // Starting from `Failed` covers the paths on which the state gives no code of its own: a null
  // text, or a change that was broken off by an exception.
  PZCode code = PZCode::Failed;
  // An exception has been logged as it was caught, and leaves no cause here.
  std::string cause = text ? "" : "no name is given";
  if (text) changeWhatIsShown([&] { code = state_->setTargetCoordinateSystem(text, &cause); });
  if (state_ && code != PZCode::Ok && !cause.empty()) {
    logFailure("setting the target coordinate system of " + PZStringUtils::wstring2String(getPath()), cause);
  }
  return code;
}

void PZWorldQuery::SetGeoReference(const double* xyz) {
  if (xyz) changeWhatIsShown([&] { state_->setGeoReference(PZVector3d(xyz)); });
}

void PZWorldQuery::SetToGlobalFromWorld(const PZTransform& transform) {
  changeWhatIsShown([&] {
    // The transform is also kept in the query itself, so that `EnableGlobalTransformation` can
    // bring it back after it has been switched off.
    toGlobalFromWorld_ = transform;
    state_->setToGlobalFromWorld(transform);
  });
  GetBounds();
}

void PZWorldQuery::EnableGlobalTransformation(bool enable) {
  if (enable) return SetToGlobalFromWorld(toGlobalFromWorld_);
  // Switching off gives the state a default transform but leaves `toGlobalFromWorld_` alone. After
  // setting T, disabling and enabling again, T is in force once more.
  changeWhatIsShown([&] { state_->setToGlobalFromWorld({}); });
}

// Copies the other query's placement in two steps: read everything under the other's lock, then
// apply it here once that lock is released. Two queries that take each other's placement at the
// same time thus do not wait here for one another with both locks in play.
void PZWorldQuery::takePlacementOf(const PZWorldQuery& other) {
  PZWorldCoordInfo placement;
  std::wstring target;
  PZProjectData* otherState = nullptr;
  PZTransform otherToGlobal;
  {
    const std::scoped_lock lock(other.engineLock_);
    otherState = other.state_;
    otherToGlobal = other.toGlobalFromWorld_;
    if (otherState) {
      placement = other.cloud().getWorldCoordInfo();
      target = other.cloud().getTargetCoordinateSystem();
    }
  }
  changeWhatIsShown([&] {
    toGlobalFromWorld_ = otherToGlobal;
    // When both queries share one state, its placement is already the right one, and only the
    // remembered transform had to be copied.
    if (!otherState || otherState == state_) return;
    // An empty target is not passed on, so this query then keeps the target system it has.
    if (!target.empty()) state_->setTargetCoordinateSystem(target);
    state_->setGeoReference(placement.geoReference);
    // This transform may differ from `otherToGlobal`: a query whose global transformation is off
    // still remembers its own. Copying both carries over the switch as well as the transform
    // behind it.
    state_->setToGlobalFromWorld(placement.toGlobalFromWorld);
  });
  GetBounds();
}

// The first of these answers the bytes that the cache holds, the second the limit set for it. Both
// are 0 without a state.
unsigned long long PZWorldQuery::GetEngineValueA() const { return state_ ? cloud().getCache().getBytes() : 0; }
unsigned long long PZWorldQuery::GetEngineValueB() const { return state_ ? cloud().getCache().getLimit() : 0; }

void PZWorldQuery::SetLRUCacheSize(long long bytes) {
  // A negative size counts as 0.
  if (state_) cloud().getCache().setLimit(std::max(bytes, 0LL));
}

unsigned long long PZWorldQuery::FreeLRUCache() {
  return state_ ? guarded("APZQuery::FreeLRUCache", 0, [&] { return cloud().freeLRUCache(); }) : 0;
}

// Answers whether the query is now in the mode that was asked for. Disabling needs no device and
// works whenever there is a state.
bool PZWorldQuery::EnableOcclusionCulling(bool enable) {
  const std::scoped_lock lock(engineLock_);
  // Without a device, a request to enable is refused before anything changes, so the earlier mode
  // stays.
  if (!state_ || (enable && !data_->getOccluderDevice())) return false;
  // If the occluders cannot be built, this also ends culling that was on before: the flag becomes
  // false, and the comparison at the end reports the failure.
  cullsWithOccluders_ = enable && guarded("APZQuery::EnableOcclusionCulling", false, [&] {
                          // The target is made when culling is first enabled and kept when it is
                          // disabled, so switching it on and off does not create another.
                          if (!occlusion_) {
                            IOccluderTargetFactory* factory = data_->getOccluderTargetFactory();
                            IOccluderTarget* target = factory ? factory->createTarget() : nullptr;
                            if (!target) return false;
                            occlusion_.emplace(*target, data_->getOccluderDevice());
                          }
                          occlusion_->buildOccluders(currentCrop());
                          return true;
                        });
  // Both directions need a new cull, because the current frame was chosen under the earlier mode.
  cullNeeded_ = true;
  return cullsWithOccluders_ == enable;
}

bool PZWorldQuery::IsOcclusionCullingEnabled() const {
  const std::scoped_lock lock(engineLock_);
  return cullsWithOccluders_;
}

}  // namespace Kestrava::Quillora::SDK::Interface
