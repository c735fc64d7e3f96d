// Runs a fuzz target's entry over every file of the folders it is given:
// the seed corpus as a plain test, without libFuzzer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// A target's own set-up, as libFuzzer calls it, where the target has one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  // Every path first: a target may change its directory at its first input.
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> folder;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
      folder.push_back(std::filesystem::absolute(entry.path()));
    std::sort(folder.begin(), folder.end());
    paths.insert(paths.end(), folder.begin(), folder.end());
  }
  int files = 0;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++files;
  }
  std::printf("replayed %d files\n", files);
  return files > 0 ? 0 : 1;
}
