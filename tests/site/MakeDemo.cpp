// Writes the site that scripts/demo shows.

#include "tests/site/Hall.h"

#include <cstdio>

using namespace Kestrava::Site;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillora-make-demo FOLDER\n");
    return 2;
  }
  const PZString path = PZString(argv[1]) + "/hall.pzs";
  return HallScan({0, 0, 1.6}, 2'000'000).builder().write(path.c_str()) == PZCode::Ok ? 0 : 1;
}
