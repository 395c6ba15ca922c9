#pragma once

#include <quillora/quillora.h>

#include <string>
#include <string_view>
#include <vector>

namespace Kestrava::Fuzz {

using namespace Quillora::SDK::Interface;

/// What a fuzzer starts from.
struct Start {
  std::vector<std::string> seeds;
  std::vector<std::string> dictionary;
};

/// Each program defines these two.
Start makeStart();
void tryInput(std::string_view input);

/// libFuzzer's own mutation, in place. Returns the new size.
extern "C" size_t LLVMFuzzerMutate(char* data, size_t size, size_t maxSize);

/// In the folder that this process has to itself.
std::wstring pathOf(const std::string& name);

/// Returns the file's path.
std::wstring writeFile(const std::string& name, std::string_view content);
std::string readFile(const std::string& name);

/// Ends the process, as a find, unless the promise is kept.
void require(bool isKept, const char* promise);

}  // namespace Kestrava::Fuzz
