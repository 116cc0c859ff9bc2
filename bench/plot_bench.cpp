// The plot of explore10: reading and plotting the pairs of "vamp10gh.txt" against a bare
// std::from_chars loop over the same integers; and encoding a full frame for the terminal.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "apps/program_runner.hpp"
#include "common/read_integer.hpp"
#include "explorers/attractor_plot.hpp"
#include "frontends/scripted/scripted_frontend.hpp"
#include "frontends/terminal/graphics_output.hpp"

namespace vampires {
namespace {

const std::filesystem::path kData = std::filesystem::path(VAMPIRES_RUN_DIR) / "vamp10gh.txt";

bool DataThere(benchmark::State& state) {
  if (std::filesystem::exists(kData)) return true;
  state.SkipWithError(("missing " + kData.string()).c_str());
  return false;
}

// The baseline: the whole file read at once, then its integers parsed with std::from_chars.
void BM_BareFromCharsLoop(benchmark::State& state) {
  if (!DataThere(state)) return;
  for (auto _ : state) {
    std::FILE* f = std::fopen(kData.c_str(), "rb");
    std::string text(static_cast<std::size_t>(std::filesystem::file_size(kData)), '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    const char* p = text.data();
    const char* end = p + got;
    long long sum = 0;
    long count = 0;
    while (true) {
      while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
      if (p == end) break;
      int value = 0;
      p = std::from_chars(p, end, value).ptr;
      sum += value;
      ++count;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["integers"] = static_cast<double>(count);
  }
}
BENCHMARK(BM_BareFromCharsLoop)->Unit(benchmark::kMillisecond);

// The number reading rule alone, through the text-file layer.
void BM_ReadIntegerLoop(benchmark::State& state) {
  if (!DataThere(state)) return;
  ScriptedFrontend frontend({}, {});
  Console con(frontend);
  TextFile file(con, kData.string());
  for (auto _ : state) {
    file.OpenForReading();
    long long sum = 0;
    while (!NoNumberLeft(file)) sum += ReadInteger(file);
    file.Close();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadIntegerLoop)->Unit(benchmark::kMillisecond);

// The whole P entry of explore10: file test, frame, 108,625 points, captions, one key.
void BM_Explore10ReadAndPlot(benchmark::State& state) {
  if (!DataThere(state)) return;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(VAMPIRES_RUN_DIR);
  for (auto _ : state) {
    ScriptedFrontend frontend({ScriptedKey{Key::Char('x'), std::nullopt}}, {});
    const RunOutcome outcome = RunOnFrontend(frontend, [](Console& con) {
      Explore10Plot plot(con);
      plot.Run(con);
    });
    benchmark::DoNotOptimize(outcome.status);
  }
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_Explore10ReadAndPlot)->Unit(benchmark::kMillisecond);

// The real plot's framebuffer, for the encoders.
Framebuffer RealPlot() {
  Framebuffer plot;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(VAMPIRES_RUN_DIR);
  ScriptedFrontend frontend({ScriptedKey{Key::Char('x'), std::nullopt}}, {});
  Console con(frontend);
  Explore10Plot explore10(con);
  explore10.Run(con);
  plot = con.display().graphics;  // closing graphics keeps the picture
  std::filesystem::current_path(previous);
  return plot;
}

void BM_EncodeFrame(benchmark::State& state, GraphicsMeans means, TerminalGeometry geometry) {
  if (!DataThere(state)) return;
  const Framebuffer plot = RealPlot();
  std::string out;
  for (auto _ : state) {
    out.clear();
    EncodeGraphicsFrame(plot, means, geometry, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK_CAPTURE(BM_EncodeFrame, sixel_640x480, GraphicsMeans::Sixel, TerminalGeometry{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, sixel_reduced_480x325, GraphicsMeans::Sixel,
                  TerminalGeometry{80, 25, 480, 325})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, sixel_doubled_1280x960, GraphicsMeans::Sixel,
                  TerminalGeometry{160, 50, 1600, 1100})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, kitty_640x480, GraphicsMeans::Kitty, TerminalGeometry{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, braille_80x25, GraphicsMeans::Braille, TerminalGeometry{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, braille_200x60, GraphicsMeans::Braille,
                  TerminalGeometry{200, 60, 2000, 1200})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vampires

BENCHMARK_MAIN();
