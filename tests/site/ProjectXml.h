#pragma once

// The library only reads project files, so the demo, the tests and the benchmark write theirs with this.

#include "tests/site/SelectionXml.h"

namespace Kestrava::Site {

using ArchiveEntries = std::vector<std::pair<std::string, std::string>>;

/// Writes a ZIP archive of names and contents, and returns `path`. Throws when that fails.
std::wstring writeArchive(const std::wstring& path, const ArchiveEntries& entries);

/// The archive of a project whose "Nodes" hold `scans`, followed by the other `sections`.
std::wstring writeProject(const std::wstring& path, const std::string& scans, const std::string& sections = "",
                          ArchiveEntries moreEntries = {});

/// The format spells the coordinates of some tags in capitals: `axes` is "xyz" or "XYZ".
std::string vectorXml(const std::string& name, const PZVector3d& vector, const char* axes = "xyz");

std::string scanXml(const std::string& id, const std::string& path, const std::string& content = "");

/// The content of a scan's entry that places it as `scan` says.
std::string placementXml(const ScanBuilder& scan);

std::string geoReferenceXml(const PZVector3d& origin);
std::string cameraXml(const PZVector3d& eye, const PZVector3d& center);

/// The 24 corners of a view state's "LimitBox", or the six faces of one of the project, wound to face inwards.
std::string cornersXml(const PZBox& box, bool asFaces = false);

}  // namespace Kestrava::Site
