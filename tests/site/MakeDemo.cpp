// Writes the site that scripts/demo shows: a project of three scans of the hall.

#include "tests/site/Demo.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: quillora-make-demo FOLDER [POINTS-PER-SCAN]\n");
    return 2;
  }
  const size_t pointCount = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 1'000'000;
  return Kestrava::Site::writeDemo(argv[1], pointCount) ? 0 : 1;
}
