#include <quillora/xml/CxmlParser.h>

#include "benchmarks/Bench.h"
#include "tests/site/ProjectXml.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace Kestrava::Bench {
namespace {

using Brimvale::Xml::CxmlParser;

/// A project's XML: `filling` is repeated between `head` and `tail`, after `root`, until it takes `fillingBytes` (0:
/// all that the document's size leaves), and empty comments fill the rest.
struct Shape {
  const char* name;
  std::string head;
  std::string filling;
  std::string tail;
  size_t fillingBytes = 0;
  std::string root = "<Kestrava Version='1.0'>";
};

/// Words with blanks and line breaks, as a long value has them.
const std::string Words = "lorem ipsum dolor sit amet, consectetur\nadipiscing elit ";

const Shape Shapes[] = {
    {"named scan", "<Nodes><VoxelTreeRunTime Id='a'><NodeName Value='", Words, "'/></VoxelTreeRunTime></Nodes>"},
    {"kept attribute", "<Nodes/><Note Value='", Words, "'/>"},
    {"comment", "<Nodes/><!--", Words, "-->"},
    {"text", "<Nodes/><Note>", Words, "</Note>"},
    {"measurements", "<Nodes/><Measurements>",
     "<qoDistance><Pick1 x='1.5' y='2.25' z='-3'/><Pick2 x='4' y='5' z='6'/><Visible Value='1'/>"
     "<NodeName Value='Distance'/><LineColor r='1' g='0.5' b='0'/></qoDistance>\n",
     "</Measurements>"},
    {"unknown elements", "<Nodes/>", "<u a='1'/>\n", ""},
    // 2.1 million small elements, each with its text.
    {"small elements", "<Nodes/>",
     "<u>lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et dolore "
     "magna aliqu</u>\n",
     ""},
    {"root attribute", "", "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ", "'><Nodes/>", 0,
     "<Kestrava Version='1.0' Note='"},
    {"scans", "<Nodes>", "<VoxelTreeRunTime Id='a'><Path Value='a.pzs'/></VoxelTreeRunTime>\n", "</Nodes>"},
    // Nearly as much as the budget of the tree lets through, which then becomes records and the model's objects.
    {"scans that fit", "<Nodes>", "<VoxelTreeRunTime Id='a'><Path Value='a.pzs'/></VoxelTreeRunTime>\n", "</Nodes>",
     size_t{32} << 20},
    {"measures that fit", "<Nodes/><Measurements>",
     "<qoDistance><Pick1 x='1.5' y='2.25' z='-3'/><Pick2 x='4' y='5' z='6'/><Visible Value='1'/>"
     "<NodeName Value='Distance'/><LineColor r='1' g='0.5' b='0'/></qoDistance>\n",
     "</Measurements>", size_t{44} << 20},
    {"name that fits", "<Nodes><VoxelTreeRunTime Id='a'><NodeName Value='", Words, "'/></VoxelTreeRunTime></Nodes>",
     size_t{64} << 20},
    // What the mending of older files reads as it goes: a scan's colour with one attribute after another, and an
    // attribute of ampersands, which the mending escapes to five times its size.
    {"colour attributes", "<Nodes><VoxelTreeRunTime Id='a'><Color", " r=''", "/></VoxelTreeRunTime></Nodes>"},
    {"ampersands", "<Nodes/><Note Value='", "&", "'/>"},
};

std::string xmlOf(const Shape& shape, size_t bytes) {
  constexpr std::string_view End = "</Kestrava>", Padding = "<!---->";
  const size_t filled = shape.fillingBytes ? shape.fillingBytes : bytes - shape.tail.size() - End.size();
  std::string xml;
  xml.reserve(bytes);
  xml += shape.root + shape.head;
  while (xml.size() + shape.filling.size() <= filled) xml += shape.filling;
  xml += shape.tail;
  while (xml.size() + Padding.size() + End.size() <= bytes) xml += Padding;
  xml.append(bytes - xml.size() - End.size(), ' ');
  return xml += End;
}

/// What a process of its own took to open the project. `maxFileBytes`, when given, is the most that it may write to
/// one file.
struct Opening {
  double peakMiB;
  double seconds;
  bool opened;
};

Opening open(const std::wstring& path, rlim_t maxFileBytes = RLIM_INFINITY) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{maxFileBytes, maxFileBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    const PZAutoPtr<IPZData> data(new IPZData(path.c_str()));
    std::exit(static_cast<int>(data->getOpenCode() == PZCode::NotAProject || data->getOpenCode() == PZCode::Failed));
  }
  int status = 0;
  rusage usage{};
  require(child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status), "the opening ends");
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return {static_cast<double>(usage.ru_maxrss) / 1024, seconds.count(), WEXITSTATUS(status) == 0};
}

