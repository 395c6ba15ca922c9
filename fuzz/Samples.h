#pragma once

#include "fuzz/Target.h"

namespace Kestrava::Fuzz {

/// Writes a scan of a few points with every attribute, within `reach` metres of the origin. Its id is its name.
void writeSampleScan(const std::string& name, bool isLidar, double reach);

/// The XML of a project with these sections and the two scans that `useProject` provides.
std::string projectXml(const std::string& sections);

/// Between them they hold every kind of selection, a clip, a view state and a reprojection.
std::vector<std::string> sampleSections();

/// Uses these bytes as a project file, with the scans beside it.
void useProject(std::string_view archive);

}  // namespace Kestrava::Fuzz
