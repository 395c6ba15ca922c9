#pragma once

#include <string>

namespace Kestrava::Site {

/// The scan of the west station, which a view state of the demo hides.
inline constexpr const char* WestId = "{1C9E4B27-3F80-4D6A-A5B2-0E7D93F4C658}";

/// Writes the site that the demo shows into `folder`: "hall.pzp", a project of three scans of the hall, whose files lie
/// in "hall Support" and carry the ids that the project gives them. False when a scan cannot be written.
bool writeDemo(const std::string& folder, size_t pointsPerScan);

}  // namespace Kestrava::Site
