/*
 * Turns the arguments into a Command, and a Command into the range and request a search runs with.
 * A single pass splits options from values, refuses unknown or repeated options and stores each
 * value once it has passed its own checks; rules between different tasks and files are checked
 * after the pass. The first problem found ends the work and its message becomes the error. The two
 * functions that build the range and the request depend on these checks and need a command that
 * holds digits or a range.
 */
#include "vampgen/cli/cli_options.hpp"

#include <charconv>
#include <set>

#include "vampgen/scan/fang_math.hpp"

namespace vampires::vampgen {
namespace {

// A usage error's message, or nullopt.
using Problem = std::optional<std::string>;

// Returns the problem, so a result that tests true means failure. The whole text must be digits:
// "12x" stops the conversion before the end and is refused, as are signs and blanks.
Problem ParseUnsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return "not a number";
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return "too large";
  if (ec != std::errc() || end != text.data() + text.size()) return "not a number";
  return std::nullopt;
}

// "A:B" as two unsigned numbers.
bool ParsePairOfNumbers(const std::string& text, char separator, std::uint64_t& first,
                        std::uint64_t& second) {
  const auto at = text.find(separator);
  if (at == std::string::npos) return false;
  // Splits at the first separator: "10:20" gives 10 and 20, "10:" fails on its empty second half,
  // and "1:2:3" fails because "2:3" is not a number.
  return !ParseUnsigned(text.substr(0, at), first) && !ParseUnsigned(text.substr(at + 1), second);
}

// SetValue treats whatever it does not name as --threads, so an option added here needs a branch
// of its own there.
const std::set<std::string> kValueOptions = {"--digits",     "--range",  "--shard",
                                             "--fangs",      "--data",   "--threads",
                                             "--checkpoint", "--output", "--kernel"};
// SetFlag ignores a name it does not know, so each flag added here needs a line there too.
const std::set<std::string> kFlagOptions = {"--help",       "-h",      "--version", "--count",
                                            "--pair-count", "--pairs", "--numbers", "--candidates",
                                            "--estimate",   "--mpi"};

std::string DigitsProblem(const std::string& text) {
  return "the digit count must be even, from " + std::to_string(kMinDigits) + " to " +
         std::to_string(kMaxDigits) + ": '" + text + "'";
}

Problem SetValue(const std::string& option, const std::string& text, Command& command) {
  std::uint64_t number = 0;
  if (option == "--data") {
    // An empty text can arrive as "--data=" or as an empty argument.
    if (text.empty()) return "option --data needs a directory";
    command.dataDir = text;
  } else if (option == "--checkpoint" || option == "--output") {
    if (text.empty()) return "option " + option + " needs a file name";
    (option == "--checkpoint" ? command.checkpoint : command.outputFile) = text;
  } else if (option == "--kernel") {
    command.kernel = text;
  } else if (option == "--digits") {
    // The parse comes first, so the number is compared only once it is valid. The bounds also make
    // the later cast to int lossless.
    if (ParseUnsigned(text, number) || number < kMinDigits || number > kMaxDigits ||
        number % 2 != 0) {
      return DigitsProblem(text);
    }
    command.digits = static_cast<int>(number);
  } else if (option == "--range") {
    ProductRange range;
    if (!ParsePairOfNumbers(text, ':', range.low, range.high)) {
      return "--range needs LOW:HIGH, two whole numbers: '" + text + "'";
    }
    if (range.high <= range.low) return "--range needs LOW below HIGH: '" + text + "'";
    // Later code dereferences DigitsOfRange of the stored range without asking, which holds
    // because a range without a single digit count is turned away here.
    if (!DigitsOfRange(range)) {
      return "--range needs products of one even digit count from " + std::to_string(kMinDigits) +
             " to " + std::to_string(kMaxDigits) + " (HIGH at most the next power of ten): '" +
             text + "'";
    }
    command.range = range;
  } else if (option == "--shard") {
    Shard shard;
    // K counts from 1: "1/8" and "8/8" pass, "0/8" and "9/8" do not.
    if (!ParsePairOfNumbers(text, '/', shard.index, shard.count) || shard.count == 0 ||
        shard.index == 0 || shard.index > shard.count || shard.count > 1000000) {
      return "--shard needs K/N with 1 <= K <= N <= 1000000: '" + text + "'";
    }
    command.shard = shard;
  } else if (option == "--fangs") {
    // An empty text has already failed in ParseUnsigned, so text[0] exists. The length is tested
    // on the text, as the number alone would not show leading zeros.
    if (ParseUnsigned(text, number) || number == 0 || text.size() > 18 || text[0] == '0') {
      return "--fangs needs a positive whole number of up to 18 digits, without leading zeros: '" +
             text + "'";
    }
    command.fangsOf = number;
  } else {  // --threads
    // 0 cannot be asked for, so in a Command it keeps its one meaning: no count was given.
    if (ParseUnsigned(text, number) || number < 1 || number > 1024) {
      return "the thread count must be from 1 to 1024: '" + text + "'";
    }
    command.threads = static_cast<int>(number);
  }
  return std::nullopt;
}

// The four output flags share one field, where a later one would overwrite an earlier; ParseInto
// refuses a second one before it gets here.
void SetFlag(const std::string& option, Command& command) {
  if (option == "--help" || option == "-h") command.help = true;
  if (option == "--version") command.version = true;
  if (option == "--count") command.output = Output::Count;
  if (option == "--pair-count") command.output = Output::PairCount;
  if (option == "--pairs") command.output = Output::Pairs;
  if (option == "--numbers") command.output = Output::Numbers;
  if (option == "--candidates") command.candidates = true;
  if (option == "--estimate") command.estimate = true;
  if (option == "--mpi") command.mpi = true;
}

// The rules between options, once all are read.
Problem CheckCombination(const Command& c) {
  const bool search = c.digits || c.range;
  // --digits and --range count as one task, since they may be given together. Each further bool
  // adds 1, so --digits with --fangs makes 2 and is refused.
  const int tasks = search + c.fangsOf.has_value() + c.dataDir.has_value();
  if (tasks == 0) return "nothing to do: give --digits, --range, --fangs or --data";
  if (tasks > 1) return "give only one of --digits (or --range), --fangs and --data";
  // Given together they must agree: --digits 8 with --range 100000:200000 is refused, as those
  // products have six digits.
  if (c.digits && c.range && *DigitsOfRange(*c.range) != *c.digits) {
    return "--range " + std::to_string(c.range->low) + ":" + std::to_string(c.range->high) +
           " holds products of " + std::to_string(*DigitsOfRange(*c.range)) + " digits, not " +
           std::to_string(*c.digits);
  }
  if (!search) {
    // Options that mean something only for a search, each with the start of its message; the first
    // one given is reported. --threads and --kernel are not listed and so pass with the other
    // tasks.
    const std::pair<bool, const char*> searchOnly[] = {
        {c.output.has_value(), "--count, --pair-count, --pairs and --numbers need"},
        {c.shard.has_value(), "--shard needs"},
        {c.checkpoint.has_value(), "--checkpoint needs"},
        {c.outputFile.has_value(), "--output needs"},
        {c.estimate, "--estimate needs"},
        {c.mpi, "--mpi needs"}};
    for (const auto& [given, what] : searchOnly) {
      if (given) return std::string(what) + " --digits or --range";
    }
  }
  if (c.candidates && c.dataDir) return "--candidates does not go with --data";
  if (c.estimate && (c.output || c.checkpoint || c.outputFile)) {
    return "--estimate prints only the expected time: it does not go with --count, --pair-count, "
           "--pairs, --numbers, "
           "--checkpoint or --output";
  }
  // False when no output option was given, which RequestOf turns into Count. Counts can resume
  // from the checkpoint's own figures; a listing needs its file.
  const bool listing = c.output == Output::Pairs || c.output == Output::Numbers;
  if (c.checkpoint && listing && !c.outputFile) {
    return "--checkpoint with --pairs or --numbers needs --output FILE, so that a resumed run can "
           "carry on the file";
  }
  if (c.checkpoint && c.outputFile && *c.checkpoint == *c.outputFile) {
    return "--checkpoint and --output need two different files";
  }
  return std::nullopt;
}

Problem ParseInto(std::span<const std::string> args, Command& command) {
  std::set<std::string> seen;
  const std::set<std::string> outputs = {"--count", "--pair-count", "--pairs", "--numbers"};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> inlineValue;
    // Splits at the first '=' only, so "--output=a=b" names the file "a=b". A present but empty
    // value stays distinct from a missing one.
    if (const auto eq = option.find('='); option.starts_with("--") && eq != std::string::npos) {
      inlineValue = option.substr(eq + 1);
      option.resize(eq);
    }
    const bool takesValue = kValueOptions.contains(option);
    if (!takesValue && !kFlagOptions.contains(option)) {
      if (option.starts_with("-")) return "unknown option '" + args[i] + "'";
      return "unexpected argument '" + args[i] + "'";
    }
    if (inlineValue && !takesValue) return "option " + option + " takes no value";
    // Both spellings share one name, so "-h --help" counts as a repeat.
    const std::string name = option == "-h" ? "--help" : option;
    if (!seen.insert(name).second) return "option " + name + " given twice";
    if (outputs.contains(name)) {
      for (const std::string& other : outputs) {
        // The name itself is already in the set, so it has to be left out of the comparison.
        if (other != name && seen.contains(other))
          return "give only one of --count, --pair-count, --pairs, --numbers";
      }
    }
    if (!takesValue) {
      SetFlag(option, command);
      continue;
    }
    if (!inlineValue && i + 1 >= args.size()) return "option " + option + " needs a value";
    // Taking the next argument also moves the loop past it. It is taken whatever it looks like:
    // "--output --pairs" writes to a file named "--pairs".
    const std::string text = inlineValue ? *inlineValue : args[++i];
    if (Problem p = SetValue(option, text, command)) return p;
  }
  // Without this, --help alone would be answered with "nothing to do". Mistakes in single options
  // are still reported before it.
  if (command.help || command.version) return std::nullopt;
  return CheckCombination(command);
}

}  // namespace

