#include <quillora/platform/engine/storage/ScanFile.h>
#include <quillora/platform/utility/Filesystem.h>

#include "tests/support/Processes.h"
#include "tests/support/Views.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <set>

namespace Kestrava::Tests {
namespace {

/// A host's file protocol that reads the files of this machine, and first runs `beforeRead` when it is set. Change
/// that only while nothing reads.
class LocalFiles final : public IPZFileProtocol {
 public:
  LocalFiles() { Filesystem::externalFileProtocol(this); }
  ~LocalFiles() override { Filesystem::externalFileProtocol(nullptr); }

  bool exists(const wchar_t* path) override { return std::filesystem::is_regular_file(nativePath(path)); }
  uint64_t size(const wchar_t* path) override {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(nativePath(path), error);
    return error ? 0 : size;
  }
  bool read(const wchar_t* path, uint64_t offset, void* target, size_t count) override {
    if (beforeRead) beforeRead(offset);
    const int file = open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    const bool isRead = file >= 0 && pread(file, target, count, static_cast<off_t>(offset)) == ssize_t(count);
    if (file >= 0) close(file);
    return isRead;
  }

  std::function<void(uint64_t offset)> beforeRead;
};

/// Runs `edit` on a collection of the whole scan in another process, as a second host on this machine would, and
/// answers whether each of its commits succeeded.
bool editElsewhere(const std::wstring& path, const std::function<bool(IPZPointCollection&)>& edit) {
  return runWithFilesUpTo(RLIM_INFINITY, [&] {
           Filesystem::externalFileProtocol(nullptr);
           const Data data = new IPZData(path.c_str());
           const std::unique_ptr<IPZPointCollection> points(
               PZAutoPtr<APZQuery>(data->createQuery())->CreatePointCollection(nullptr, 1));
           return edit(*points) ? 0 : 1;
         }) == 0;
}

void brighten(IPZPointCollection& points) {
  IPZPointAccessor& point = *points.GetCurrentPoint();
  point.SetIntensity(point.GetIntensity() + 1);
}

size_t distinct(const std::vector<int>& ids) { return std::set<int>(ids.begin(), ids.end()).size(); }

/// The ways of reading a whole scan, each answering the distinct points that it delivered, and none when it failed.
const std::pair<const char*, std::function<size_t(IPZData&)>> everyReader[] = {
    {"traversal",
     [](IPZData& data) {
       try {
         return distinct(traverse(data, 1000));
       } catch (const std::exception&) {
         return size_t{0};
       }
     }},
    {"request",
     [](IPZData& data) {
       try {
         return distinct(request(data).ids());
       } catch (const std::exception&) {
         return size_t{0};
       }
     }},
    {"view", [](IPZData& data) {
       const Query query = data.createQuery();
       if (!query) return size_t{0};
       PZUniformView everything(31, nullptr);
       query->AddView(&everything);
       query->Update(true, -1, nullptr, true);
       const size_t shown = Fill(*query, &everything).shown.size();
       const bool isComplete = query->IsViewComplete(&everything);
       query->RemoveView(&everything);
       return isComplete ? shown : 0;
     }}};

/// Four containers in a row, read through a host's protocol while another process commits.
class CommitWhileReading : public Test {
 protected:
  CommitWhileReading() { directoryOffset = ScanFile(cloud.write(path)).getDescription().directoryOffset; }

  TempFolder folder;
  const std::wstring path = folder / L"scan.pzs";
  const Cloud cloud = Cloud::random(4000, {{0, 0, 0}, {16.3, 4, 4}});
  uint64_t directoryOffset = 0;
  LocalFiles protocol;
};

// A reader holds the entries of the directory that it read first, and reads their points afterwards. Two commits of
// every point meanwhile leave no old container where it was unless the writer knows of the reader.
TEST_F(CommitWhileReading, NoWriterReusesRoomThatAReaderThroughTheHostsProtocolMayStillRead) {
  for (const auto& [name, read] : everyReader) {
    const Data data = new IPZData(path.c_str());
    std::set<uint64_t> containerOffsets;
    const auto directory = ScanFile(path).getDirectory();
    for (const ContainerSummary& container : directory->containers) containerOffsets.insert(container.offset);
    std::atomic<int> commits = 0;
    protocol.beforeRead = [&](uint64_t offset) {
      if (!containerOffsets.contains(offset) || commits != 0) return;
      commits = editElsewhere(path,
                              [](IPZPointCollection& points) {
                                for (int round = 0; round < 2; ++round) {
                                  for (bool more = points.Reset(); more; more = points.MoveNext()) brighten(points);
                                  if (!points.Commit()) return false;
                                }
                                return true;
                              })
                    ? 2
                    : -1;
    };
    EXPECT_EQ(read(*data), cloud.positions.size()) << name;
    protocol.beforeRead = nullptr;
    EXPECT_EQ(commits, 2) << name;
    EXPECT_EQ(read(*data), cloud.positions.size()) << name;
  }
}

// One commit publishes a state for each container that it writes back. Here two are published between the reading of
// the state and that of the directory, again and again, and a reader reads on until it sees them agree.
TEST_F(CommitWhileReading, AReaderReadsTheDirectoryAgainForAsLongAsCommitsChangeIt) {
  constexpr int ChangedReads = 12;
  for (const auto& [name, read] : everyReader) {
    const Data data = new IPZData(path.c_str());
    std::atomic<int> changedReads = 0;
    protocol.beforeRead = [&](uint64_t offset) {
      if (offset != directoryOffset || changedReads >= ChangedReads) return;
      ++changedReads;
      ASSERT_TRUE(editElsewhere(path, [](IPZPointCollection& points) {
        if (!points.Reset()) return false;
        brighten(points);
        if (!points.Commit()) return false;
        const unsigned long long first = points.GetCurrentId() >> 24;
        while (points.GetCurrentId() >> 24 == first) {
          if (!points.MoveNext()) return false;
        }
        brighten(points);
        return points.Commit();
      }));
    };
    EXPECT_EQ(read(*data), cloud.positions.size()) << name;
    protocol.beforeRead = nullptr;
    EXPECT_EQ(changedReads, ChangedReads) << name;
  }
  EXPECT_EQ(ScanFile(path).getDirectory()->state.generation, 2u * ChangedReads * std::size(everyReader));
}

}  // namespace
}  // namespace Kestrava::Tests
