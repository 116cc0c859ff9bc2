/*
 * Turns command-line arguments into one of three tasks: a search over a digit count, the fang
 * pairs of a single number, or the writing of data files. Parsing fills a command record and
 * settles conflicts between options before any work starts, so the task runners can read their own
 * option without testing it again. Results go to the output stream, while errors and the transient
 * progress line go to the error stream. A search streams its pairs through a text buffer, relying
 * on their arrival in product order to count distinct numbers.
 */
#include "tools/vampgen/vampgen_cli.hpp"

#include <chrono>
#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>
#include <thread>

#include "tools/vampgen/data_files.hpp"
#include "tools/vampgen/fang_search.hpp"

namespace vampires::vampgen {
namespace {

// The digit and length limits are spelled out here as text, while Parse checks its own values, so
// a changed limit has to be edited in both places.
constexpr const char* kHelp =
    "Usage: vampgen --digits 2N [--count | --pair-count | --pairs | --numbers] [--candidates] [--threads N]\n"
    "       vampgen --fangs NUMBER [--candidates]\n"
    "       vampgen --data DIR [--threads N]\n"
    "\n"
    "Vampire numbers: 2N-digit products of two N-digit fangs a <= b whose 2N digits together\n"
    "rearrange the product's digits, the fangs not both ending in 0.\n"
    "\n"
    "  --digits 2N      search every 2N-digit vampire number (2N even, 4 to 16) and print:\n"
    "    --count          the count of numbers (the default)\n"
    "    --pair-count     the count of fang pairs\n"
    "    --pairs          every pair as \"product a b\", ordered by product, then a\n"
    "    --numbers        every number, in ascending order\n"
    "  --candidates     also take pairs whose fangs both end in 0\n"
    "                   (--digits 2N --pair-count --candidates counts the candidate pairs)\n"
    "  --threads N      search on N threads (default: all cores)\n"
    "  --fangs NUMBER   print every fang pair of NUMBER (up to 18 digits) as \"NUMBER = a x b\",\n"
    "                   or say that it has none\n"
    "  --data DIR       write the explorers' data files vamp6gph.dat, vamp8gph.dat, vamp10gh.txt\n"
    "                   and vab10000.txt into DIR\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be written, 2 on a usage error.\n";

enum class Output { kCount, kPairCount, kPairs, kNumbers };

// An empty optional means the option was not given. That matters for output: Parse must tell an
// explicit --count from the default to reject it without --digits, so the default is filled in
// only by RunSearch. Likewise threads stays 0 until RunVampgen picks a number.
struct Command {
  std::optional<int> digits;
  std::optional<std::uint64_t> fangsOf;
  std::optional<std::string> dataDir;
  std::optional<Output> output;
  bool candidates = false;
  int threads = 0;
  bool help = false;
  bool version = false;
};

// A usage error's message, or nullopt.
using Problem = std::optional<std::string>;

// The whole text must be digits: for "12x" the conversion stops at the x, so end falls short of
// the text's end and the text is refused. By then value may already hold 12, so callers must look
// at the returned problem before using it.
Problem ParseUnsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return "not a number";
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return "too large";
  if (ec != std::errc() || end != text.data() + text.size()) return "not a number";
  return std::nullopt;
}

// Reads the arguments from left to right and returns at the first problem. Checks that involve
// several options wait until after the loop, which makes the order of the options irrelevant to
// them. A repeated --digits, --fangs, --data or --threads overwrites the earlier value.
Problem Parse(std::span<const std::string> args, Command& command) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> inlineValue;
    // Splits at the first '=' only, so "--data=a=b" gives the option --data and the value "a=b".
    if (const auto eq = option.find('='); option.starts_with("--") && eq != std::string::npos) {
      inlineValue = option.substr(eq + 1);
      option.resize(eq);
    }
    // Taking the value from the next argument advances i, so this may be called only once per
    // option. That argument is consumed whatever it looks like: "--data --help" names a directory
    // called "--help".
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    // Repeating the same output option is accepted; only two different ones conflict.
    auto setOutput = [&](Output output) -> Problem {
      if (command.output && *command.output != output) return "give only one of --count, --pair-count, --pairs, --numbers";
      command.output = output;
      return std::nullopt;
    };
    const bool takesValue = option == "--digits" || option == "--fangs" || option == "--data" || option == "--threads";
    if (inlineValue && !takesValue) return "option " + option + " takes no value";

