#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestrava::Brimvale::Utility {

class FileReader;

namespace Zip {

constexpr uint64_t MaxUnpackedBytes = uint64_t{4} << 30;
constexpr int64_t MaxEntries = 100'000;

enum class Result {
  Unpacked,
  /// The archive is missing, is no archive, fails a checksum or names a path outside the folder.
  Damaged,
  /// The archive begins as one, but its end, which lists the entries, is missing or lists more than the file holds: it
  /// was cut short, or is still being written.
  CutShort,
  /// The archive is over the limits, encrypted, or packed by a method that is not known here. It may well be sound.
  Refused,
  /// This machine failed (no space, no permission, a read error): the archive may well be sound.
  MachineFailure,
};

/// An entry as the archive lists it: its path below the folder, with forward slashes, and its unpacked size.
struct Listed {
  std::string name;
  uint64_t size;
};

/// Given every entry, in the order of the archive, the positions of those to extract.
using Choice = std::function<std::vector<size_t>(const std::vector<Listed>& entries)>;

/// Extracts the entries that `choose` picks, or else all of them, as plain files or folders below `folder`. Every entry
/// is checked, whether it is chosen or not. After a failure, what was extracted so far stays, and `cause`, when given,
/// says in words for the log what is wrong, such as which entry was refused and why.
Result decompressFile(const std::wstring& archivePath, const std::wstring& folder, std::string* cause = nullptr,
                      const Choice& choose = {});

/// The same for the archive that `archive` reads, which stays the file it was opened on whatever its path names now.
Result decompressFile(const FileReader& archive, const std::wstring& folder, std::string* cause = nullptr,
                      const Choice& choose = {});

}  // namespace Zip

/// Inflates a zlib stream. True only when it holds exactly `targetCount` bytes.
bool decompress_known_buffer(const unsigned char* source, size_t sourceCount, unsigned char* target,
                             size_t targetCount);

}  // namespace Kestrava::Brimvale::Utility
