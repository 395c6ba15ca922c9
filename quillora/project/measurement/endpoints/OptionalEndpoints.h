#pragma once

#include <quillora/project/measurement/endpoints/DesktopCylinderEndpoint.h>

#include <optional>
#include <vector>

namespace Kestrava::Brimvale::Project {

// For measurements that hold endpoints, any of which may be missing.

inline std::shared_ptr<PZEndpoint> cloneOf(const std::shared_ptr<PZEndpoint>& endpoint) {
  return endpoint ? endpoint->clone() : nullptr;
}

inline std::optional<PZVector3d> positionOf(const std::shared_ptr<PZEndpoint>& endpoint) {
  return endpoint ? std::optional(endpoint->getPosition()) : std::nullopt;
}

/// One for each endpoint that was fitted to points.
inline std::vector<PZUUID> qualityPreviewIdsOf(std::initializer_list<const PZEndpoint*> endpoints) {
  std::vector<PZUUID> ids;
  for (const PZEndpoint* endpoint : endpoints) {
    if (const auto* fitted = dynamic_cast<const DesktopCylinderEndpoint*>(endpoint))
      ids.push_back(fitted->getQualityPreviewId());
  }
  return ids;
}

}  // namespace Kestrava::Brimvale::Project
