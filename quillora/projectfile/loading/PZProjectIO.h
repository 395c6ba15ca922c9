#pragma once

#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Zip.h>
#include <quillora/projectfile/reader/CpzpDocument.h>

namespace Kestrava::Brimvale::Project {

/// The folder beside a project that holds its backups, and often its scans.
std::wstring supportFolderOf(const std::wstring& projectPath);

/// Turns the archive of one project into an element tree, by way of a temporary folder that never outlives it.
class PZProjectIO {
 public:
  explicit PZProjectIO(std::wstring projectPath) : projectPath_(std::move(projectPath)) {}
  ~PZProjectIO() { cleanUp(); }

  /// Unpacks the project and checks its version. A file that is no project is told apart as a scene file or not. Where
  /// no temporary folder can be made, nothing is told of the file, and the answer is `Failed`.
  PZCode open();

  /// Unpacks and parses, unless that is done. An archive that is damaged, missing or refused opens from its newest
  /// sound backup, which replaces it unless it was refused.
  PZCode unpack();

  /// Removes the temporary folder and drops the tree.
  void cleanUp();

  /// Unpacks on demand. Null when that fails or the XML is no project's.
  const CpzpKestrava* getRoot();

  /// The first unpacked file with this lower-case extension; empty when there is none.
  std::wstring findUnpackedFile(std::wstring_view extension) const;

  /// Why the last `open` or `unpack` did not give `Ok`, in words for the log.
  const std::string& getFailure() const { return failure_; }

  /// The entry that was read as the project's XML, quoted for the log; empty until one is read.
  const std::string& getXmlName() const { return xmlName_; }

 private:
  std::vector<size_t> chooseEntries(const std::vector<Utility::Zip::Listed>& entries);
  bool unpackArchiveOrBackup();

  /// Takes the backup that is unpacked for a project that is not, and restores the project from it where that is
  /// sound. `before` is the project as it was first looked at.
  bool openFromBackup(const FileReader& backup, const std::wstring& backupPath, const std::wstring& project,
                      Zip::Result projectResult, const std::optional<Filesystem::FileState>& before);
  bool parse(const std::wstring& xmlPath);

  const std::wstring projectPath_;
  std::wstring tempFolder_;
  std::unique_ptr<CpzpDocument> document_;
  std::string failure_;
  std::string xmlName_;
  bool hasNoTempFolder_ = false;

  /// Why the XML was left in the archive, for its size.
  std::string oversizedXml_;

  /// Whether the last parse stopped at a limit of size, which says nothing of whether the file is a project.
  bool isTooLarge_ = false;
};

}  // namespace Kestrava::Brimvale::Project
