#pragma once

#include <quillora/platform/utility/Api.h>

#include <string>

namespace Kestrava::Brimvale::Project {

enum class RewrittenXml {
  Rewritten,
  /// The file cannot be taken apart, or would take too much memory to; the parser is to judge it as it is.
  AsItIs,
  /// This machine failed to read the file or to write the rewritten one.
  Failed,
};

/// Writes a project's XML at `path` into `rewritten` so that the strict parser reads what older writers left: colours
/// and cameras with lower-case attributes, and " -- " in comments. The file at `path` stays as it is.
RewrittenXml normalizeXml(const std::wstring& path, const std::wstring& rewritten);

/// Writes the XML at `path` into `mended` with what the rewriting mends of comments mended in place, so that each other
/// fault lies at the line and column where the stored file has it. False when this machine fails to read or write it.
bool writeInPlace(const std::wstring& path, const std::wstring& mended);

}  // namespace Kestrava::Brimvale::Project
