#pragma once

#include <quillora/project/overlay/Labels.h>

namespace Kestrava::Brimvale::Project {

/// From a pinned point to the end of its leader, in pixels.
constexpr PZVector2f PinLeader(25, -25);

struct PinFlags {
  bool showIcon = false;
  bool highlighted = false;
  bool iconHovered = false;
};

/// A dot at `anchor`, with a leader to a text box. It opens the renderer itself.
FigureBoxes drawPin(const PZProjectData& project, qoHardwareRenderer& renderer, const PZVector2f& anchor,
                    const std::wstring& text, OverlayIcon icon, const PinFlags& flags);

}  // namespace Kestrava::Brimvale::Project
