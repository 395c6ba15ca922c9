#pragma once

#include <quillora/platform/common/PZCode.h>
#include <quillora/project/measurement/MeasurementRecords.h>
#include <quillora/projectfile/elements/MeasurementElements.h>
#include <quillora/projectfile/loading/ISerializable.h>

namespace Kestrava::Brimvale::Project {

/// Reads the "Measurements" section, except for its 2.5D kinds.
class ProjectMeasurements final : public ISerializable {
 public:
  /// The global snap frames that are read follow `owner`, which must outlive them.
  explicit ProjectMeasurements(const PZEngineState* owner) : ISerializable("Measurements"), owner_(owner) {}

  /// Fails only when there is no section. An entry that lacks part of its geometry is left out, and the others stay.
  PZCode read(const CpzpMeasurements* section);

  const MeasurementRecords& getRecords() const& { return records_; }
  MeasurementRecords getRecords() && { return std::move(records_); }

 private:
  void readNote(const CpzpQoNote& element);
  void readDistance(const CpzpQoDistance& element);
  void readSinglePoint(const CpzpSinglePointMeasurement& element);
  void readAngle(const CpzpAngle& element);
  void readAdvanced(const CpzpAdvanced& element);
  void readPick(const CpzpQoPick& element);
  void readMarkup(const CpzpPZMarkup& element);

  MeasurementRecords records_;
  const PZEngineState* owner_;
};

}  // namespace Kestrava::Brimvale::Project
