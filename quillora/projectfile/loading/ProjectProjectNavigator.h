/*
 * Declares the reader that holds the navigator's records from `read` until the caller collects
 * them through `getRecords`.
 */
#pragma once

#include <quillora/platform/common/PZCode.h>
#include <quillora/project/navigator/NavigatorRecords.h>
#include <quillora/projectfile/loading/ISerializable.h>

namespace Kestrava::Brimvale::Project {

class CpzpProjectNavigator;

class ProjectProjectNavigator final : public ISerializable {
 public:
  ProjectProjectNavigator() : ISerializable("ProjectNavigator") {}

  /// Fails only when there is no section.
  PZCode read(const CpzpProjectNavigator* section);

  const NavigatorRecords& getRecords() const& { return records_; }
  // Chosen for an expiring reader; it moves the trees out instead of copying them.
  NavigatorRecords getRecords() && { return std::move(records_); }

 private:
  NavigatorRecords records_;
};

}  // namespace Kestrava::Brimvale::Project
