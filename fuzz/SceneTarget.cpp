// The input is a file that is named like a project but is no archive, and so is probed for being a scene.

#include <quillora/scenefile/CqtmlParser.h>
#include <quillora/scenefile/elements/RootElements.h>

#include "fuzz/Host.h"
#include "fuzz/XmlMutator.h"
#include "fuzz/XmlSamples.h"
#include "tests/site/SelectionXml.h"

namespace Kestrava::Fuzz {

Start makeStart() {
  const std::wstring& rootTag = classOf<Brimvale::Scene::CqtmlProject>().tag;
  Start start = startOf(Brimvale::Scene::CqtmlParser::GetSchema(), rootTag);
  for (std::string& seed : start.seeds) seed = Site::tag(PZString(rootTag).utf8(), seed);
  return start;
}

void tryInput(std::string_view input) { useAsHost(writeFile("scene.pzp", input)); }

extern "C" size_t LLVMFuzzerCustomMutator(char* text, size_t size, size_t maxSize, unsigned seed) {
  return mutateXml(text, size, maxSize, seed);
}

}  // namespace Kestrava::Fuzz
