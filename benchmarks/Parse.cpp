/*
 * Compares the time that `CpzpParser` takes to build its tree with that of a bare Xerces pass over
 * the same file. The project is generated once, in another process, and both sides read it in
 * turns, so the ratio leaves out the cost of writing it.
 */
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/reader/CpzpDocument.h>
#include <quillora/projectfile/reader/CpzpParser.h>

#include "benchmarks/Bench.h"

#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <fstream>
#include <random>

namespace Kestrava::Bench {
namespace {

constexpr std::streamoff DocumentBytes = 20'000'000;

/// Distances and markups, the kinds of element that make a project file large.
void writeProject(const std::wstring& path) {
  std::ofstream out{std::filesystem::path(path)};
  // Seeded by default, so the numbers follow the same sequence in every run.
  std::mt19937 random;
  const auto point = [&](const char* tag) {
    std::uniform_real_distribution metres(-500.0, 500.0);
    out << '<' << tag << " x='" << metres(random) << "' y='" << metres(random) << "' z='" << metres(random) << "'/>\n";
  };

  // The default of six digits would cut 123.456789 to 123.457.
  out.precision(12);
  out << "<Kestrava Version='1.0'><Measurements>\n";
  // Checked once per distance and markup, so the last pair carries the file a little past the
  // limit.
  while (out.tellp() < DocumentBytes) {
    out << "<qoDistance>\n";
    point("Pick1");
    point("Pick2");
    out << "<Visible Value='1'/><NodeName Value='Distance " << random() << "'/><LineColor r='1' g='0.5' b='0'/>\n"
        << "<Precision Value='3'/><Units Value='1'/><GUID Value='{6f1c2a9e-53b7-4d08-9a41-" << random() << "}'/>\n"
        << "<AnnotationInfo ID='" << random() << "' Title='Wall to column'/></qoDistance>\n"
        << "<PZMarkup visible='1'><VertexList>\n";
    for (int corner = 0; corner < 4; ++corner) point("Vertex");
    out << "</VertexList><TriangleMesh><Triangle V1='0' V2='1' V3='2'/><Triangle V1='0' V2='2' V3='3'/>\n"
        << "</TriangleMesh></PZMarkup>\n";
  }
  out << "</Measurements></Kestrava>\n";
}

const Goal parseGoal("parse", AtMost, 4, [] {
  const std::wstring path = sharedFile("project.xml", writeProject);
  const auto intoTree = [&] {
    CpzpDocument document;
    // Only `Parse` is timed; building, checking and destroying the document stay outside the
    // clock.
    const double seconds = secondsOf([&] { require(CpzpParser().Parse(path, &document), "the project parses"); });
    require(document.GetKestrava()->GetMeasurements()->GetPZMarkupCount() > 0, "the tree is typed");
    return seconds;
  };
  const auto emptyPass = [&] {
    xercesc::HandlerBase handler;
    xercesc::SAXParser parser;
    // This scanner checks well-formedness alone, with no DTD or schema, and the handler ignores
    // the events it gets.
    parser.useScanner(xercesc::XMLUni::fgWFXMLScanner);
    parser.setDocumentHandler(&handler);
    parser.setErrorHandler(&handler);
    return secondsOf([&] { parser.parse(std::filesystem::path(path).c_str()); });
  };
  // Xerces must be initialised before the first `SAXParser` is constructed.
  xercesc::XMLPlatformUtils::Initialize();
  return medianRatio(intoTree, emptyPass);
});

}  // namespace
}  // namespace Kestrava::Bench
