#pragma once
#include "common/console.hpp"
#include "common/text_file.hpp"

namespace vampires {

// The D entry of explore10: pages through kTenDigitListingFile, 42 numbered lines a screen in two
// columns, until Esc or the end of the file.
class TenDigitListing {
 public:
  // Binds the listing file to its name once; nothing is opened until the listing runs.
  explicit TenDigitListing(Console& con);

  // One whole listing, from the first line of the file; returns to the shell.
  void ListTenDigitNumbers();
  // The shell's entry call.
  void Run(Console&) { ListTenDigitNumbers(); }

 private:
  Console& con_;
  TextFile listFile_;
};

}  // namespace vampires
