#pragma once

#include <quillora/platform/utility/Api.h>

#include <string>

namespace Kestrava::Brimvale::Project {

/// Rewrites a project's XML so that the strict parser reads what older writers left: colours and cameras with
/// lower-case attributes, and " -- " in comments. A file that cannot be taken apart stays as it is, for the parser to
/// judge. False when this machine fails to read or write it.
bool normalizeXml(const std::wstring& path);

}  // namespace Kestrava::Brimvale::Project
