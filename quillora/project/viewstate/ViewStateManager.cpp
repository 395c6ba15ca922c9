/*
 * Keeps view states in a list that gives their order and a set that answers membership quickly;
 * each change has to update both and raise the revision. Lookups walk the list from the front and
 * return null when nothing matches. Saving and placing pick the states by their dynamic type.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/viewstate/ViewState25D.h>
#include <quillora/project/viewstate/ViewState3D.h>
#include <quillora/project/viewstate/ViewStateManager.h>
#include <quillora/projectfile/elements/ViewStateElements.h>

#include <memory>
#include <utility>

namespace Kestrava::Brimvale::Project {
namespace {

using StateList = std::list<ViewState*>;

ViewState* findBy(const StateList& states, std::wstring ViewState::*field, const std::wstring& text) {
  const auto found = std::ranges::find(states, text, field);
  return found == states.end() ? nullptr : *found;
}

ViewState* findAt(const StateList& states, uint64_t index) {
  // The index is checked before the walk, since stepping past the end is undefined.
  return index < states.size() ? *std::next(states.begin(), static_cast<ptrdiff_t>(index)) : nullptr;
}

}  // namespace

// Delegating first makes the object complete, so if a clone throws, the destructor still runs and
// deletes the clones already added.
ViewStateManager::ViewStateManager(const ViewStateManager& other) : ViewStateManager() {
  for (const ViewState* state : other.states_) addViewState(state->clone());
}

ViewStateManager& ViewStateManager::operator=(const ViewStateManager& other) {
  if (this != &other) {
    // All cloning is done before this list is touched, so a throw leaves it as it was. After the
    // swap `copy` holds the old states and deletes them as it goes out of scope.
    ViewStateManager copy(other);
    copy.states_.swap(states_);
    copy.held_.swap(held_);
    // The revision is raised, not swapped, so it cannot fall back to an earlier value.
    ++revision_;
  }
  return *this;
}

ViewStateManager::~ViewStateManager() { clearViewStates(); }

void ViewStateManager::addViewState(ViewState* state) {
  if (state && held_.insert(state).second) {
    states_.push_back(state);
    ++revision_;
  }
}

void ViewStateManager::insertViewState(int index, ViewState& state) {
  // The range is tested before the set is changed, so a refused index leaves no trace there. An
  // index equal to the size appends.
  if (index >= 0 && index <= std::ssize(states_) && held_.insert(&state).second) {
    states_.insert(std::next(states_.begin(), index), &state);
    ++revision_;
  }
}

void ViewStateManager::deleteViewState(const std::wstring& id) {
  // Deletes the state on return, after the list and the set have let go of it.
  const std::unique_ptr<ViewState> state(getViewState(id));
  if (!state) return;
  states_.remove(state.get());
  held_.erase(state.get());
  ++revision_;
}

void ViewStateManager::clearViewStates() {
  held_.clear();
  ++revision_;
  // The list is already empty while the states are being deleted.
  for (const ViewState* state : std::exchange(states_, {})) delete state;
}

ViewState* ViewStateManager::getViewState(const std::wstring& id) { return findBy(states_, &ViewState::id, id); }

const ViewState* ViewStateManager::getViewState(const std::wstring& id) const {
  return findBy(states_, &ViewState::id, id);
}

ViewState* ViewStateManager::getViewState(const std::string& title) {
  return findBy(states_, &ViewState::title, PZStringUtils::string2WString(title));
}

const ViewState* ViewStateManager::getViewState(const std::string& title) const {
  return findBy(states_, &ViewState::title, PZStringUtils::string2WString(title));
}

ViewState* ViewStateManager::getViewState(uint64_t index) { return findAt(states_, index); }
const ViewState* ViewStateManager::getViewState(uint64_t index) const { return findAt(states_, index); }

uint64_t ViewStateManager::getViewStateIndex(const ViewState* state) const {
  // A failed search ends at end(), whose distance is the size.
  return std::distance(states_.begin(), std::ranges::find(states_, state));
}

void ViewStateManager::onSave3D(CpzpViewStates* element) const {
  for (const ViewState* state : states_) {
    const auto* view = dynamic_cast<const ViewState3D*>(state);
    if (element && view && view->persists) view->writeTo(element->AddViewState());
  }
}

void ViewStateManager::onSave25D(CpzpViewStates25D* element) const {
  for (const ViewState* state : states_) {
    const auto* view = dynamic_cast<const ViewState25D*>(state);
    if (element && view && view->persists) view->writeTo(element->AddViewState25D());
  }
}

void ViewStateManager::transformBy(const PZTransform& placement) {
  for (ViewState* state : states_) {
    if (dynamic_cast<ViewState3D*>(state)) state->transformBy(placement);
  }
}

}  // namespace Kestrava::Brimvale::Project
