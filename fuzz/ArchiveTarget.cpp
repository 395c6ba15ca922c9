// The input is a project file, byte for byte.

#include "fuzz/Samples.h"
#include "tests/site/ProjectXml.h"
#include "tests/support/RawZip.h"

namespace Kestrava::Fuzz {

Start makeStart() {
  // ImageSize is 5 because the preview.jpg packed below holds the five bytes of "image".
  const std::string xml = projectXml("<PreviewImage ImageSize='5'/>");
  // In the seeds and words below, mode 0120777 makes "link" a symbolic link, and the escapes are
  // octal, so "PK\7\10" ends in the bytes 7 and 8.
  Site::writeArchive(pathOf("packed.zip"), {{"project.xml", xml}, {"preview.jpg", "image"}});
  return {
      .seeds = {readFile("packed.zip"), Tests::rawZip({{"project.xml", "<Kestrava/>"}}),
                Tests::rawZip(
                    {{"folder/"}, {"folder\\a.xml", "a"}, {.name = "link", .content = "..", .unixMode = 0120777}})},
      .dictionary = {"PK\1\2", "PK\3\4", "PK\5\6", "PK\6\6", "PK\6\7", "PK\7\10", "../", "..\\", "C:", ".xml", ".jpg"}};
}

void tryInput(std::string_view input) { useProject(input); }

}  // namespace Kestrava::Fuzz
