/*
 * Builds the XML of a project as strings and packs it into a ZIP archive. The small functions each
 * return an element or a run of elements, which callers join and pass to writeProject() as scans
 * or sections. That wraps them in the root element and leaves the file itself to writeArchive().
 */
#include "tests/site/ProjectXml.h"

#include <zip.h>

#include <stdexcept>

namespace Kestrava::Site {

std::wstring writeArchive(const std::wstring& path, const ArchiveEntries& entries) {
  const std::string name = PZString(path).utf8();
  zip_t* archive = zip_open(name.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  const auto add = [&](const auto& entry) {
    // The 0 leaves the bytes with `entries`: libzip does not copy them and reads them in
    // zip_close(), so they must live until then.
    zip_source_t* source = zip_source_buffer(archive, entry.second.data(), entry.second.size(), 0);
    return zip_file_add(archive, entry.first.c_str(), source, ZIP_FL_ENC_UTF_8) >= 0;
  };
  // Stops at the first failure; a name that occurs twice is one. A zip_close() that succeeds frees
  // the archive, one that fails does not, hence the discard below, which accepts null.
  if (archive && std::ranges::all_of(entries, add) && zip_close(archive) == 0) return path;
  zip_discard(archive);
  throw std::runtime_error("cannot write " + name);
}

std::wstring writeProject(const std::wstring& path, const std::string& scans, const std::string& sections,
                          ArchiveEntries moreEntries) {
  // `moreEntries` is the function's own copy, so the caller's list stays as it was. It must not
  // hold a "project.xml" already.
  moreEntries.emplace_back("project.xml", "<?xml version='1.0' encoding='UTF-8'?>\r\n" +
                                              tag("Kestrava", tag("Nodes", scans) + sections, "Version='1.0'"));
  return writeArchive(path, moreEntries);
}

std::string vectorXml(const std::string& name, const PZVector3d& vector, const char* axes) {
  // One-letter strings, since numbers() takes names that end in a null.
  const std::string x{axes[0]}, y{axes[1]}, z{axes[2]};
  return tag(name, "", numbers({{x.c_str(), vector.x}, {y.c_str(), vector.y}, {z.c_str(), vector.z}}));
}

std::string scanXml(const std::string& id, const std::string& path, const std::string& content) {
  return tag("VoxelTreeRunTime", "<Path Value='" + path + "'/>" + content, "Id='" + id + "'");
}

std::string placementXml(const ScanBuilder& scan) {
  return vectorXml("Translation", scan.translation) + vectorXml("Rotation", scan.rotation) +
         vectorXml("Scale", scan.scale);
}

std::string geoReferenceXml(const PZVector3d& origin) {
  return tag("GeoReference", vectorXml("Origin", origin, "XYZ"));
}

std::string cameraXml(const PZVector3d& eye, const PZVector3d& center) {
  return tag("Camera", vectorXml("Eye", eye, "XYZ") + vectorXml("Center", center, "XYZ") + "<Up Z='1'/>");
}

std::string cornersXml(const PZBox& box, bool asFaces) {
  // Indices into getCorners(). The rows hold bit 0, then bit 1, then bit 2 of the index fixed, at
  // 0 and then at 1. Each of the eight corners is in three faces, which makes 24. The order within
  // a row sets the winding.
  constexpr int Faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  std::string xml;
  for (const auto& face : Faces) {
    std::string corners;
    for (const int corner : face) corners += vectorXml("Vertex", box.getCorners()[corner]);
    xml += asFaces ? tag("Face", corners) : corners;
  }
  return xml;
}

}  // namespace Kestrava::Site
