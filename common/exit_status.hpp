#pragma once

namespace vampires {

// The exit statuses of the programs and of vampgen, in one place. A run-time error ends the program
// with its error code instead (see RuntimeError), a signal that ends it with 128 + the signal.
inline constexpr int kStatusOk = 0;                 // after the credits screen, or q or Esc
                                                    // at the too-small terminal's message
inline constexpr int kStatusNoTerminal = 1;         // standard input or output is not a terminal
inline constexpr int kStatusTerminalLost = 1;       // the terminal went away under the program
inline constexpr int kStatusInternalError = 1;      // a fault of the program itself
inline constexpr int kStatusOutputFailed = 1;       // --help or --version could not be written
inline constexpr int kStatusGraphicsNotOpen = 1;    // drawing before graphics mode was entered
inline constexpr int kStatusUsage = 2;              // a bad command line
inline constexpr int kStatusKeysRanOut = 3;         // a key script ended while the program waited
inline constexpr int kStatusScreenNotWritten = 74;  // --screens: a screen could not be written
                                                    // (EX_IOERR of sysexits.h)
inline constexpr int kStatusBreak = 255;            // Ctrl-Break (Ctrl-C)

// vampgen's own.
inline constexpr int kStatusFailure = 1;        // the work could not be done (a file not written)
inline constexpr int kStatusInterrupted = 130;  // stopped by SIGINT or SIGTERM, checkpoint written

}  // namespace vampires
