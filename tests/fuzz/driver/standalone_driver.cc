// Stand-in for libFuzzer when the compiler has none: runs every file of the
// corpus directories given on the command line through the target, then
// mutated copies of them and pseudo-random inputs until the time is up.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  double seconds = 10;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
      seconds = std::atof(argv[i] + 10);
      continue;
    }
    // With the error code, a path that cannot be opened as a directory gives an empty range
    // instead of an exception, so it adds no seeds.
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(argv[i], ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // The unchanged seeds run once each before the clock starts, even with --seconds=0.
  for (auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  // The fixed seed repeats the same random sequence in each run; only how far it gets depends on
  // the time.
  std::mt19937_64 rng(12345);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::vector<uint8_t> buf;
    // With seeds at hand, about three inputs in four are mutated copies; the rest are built from
    // nothing.
    if (!seeds.empty() && rng() % 4 != 0) {
      buf = seeds[rng() % seeds.size()];
      int edits = 1 + rng() % 8;
      for (int k = 0; k < edits; ++k) {
        switch (rng() % 4) {
          case 0:
            if (!buf.empty()) buf[rng() % buf.size()] = uint8_t(rng());
            break;
          case 1:
            // An empty buffer has to avoid the modulo by zero, here as in the other cases.
            buf.insert(buf.begin() + (buf.empty() ? 0 : rng() % buf.size()), uint8_t(rng()));
            break;
          case 2:
            if (!buf.empty()) buf.erase(buf.begin() + rng() % buf.size());
            break;
          case 3:
            // This only shortens: 10 bytes become 0 to 9.
            if (!buf.empty()) buf.resize(rng() % buf.size());
            break;
        }
      }
    } else {
      buf.resize(rng() % 512);
      // The table has 13 characters, so index 13 picks the literal's terminating NUL, which is
      // wanted as an input byte too.
      for (auto& b : buf) b = uint8_t(rng() % 3 == 0 ? " \r\n\x1a:\\/.%*?0A"[rng() % 14] : rng());
    }
    LLVMFuzzerTestOneInput(buf.data(), buf.size());
    ++runs;
  }
  std::printf("standalone fuzz driver: %ld runs, %zu seeds\n", runs, seeds.size());
  return 0;
}
