// Writes the site that scripts/demo shows: a project of three scans of the hall.

#include <quillora/quillora.h>

#include "tests/site/Demo.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* Usage = "usage: quillora-make-demo FOLDER [POINTS-PER-SCAN]";

/// Each point takes some tens of bytes while its scan is made; more than this would not fit in most machines' memory.
constexpr size_t MaxPointsPerScan = 100'000'000;

// Returns the status so that a caller can complain and leave in one statement: 2 for a wrong
// command line, 1 for work that failed.
int fail(const std::string& complaint, int status = 1) {
  std::fprintf(stderr, "%s\n", complaint.c_str());
  return status;
}

// For text from the command line that a complaint repeats on the terminal.
std::string shown(std::string_view text) { return Kestrava::Brimvale::Utility::escapeControls(text); }

int makeDemo(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::printf(
        "%s\nWrites FOLDER/hall.pzp, a project of three scans of a hall, of 1,000,000 points each unless "
        "told, up to %zu.\n",
        Usage, MaxPointsPerScan);
    return 0;
  }
  if (argc != 2 && argc != 3) return fail(Usage, 2);
  const std::string folder = argv[1];
  // A leading dash is taken for a mistyped option. A folder with such a name can still be given as
  // "./-name".
  if (folder.empty() || folder.starts_with('-')) return fail(Usage, 2);

  size_t pointCount = 1'000'000;
  if (argc == 3) {
    const std::string_view text = argv[2];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pointCount);
    // The whole text has to be the number: "5e6" stops after the 5 and is refused rather than read
    // as 5. A number too large for size_t comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || pointCount == 0 ||
        pointCount > MaxPointsPerScan) {
      return fail(
          shown(text) + ": the points of each scan are a whole number from 1 to " + std::to_string(MaxPointsPerScan),
          2);
    }
  }

  std::error_code error;
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
    return fail(shown(folder) + ": cannot hold the site: it is not a folder");
  // Makes the folder itself too, as the parent of "hall Support". Folders that exist already are
  // no error, so the demo can be written again in the same place.
  std::filesystem::create_directories(std::filesystem::path(folder) / "hall Support", error);
  if (error) return fail(shown(folder) + ": cannot hold the site: " + error.message());
  if (!Kestrava::Site::writeDemo(folder, pointCount))
    return fail(shown(folder) + ": the site is not written; the log has the cause");
  return 0;
}

}  // namespace

// Turns exceptions into a message and status 1. std::bad_alloc is caught first because it is a
// std::exception too, and the general handler would take it.
int main(int argc, char** argv) {
  try {
    return makeDemo(argc, argv);
  } catch (const std::bad_alloc&) {
    return fail("quillora-make-demo: there is not enough memory for the site");
  } catch (const std::exception& exception) {
    return fail(std::string("quillora-make-demo: the site is not written: ") + exception.what());
  }
}
