#pragma once

// The readers of the sections that say how a project is looked at. A missing child takes its default.

#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/engine/scene/qoLimitBox.h>
#include <quillora/platform/engine/scene/qoQuendaCamera.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/viewstate/ViewStateRecords.h>
#include <quillora/projectfile/elements/ViewStateElements.h>
#include <quillora/projectfile/loading/ISerializable.h>

namespace Kestrava::Brimvale::Project {

LookAt readLookAt(const CpzpLookAt* element);

/// A reader of a section that is a list of records.
template <class Section, class Record>
class ListReader : public ISerializable {
 public:
  ListReader() : ISerializable(PZStringUtils::wstring2String(Section::Tag)) {}

  /// Fails without a section, and when an entry is unsound. The sound ones are kept all the same.
  PZCode read(const Section* section);

  /// In the order of the file.
  const std::vector<Record>& getRecords() const& { return records_; }
  std::vector<Record> getRecords() && { return std::move(records_); }

 private:
  std::vector<Record> records_;
};

/// A limit box is sound when it has six faces of four corners each.
using ProjectLimitBoxes = ListReader<CpzpLimitBoxes, LimitBoxNode>;
using ProjectViewStates = ListReader<CpzpViewStates, ViewStateRecord>;
using ProjectViewStates25D = ListReader<CpzpViewStates25D, ViewState25DRecord>;

class ProjectActiveViewport final : public ISerializable {
 public:
  ProjectActiveViewport() : ISerializable("ActiveViewport") {}

  /// Fails when there is no camera.
  PZCode read(const CpzpActiveViewport* section);

  const CameraNode& getCameraNode() const { return camera_; }

 private:
  CameraNode camera_;
};

}  // namespace Kestrava::Brimvale::Project
