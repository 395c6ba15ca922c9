#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/platform/utility/Zip.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/loading/NormalizeXml.h>
#include <quillora/projectfile/loading/PZProjectIO.h>
#include <quillora/projectfile/reader/CpzpParser.h>
#include <quillora/scenefile/CqtmlDocument.h>
#include <quillora/scenefile/CqtmlParser.h>

#include <array>
#include <cmath>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr int NewestBackup = 3;

using Version = std::array<int, 3>;

constexpr Version OldestVersion{1, 0, 0};
constexpr Version NewestVersion{1, 2, 0};
constexpr Version NewestReaderAskedFor{1, 1, 1};

/// Each number is compared on its own. Stored projects rely on that, so it is not the order of versions.
bool isWithin(const Version& version, const Version& limit) {
  return std::ranges::equal(version, limit, std::less_equal());
}

/// The first decimal is the minor version.
Version versionOf(const std::wstring& text) {
  constexpr double Largest = 1e9;
  const double read = PZStringUtils::toDouble(text);
  const double number = std::isnan(read) ? 0 : std::clamp(read, -Largest, Largest);
  const int major = static_cast<int>(number);
  return {major, static_cast<int>((number - major) * 10.0), 0};
}

PZCode checkVersionWindow(const CpzpKestrava& root) {
  Version version = versionOf(root.GetVersion()), reader = OldestVersion;
  if (const CpzpProjectMetaData* data = root.GetProjectMetaData()) {
    version = {data->GetMajorVersion(), data->GetMinorVersion(), data->GetPatchVersion()};
    reader = {data->GetOldestCompatibleReaderMajorVersion(), data->GetOldestCompatibleReaderMinorVersion(),
              data->GetOldestCompatibleReaderPatchVersion()};
  }
  if (isWithin(version, NewestVersion)) return version < OldestVersion ? PZCode::ProjectTooOld : PZCode::Ok;
  return isWithin(reader, NewestReaderAskedFor) ? PZCode::Ok : PZCode::ProjectTooNew;
}

/// A project that cannot be replaced still opens from its backup, as long as it is there. A host's files are only read.
bool restoreFromBackup(const std::wstring& backup, const std::wstring& projectPath) {
  if (!Filesystem::protocolFor(projectPath) && Filesystem::copyFile(backup, projectPath, true)) {
    PZLog::getLogFile()->addMessage(L"Restored " + projectPath + L" from " + backup);
  }
  return Filesystem::exists(projectPath);
}

}  // namespace

std::wstring supportFolderOf(const std::wstring& projectPath) {
  return projectPath.substr(0, projectPath.size() - Filesystem::extension(projectPath).size()) + L" Support";
}

PZCode PZProjectIO::open() {
  if (const CpzpKestrava* root = getRoot()) {
    const PZCode code = checkVersionWindow(*root);
    if (code != PZCode::Ok) cleanUp();
    return code;
  }
  cleanUp();
  Scene::CqtmlDocument scene;
  return Scene::CqtmlParser().Parse(projectPath_, &scene) ? PZCode::SceneFile : PZCode::NotAProject;
}

PZCode PZProjectIO::unpack() {
  if (document_) return PZCode::Ok;
  if (Filesystem::lowercaseExtension(projectPath_) != L".pzp") return PZCode::NotAProjectPath;
  if (unpackArchiveOrBackup() && parse(findUnpackedFile(L".xml"))) return PZCode::Ok;
  cleanUp();
  return PZCode::Failed;
}

bool PZProjectIO::unpackArchiveOrBackup() {
  // Each attempt has a folder of its own, so that nothing of a damaged archive mixes with the next.
  const auto attempt = [&](const std::wstring& archive) {
    cleanUp();
    const bool hasFolder = Filesystem::createTempDirectory(tempFolder_, L"Kestrava\\TOVIK");
    return hasFolder ? Zip::decompressFile(archive, tempFolder_) : Zip::Result::MachineFailure;
  };

  // A project that is refused may well be sound, so it opens from a backup, but only a damaged or missing one is
  // replaced. A backup that is damaged or refused is passed over for the next.
  Zip::Result result = attempt(projectPath_);
  const std::wstring stem = supportFolderOf(projectPath_) + L'/' + Filesystem::filename(projectPath_) + L".bk";
  const bool isDamaged = result == Zip::Result::Damaged;
  const bool triesBackups = isDamaged || result == Zip::Result::Refused;
  for (int number = NewestBackup; triesBackups && number > 0 && result != Zip::Result::MachineFailure; --number) {
    const std::wstring backup = stem + std::to_wstring(number);
    if (!Filesystem::isFile(backup)) continue;
    result = attempt(backup);
    if (result == Zip::Result::Unpacked) return !isDamaged || restoreFromBackup(backup, projectPath_);
  }
  if (result == Zip::Result::MachineFailure) {
    logFailure("unpacking " + PZStringUtils::wstring2String(projectPath_), "a file cannot be read or written");
  }
  return result == Zip::Result::Unpacked;
}

bool PZProjectIO::parse(const std::wstring& xmlPath) {
  auto document = std::make_unique<CpzpDocument>();
  if (xmlPath.empty() || !normalizeXml(xmlPath) || !CpzpParser().Parse(xmlPath, document.get())) return false;
  document_ = std::move(document);
  return true;
}

void PZProjectIO::cleanUp() {
  document_.reset();
  if (!tempFolder_.empty() && !Filesystem::removeAll(tempFolder_)) {
    PZLog::getLogFile()->addMessage(L"remove folder error in PZProjectIO");
  }
  tempFolder_.clear();
}

const CpzpKestrava* PZProjectIO::getRoot() { return unpack() == PZCode::Ok ? document_->GetKestrava() : nullptr; }

std::wstring PZProjectIO::findUnpackedFile(std::wstring_view extension) const {
  for (const std::wstring& path : Filesystem::list(tempFolder_, false)) {
    if (Filesystem::lowercaseExtension(path) == extension && Filesystem::isFile(path)) return path;
  }
  return {};
}

}  // namespace Kestrava::Brimvale::Project
