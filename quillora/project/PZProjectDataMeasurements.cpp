/*
 * Turns the records of a project file into live annotations: for each record it makes an object of
 * the matching kind, lets it load itself, and hands it to a list that owns it. Markups have a list
 * of their own, while the other kinds share one, grouped by kind.
 */
#include <quillora/project/PZProjectData.h>
#include <quillora/project/measurement/AdvancedMeasurement.h>
#include <quillora/project/measurement/AngleMeasurement.h>
#include <quillora/project/measurement/PZLabels.h>
#include <quillora/project/measurement/SinglePointMeasurement.h>
#include <quillora/project/measurement/qoDistanceMeasurement.h>

namespace Kestrava::Brimvale::Project {
namespace {

// `owner` is passed on to the constructor: measurements get their project, and markups get no
// argument.
template <class Kind>
void appendLoaded(auto& list, const auto& records, const auto&... owner) {
  for (const auto& record : records) {
    auto annotation = std::make_unique<Kind>(owner...);
    // Loading comes before the append, so an exception here leaves no half-filled object in the
    // list.
    annotation->loadFromRecord(record);
    list.push_back(std::move(annotation));
  }
}

}  // namespace

void PZProjectData::createMeasurements(const MeasurementRecords& records) {
  appendLoaded<AngleMeasurement>(measurements_, records.angles, this);
  appendLoaded<PZNote>(measurements_, records.notes, this);
  appendLoaded<qoDistanceMeasurement>(measurements_, records.distances, this);
  appendLoaded<SinglePointMeasurement>(measurements_, records.singlePoints, this);
  appendLoaded<qoSinglePick>(measurements_, records.picks, this);
  appendLoaded<AdvancedMeasurement>(measurements_, records.advanced, this);
  appendLoaded<PZMarkup>(markups_, records.markups);
}

}  // namespace Kestrava::Brimvale::Project