    if (option == "--help" || option == "-h") {
      command.help = true;
    } else if (option == "--version") {
      command.version = true;
    } else if (option == "--count") {
      if (auto p = setOutput(Output::kCount)) return p;
    } else if (option == "--pair-count") {
      if (auto p = setOutput(Output::kPairCount)) return p;
    } else if (option == "--pairs") {
      if (auto p = setOutput(Output::kPairs)) return p;
    } else if (option == "--numbers") {
      if (auto p = setOutput(Output::kNumbers)) return p;
    } else if (option == "--candidates") {
      command.candidates = true;
    } else if (takesValue) {
      const std::optional<std::string> text = value();
      if (!text) return "option " + option + " needs a value";
      std::uint64_t number = 0;
      if (option == "--data") {
        if (text->empty()) return "option --data needs a directory";
        command.dataDir = *text;
      } else if (option == "--digits") {
        const Problem p = ParseUnsigned(*text, number);
        // An odd count is refused because the search halves it to get the length of each fang.
        if (p || number < kMinDigits || number > kMaxDigits || number % 2 != 0) {
          return "the digit count must be even, from " + std::to_string(kMinDigits) + " to " +
                 std::to_string(kMaxDigits) + ": '" + *text + "'";
        }
        command.digits = static_cast<int>(number);
      } else if (option == "--fangs") {
        const Problem p = ParseUnsigned(*text, number);
        // With leading zeros refused, the text's length is the number's digit count, and 18 digits
        // stay below 10^18, well within 64 bits.
        if (p || number == 0 || text->size() > 18 || (*text)[0] == '0') {
          return "--fangs needs a positive whole number of up to 18 digits, without leading zeros: '" + *text + "'";
        }
        command.fangsOf = number;
      } else {  // --threads
        const Problem p = ParseUnsigned(*text, number);
        if (p || number < 1 || number > 1024) return "the thread count must be from 1 to 1024: '" + *text + "'";
        command.threads = static_cast<int>(number);
      }
    } else if (option.starts_with("-")) {
      return "unknown option '" + args[i] + "'";
    } else {
      return "unexpected argument '" + args[i] + "'";
    }
  }
  // Help and version need no task, so they skip the checks below; a malformed option has already
  // been reported by the loop.
  if (command.help || command.version) return std::nullopt;
  const int tasks = command.digits.has_value() + command.fangsOf.has_value() + command.dataDir.has_value();
  if (tasks == 0) return "nothing to do: give --digits, --fangs or --data";
  if (tasks > 1) return "give only one of --digits, --fangs and --data";
  if (command.output && !command.digits) return "--count, --pair-count, --pairs and --numbers go with --digits";
  if (command.candidates && command.dataDir) return "--candidates does not go with --data";
  return std::nullopt;
}

