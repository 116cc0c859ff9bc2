#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "common/data_file_names.hpp"

namespace vampires::testing {

// What apps/programs.json names, as the build hands it to the tests: the names of programs and
// tools as words of a compile definition, the data files as the programs' own header has them.
inline std::vector<std::string> WordsOf(const char* text) {
  std::istringstream words(text);
  std::vector<std::string> list;
  for (std::string word; words >> word;) list.push_back(word);
  return list;
}

// The suite's programs.
inline std::vector<std::string> ProgramNames() { return WordsOf(VAMPIRES_PROGRAMS); }

// The programs and the tools (vampgen): every command the suite installs.
inline std::vector<std::string> CommandNames() {
  std::vector<std::string> names = ProgramNames();
  for (const std::string& tool : WordsOf(VAMPIRES_TOOLS)) names.push_back(tool);
  return names;
}

// The data files the programs read, which vampgen writes.
inline std::vector<std::string> DataFileNames() {
  return {std::begin(kDataFiles), std::end(kDataFiles)};
}

}  // namespace vampires::testing
