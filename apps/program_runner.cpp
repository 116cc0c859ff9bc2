#include "apps/program_runner.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include "common/data_file_lookup.hpp"
#include "common/exit_status.hpp"
#include "common/result.hpp"
#include "common/standard_output.hpp"
#include "frontends/pace/pace.hpp"
#include "frontends/pace/paced_frontend.hpp"
#include "frontends/scripted/key_script.hpp"
#include "frontends/scripted/scripted_frontend.hpp"
#include "frontends/terminal/terminal_environment.hpp"
#include "frontends/terminal/terminal_frontend.hpp"

#ifndef VAMPIRES_VERSION
#define VAMPIRES_VERSION "0"
#endif

namespace vampires {

namespace {

void PrintHelp(const ProgramInfo& info) {
  std::cout << "Usage: " << info.name
            << " [--pace full|X] [--contrast high] [--keys SCRIPT [--screens DIR]]\n"
            << info.summary << "\n\n"
            << "It needs a terminal of at least 80 x 25 characters: in a smaller one it says how\n"
               "to get that size, and waits.";
  if (info.plots) {
    std::cout << "\nIts plots show as sixel graphics where the terminal has them (xterm started\n"
                 "as 'xterm -ti vt340', mlterm), as kitty graphics in kitty, and as coloured\n"
                 "braille characters elsewhere.";
  }
  std::cout << "\n\n";
  if (!info.dataFiles.empty()) {
    const std::string& installed = InstalledDataDir();
    std::cout << "Data files: " << info.dataFiles << ", each read from the working directory\n"
              << "when it is there, else from the data folder of this installation:\n"
              << "  " << (installed.empty() ? "(unknown)" : installed);
    // A program started from its build folder has no installation beside it: say so.
    std::error_code ec;
    if (!installed.empty() && !std::filesystem::is_directory(installed, ec))
      std::cout << " (not there: this program is not installed)";
    std::cout << "\n\n";
  }
  std::cout << "Keys:\n"
            << info.keys << "\n"
            << "Options:\n"
               "  --keys SCRIPT   run without a terminal, typing the keys of SCRIPT: printable\n"
               "                  characters stand for themselves; <Esc> <Enter> <BS> <Tab> <Up>\n"
               "                  <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>\n"
               "                  <F1>..<F10> <Ctrl-A>..<Ctrl-Z> <Break> <lt> name the others;\n"
               "                  <after N> types the next key once N keyboard polls found none.\n"
               "                  Ends with status 3 when the program waits and no key is left.\n"
               "  --screens DIR   with --keys: write the screen each time the program waits for\n"
               "                  a key, and at the end, as DIR/0001.txt (or .png in graphics);\n"
               "                  a screen that cannot be written ends the run with status 74\n"
               "  --pace full|X   how fast the program runs: at a pace a person can follow\n"
               "                  by default, as fast as the machine goes with 'full', X times\n"
               "                  the default with a number (2 twice as fast, 0.5 half).\n"
               "                  VAMPIRES_PACE does the same; --keys runs go at full pace\n"
               "                  unless --pace is given\n"
               "  --contrast standard|high\n"
               "                  high: every pair of colours of less than 4.5:1 (the menus'\n"
               "                  hot letters, white on light grey) is given 7:1 or more, for\n"
               "                  projectors. VAMPIRES_CONTRAST does the same\n"
               "  --help          show this text\n"
               "  --version       show the version\n\n"
               "Exit status: 0 after the credits screen (or q or Esc at the message of a\n"
               "terminal smaller than 80 x 25), 255 on Ctrl-Break (Ctrl-C), the error\n"
               "code after a run-time error, 1 without a terminal (or when it is lost, or this\n"
               "text cannot be written), 2 on a usage error, 3 when a key script runs out, 74\n"
               "when a screen cannot be written to the --screens folder.\n\n"
               "Environment: VAMPIRES_PACE as --pace, VAMPIRES_CONTRAST as --contrast;\n"
               "NO_COLOR (set and not empty) shows the screen without colour: bold, underline\n"
               "and reverse set off what colours did, the plots come in one colour;\n"
               "VAMPIRES_COLOURS=16|256|24bit (which wins over NO_COLOR) and\n"
               "VAMPIRES_GRAPHICS=sixel|kitty|braille choose what the terminal is sent.\n";
}

// What --help and --version print must reach standard output: a full disk or a closed pipe is
// said on standard error, with a failure status.
int Flushed(const ProgramInfo& info) {
  return FlushStandardOutput(std::cout, std::cerr, info.name);
}

int UsageError(const ProgramInfo& info, const std::string& message) {
  std::cerr << info.name << ": " << message << "\n"
            << "Try '" << info.name << " --help' for more information.\n";
  return kStatusUsage;
}

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> keys;
  std::optional<std::filesystem::path> screensDir;
  std::optional<Pace> pace;
  std::optional<Contrast> contrast;
};

Result<CommandLine> ReadCommandLine(int argc, char** argv) {
  CommandLine command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      command.help = true;
      return command;  // whatever follows
    }
    if (arg == "--version") {
      command.version = true;
      return command;
    }
    if (arg == "--pace" || arg.starts_with("--pace=")) {
      if (arg == "--pace" && i + 1 >= argc) return Error{"--pace needs a value"};
      const std::string_view value = arg == "--pace" ? argv[++i] : arg.substr(7);
      command.pace = ParsePace(value);
      if (!command.pace)
        return Error{"--pace must be " + std::string(kPaceValues) + ", not '" + std::string(value) +
                     "'"};
      continue;
    }
    if (arg == "--contrast" || arg.starts_with("--contrast=")) {
      if (arg == "--contrast" && i + 1 >= argc) return Error{"--contrast needs a value"};
      const std::string_view value = arg == "--contrast" ? argv[++i] : arg.substr(11);
      command.contrast = ParseContrast(value);
      if (!command.contrast)
        return Error{"--contrast must be " + std::string(kContrastValues) + ", not '" +
                     std::string(value) + "'"};
      continue;
    }
    if (arg == "--keys" || arg == "--screens") {
      if (i + 1 >= argc) return Error{std::string(arg) + " needs a value"};
      if (arg == "--keys") command.keys = argv[++i];
      else command.screensDir = argv[++i];
      continue;
    }
    if (arg.starts_with("--keys=")) {
      command.keys = std::string(arg.substr(7));
      continue;
    }
    if (arg.starts_with("--screens=")) {
      command.screensDir = std::string(arg.substr(10));
      continue;
    }
    return Error{"unknown argument '" + std::string(arg) + "'"};
  }
  if (command.screensDir && !command.keys) return Error{"--screens works only with --keys"};
  return command;
}

