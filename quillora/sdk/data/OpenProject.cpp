#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/projectfile/loading/PZProjectIO.h>
#include <quillora/projectfile/loading/ProjectDocument.h>
#include <quillora/projectfile/loading/ScanCodes.h>
#include <quillora/sdk/data/OpenProject.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// A line of the log names no more scans than this.
constexpr size_t MaxScansNamed = 5;

/// The first of `items` as `name` gives each, and how many more there are.
template <class Item, class Name>
std::string listOf(const std::vector<Item>& items, Name name) {
  std::string list;
  for (size_t i = 0; i < std::min(items.size(), MaxScansNamed); ++i) list += (i > 0 ? ", " : "") + name(items[i]);
  if (items.size() > MaxScansNamed) list += " and " + std::to_string(items.size() - MaxScansNamed) + " more";
  return list;
}

std::string listOf(const std::vector<std::wstring_view>& paths) {
  return listOf(paths, [](std::wstring_view path) { return PZStringUtils::wstring2String(path); });
}

/// What the host's resolver was asked about the missing scans.
struct HostSearch {
  bool asked = false;
  /// A file that it named and what is wrong with it, for each scan.
  std::vector<std::wstring> refused;
};

/// What a host should know of a project that opened: the scans that it lacks, and those of the older format.
std::string notesOn(const ProjectDocument& document, const PZProjectData& project, const HostSearch& search) {
  std::vector<const VoxelTreeNode*> missing;
  std::vector<std::wstring_view> vanished, older;
  for (size_t index = 0; index < document.voxelTrees.size(); ++index) {
    const VoxelTreeNode& record = document.voxelTrees[index];
    const VoxelTreeRunTime* scan = document.getLoadedScan(index);
    if (!scan) scan = project.getPointCloudProject().getScanById(record.scanId);
    if (!record.fileFound) {
      missing.push_back(&record);
    } else if (!scan) {
      vanished.push_back(record.path);
    } else if (checkVersion(scan->getFile().getState()) == PZCode::OkOlderScanFormat) {
      older.push_back(record.path);
    }
  }
  const auto scanFiles = [](const auto& paths) {
    return std::to_string(paths.size()) + (paths.size() == 1 ? " scan file " : " scan files ");
  };
  const auto missingScan = [](const VoxelTreeNode* record) {
    const std::string path = PZStringUtils::wstring2String(record->path);
    return record->whyNotFound.empty() ? path : path + " (" + record->whyNotFound + ")";
  };
  std::vector<std::string> notes;
  if (!missing.empty()) {
    notes.push_back("it lacks " + scanFiles(missing) + (missing.size() == 1 ? "that lies" : "that lie") +
                    " neither where it says nor beside it" + (search.asked ? ", nor where the host looked: " : ": ") +
                    listOf(missing, missingScan));
  }
  if (!search.refused.empty()) {
    notes.push_back("the host's resolver named " + listOf(search.refused, [](const std::wstring& named) {
                      return PZStringUtils::wstring2String(named);
                    }));
  }
  if (!vanished.empty()) {
    notes.push_back(scanFiles(vanished) + "vanished while it was being opened: " + listOf(vanished));
  }
  if (!older.empty()) {
    notes.push_back(scanFiles(older) +
                    "of the older format are read without segments and time stamps: " + listOf(older));
  }
  std::string text;
  for (const std::string& note : notes) text += (text.empty() ? "" : "; ") + note;
  return text;
}

/// One line for an open that failed or has something to tell. A scan that is refused has a line of its own already,
/// and so has an exception.
void logOutcome(const std::wstring& path, PZCode code, const std::string& cause, RepeatedFailures& log) noexcept try {
  if (cause.empty()) return;
  const std::string file = PZStringUtils::wstring2String(path);
  if (!allowsOpening(code)) {
    log.logFailure("opening " + file, cause);
    return;
  }
  // A query opens the project again, with or without the data's resolver, and may find less: one line tells of both.
  log.addMessage("opened " + file + ", but " + cause, "opened " + file);
} catch (const std::bad_alloc&) {
  // There is nowhere left to report it.
}

/// False when the host cancels.
bool resolveMissingScans(ProjectDocument& document, IPZFilePathResolver& resolver, HostSearch& search) {
  search.asked = true;
  // By position, not by a copy of every record: relocating replaces a record, but never adds or removes one.
  for (size_t i = 0; i < document.voxelTrees.size(); ++i) {
    const VoxelTreeNode& record = document.voxelTrees[i];
    wchar_t* newPath = nullptr;
    const PZCode answer = resolver.resolvePath(document.getProjectPath().c_str(), record.path.c_str(), newPath);
    if (answer == PZCode::Cancelled) return false;
    if (answer != PZCode::Ok || !newPath || record.fileFound) continue;
    const std::wstring named = newPath;
    const std::wstring path = record.path;
    if (std::string why;
        document.relocateScan(std::wstring(record.scanId), named, &why) != PZCode::Ok && !why.empty()) {
      search.refused.push_back(named);
      search.refused.back().append(L" for ").append(path).append(L" (").append(PZStringUtils::string2WString(why)) +=
          L')';
    }
  }
  return true;
}

