# The programs of apps/programs.json, for the native and the web build alike.
#
# This file is the one reader of the registry: everything else of the build, and the tests, take
# what it sets or the files it writes.
#
# vampires_read_programs(FILE) sets, in the caller's scope:
#   VAMPIRES_PROGRAMS                    the names, in the file's order
#   VAMPIRES_DATA_FILES                  the data files of the table, in its order
#   VAMPIRES_DATA_FILE_<file>_CONSTANT   the C++ constant naming it, VAMPIRES_DATA_FILE_<file>_HOLDS
#                                        what it holds
#   VAMPIRES_PROGRAM_DATA_FILES          every data file some program reads, each once
#   VAMPIRES_PROGRAM_<name>_LIBRARY      the target of its code
#   VAMPIRES_PROGRAM_<name>_MAN_SUMMARY  its man page's NAME line
#   VAMPIRES_PROGRAM_<name>_DESCRIPTION  what it does, in a sentence or two; _WEB_NOTE what the
#                                        landing page adds (may be empty)
#   VAMPIRES_PROGRAM_<name>_DATA_FILES   the data files it reads
#   VAMPIRES_TOOLS, VAMPIRES_TOOL_<name>_MAN_SUMMARY, _DESCRIPTION   the same for the tools
#   VAMPIRES_TOOL_<name>_FEWEST_DIGITS, _MOST_DIGITS   the digit lengths a tool searches
#   VAMPIRES_PROGRAMS_JSON               the file's text
# and makes CMake configure again when the file changes.
macro(vampires_read_programs file)
  file(READ ${file} VAMPIRES_PROGRAMS_JSON)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endif()
  _vampires_json_names(VAMPIRES_DATA_FILES dataFiles)
  foreach(_file ${VAMPIRES_DATA_FILES})
    list(FIND VAMPIRES_DATA_FILES ${_file} _i)
    string(JSON VAMPIRES_DATA_FILE_${_file}_CONSTANT GET "${VAMPIRES_PROGRAMS_JSON}" dataFiles
           ${_i} constant)
    string(JSON VAMPIRES_DATA_FILE_${_file}_HOLDS GET "${VAMPIRES_PROGRAMS_JSON}" dataFiles ${_i}
           holds)
  endforeach()
  set(VAMPIRES_PROGRAM_DATA_FILES "")
  _vampires_json_names(VAMPIRES_PROGRAMS programs)
  foreach(_name ${VAMPIRES_PROGRAMS})
    list(FIND VAMPIRES_PROGRAMS ${_name} _i)
    string(JSON VAMPIRES_PROGRAM_${_name}_LIBRARY GET "${VAMPIRES_PROGRAMS_JSON}" programs ${_i}
           library)
    string(JSON VAMPIRES_PROGRAM_${_name}_MAN_SUMMARY GET "${VAMPIRES_PROGRAMS_JSON}" programs
           ${_i} manSummary)
    string(JSON VAMPIRES_PROGRAM_${_name}_DESCRIPTION GET "${VAMPIRES_PROGRAMS_JSON}" programs
           ${_i} description)
    string(JSON VAMPIRES_PROGRAM_${_name}_WEB_NOTE ERROR_VARIABLE _none GET
           "${VAMPIRES_PROGRAMS_JSON}" programs ${_i} webNote)
    if(_none)
      set(VAMPIRES_PROGRAM_${_name}_WEB_NOTE "")
    endif()
    _vampires_json_strings(VAMPIRES_PROGRAM_${_name}_DATA_FILES programs ${_i} dataFiles)
    foreach(_file ${VAMPIRES_PROGRAM_${_name}_DATA_FILES})
      if(NOT _file IN_LIST VAMPIRES_DATA_FILES)
        message(FATAL_ERROR "${file}: ${_name} reads ${_file}, which the data files' table lacks")
      endif()
    endforeach()
    list(APPEND VAMPIRES_PROGRAM_DATA_FILES ${VAMPIRES_PROGRAM_${_name}_DATA_FILES})
  endforeach()
  list(REMOVE_DUPLICATES VAMPIRES_PROGRAM_DATA_FILES)
  _vampires_json_names(VAMPIRES_TOOLS tools)
  foreach(_name ${VAMPIRES_TOOLS})
    list(FIND VAMPIRES_TOOLS ${_name} _i)
    foreach(_field manSummary:MAN_SUMMARY fewestDigits:FEWEST_DIGITS mostDigits:MOST_DIGITS
                   description:DESCRIPTION)
      string(REPLACE ":" ";" _field "${_field}")
      list(GET _field 0 _key)
      list(GET _field 1 _variable)
      string(JSON VAMPIRES_TOOL_${_name}_${_variable} GET "${VAMPIRES_PROGRAMS_JSON}" tools ${_i}
             ${_key})
    endforeach()
    # "@DIGITS@" in a description: the lengths the tool searches ("4 to 18").
    string(REPLACE "@DIGITS@"
           "${VAMPIRES_TOOL_${_name}_FEWEST_DIGITS} to ${VAMPIRES_TOOL_${_name}_MOST_DIGITS}"
           VAMPIRES_TOOL_${_name}_DESCRIPTION "${VAMPIRES_TOOL_${_name}_DESCRIPTION}")
  endforeach()