// The front-end a run goes through, and what the runner asks of it afterwards.
struct ChosenFrontend {
  std::unique_ptr<Frontend> frontend;
  const ScriptedFrontend* scripted = nullptr;  // set for --keys runs
};

// Why no front-end could be made: a usage error, or no terminal to run on.
struct FrontendRefusal {
  int status;
  std::string message;
};

// --keys: the scripted front-end, held to a pace only when --pace asks for one, so that scripted
// runs stay quick and repeatable.
std::variant<ChosenFrontend, FrontendRefusal> MakeScriptedFrontend(const CommandLine& command,
                                                                   const ProgramInfo& info) {
  Result<std::vector<ScriptedKey>> script = ParseKeyScript(*command.keys);
  if (!script) return FrontendRefusal{kStatusUsage, script.error()};
  if (command.screensDir) {
    std::error_code ec;
    std::filesystem::create_directories(*command.screensDir, ec);
    if (ec)
      return FrontendRefusal{kStatusUsage,
                             "--screens " + command.screensDir->string() + ": " + ec.message()};
  }
  auto scripted = std::make_unique<ScriptedFrontend>(
      std::move(*script), ScriptedFrontend::Options{command.screensDir, false});
  ChosenFrontend chosen{nullptr, scripted.get()};
  chosen.frontend = std::move(scripted);
  if (command.pace && !command.pace->full)
    chosen.frontend = std::make_unique<PacedFrontend>(
        std::move(chosen.frontend), command.pace->PollsPerSecond(info.pollsPerSecond));
  return chosen;
}

std::variant<ChosenFrontend, FrontendRefusal> MakeTerminal(const CommandLine& command,
                                                           const TerminalEnvironment& environment,
                                                           const ProgramInfo& info) {
  if (!environment.cursorAddressing)
    return FrontendRefusal{kStatusNoTerminal, NoCursorAddressingMessage(std::getenv("TERM"))};
  TerminalOptions options;
  options.colours = environment.colours;
  options.contrast = command.contrast.value_or(environment.contrast.value_or(Contrast::Standard));
  options.graphics = environment.graphics;
  options.pollsPerSecond =
      command.pace.value_or(environment.pace.value_or(Pace{})).PollsPerSecond(info.pollsPerSecond);
  Result<std::unique_ptr<Frontend>> terminal =
      MakeTerminalFrontend(STDIN_FILENO, STDOUT_FILENO, options);
  if (!terminal) return FrontendRefusal{kStatusNoTerminal, terminal.error()};
  return ChosenFrontend{std::move(*terminal), nullptr};
}

// Runs the program to its end on `chosen` and gives the terminal back before anything goes to
// standard error.
int Run(ChosenFrontend chosen, const ProgramInfo& info, const ProgramBody& body) {
  RunOutcome outcome;
  try {
    outcome = RunOnFrontend(*chosen.frontend, body);
  } catch (const std::exception& e) {
    chosen.frontend.reset();
    std::cerr << info.name << ": internal error: " << e.what() << "\n";
    return kStatusInternalError;
  }
  // The last screen, written as the program ended, counts as much as every other.
  const bool screenLost = chosen.scripted != nullptr && chosen.scripted->screenLost();
  chosen.frontend.reset();
  if (!outcome.message.empty()) std::cerr << outcome.message << "\n";
  return screenLost ? kStatusScreenNotWritten : outcome.status;
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body) {
  const Result<CommandLine> command = ReadCommandLine(argc, argv);
  if (!command) return UsageError(info, command.error());
  if (command->help) {
    errno = 0;
    PrintHelp(info);
    return Flushed(info);
  }
  if (command->version) {
    errno = 0;
    std::cout << info.name << " " << VAMPIRES_VERSION << "\n";
    return Flushed(info);
  }
  const Result<TerminalEnvironment> environment =
      ReadTerminalEnvironment([](const char* name) { return std::getenv(name); });
  if (!environment) return UsageError(info, environment.error());

  std::variant<ChosenFrontend, FrontendRefusal> made =
      command->keys ? MakeScriptedFrontend(*command, info)
                    : MakeTerminal(*command, *environment, info);
  if (auto* refusal = std::get_if<FrontendRefusal>(&made)) {
    if (refusal->status == kStatusUsage) return UsageError(info, refusal->message);
    std::cerr << info.name << ": " << refusal->message << "\n";
    return refusal->status;
  }
  return Run(std::move(std::get<ChosenFrontend>(made)), info, body);
}

}  // namespace vampires
