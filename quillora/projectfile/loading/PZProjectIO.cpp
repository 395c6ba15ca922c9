#include <quillora/platform/utility/File.h>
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

using Filesystem::FileState;

constexpr int NewestBackup = 3;

/// A larger preview is left in the archive, and the project opens without one.
constexpr uint64_t MaxPreviewBytes = uint64_t{64} << 20;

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

std::string textOf(const Version& version) {
  return std::to_string(version[0]) + '.' + std::to_string(version[1]) + '.' + std::to_string(version[2]);
}

PZCode checkVersionWindow(const CpzpKestrava& root, std::string& cause) {
  Version version = versionOf(root.GetVersion()), reader = OldestVersion;
  if (const CpzpProjectMetaData* data = root.GetProjectMetaData()) {
    version = {data->GetMajorVersion(), data->GetMinorVersion(), data->GetPatchVersion()};
    reader = {data->GetOldestCompatibleReaderMajorVersion(), data->GetOldestCompatibleReaderMinorVersion(),
              data->GetOldestCompatibleReaderPatchVersion()};
  }
  if (isWithin(version, NewestVersion)) {
    if (version >= OldestVersion) return PZCode::Ok;
    cause = "its version " + textOf(version) + " is older than " + textOf(OldestVersion) +
            ", the oldest version that opens";
    return PZCode::ProjectTooOld;
  }
  if (isWithin(reader, NewestReaderAskedFor)) return PZCode::Ok;
  cause = "its version " + textOf(version) + " asks for a reader of " + textOf(reader) + "; this one opens versions " +
          textOf(OldestVersion) + " to " + textOf(NewestVersion) + ", and newer ones that a reader of " +
          textOf(NewestReaderAskedFor) + " can read";
  return PZCode::ProjectTooNew;
}

std::string textOf(const std::wstring& path) { return PZStringUtils::wstring2String(path); }

/// How the project changed after it was first looked at, `before`, as one that is still being written does.
std::string changeOf(const std::optional<FileState>& before, const std::optional<FileState>& now) {
  return describeChange(before, now) +
         " while it was read, as a file that is still being written does: open it again once it is complete";
}

/// An open that takes a backup and leaves the project as it is says so, and why.
void logLeftAsItIs(const std::wstring& project, const std::wstring& backup, const std::string& why) {
  logLine("opened " + textOf(project) + " from its backup " + textOf(backup) + ", and left it as it is: " + why);
}

std::string mebibytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

std::vector<size_t> PZProjectIO::chooseEntries(const std::vector<Zip::Listed>& entries) {
  // An open reads the first XML file and the first JPEG image at the top of the folder, in the order of their names,
  // and nothing else. Of entries that share a name, the last is the one that a full unpacking would leave.
  std::vector<size_t> chosen;
  for (const std::wstring_view extension : {L".xml", L".jpg"}) {
    size_t first = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& name = entries[i].name;
      const bool isAtTop = !name.empty() && name.find('/') == std::string::npos;
      if (!isAtTop || Filesystem::lowercaseExtension(PZStringUtils::string2WString(name)) != extension) continue;
      if (first == entries.size() || name <= entries[first].name) first = i;
    }
    if (first == entries.size()) continue;
    const Zip::Listed& entry = entries[first];
    if (extension == L".jpg" && entry.size > MaxPreviewBytes) continue;
    if (extension == L".xml" && entry.size > CxmlParser::MaxFileBytes) {
      oversizedXml_ = excerpt(entry.name) + " holds " + mebibytes(entry.size) + ", more than the limit of " +
                      mebibytes(CxmlParser::MaxFileBytes);
      continue;
    }
    chosen.push_back(first);
  }
  return chosen;
}

std::wstring supportFolderOf(const std::wstring& projectPath) {
  return projectPath.substr(0, projectPath.size() - Filesystem::extension(projectPath).size()) + L" Support";
}

PZCode PZProjectIO::open() {
  if (const CpzpKestrava* root = getRoot()) {
    const PZCode code = checkVersionWindow(*root, failure_);
    if (code != PZCode::Ok) {
      failure_ += ", as its XML file " + xmlName_ + " says";
      cleanUp();
    }
    return code;
  }
  // Without a temporary folder nothing can be told of the file.
  if (hasNoTempFolder_) return PZCode::Failed;
  if (document_) failure_ = "its XML file " + xmlName_ + " is not a project's: the root element is not \"Kestrava\"";
  cleanUp();
  if (isTooLarge_) return PZCode::Failed;
  Scene::CqtmlDocument scene;
  if (!Scene::CqtmlParser().Parse(projectPath_, &scene)) return PZCode::NotAProject;
  failure_ = "it is plain XML, such as a scene file, and not a project's ZIP archive";
  return PZCode::SceneFile;
}