/// Adds an entry of `bytes` zeros, packed with bzip2, without holding them.
void addZeros(zip_t* archive, const std::string& name, uint64_t bytes) {
  struct Zeros {
    uint64_t left;
  };
  const auto serve = [](void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) -> zip_int64_t {
    auto& zeros = *static_cast<Zeros*>(state);
    switch (command) {
      case ZIP_SOURCE_READ: {
        const uint64_t count = std::min<uint64_t>(length, zeros.left);
        std::memset(data, 0, count);
        zeros.left -= count;
        return static_cast<zip_int64_t>(count);
      }
      case ZIP_SOURCE_FREE:
        delete &zeros;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      case ZIP_SOURCE_STAT: {
        auto& stat = *static_cast<zip_stat_t*>(data);
        zip_stat_init(&stat);
        stat.size = zeros.left;
        stat.valid |= ZIP_STAT_SIZE;
        return sizeof stat;
      }
      default:
        return 0;
    }
  };
  zip_source_t* source = zip_source_function(archive, serve, new Zeros{bytes});
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
  require(index >= 0 && zip_set_file_compression(archive, index, ZIP_CM_BZIP2, 9) == 0, "zeros can be packed");
}

/// A project that opens, with 4 GiB of zeros in entries that nothing reads.
void writeZeros(const std::wstring& path) {
  const std::string name = PZString(path).utf8();
  zip_t* archive = zip_open(name.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  require(archive != nullptr, "the archive of zeros can be made");
  const std::string xml = "<Kestrava Version='1.0'><Nodes/></Kestrava>";
  zip_file_add(archive, "project.xml", zip_source_buffer(archive, xml.data(), xml.size(), 0), 0);
  // Just within the limit of what an archive may declare.
  for (int i = 0; i < 4; ++i) addZeros(archive, "zeros" + std::to_string(i) + ".bin", (uint64_t{1} << 30) - (1 << 20));
  require(zip_close(archive) == 0, "the archive of zeros can be written");
}

/// A project or site, made once, with the most that opening it may take. Its memory counts in the line when its bound
/// is the line's own.
struct Hostile {
  const char* name;
  std::function<std::wstring()> make;
  double mostMiB;
  double mostSeconds = 0;
  /// Most bytes that the opening may write to one file.
  rlim_t maxFileBytes = RLIM_INFINITY;
};

std::wstring zerosProject() { return sharedFile("zeros.pzp", writeZeros); }

/// A garbage project with three backups, each of them the archive of zeros. The newest replaces the project when it
/// opens, so the garbage is written again each time.
std::wstring garbageWithBackups() {
  const std::wstring path = sharedFile("garbage.pzp", [](const std::wstring& at) {
    const std::filesystem::path support = std::filesystem::path(at).parent_path() / "garbage Support";
    std::filesystem::create_directory(support);
    for (int i = 1; i <= 3; ++i) {
      std::filesystem::copy_file(zerosProject(), support / ("garbage.pzp.bk" + std::to_string(i)));
    }
  });
  std::FILE* file = std::fopen(PZString(path).utf8().c_str(), "wb");
  require(file && std::fputs("garbage", file) >= 0 && std::fclose(file) == 0, "the garbage can be written");
  return path;
}

std::wstring projectOf(const char* name, const std::string& scans, const std::string& sections = "") {
  return sharedFile(std::string(name) + ".pzp",
                    [&](const std::wstring& at) { Site::writeProject(at, scans, sections); });
}

std::string repeated(std::string_view text, size_t count) {
  std::string all;
  all.reserve(text.size() * count);
  while (count-- > 0) all += text;
  return all;
}

const Hostile HostileShapes[] = {
    {"zeros", zerosProject, 1024, 5, 64 << 20},
    {"garbage, backups", garbageWithBackups, 1024, 5, 64 << 20},
    {"site of 40,000", [] { return siteOf(40'000, 80); }, 1536},
    {"700,000 states",
     [] { return projectOf("states", "", Site::tag("ViewStates", repeated("<ViewState/>", 700'000))); }, 1024},
    {"nested 999 deep",
     [] { return projectOf("nested", "", repeated(repeated("<a>", 999) + repeated("</a>", 999), 3000)); }, 1024, 5},
    {"missing component",
     [] { return projectOf("component", Site::scanXml("a", std::string(size_t{64} << 20, 'p') + ".pzs")); }, 1024},
};

const Goal projectMemoryGoal("project-memory", AtMost, 1024, [] {
  double worst = 0;
  bool isKept = true;
  for (const Hostile& shape : HostileShapes) {
    const Opening opening = open(shape.make(), shape.maxFileBytes);
    std::fprintf(stderr, "  %-18s %6.0f MiB %6.2f s  %s\n", shape.name, opening.peakMiB, opening.seconds,
                 opening.opened ? "opened" : "refused");
    isKept = isKept && opening.opened && opening.peakMiB <= shape.mostMiB &&
             (!shape.mostSeconds || opening.seconds <= shape.mostSeconds);
    if (shape.mostMiB == 1024) worst = std::max(worst, opening.peakMiB);
  }
  for (const Shape& shape : Shapes) {
    const std::wstring path = sharedFile(std::string(shape.name) + ".pzp", [&](const std::wstring& at) {
      Site::writeArchive(at, {{"project.xml", xmlOf(shape, CxmlParser::MaxFileBytes)}});
    });
    const Opening opening = open(path);
    std::fprintf(stderr, "  %-18s %6.0f MiB  %s\n", shape.name, opening.peakMiB, opening.opened ? "opened" : "refused");
    worst = std::max(worst, opening.peakMiB);
  }
  require(isKept, "each hostile shape opens, and keeps to its memory and time");
  return worst;
});

}  // namespace
}  // namespace Kestrava::Bench
