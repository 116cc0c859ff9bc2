#pragma once
#include "common/console.hpp"
#include "frontends/scripted/scripted_frontend.hpp"

namespace vampires::fuzz {

// A console over a scripted front-end, for targets whose code draws or reads keys; with no keys
// given, a wait for a key ends the program with status 3.
struct FuzzConsole {
  explicit FuzzConsole(std::vector<ScriptedKey> keys = {}, bool keepScreens = false)
      : frontend(std::move(keys), ScriptedFrontend::Options{std::nullopt, keepScreens}),
        con(frontend) {}
  ScriptedFrontend frontend;
  Console con;
};

// The size of the read-ahead buffer of a text file, for targets that move their input across its
// edge: a number or a line end cut by a refill is where the in-place scans hand over.
inline constexpr std::size_t kTextFileBuffer = 64 * 1024;

}  // namespace vampires::fuzz
