#include <quillora/xml/CxmlParser.h>

#include "benchmarks/Bench.h"
#include "tests/site/ProjectXml.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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
    // As many as TinyXML is let to take, each with its text.
    {"small elements", "<Nodes/>",
     "<u>lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et dolore "
     "magna aliqu</u>\n",
     ""},
    {"root attribute", "", "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ", "'><Nodes/>", 0,
     "<Kestrava Version='1.0' Note='"},
    {"scans", "<Nodes>", "<VoxelTreeRunTime Id='a'><Path Value='a.pzs'/></VoxelTreeRunTime>\n", "</Nodes>"},
    // Nearly as much as the budget of the tree lets through, which then becomes records and the model's objects.
    {"scans that fit", "<Nodes>", "<VoxelTreeRunTime Id='a'><Path Value='a.pzs'/></VoxelTreeRunTime>\n", "</Nodes>",
     size_t{27} << 20},
    {"measures that fit", "<Nodes/><Measurements>",
     "<qoDistance><Pick1 x='1.5' y='2.25' z='-3'/><Pick2 x='4' y='5' z='6'/><Visible Value='1'/>"
     "<NodeName Value='Distance'/><LineColor r='1' g='0.5' b='0'/></qoDistance>\n",
     "</Measurements>", size_t{35} << 20},
    {"name that fits", "<Nodes><VoxelTreeRunTime Id='a'><NodeName Value='", Words, "'/></VoxelTreeRunTime></Nodes>",
     size_t{64} << 20},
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

/// The peak resident MiB of a process of its own that opens the project.
double peakOfOpening(const std::wstring& path) {
  const pid_t child = fork();
  if (child == 0) {
    const PZAutoPtr<IPZData> data(new IPZData(path.c_str()));
    std::exit(static_cast<int>(data->getOpenCode() == PZCode::NotAProject));
  }
  int status = 0;
  rusage usage{};
  require(child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status), "the opening ends");
  std::fprintf(stderr, "  %s\n", WEXITSTATUS(status) == 0 ? "opened" : "refused");
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

const Goal projectMemoryGoal("project-memory", AtMost, 1024, [] {
  double worst = 0;
  for (const Shape& shape : Shapes) {
    const std::wstring path = sharedFile(std::string(shape.name) + ".pzp", [&](const std::wstring& at) {
      Site::writeArchive(at, {{"project.xml", xmlOf(shape, CxmlParser::MaxFileBytes)}});
    });
    const double peak = peakOfOpening(path);
    std::fprintf(stderr, "  (%-16s %6.0f MiB)\n", shape.name, peak);
    worst = std::max(worst, peak);
  }
  return worst;
});

}  // namespace
}  // namespace Kestrava::Bench
