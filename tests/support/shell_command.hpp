#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace vampires::testing {

// `text` as one word of a POSIX shell command line, whatever it holds.
std::string Quote(const std::string& text);

// Runs `command` with /bin/sh and returns its standard output (add " 2>&1" for its errors too);
// `status`, when given, receives its exit status (-1 when it did not exit normally).
std::string Shell(const std::string& command, int* status = nullptr);

// True when `tool` is a command the shell finds.
bool OnPath(const std::string& tool);

// Asks `condition` every `step` until it holds (true) or `limit` has passed (false). For tests
// that watch another process, which has no way to tell them it is done.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(20),
             std::chrono::milliseconds step = std::chrono::milliseconds(20));

}  // namespace vampires::testing
