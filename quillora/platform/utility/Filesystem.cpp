#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace Kestrava::Brimvale::Utility::Filesystem {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const std::wstring& path) { return PZStringUtils::wstring2String(path); }
std::wstring toText(const fs::path& path) { return PZStringUtils::string2WString(path.native()); }

std::wstring withSlashes(std::wstring path) {
  std::ranges::replace(path, L'\\', L'/');
  return path;
}

fs::path absolute(const std::wstring& path) {
  std::error_code error;
  return fs::absolute(toPath(path.empty() ? L"." : path), error).lexically_normal();
}

fs::file_type typeOf(const std::wstring& path) {
  std::error_code error;
  return fs::status(toPath(path), error).type();
}

std::atomic<IPZFileProtocol*> installedProtocol = nullptr;

/// The temporary folders that this process made and has not removed yet.
class TempFolders {
 public:
  static TempFolders& get() {
    // Never destroyed: a host's static objects may still read files while the process exits.
    static auto* const folders = new TempFolders;
    return *folders;
  }
  void add(const std::wstring& folder) {
    const std::scoped_lock lock(mutex_);
    prefixes_.push_back(folder + L'/');
  }
  void forget(const std::wstring& folder) {
    const std::scoped_lock lock(mutex_);
    std::erase(prefixes_, folder + L'/');
  }
  bool hold(const std::wstring& path) {
    const std::wstring inside = path + L'/';
    const std::scoped_lock lock(mutex_);
    return std::ranges::any_of(prefixes_, [&](const std::wstring& prefix) { return inside.starts_with(prefix); });
  }

 private:
  std::mutex mutex_;
  std::vector<std::wstring> prefixes_;
};

}  // namespace

void externalFileProtocol(IPZFileProtocol* protocol) { installedProtocol = protocol; }

IPZFileProtocol* protocolFor(const std::wstring& path) {
  IPZFileProtocol* protocol = installedProtocol;
  return protocol && !TempFolders::get().hold(path) ? protocol : nullptr;
}

bool exists(const std::wstring& path) {
  if (IPZFileProtocol* protocol = protocolFor(path)) {
    return guarded("IPZFileProtocol::exists", false, [&] { return protocol->exists(path.c_str()); });
  }
  std::error_code error;
  return fs::exists(toPath(path), error);
}

bool isFile(const std::wstring& path) {
  return protocolFor(path) ? exists(path) && !isDirectory(path) : typeOf(path) == fs::file_type::regular;
}

bool isDirectory(const std::wstring& path) { return typeOf(path) == fs::file_type::directory; }

uint64_t fileSize(const std::wstring& path) {
  if (IPZFileProtocol* protocol = protocolFor(path)) {
    return guarded("IPZFileProtocol::size", 0, [&] { return protocol->size(path.c_str()); });
  }
  std::error_code error;
  const uint64_t size = fs::file_size(toPath(path), error);
  return error ? 0 : size;
}

std::vector<std::wstring> list(const std::wstring& folder, bool recursive) {
  std::vector<std::wstring> paths;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(toPath(folder), error), end; entry != end; entry.increment(error)) {
    if (!recursive) entry.disable_recursion_pending();
    paths.push_back(toText(entry->path()));
  }
  std::ranges::sort(paths);
  return paths;
}

bool createTempDirectory(std::wstring& folder, const std::wstring& name) {
  // A parent folder shared between users could be prepared by any of them, so the name is flattened.
  std::wstring flatName = withSlashes(name);
  std::ranges::replace(flatName, L'/', L'-');

  std::error_code error;
  std::string pattern = fs::temp_directory_path(error) / toPath(flatName + L"-XXXXXX");
  if (error || !mkdtemp(pattern.data())) return false;
  folder = toText(pattern);
  TempFolders::get().add(folder);
  return true;
}

bool copyFile(const std::wstring& from, const std::wstring& to, bool overwrite) {
  const FileReader source(from);
  if (!source.isOpen() || (!overwrite && typeOf(to) != fs::file_type::not_found)) return false;

  FileReplacer target(to);
  std::vector<char> block(1 << 18);
  for (uint64_t offset = 0; offset < source.size(); offset += block.size()) {
    const size_t count = std::min<uint64_t>(block.size(), source.size() - offset);
    if (!source.read(offset, block.data(), count)) return false;
    target.write(offset, block.data(), count);
  }
  return target.publish();
}

bool setWritePermissions(const std::wstring& path, bool writable) {
  std::error_code error;
  fs::permissions(toPath(path), fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove,
                  error);
  return !error;
}

bool remove(const std::wstring& path) {
  std::error_code error;
  return fs::remove(toPath(path), error);
}

bool removeAll(const std::wstring& folder) {
  TempFolders::get().forget(folder);
  std::error_code error;
  fs::remove_all(toPath(folder), error);
  return !error;
}

std::wstring parentPath(const std::wstring& path) { return toText(toPath(path).parent_path()); }
std::wstring filename(const std::wstring& path) { return toText(toPath(path).filename()); }
std::wstring basename(const std::wstring& path) { return toText(toPath(path).stem()); }
std::wstring extension(const std::wstring& path) { return toText(toPath(path).extension()); }
std::wstring lowercaseExtension(const std::wstring& path) { return PZStringUtils::toLower(extension(path)); }

std::wstring canonical(const std::wstring& path, const std::wstring& base) {
  return toText((absolute(base) / toPath(withSlashes(path))).lexically_normal());
}

std::wstring anchored(const std::wstring& path) {
  std::error_code error;
  const fs::path whole = fs::absolute(toPath(path), error);
  return error || protocolFor(path) ? path : toText(whole);
}

std::wstring makeRelative(const std::wstring& folder, const std::wstring& path) {
  return toText(absolute(path).lexically_relative(absolute(folder)));
}

bool findFirstExisting(std::wstring& found, const std::wstring& path, const std::vector<std::wstring>& folders) {
  const auto take = [&](const std::wstring& candidate) {
    if (!isFile(candidate)) return false;
    found = candidate;
    return true;
  };
  const auto takeFromFolders = [&](const std::wstring& name) {
    return std::ranges::any_of(folders,
                               [&](const std::wstring& folder) { return take(toText(toPath(folder) / toPath(name))); });
  };

  const std::wstring portable = withSlashes(path);
  const bool isAbsolute = portable.starts_with(L'/') || portable.find(L":/") != std::wstring::npos;
  const bool isWhereItSays = isAbsolute ? take(path) || take(portable) : takeFromFolders(portable);
  return isWhereItSays || takeFromFolders(filename(portable));
}

}  // namespace Kestrava::Brimvale::Utility::Filesystem
