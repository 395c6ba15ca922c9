#pragma once

// The readers of the smaller sections. Each gives nothing for null, and a missing child takes its default.

#include <quillora/projectfile/loading/ProjectDocument.h>

namespace Kestrava::Brimvale::Project {

class CpzpActiveColorRamp;
class CpzpProjectAssets;
class CpzpVistrelCamera;
class CpzpVistrelHomeCamera;

/// Of the stops and labels that the ramp's counts announce, those that are there.
std::optional<ColorRampNode> readColorRamp(const CpzpActiveColorRamp* element);

std::optional<VistrelCameraRecord> readVistrelCamera(const CpzpVistrelCamera* element);
std::optional<VistrelHomeCameraRecord> readVistrelHomeCamera(const CpzpVistrelHomeCamera* element);
std::vector<PZAssetInfo> readAssets(const CpzpProjectAssets* element);

/// The archive's first JPEG, cut to the size that the project announces. Empty when either is missing.
std::vector<unsigned char> readPreviewImage(PZProjectIO& io);

}  // namespace Kestrava::Brimvale::Project
