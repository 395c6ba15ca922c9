#pragma once

// Saved views as a project file holds them, in project coordinates.

#include <quillora/platform/common/PZUUID.h>
#include <quillora/platform/engine/selection/SelectionRecords.h>

namespace Kestrava::Brimvale::Project {

struct LookAt {
  PZVector3d eye, center, up;
};

/// The numbers are the file's own, and pass to the host as they are.
struct DisplaySettings {
  int32_t colorMode = 0;
  int32_t pointSize = 0;
  bool parallelMode = false;
  int32_t lightingSides = 0;
  int32_t shadingMode = 0;
  int32_t edgeLightingMode = 0;
};

/// Whether a view shows the scan or the region with this id.
struct Visibility {
  std::wstring id;
  bool visible = true;
};

/// What a 3D view shows, and how.
struct ViewContent {
  LookAt camera;

  /// Four for each of six faces, when the file is sound.
  std::vector<PZVector3f> limitBoxCorners;
  ClipManagerNode clips;
  DisplaySettings display;
  std::vector<Visibility> regions;
  std::vector<Visibility> scans;
};

struct ViewStateRecord {
  std::wstring id;
  std::wstring title;
  ViewContent content;
  std::vector<PZUUID> annotationIds;
};

struct ViewState25DRecord {
  std::wstring id;
  std::wstring title;
  std::wstring scanId;
  PZVector3d direction;
  float fieldOfView = 0;
  int32_t colorMode = 0;
  std::vector<PZUUID> annotationIds;
};

}  // namespace Kestrava::Brimvale::Project
