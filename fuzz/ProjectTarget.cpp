// The input is the XML of a project, which is packed into a sound archive.

#include <quillora/projectfile/reader/CpzpParser.h>

#include "fuzz/Samples.h"
#include "fuzz/XmlMutator.h"
#include "fuzz/XmlSamples.h"
#include "tests/support/RawZip.h"

namespace Kestrava::Fuzz {

Start makeStart() {
  Start start = startOf(CpzpParser::GetSchema(), L"Kestrava");
  std::ranges::copy(sampleSections(), std::back_inserter(start.seeds));
  for (std::string& seed : start.seeds) seed = projectXml(seed);
  return start;
}

void tryInput(std::string_view input) {
  useProject(Tests::rawZip({{"project.xml", std::string(input)}, {"preview.jpg", "1"}}));
}

extern "C" size_t LLVMFuzzerCustomMutator(char* text, size_t size, size_t maxSize, unsigned seed) {
  return mutateXml(text, size, maxSize, seed);
}

}  // namespace Kestrava::Fuzz
