// The text-file reader on a file the size of vamp10gh.txt (108,625 lines), in one run against
// the same lines read with one system call per character, the way an unbuffered reader would.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/text_file.hpp"
#include "frontends/scripted/scripted_frontend.hpp"

namespace {

using namespace vampires;

constexpr int kLines = 108625;

// A fixture file written once and removed when the program ends.
struct DataFileHolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("text_file_bench_" + std::to_string(getpid()) + ".txt");
  DataFileHolder() {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kLines; ++i) out << 1000000000 + i * 7919 << " 10000 99999\r\n";
  }
  ~DataFileHolder() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::filesystem::path& DataFile() {
  static const DataFileHolder holder;
  return holder.path;
}

void BufferedTextFile(benchmark::State& state) {
  ScriptedFrontend frontend({}, {});
  Console con(frontend);
  TextFile file(con, DataFile().string());
  for (auto _ : state) {
    file.OpenForReading();
    std::size_t chars = 0;
    while (!file.AtEndOfData()) chars += file.ReadLine(26).size();
    file.Close();
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void ReadCallPerCharacter(benchmark::State& state) {
  for (auto _ : state) {
    const int fd = open(DataFile().c_str(), O_RDONLY);
    std::size_t chars = 0;
    char c;
    while (read(fd, &c, 1) == 1)
      if (c != '\r' && c != '\n') ++chars;
    close(fd);
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BufferedTextFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCallPerCharacter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