PZCode PZProjectIO::unpack() {
  if (document_) return PZCode::Ok;
  failure_.clear();
  if (Filesystem::lowercaseExtension(projectPath_) != L".pzp") {
    failure_ = "its name does not end in .pzp";
    return PZCode::NotAProjectPath;
  }
  // A restore that was killed left its draft beside the project, and the project may have been mended since.
  if (!Filesystem::protocolFor(projectPath_)) {
    const std::wstring folder = Filesystem::parentPath(projectPath_);
    FileReplacer::sweepDrafts(folder.empty() ? L"." : folder);
  }
  if (unpackArchiveOrBackup() && parse(findUnpackedFile(L".xml"))) {
    failure_.clear();
    return PZCode::Ok;
  }
  cleanUp();
  return PZCode::Failed;
}

bool PZProjectIO::unpackArchiveOrBackup() {
  // Each attempt has a folder of its own, so that nothing of a damaged archive mixes with the next.
  const auto attempt = [&](const auto& archive, std::string& cause) {
    cleanUp();
    hasNoTempFolder_ = !Filesystem::createTempDirectory(tempFolder_, L"Kestrava\\TOVIK", &cause);
    return hasNoTempFolder_ ? Zip::Result::MachineFailure
                            : Zip::decompressFile(archive, tempFolder_, &cause,
                                                  [this](const auto& entries) { return chooseEntries(entries); });
  };

  // A project that is refused may well be sound, so it opens from a backup, but only a damaged or missing one is
  // replaced. A backup that is damaged or refused is passed over for the next. A failure of this machine ends the
  // search, and is not blamed on the backups.
  const std::optional<FileState> before = Filesystem::stateOf(projectPath_);
  const Zip::Result projectResult = attempt(projectPath_, failure_);
  if (projectResult != Zip::Result::Damaged && projectResult != Zip::Result::CutShort &&
      projectResult != Zip::Result::Refused) {
    return projectResult == Zip::Result::Unpacked;
  }

  // The backups lie beside the file that a restore would replace, where a link leads. Only those of this user and of
  // the project's owner are taken, in a folder of theirs: any other user could have put one there.
  const bool isHosts = Filesystem::protocolFor(projectPath_);
  std::wstring project = projectPath_;
  if (std::string cause; !isHosts && !FileReplacer::destinationOf(projectPath_, project, cause)) {
    logLine("passed over the backups of " + textOf(projectPath_) + ": " + cause);
    failure_ += ", and its backups are not looked for, since " + cause;
    return false;
  }
  const std::wstring support = supportFolderOf(project);
  const std::optional<uid_t> owner = before ? std::optional(before->owner) : std::nullopt;
  const auto isTrusted = [&](const std::wstring& path, const std::string& what) {
    std::string cause;
    if (isHosts || Filesystem::belongsToUserOr(path, owner, cause)) return true;
    logLine("passed over " + what + textOf(path) + " of " + textOf(project) + ": " + cause +
            ", who is neither this user nor the owner of the project");
    return false;
  };

  const std::wstring stem = support + L'/' + Filesystem::filename(project) + L".bk";
  Zip::Result result = projectResult;
  std::optional<bool> isFolderTrusted;
  bool isAnyPassedOver = false;
  for (int number = NewestBackup; number > 0 && result != Zip::Result::MachineFailure; --number) {
    const std::wstring backup = stem + std::to_wstring(number);
    if (!Filesystem::isFile(backup)) continue;
    if (!isFolderTrusted) isFolderTrusted = isTrusted(support, "the folder of backups ");
    if (!*isFolderTrusted || !isTrusted(backup, "the backup ")) {
      isAnyPassedOver = true;
      if (*isFolderTrusted) continue;
      break;
    }
    // The backup is judged by the file that is opened, and read and copied through that one descriptor, so that no
    // file put in its place after the look at its path is taken in.
    std::string cause;
    std::optional<FileReader> opened =
        isHosts ? std::optional(FileReader(backup)) : Filesystem::openOwnedBy(backup, owner, cause);
    if (!opened) {
      logLine("passed over the backup " + textOf(backup) + " of " + textOf(project) + ": " + cause +
              ", who is neither this user nor the owner of the project");
      isAnyPassedOver = true;
      continue;
    }
    result = attempt(*opened, cause);
    if (result == Zip::Result::Unpacked) return openFromBackup(*opened, backup, project, projectResult, before);
    if (result == Zip::Result::MachineFailure) {
      failure_.append(", and its backup ").append(textOf(backup)).append(" cannot be unpacked here: ").append(cause);
    }
  }
  if (result != Zip::Result::Unpacked && result != Zip::Result::MachineFailure) {
    failure_ += ", and " + textOf(support) + " holds no backup that unpacks";
    if (isAnyPassedOver) failure_ += " of this user or of the project's owner";
  }
  if (const std::optional<FileState> now = Filesystem::stateOf(projectPath_); now != before) {
    failure_ += "; " + changeOf(before, now);
  }
  return false;
}