// "\r 42.7%  812.3 M candidate pairs/s" on a terminal, after the first second, at most 4 times a second.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled), start_(Clock::now()) {}
  ~ProgressLine() {
    // Returns to the line's start and erases to its end, so later output does not run into
    // leftover progress text. Nothing is written if no line was shown.
    if (shown_) err_ << "\r\x1b[K" << std::flush;
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // SearchFangPairs reports progress from the thread that called it, not from its workers, so the
  // members need no lock. The rate is the average since construction: 2,000,000,000 candidates
  // after 4 seconds shows as 500.0 M.
  void Update(std::uint64_t done, std::uint64_t total) {
    if (!enabled_) return;
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    if (seconds < 1.0 || now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    char line[96];
    // The closing erase sequence removes the tail of a longer previous line.
    std::snprintf(line, sizeof line, "\r%5.1f%%  %.1f M candidate pairs/s\x1b[K",
                  total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 0.0,
                  static_cast<double>(done) / seconds / 1e6);
    err_ << line << std::flush;
    shown_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};

void WriteNumber(std::string& buffer, std::uint64_t value) {
  // A 64-bit value has at most 20 decimal digits, so the conversion always fits and its error code
  // can be ignored.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buffer.append(digits, end);
}

int RunSearch(const Command& command, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  const Output output = command.output.value_or(Output::kCount);
  std::uint64_t numbers = 0, pairs = 0;
  // Pairs of one number arrive next to each other, even across runs, so comparing with the
  // previous product finds each new number. 125460 = 204 x 615 = 246 x 510 adds two to pairs but
  // one to numbers. Zero works as the start because no product is 0.
  std::uint64_t lastProduct = 0;
  std::string buffer;
  {
    // Declared in an inner block so that the progress line is erased before the final output
    // below.
    ProgressLine progress(err, errIsTerminal);
    SearchOptions options{.digits = *command.digits,
                          .withTrailingZeros = command.candidates,
                          .threads = command.threads,
                          .progress = [&](std::uint64_t done, std::uint64_t total) { progress.Update(done, total); }};
    SearchFangPairs(options, [&](std::span<const FangPair> run) {
      for (const FangPair& p : run) {
        const bool newNumber = p.product != lastProduct;
        lastProduct = p.product;
        ++pairs;
        numbers += newNumber;
        if (output == Output::kPairs) {
          WriteNumber(buffer, p.product);
          buffer += ' ';
          WriteNumber(buffer, p.first);
          buffer += ' ';
          WriteNumber(buffer, p.second);
          buffer += '\n';
        } else if (output == Output::kNumbers && newNumber) {
          WriteNumber(buffer, p.product);
          buffer += '\n';
        }
        // Writing out at about 64 KiB keeps memory small for long listings while avoiding a stream
        // call per number.
        if (buffer.size() > (1 << 16)) {
          out << buffer;
          buffer.clear();
        }
      }
    });
  }
  if (output == Output::kCount) WriteNumber(buffer, numbers), buffer += '\n';
  if (output == Output::kPairCount) WriteNumber(buffer, pairs), buffer += '\n';
  // Flushing before the stream is tested lets a late write error, such as a full disk, still reach
  // the exit status.
  out << buffer << std::flush;
  return out ? kExitOk : kExitFailure;
}

// A number without fang pairs is a valid answer, not an error, so it also exits with success.
int RunFangs(const Command& command, std::ostream& out) {
  const std::uint64_t number = *command.fangsOf;
  const auto pairs = FangsOf(number, command.candidates);
  if (pairs.empty()) {
    out << number << " has no fang pairs\n";
  }
  for (const FangPair& p : pairs) out << number << " = " << p.first << " x " << p.second << '\n';
  out << std::flush;
  return out ? kExitOk : kExitFailure;
}

}  // namespace

int RunVampgen(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  Command command;
  if (const Problem problem = Parse(args, command)) {
    err << "vampgen: " << *problem << "\nTry 'vampgen --help'.\n";
    return kExitUsage;
  }
  if (command.help) {
    out << kHelp;
    return kExitOk;
  }
  if (command.version) {
    out << "vampgen " << VAMPIRES_VERSION << '\n';
    return kExitOk;
  }
  // The library may report 0 when it cannot tell the number of cores, hence the minimum of 1.
  if (command.threads == 0) command.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (command.digits) return RunSearch(command, out, err, errIsTerminal);
  if (command.fangsOf) return RunFangs(command, out);
  // Parse has ensured exactly one task, so with the other two ruled out dataDir holds a value
  // here. An empty string from WriteDataFiles means success.
  if (std::string error = WriteDataFiles(*command.dataDir, command.threads); !error.empty()) {
    err << "vampgen: " << error << '\n';
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace vampires::vampgen
