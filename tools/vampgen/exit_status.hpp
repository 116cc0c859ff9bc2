#pragma once

namespace vampires::vampgen {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the work could not be done (a file could not be written)
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted =
    130;  // stopped by SIGINT or SIGTERM, the checkpoint written

}  // namespace vampires::vampgen
