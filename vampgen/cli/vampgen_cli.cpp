#include "vampgen/cli/vampgen_cli.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <thread>

#include "common/data_file_names.hpp"
#include "common/standard_output.hpp"
#include "vampgen/cli/cli_options.hpp"
#include "vampgen/cli/data_files.hpp"
#include "vampgen/cli/digit_lengths.hpp"
#include "vampgen/cli/estimate.hpp"
#include "vampgen/run/interrupt_guard.hpp"
#include "vampgen/run/local_search.hpp"
#include "vampgen/run/mpi_search.hpp"
#include "vampgen/run/usable_cpus.hpp"
#include "vampgen/scan/fang_math.hpp"
#include "vampgen/scan/scan_kernel.hpp"
#include "vampgen/search/fang_search.hpp"

namespace vampires::vampgen {
namespace {

// The help, its words in braces filled in by Help: {name} the program, {digits} the lengths it
// searches, {mpi} the item of --mpi, {data} the data files.
constexpr std::string_view kHelp =
    "Usage: {name} --digits 2N [--range LOW:HIGH] [--shard K/N]\n"
    "               [--count | --pair-count | --pairs | --numbers] [--candidates]\n"
    "               [--threads N] [--checkpoint FILE] [--output FILE] [--mpi]\n"
    "               [--kernel NAME]\n"
    "       {name} --digits 2N --estimate [--range LOW:HIGH] [--shard K/N]\n"
    "               [--threads N]\n"
    "       {name} --fangs NUMBER [--candidates]\n"
    "       {name} --data DIR [--threads N]\n"
    "\n"
    "Vampire numbers: 2N-digit products of two N-digit fangs a <= b whose 2N digits\n"
    "together rearrange the product's digits, the fangs not both ending in 0.\n"
    "Squares count: the first is 72576 x 72576 = 5267275776.\n"
    "\n"
    "  --digits 2N        search every 2N-digit vampire number (2N even, {digits})\n"
    "                     and print:\n"
    "    --count            the count of numbers (the default)\n"
    "    --pair-count       the count of fang pairs\n"
    "    --pairs            every pair as \"product a b\", ordered by product, then a\n"
    "    --numbers          every number, in ascending order\n"
    "  --range LOW:HIGH   only the products from LOW up to, not including, HIGH\n"
    "                     (2N digits, HIGH at most 10^2N; gives --digits by\n"
    "                     itself). The counts of ranges that cover the digit length\n"
    "                     add up to its count, and their listings, one after\n"
    "                     another, are its listing\n"
    "  --shard K/N        only the K-th of N pieces (1 <= K <= N) of the products,\n"
    "                     pieces of about equal work; the same ranges on every\n"
    "                     machine\n"
    "  --candidates       also take pairs whose fangs both end in 0\n"
    "                     (--digits 2N --pair-count --candidates counts the\n"
    "                     candidate pairs)\n"
    "  --threads N        search on N threads (default: one a CPU it may use)\n"
    "  --checkpoint FILE  keep the finished work in FILE (every second or so, and\n"
    "                     at the end); the same command with the same FILE resumes\n"
    "                     there, also after a kill. Ctrl-C writes it and stops\n"
    "                     (exit status 130)\n"
    "  --output FILE      write to FILE instead of standard output (needed for\n"
    "                     --pairs or --numbers with --checkpoint, so that a resumed\n"
    "                     run can carry on the file)\n"
    "  --estimate         time a few pieces of the search and print how long the\n"
    "                     whole would take\n"
    "{mpi}"
    "  --fangs NUMBER     print every fang pair of NUMBER (up to 18 digits) as\n"
    "                     \"NUMBER = a x b\", or say that it has none\n"
    "  --data DIR         write the explorers' data files into DIR:\n"
    "                     {data}\n"
    "                     (pairs with a < b: they leave out 72576 x 72576)\n"
    "  --kernel NAME      scan with this kernel: avx512vbmi (processors with\n"
    "                     AVX-512 F, BW and VBMI), avx512 (AVX-512 F and BW),\n"
    "                     avx2 (x86-64 with AVX2), neon (AArch64), carry\n"
    "                     (x86-64) or portable (any processor); the same\n"
    "                     results at other speeds.\n"
    "                     By default the fastest this processor runs;\n"
    "                     VAMPGEN_KERNEL=NAME in the environment does the same\n"
    "                     as the option\n"
    "  --help             show this help\n"
    "  --version          show the version and the kernel it would scan with\n"
    "\n"
    "Exit status: 0 on success, 1 when the work cannot be done (a file cannot be\n"
    "read or written), 2 on a usage error, 130 when stopped by Ctrl-C or SIGTERM\n"
    "with a checkpoint written.\n";

constexpr std::string_view kMpiItem =
    "  --mpi              spread the search over the ranks of an MPI job\n"
    "                     (mpirun -n P {name} ...); taken by itself under mpirun.\n"
    "                     A listing then needs --output FILE (mpirun's forwarding\n"
    "                     of standard output drops write errors); a count goes to\n"
    "                     standard output and to --output FILE too\n";
constexpr std::string_view kMpiItemWithoutMpi =
    "  --mpi              not in this build, which has no MPI: vampgen-mpi, of the\n"
    "                     vampires-mpi package, spreads the search over the ranks\n"
    "                     of an MPI job (mpirun -n P vampgen-mpi ...)\n";

static_assert(kFewestDigitsStated == kMinDigits && kMostDigitsStated == kMaxDigits,
              "apps/programs.json states the digit lengths the search takes");

// "a, b, c and d"
std::string NamesInProse(std::span<const char* const> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

void ReplaceAll(std::string& text, std::string_view word, std::string_view by) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
    text.replace(at, word.size(), by);
    at += by.size();
  }
}

std::string Help(const VampgenBuild& build) {
  std::string text(kHelp);
  ReplaceAll(text, "{mpi}", build.withMpi ? kMpiItem : kMpiItemWithoutMpi);
  ReplaceAll(text, "{name}", build.name);
  ReplaceAll(text, "{digits}",
             std::to_string(kFewestDigitsStated) + " to " + std::to_string(kMostDigitsStated));
  ReplaceAll(text, "{data}", NamesInProse(kDataFiles));
  return text;
}

// Takes whatever is written and keeps none of it.
class DiscardBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

int Print(std::ostream& out, std::ostream& err, const std::string& text) {
  errno = 0;
  out << text;
  return FlushStandardOutput(out, err, "vampgen");
}

// VAMPGEN_KERNEL, when set and not empty.
std::optional<std::string_view> KernelVariable() {
  const char* value = std::getenv("VAMPGEN_KERNEL");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

int RunFangs(const Command& command, std::ostream& out, std::ostream& err) {
  const std::uint64_t number = *command.fangsOf;
  const auto pairs = FangsOf(number, command.candidates);
  std::string text;
  if (pairs.empty()) text = std::to_string(number) + " has no fang pairs\n";
  for (const FangPair& p : pairs) {
    text += std::to_string(number) + " = " + std::to_string(p.first) + " x " +
            std::to_string(p.second) + '\n';
  }
  return Print(out, err, text);
}

}  // namespace

int RunVampgen(const VampgenBuild& build, std::span<const std::string> args,
               std::ostream& realOut, std::ostream& realErr, bool errIsTerminal) {
  // Under mpirun every rank runs the same command line. What does not depend on the rank (the
  // help, a usage error, --fangs, --data) rank 0 alone prints or does, once for the job.
  const bool otherRank = RankFromLauncher() > 0;
  DiscardBuffer discard;
  std::ostream silent(&discard);
  std::ostream& out = otherRank ? silent : realOut;
  std::ostream& err = otherRank ? silent : realErr;
  const Result<Command> parsed = ParseCommandLine(args);
  if (!parsed) {
    err << build.name << ": " << parsed.error() << "\nTry '" << build.name << " --help'.\n";
    return kStatusUsage;
  }
  Command command = *parsed;
  const bool underMpi = command.mpi || RunningUnderMpi();
  // A search that keeps a checkpoint, or runs under MPI, catches SIGINT and SIGTERM from here on,
  // before any of its files is opened: an interrupt at any moment ends it with the checkpoint
  // written. The search's own guards share this one's flag.
  const bool searches = !command.help && !command.version && !command.fangsOf && !command.dataDir &&
                        !command.estimate;
  const InterruptGuard interrupt(searches && (command.checkpoint.has_value() || underMpi));
  if (command.help) return Print(out, err, Help(build));
  // The one choice of the kernel: every search below is handed it.
  const Result<ScanKernel> kernel = ChooseKernel(command.kernel, KernelVariable());
  if (!kernel) {
    err << build.name << ": " << kernel.error() << "\nTry '" << build.name << " --help'.\n";
    return kStatusUsage;
  }
  if (command.version) {
    return Print(out, err,
                 std::string(build.name) + " " + VAMPIRES_VERSION +
                     "\nkernel: " + std::string(KernelName(*kernel)) + '\n');
  }
  if (command.threads == 0) command.threads = UsableCpus();
  if (command.fangsOf) return otherRank ? kStatusOk : RunFangs(command, out, err);
  if (command.dataDir) {
    if (otherRank) return kStatusOk;
    if (const Status written = WriteDataFiles(*command.dataDir, command.threads, *kernel);
        !written) {
      err << "vampgen: " << written.error() << '\n';
      return kStatusFailure;
    }
    return kStatusOk;
  }
  const SearchRequest request = RequestOf(command, *kernel);
  // mpirun forwards rank 0's standard output and drops the errors of its own writes: a listing
  // that way could be lost, or cut short, with the job ending 0.
  if ((command.mpi || StartedByLauncher()) && IsListing(request.output) && !request.outputFile) {
    err << build.name
        << ": under MPI a listing (--pairs or --numbers) goes to --output FILE only: mpirun "
           "forwards standard output and does not report a failed write, so a listing through it "
           "could be lost unseen\nTry '"
        << build.name << " --help'.\n";
    return kStatusUsage;
  }
  if (underMpi) {
    if (command.estimate) {
      err << "vampgen: --estimate times this machine alone; run it without mpirun or --mpi\n";
      return kStatusUsage;
    }
    // Every rank takes its part; a searching rank speaks only of itself.
    return RunMpiSearch(request, realOut, realErr, errIsTerminal);
  }
  if (command.estimate) return RunEstimate(request, out, err);
  return RunLocalSearch(request, out, err, errIsTerminal);
}

}  // namespace vampires::vampgen
