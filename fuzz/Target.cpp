// What libFuzzer calls. With QUILLORA_FUZZ_START set to a folder, a program only writes its seeds and dictionary there.

#include "fuzz/Target.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Kestrava::Fuzz {
namespace {

namespace fs = std::filesystem;

/// Takes in the library's temporary files and its log, so that the user's own stay untouched.
struct Workspace {
  Workspace() {
    std::string pattern = fs::temp_directory_path() / "quillora-fuzz-XXXXXX";
    require(mkdtemp(pattern.data()), "there is a folder to work in");
    folder = pattern;
    scratch = folder / "scratch";
    fs::create_directory(scratch);
    setenv("TMPDIR", scratch.c_str(), 1);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
  }
  ~Workspace() { fs::remove_all(folder); }

  fs::path folder, scratch;
};

/// Whether the temporary directory holds nothing but the library's own folder of this user's temporary folders, empty.
bool holdsNoTemporaryFile(const fs::path& scratch) {
  const fs::path own = scratch / ("quillora-" + std::to_string(geteuid()));
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
    if (entry.path() != own || !entry.is_directory() || !fs::is_empty(own)) return false;
  }
  return true;
}

const Workspace& workspace() {
  static const Workspace instance;
  return instance;
}

void writeStart(const fs::path& folder) {
  const Start start = makeStart();
  fs::create_directories(folder / "corpus");
  for (size_t i = 0; i < start.seeds.size(); ++i) {
    std::ofstream(folder / "corpus" / ("seed-" + std::to_string(i))) << start.seeds[i];
  }
  std::ofstream dictionary(folder / "dictionary");
  for (const std::string& word : start.dictionary) {
    dictionary << '"' << std::hex;
    for (const unsigned char byte : word) dictionary << "\\x" << byte / 16 << byte % 16;
    dictionary << "\"\n";
  }
}

}  // namespace

std::wstring pathOf(const std::string& name) { return PZString((workspace().folder / name).c_str()).wide(); }

std::wstring writeFile(const std::string& name, std::string_view content) {
  require((std::ofstream(workspace().folder / name) << content << std::flush).good(), "the input can be written");
  return pathOf(name);
}

std::string readFile(const std::string& name) {
  std::ifstream file(workspace().folder / name);
  return {std::istreambuf_iterator<char>(file), {}};
}

void require(bool isKept, const char* promise) {
  if (isKept) return;
  std::fprintf(stderr, "ERROR: it is not true that %s\n", promise);
  std::abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace();
  if (const char* folder = std::getenv("QUILLORA_FUZZ_START")) {
    writeStart(folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const char* input, size_t size) {
  tryInput({input, size});
  require(holdsNoTemporaryFile(workspace().scratch), "no temporary file is left behind");
  return 0;
}

}  // namespace Kestrava::Fuzz