bool PZProjectIO::openFromBackup(const FileReader& backup, const std::wstring& backupPath, const std::wstring& project,
                                 Zip::Result projectResult, const std::optional<FileState>& before) {
  const std::string why = failure_;
  const auto leftAsItIs = [&](const std::string& because) {
    logLeftAsItIs(project, backupPath, because);
    return true;
  };
  if (projectResult == Zip::Result::Refused) return leftAsItIs(why + ", and it may well be sound");
  if (Filesystem::protocolFor(projectPath_)) {
    logLine("opened " + textOf(project) + " from its backup " + textOf(backupPath) + ", since " + why +
            "; a file that the host's protocol reads is never replaced");
    return true;
  }
  if (projectResult == Zip::Result::CutShort) return leftAsItIs(why + ", or it is still being written");
  // A missing project is read again as it loads, so it opens only once it is restored; a link that leads to no file
  // may lead into a share that is not mounted, and nothing is put in its place.
  if (!before && Filesystem::isLink(project)) {
    failure_ +=
        ": its path is a link that leads to no file, as one into a share that is not mounted does, so its "
        "backup " +
        textOf(backupPath) + " is not put in its place";
    return false;
  }
  if (const std::optional<FileState> now = Filesystem::stateOf(project); now != before) {
    return leftAsItIs(changeOf(before, now));
  }
  if (before) {
    if (const std::string writing = Filesystem::whyMayBeWritten(project, *before); !writing.empty()) {
      return leftAsItIs(why + ", but " + writing + ", so it may still be being written");
    }
  }

  // The backup takes the place of the project only while the project is the file first looked at, in the state it was
  // in then; a damaged one is kept beside it under a name that says so. So of several opens that restore the same
  // project at once, one does, and each other finds the project changed.
  std::string cause;
  const std::optional<FileState> backupState = backup.state();
  FileReplacer restored(project, backupState ? std::optional(backupState->mode & 0777) : std::nullopt, before);
  restored.keepReplacedAs(L".damaged-");
  std::vector<char> block(1 << 18);
  for (uint64_t offset = 0; offset < backup.size() && restored.failure().empty(); offset += block.size()) {
    const size_t count = std::min<uint64_t>(block.size(), backup.size() - offset);
    if (!backup.read(offset, block.data(), count)) {
      cause = textOf(backupPath) + " cannot be read";
      break;
    }
    restored.write(offset, block.data(), count);
  }
  if (cause.empty() && restored.publish()) {
    const std::wstring kept = restored.kept();
    logLine("Restored " + textOf(project) + " from " + textOf(backupPath) + ", since " + why +
            (kept.empty() ? "" : "; what it held is kept as " + textOf(kept)));
    return true;
  }
  if (restored.hasChanged()) return leftAsItIs(changeOf(before, Filesystem::stateOf(project)));
  if (cause.empty()) cause = restored.failure();
  const std::string restoring = "restoring " + textOf(project) + " from its backup " + textOf(backupPath);
  if (before) {
    logFailure(restoring, cause + "; it opens from the backup, and stays as it was");
    return true;
  }
  failure_.append(", and ").append(restoring).append(" failed: ").append(cause);
  return false;
}

bool PZProjectIO::parse(const std::wstring& xmlPath) {
  auto document = std::make_unique<CpzpDocument>();
  isTooLarge_ = !oversizedXml_.empty();
  if (isTooLarge_) {
    failure_ = "its XML file " + oversizedXml_;
    return false;
  }
  if (xmlPath.empty()) {
    failure_ = "the archive holds no .xml file";
    return false;
  }
  const std::string& name = xmlName_ = excerpt(Filesystem::filename(xmlPath));
  // What older writers left is mended as the parser reads, so the file is parsed once, as it is stored, and nothing
  // is written.
  const std::unique_ptr<CxmlMending> mending = makeProjectXmlMending();
  if (CpzpParser parser; !parser.Parse(xmlPath, document.get(), mending.get())) {
    isTooLarge_ = parser.IsRefusedForSize();
    failure_ = "its XML file " + name + " does not parse: " + parser.GetFirstError();
    return false;
  }
  document_ = std::move(document);
  return true;
}

void PZProjectIO::cleanUp() {
  document_.reset();
  oversizedXml_.clear();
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
