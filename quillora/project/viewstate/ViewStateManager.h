#pragma once

#include <quillora/project/viewstate/ViewState.h>

#include <cstdint>
#include <list>
#include <unordered_set>

namespace Kestrava::Brimvale::Project {

class CpzpViewStates;
class CpzpViewStates25D;

/// An ordered list of view states, which it owns and deletes. A copy has clones of them. Use it from one thread at a
/// time.
class QUILLORA_API ViewStateManager {
 public:
  ViewStateManager() = default;
  ViewStateManager(const ViewStateManager& other);
  ViewStateManager& operator=(const ViewStateManager& other);
  ~ViewStateManager();

  /// Takes over a state that was made with `new`. Null is ignored, and so is a state that the manager holds already:
  /// it stays where it is.
  void addViewState(ViewState* state);

  /// The same, before position `index`. With an index below 0 or above the size the state stays the caller's.
  void insertViewState(int index, ViewState& state);

  /// Of several with this id, the first.
  void deleteViewState(const std::wstring& id);
  void clearViewStates();

  /// By id, by title in UTF-8 or by position: the first that matches exactly, or null. The state stays the manager's,
  /// and lives until it is deleted or cleared.
  ViewState* getViewState(const std::wstring& id);
  const ViewState* getViewState(const std::wstring& id) const;
  ViewState* getViewState(const std::string& title);
  const ViewState* getViewState(const std::string& title) const;
  ViewState* getViewState(uint64_t index);
  const ViewState* getViewState(uint64_t index) const;

  bool contains(const ViewState* state) const { return held_.contains(state); }

  /// Changes with every state added, inserted or deleted, and never comes back: a state may take the address of one
  /// deleted, so what was learnt of the list holds while this stays the same.
  uint64_t getRevision() const { return revision_; }

  /// The size for a state that is not in the list.
  uint64_t getViewStateIndex(const ViewState* state) const;
  uint64_t getSize() const { return states_.size(); }
  const std::list<ViewState*>& getViewStateList() const { return states_; }

  /// Each adds an element for every state of its kind that persists.
  void onSave3D(CpzpViewStates* element) const;
  void onSave25D(CpzpViewStates25D* element) const;

  /// Replaces the placement of the 3D states: from the coordinates that they were read in to the host's frame. The
  /// others look out of a scan, and move with that.
  void transformBy(const PZTransform& placement);

 private:
  std::list<ViewState*> states_;

  /// Those of `states_`, each once so that it is deleted once. Adding one need not search the list, which may hold a
  /// hundred thousand.
  std::unordered_set<const ViewState*> held_;
  uint64_t revision_ = 0;
};

}  // namespace Kestrava::Brimvale::Project
