#pragma once
// vampgen's command line, parsed and checked.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"
#include "vampgen/run/search_request.hpp"
#include "vampgen/scan/scan_kernel.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {

struct Shard {
  std::uint64_t index = 0;  // 1-based, as written
  std::uint64_t count = 1;
};

struct Command {
  std::optional<int> digits;
  std::optional<ProductRange> range;
  std::optional<Shard> shard;
  std::optional<std::uint64_t> fangsOf;
  std::optional<std::string> dataDir;
  std::optional<Output> output;
  std::optional<std::string> checkpoint;
  std::optional<std::string> outputFile;
  std::optional<std::string> kernel;  // a kernel's name, checked by ChooseKernel
  bool candidates = false;
  bool estimate = false;
  bool mpi = false;
  int threads = 0;  // 0: every core
  bool help = false;
  bool version = false;
};

// The whole, consistent command line, or the usage error's one-line message.
Result<Command> ParseCommandLine(std::span<const std::string> args);

// The products the command searches, its shard applied; the command holds a search.
ProductRange SearchRangeOf(const Command& command);

// What the command asks of a search run (it holds one, its threads counted), with `kernel`.
SearchRequest RequestOf(const Command& command, ScanKernel kernel);

}  // namespace vampires::vampgen