Result<Command> ParseCommandLine(std::span<const std::string> args) {
  Command command;
  if (const Problem problem = ParseInto(args, command)) return Error{*problem};
  return command;
}

ProductRange SearchRangeOf(const Command& command) {
  // Needs digits or a range to be set. With both, ParseCommandLine has made sure that they agree.
  const int digits = command.digits ? *command.digits : *DigitsOfRange(*command.range);
  const ProductRange range = command.range.value_or(WholeDigitRange(digits));
  if (!command.shard) return range;
  // The shard is written from 1 but passed on from 0, so "1/4" asks for index 0 of 4.
  return ShardOf(digits, range, command.shard->index - 1, command.shard->count);
}

SearchRequest RequestOf(const Command& command, ScanKernel kernel) {
  // The range has its shard already applied. The thread count is copied as it stands, so the
  // caller must have replaced 0 with a real count. Designated initializers have to follow the
  // order in which SearchRequest declares its fields.
  return {.digits = command.digits ? *command.digits : *DigitsOfRange(*command.range),
          .range = SearchRangeOf(command),
          .output = command.output.value_or(Output::Count),
          .candidates = command.candidates,
          .threads = command.threads,
          .kernel = kernel,
          .checkpoint = command.checkpoint,
          .outputFile = command.outputFile};
}

}  // namespace vampires::vampgen