/// Scans that were known to be missing are accepted, and the others decide. The code stays for a file that vanished
/// while the project was being opened.
PZCode acceptMissingScans(const ProjectDocument& document, const PZProjectData& project) {
  const ScanList scans = project.getPointCloudProject().getAllScans();
  if (std::ranges::count(document.voxelTrees, true, &VoxelTreeNode::fileFound) != std::ssize(scans)) {
    return PZCode::ScanFilesMissing;
  }
  PZCode code = PZCode::Ok;
  for (const VoxelTreeRunTime* scan : scans) code = graverOf(code, checkVersion(scan->getFile().getState()));
  return code;
}

PZCode openProjectFile(PZProjectData& project, const std::wstring& path, IPZFilePathResolver* resolver,
                       std::string& cause) {
  PZProjectIO io(path);
  if (const PZCode code = io.open(); code != PZCode::Ok) {
    cause = io.getFailure();
    return code;
  }

  ProjectDocument document(&project, path);
  const PZCode scansCode = document.readVoxelTrees(io);
  if (scansCode == PZCode::Failed) {
    cause = "its XML file " + io.getXmlName() + " has no \"Nodes\" section, which lists the scans";
  }
  if (!allowsOpening(scansCode)) return scansCode;
  HostSearch search;
  if (scansCode == PZCode::ScanFilesMissing && resolver && !resolveMissingScans(document, *resolver, search)) {
    cause = "the host's path resolver cancelled the search for its missing scans";
    return PZCode::Cancelled;
  }

  PZCode code = document.readSections(io);
  if (code == PZCode::ScanFilesMissing) {
    // Loading gives the same code, and loads nothing, when the project file itself has vanished.
    if (!project.getDocument()) {
      cause = "it vanished while it was being opened";
      return PZCode::Failed;
    }
    code = acceptMissingScans(*project.getDocument(), project);
  }
  if (allowsOpening(code) && project.getDocument()) cause = notesOn(*project.getDocument(), project, search);
  return code;
}

PZCode openScanFile(PZProjectData& project, const std::wstring& path, std::string& cause) {
  PZCode code = PZCode::Failed;
  if (Filesystem::lowercaseExtension(path) != L".pzs") {
    cause = "its name ends neither in .pzp nor in .pzs";
  } else if (!Filesystem::exists(path)) {
    cause = Filesystem::whyUnreadable(path);
    if (cause.empty()) cause = "it does not exist";
  } else {
    project.openScanFile(path, code);
    if (code == PZCode::OkOlderScanFormat) {
      cause = "it has the older scan format, read without segments and time stamps";
    }
  }
  return code;
}

}  // namespace

PZCode RememberingResolver::resolvePath(const wchar_t* projectPath, const wchar_t* filePath, wchar_t*& newPath) {
  if (host_) {
    const PZCode answer = host_->resolvePath(projectPath, filePath, newPath);
    if (answer == PZCode::Ok && newPath && filePath) answers_.insert_or_assign(filePath, newPath);
    return answer;
  }
  const auto answer = filePath ? answers_.find(std::wstring_view(filePath)) : answers_.end();
  if (answer == answers_.end()) return PZCode::ScanFilesMissing;
  newPath = answer->second.data();
  return PZCode::Ok;
}

std::unique_ptr<PZProjectData> openProjectData(const std::wstring& path, PZCode& code, IPZFilePathResolver* resolver,
                                               bool lightWeight, bool ignoreClip, RepeatedFailures& log) noexcept {
  const RepeatedFailures::Scope scope(log);
  std::unique_ptr<PZProjectData> project;
  std::string cause;
  code = guarded("opening", PZCode::Failed, [&] {
    return guarded("opening " + PZStringUtils::wstring2String(path), PZCode::Failed, [&] {
      project = std::make_unique<PZProjectData>();
      project->getPointCloudProject().setLightWeight(lightWeight);
      project->getPointCloudProject().setIgnoreClip(ignoreClip);

      if (Filesystem::lowercaseExtension(path) == L".pzp") return openProjectFile(*project, path, resolver, cause);
      return openScanFile(*project, path, cause);
    });
  });
  logOutcome(path, code, cause, log);
  return allowsOpening(code) ? std::move(project) : nullptr;
}

}  // namespace Kestrava::Quillora::SDK::Interface
