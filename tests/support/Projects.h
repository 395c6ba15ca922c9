#pragma once

#include <quillora/project/PZProjectData.h>
#include <quillora/projectfile/loading/ProjectDocument.h>

#include "tests/site/ProjectXml.h"
#include "tests/support/Cloud.h"

#include <unistd.h>

#include <cstdlib>

namespace Kestrava::Tests {

using namespace Site;

/// For tests that open project files. Each fails when the library leaves a temporary file behind.
class ProjectTest : public Test {
 protected:
  ProjectTest() { setenv("TMPDIR", nativePath(scratch.path()).c_str(), 1); }

  ~ProjectTest() override {
    setenv("TMPDIR", nativePath(scratch.path()).parent_path().c_str(), 1);
    const std::filesystem::path own = nativePath(userTemp);
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::exists(own) ? own : nativePath(scratch.path())));
    PZUnitService::setUnitType(PZUnitService::Metres);
    PZUnitService::setUnitPrecision(-1);
    PZUnitService::setUnitAdapted(false);
  }

  /// Writes a scan whose one point is (1, 2, 3), and returns its path.
  std::wstring writeScan(const std::wstring& name, const std::wstring& id = L"scan") const {
    Cloud cloud{.settings = {.id = id}};
    cloud.add({1, 2, 3});
    return cloud.write(folder.write(name, ""));
  }

  Data open(const std::string& scans, const std::string& sections = "", IPZFilePathResolver* resolver = nullptr) const {
    return new IPZData(writeProject(path, scans, sections).c_str(), resolver);
  }

  static PZCode codeOf(const std::wstring& file) { return Data(new IPZData(file.c_str()))->getOpenCode(); }

  TempFolder folder;
  TempFolder scratch;
  /// Where the library makes the temporary folders of this user.
  const std::wstring userTemp = scratch / (L"quillora-" + std::to_wstring(geteuid()));
  std::wstring path = folder / L"site.pzp";
};

}  // namespace Kestrava::Tests