endmacro()

# _vampires_json_names(VAR ARRAY): the "name" of each entry of the top-level ARRAY, as a list.
macro(_vampires_json_names var array)
  set(${var} "")
  string(JSON _count LENGTH "${VAMPIRES_PROGRAMS_JSON}" ${array})
  math(EXPR _last "${_count} - 1")
  foreach(_k RANGE ${_last})
    string(JSON _entryName GET "${VAMPIRES_PROGRAMS_JSON}" ${array} ${_k} name)
    list(APPEND ${var} ${_entryName})
  endforeach()
endmacro()

# _vampires_json_strings(VAR PATH...): the JSON array of strings at PATH as a CMake list.
macro(_vampires_json_strings var)
  set(${var} "")
  string(JSON _n LENGTH "${VAMPIRES_PROGRAMS_JSON}" ${ARGN})
  if(_n GREATER 0)
    math(EXPR _lastString "${_n} - 1")
    foreach(_j RANGE ${_lastString})
      string(JSON _s GET "${VAMPIRES_PROGRAMS_JSON}" ${ARGN} ${_j})
      list(APPEND ${var} "${_s}")
    endforeach()
  endif()
endmacro()

# _vampires_cxx_string(OUT TEXT): TEXT as the inside of a C++ string literal.
function(_vampires_cxx_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# vampires_write_program_registry(OUT): the C++ table of apps/program_registry.hpp.
function(vampires_write_program_registry out)
  set(headers "")
  set(entries "")
  foreach(name ${VAMPIRES_PROGRAMS})
    list(FIND VAMPIRES_PROGRAMS ${name} i)
    string(JSON header GET "${VAMPIRES_PROGRAMS_JSON}" programs ${i} header)
    string(JSON entry GET "${VAMPIRES_PROGRAMS_JSON}" programs ${i} entry)
    string(JSON polls GET "${VAMPIRES_PROGRAMS_JSON}" programs ${i} pollsPerSecond)
    string(JSON plots GET "${VAMPIRES_PROGRAMS_JSON}" programs ${i} plots)
    if(plots)
      set(plots true)
    else()
      set(plots false)
    endif()
    string(JSON paceNote GET "${VAMPIRES_PROGRAMS_JSON}" programs ${i} paceNote)
    list(APPEND headers "#include \"${header}\"")
    _vampires_json_strings(help programs ${i} help)
    _vampires_json_strings(keys programs ${i} helpKeys)
    set(summary "")
    foreach(line IN LISTS help)
      _vampires_cxx_string(line "${line}")
      if(NOT summary STREQUAL "")
        string(APPEND summary "\\n\"\n         \"")
      endif()
      string(APPEND summary "${line}")
    endforeach()
    set(keyText "")
    foreach(line IN LISTS keys)
      _vampires_cxx_string(line "${line}")
      string(APPEND keyText "\n         \"${line}\\n\"")
    endforeach()
    string(JOIN " and " dataText ${VAMPIRES_PROGRAM_${name}_DATA_FILES})
    string(APPEND entries
      "    {{\"${name}\",\n"
      "      \"${summary}\",${keyText},\n"
      "      \"${dataText}\",\n"
      "      ${plots},\n"
      "      ${polls}},  // polls a second: ${paceNote}\n"
      "     ${entry}},\n")
  endforeach()
  list(REMOVE_DUPLICATES headers)
  list(SORT headers)
  string(JOIN "\n" headerText ${headers})
  file(CONFIGURE OUTPUT ${out} CONTENT [=[
// Written by the build from apps/programs.json: edit that file, not this one.
#include "apps/program_registry.hpp"

@headerText@

namespace vampires {
namespace {

const RegisteredProgram kPrograms[] = {
@entries@};

}  // namespace

std::span<const RegisteredProgram> Programs() { return kPrograms; }

const RegisteredProgram* FindProgram(std::string_view name) {
  for (const RegisteredProgram& program : kPrograms) {
    if (program.info.name == name) return &program;
  }
  return nullptr;
}

}  // namespace vampires
]=] @ONLY)
endfunction()

# vampires_write_programs_js(OUT): the web site's table of the programs (web/site/js/programs.js
# imports it): name, summary, data files and on-screen keys, as the JSON file has them.
function(vampires_write_programs_js out)
  string(JSON programs GET "${VAMPIRES_PROGRAMS_JSON}" programs)
  file(CONFIGURE OUTPUT ${out} CONTENT [=[
// Written by the build from apps/programs.json: edit that file, not this one.
export const PROGRAM_LIST = @programs@;
]=] @ONLY)
endfunction()

# vampires_data_file_names(TARGET): the header common/data_file_names.hpp, written into an include
# root of the build tree that TARGET (the common layer) offers its users: the constant of each data
# file's name, and the list of them all in the table's order.
function(vampires_data_file_names target)
  set(root ${CMAKE_BINARY_DIR}/registry-includes)
  set(constants "")
  set(list "")
  foreach(file ${VAMPIRES_DATA_FILES})
    _vampires_cxx_string(holds "${VAMPIRES_DATA_FILE_${file}_HOLDS}")
    string(APPEND constants "// ${holds}\n"
           "inline constexpr char ${VAMPIRES_DATA_FILE_${file}_CONSTANT}[] = \"${file}\";\n")
    string(APPEND list "    ${VAMPIRES_DATA_FILE_${file}_CONSTANT},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${root}/common/data_file_names.hpp CONTENT [=[
#pragma once
// Written by the build from apps/programs.json: edit that file, not this one.
// The names of the explorers' data files, as the programs open them and vampgen writes them.

namespace vampires {

@constants@
// Every data file, in the order vampgen writes them.
inline constexpr const char* kDataFiles[] = {
@list@};

}  // namespace vampires
]=] @ONLY)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# vampires_tool_digits(TARGET TOOL): the header vampgen/cli/digit_lengths.hpp in an include root of
# the build tree that TARGET offers its users: the digit lengths the registry says TOOL searches.
function(vampires_tool_digits target tool)
  set(root ${CMAKE_BINARY_DIR}/registry-includes-${tool})
  set(fewest ${VAMPIRES_TOOL_${tool}_FEWEST_DIGITS})
  set(most ${VAMPIRES_TOOL_${tool}_MOST_DIGITS})
  file(CONFIGURE OUTPUT ${root}/vampgen/cli/digit_lengths.hpp CONTENT [=[
#pragma once
// Written by the build from apps/programs.json: edit that file, not this one.

namespace vampires::vampgen {

// The digit lengths vampgen searches, as its help and the package's description state them.
inline constexpr int kFewestDigitsStated = @fewest@;
inline constexpr int kMostDigitsStated = @most@;

}  // namespace vampires::vampgen
]=] @ONLY)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# _vampires_html(OUT TEXT): TEXT as HTML text.
function(_vampires_html out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# _vampires_key_rows(OUT INDEX): the rows of a table of the keys of program INDEX, from its
# helpKeys: "  KEY   what it does", continued on lines indented deeper.
function(_vampires_key_rows out index)
  _vampires_json_strings(lines programs ${index} helpKeys)
  set(rows "")
  set(key "")
  set(does "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^      +(.*)$")
      string(APPEND does " ${CMAKE_MATCH_1}")
      continue()
    endif()
    if(NOT key STREQUAL "")
      _vampires_html(does "${does}")
      string(APPEND rows "<tr><td>${key}</td><td>${does}</td></tr>\n")
    endif()
    string(STRIP "${line}" line)
    string(FIND "${line}" "  " gap)
    string(SUBSTRING "${line}" 0 ${gap} key)
    string(SUBSTRING "${line}" ${gap} -1 does)
    string(STRIP "${does}" does)
    _vampires_html(key "${key}")
    string(REPLACE " or " "</kbd> or <kbd>" key "<kbd>${key}</kbd>")
  endforeach()
  if(NOT key STREQUAL "")
    _vampires_html(does "${does}")
    string(APPEND rows "<tr><td>${key}</td><td>${does}</td></tr>\n")
  endif()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# vampires_write_landing_page(TEMPLATE OUT): the site's landing page, TEMPLATE with the programs
# put in: @PROGRAM_ARTICLES@ becomes a link to each with its description, @KEY_TABLES@ a table of
# each one's keys as its --help lists them.
function(vampires_write_landing_page template out)
  set(PROGRAM_ARTICLES "")
  set(KEY_TABLES "")
  foreach(name ${VAMPIRES_PROGRAMS})
    list(FIND VAMPIRES_PROGRAMS ${name} i)
    _vampires_html(description
                   "${VAMPIRES_PROGRAM_${name}_DESCRIPTION} ${VAMPIRES_PROGRAM_${name}_WEB_NOTE}")
    string(STRIP "${description}" description)
    string(APPEND PROGRAM_ARTICLES
           "  <article>\n"
           "    <h2><a href=\"run.html?program=${name}\">${name}</a></h2>\n"
           "    <p>${description}</p>\n"
           "  </article>\n")
    _vampires_key_rows(rows ${i})
    string(APPEND KEY_TABLES "<h3>${name}</h3>\n<table>\n<tr><th>key</th><th>does</th></tr>\n"
           "${rows}</table>\n\n")
  endforeach()
  configure_file(${template} ${out} @ONLY)
endfunction()
