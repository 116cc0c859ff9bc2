#pragma once
#include <string>

namespace vampires {

// The data folder of the installation this program runs from: the program's own folder, then the
// way from bin/ to share/vampires that the build fixed. Empty when the program cannot tell where
// it is (no /proc, as in a browser).
const std::string& InstalledDataDir();

// Where a data file bound to `name` is read from: `name` itself when the working directory holds
// it, so a folder of the user's own files wins; else the installed copy when there is one; else
// `name`, so that a failure names the file as the program knows it. An absolute name stays.
std::string FindDataFile(const std::string& name);

// For a data file found in neither place: one line that names the places looked in and how to run
// the program where its data is ("PROGRAM: ..."). Empty where the program cannot tell where it is
// installed (a browser), or for an absolute name, which was looked for nowhere else.
std::string MissingDataFileHint(const std::string& name);

}  // namespace vampires
