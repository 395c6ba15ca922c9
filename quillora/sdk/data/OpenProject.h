#pragma once

#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/data/IPZFilePathResolver.h>

#include <map>

namespace Kestrava::Quillora::SDK::Interface {

/// Passes the questions of an opening on to a host's resolver and keeps the paths that it names, so that opening the
/// same project again finds the same scans after the host's resolver is gone.
class RememberingResolver final : public IPZFilePathResolver {
 public:
  /// Null, and from then on it answers from what it kept. Not while another thread asks.
  void askFirst(IPZFilePathResolver* host) { host_ = host; }

  /// Whether the host named any file.
  bool hasAnswers() const { return !answers_.empty(); }

  /// Any number of threads may ask at once while it asks no host.
  PZCode resolvePath(const wchar_t* projectPath, const wchar_t* filePath, wchar_t*& newPath) override;

 private:
  IPZFilePathResolver* host_ = nullptr;
  /// By the path that the project holds.
  std::map<std::wstring, std::wstring, std::less<>> answers_;
};

/// Opens a project or a scan by its extension. Null when that fails; `code` tells how it went either way. What it logs
/// goes through `log`, so that opening the same file again for a query repeats no line.
std::unique_ptr<PZProjectData> openProjectData(const std::wstring& path, PZCode& code, IPZFilePathResolver* resolver,
                                               bool lightWeight, bool ignoreClip, RepeatedFailures& log) noexcept;

}  // namespace Kestrava::Quillora::SDK::Interface
