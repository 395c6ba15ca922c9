#include <quillora/platform/engine/storage/ScanFile.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/projectfile/elements/ScanNodeElements.h>
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/ProjectVoxelTreeNodes.h>
#include <quillora/projectfile/loading/ScanCodes.h>

#include <charconv>

namespace Kestrava::Brimvale::Project {
namespace {

/// Stored lists end each number with a blank, so what follows the last blank is none. Nor is a list that starts with
/// one.
std::vector<uint16_t> lidarClassesOf(std::wstring_view text) {
  std::vector<uint16_t> classes;
  if (text.starts_with(L' ')) return classes;
  for (size_t blank; (blank = text.find(L' ')) != text.npos; text.remove_prefix(blank + 1)) {
    const int value = PZStringUtils::toInt(text.substr(0, blank));
    if (value >= 0 && value <= UINT8_MAX) classes.push_back(static_cast<uint16_t>(value));
  }
  std::ranges::sort(classes);
  return classes;
}

uint64_t countOf(std::wstring_view text) {
  const std::string digits = PZStringUtils::wstring2String(text);
  uint64_t count = 0;
  std::from_chars(digits.data() + std::min(digits.find_first_not_of(" +"), digits.size()),
                  digits.data() + digits.size(), count);
  return count;
}

/// Takes the texts out of the element: the tree goes once the sections are read, and a text may be long.
VoxelTreeNode recordOf(CpzpVoxelTreeRunTime& element) {
  VoxelTreeNode record{.scanId = element.TakeId()};
  readValue(element.GetVisible(), record.visible);
  readValue(element.GetRegistered(), record.registered);
  readColor(element.GetColor(), record.color);
  readValue(element.GetSelected(), record.selected);
  readVector(element.GetVoxelTreeTranslation(), record.translation);
  readVector(element.GetVoxelTreeRotation(), record.rotation);
  readVector(element.GetVoxelTreeScale(), record.scale);
  takeValue(element.GetNodeName(), record.nodeName);
  takeValue(element.GetGroup(), record.group);
  takeValue(element.GetPath(), record.path);
  readValue(element.GetHasRGB(), record.hasRGB);
  readValue(element.GetHasNormals(), record.hasNormals);
  readValue(element.GetHasIntensity(), record.hasIntensity);
  readValue(element.GetNormalizeIntensity(), record.normalizeIntensity);
  readValue(element.GetMinIntensity(), record.minIntensity);
  readValue(element.GetMaxIntensity(), record.maxIntensity);
  readValue(element.GetRangeImageWidth(), record.rangeImageWidth);
  readValue(element.GetRangeImageHeight(), record.rangeImageHeight);
  readValue(element.GetIsLidarData(), record.isLidarData);
  if (const auto* count = element.GetNumPoints()) record.pointCount = countOf(count->GetValue());
  if (const auto* classes = element.GetLidarClassification(); classes && record.isLidarData) {
    record.lidarClasses = lidarClassesOf(classes->GetValue());
  }
  return record;
}

/// Why no scan file is found at `path` though something lies there: a folder, a file that may not be read, or a folder
/// on the way that may not be entered. Empty when nothing does.
std::string whyNotFound(const std::wstring& path) {
  std::string why = Filesystem::whyUnreadable(path);
  // Only opening it tells a folder that may not be entered from one that does not hold the file.
  return Filesystem::exists(path) || why.find("permission") != std::string::npos ? why : std::string();
}

/// Whether a path could name a file of this machine: none has a name longer than this many bytes, and a wide character
/// takes at least one. Such a path is not looked for, since each look would copy it. A host's protocol has rules of
/// its own.
bool mayNameAFile(const std::wstring& path) {
  constexpr size_t LongestName = 255;
  if (Filesystem::protocolFor(path)) return true;
  for (std::wstring_view rest = path; !rest.empty();) {
    const size_t length = std::min(rest.find_first_of(L"/\\"), rest.size());
    if (length > LongestName) return false;
    rest.remove_prefix(std::min(length + 1, rest.size()));
  }
  return true;
}

}  // namespace

PZCode ProjectVoxelTreeNodes::read(CpzpVoxelTreeNodes* section) {
  if (!section) return PZCode::Failed;
  PZCode result = PZCode::Ok;
  records_.reserve(records_.size() + section->GetVoxelTreeRunTimeCount());
  for (CpzpVoxelTreeRunTime& element : section->GetVoxelTreeRunTimeList()) {
    VoxelTreeNode record = recordOf(element);
    record.fileFound = findFile(element, record);
    std::string cause;
    PZCode code = record.fileFound ? ScanFile::checkFormat(record.path, &cause) : PZCode::ScanFilesMissing;
    // A file that this user may not read is as good as missing, and the host must hear why.
    if (std::string why; !allowsOpening(code) && !(why = Filesystem::whyUnreadable(record.path)).empty()) {
      record.fileFound = false;
      record.whyNotFound = std::move(why);
      code = PZCode::ScanFilesMissing;
    }
    if (allowsOpening(code)) {
      records_.push_back(std::move(record));
    } else {
      logFailure("opening a scan", PZStringUtils::wstring2String(record.path) + ": " + cause);
    }
    result = graverOf(result, code);
  }
  return result;
}

bool ProjectVoxelTreeNodes::findFile(CpzpVoxelTreeRunTime& element, VoxelTreeNode& record) const {
  const bool mayExist = mayNameAFile(record.path);
  if (std::wstring found; mayExist && Filesystem::findFirstExisting(found, record.path, searchPaths_)) {
    record.relativePath = Filesystem::makeRelative(projectFolder_, found);
    record.path = std::move(found);
    return true;
  }
  if (element.GetRelativePath()) {
    takeValue(element.GetRelativePath(), record.relativePath);
    std::wstring candidate =
        mayNameAFile(record.relativePath) ? Filesystem::canonical(record.relativePath, projectFolder_) : L"";
    if (!candidate.empty() && Filesystem::isFile(candidate)) {
      record.path = std::move(candidate);
      return true;
    }
  }
  if (mayExist) record.whyNotFound = whyNotFound(Filesystem::canonical(record.path, projectFolder_));
  return false;
}

}  // namespace Kestrava::Brimvale::Project
