#pragma once

namespace vampires::vampgen {

// Exit statuses of the tool.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailure =
    1;  // the work could not be done (a file could not be written)
inline constexpr int kStatusUsage = 2;
inline constexpr int kStatusInterrupted =
    130;  // stopped by SIGINT or SIGTERM, the checkpoint written

}  // namespace vampires::vampgen
