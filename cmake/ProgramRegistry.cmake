# The programs of apps/programs.json, for the native and the web build alike.
#
# vampires_read_programs(FILE) sets, in the caller's scope:
#   VAMPIRES_PROGRAMS                    the names, in the file's order
#   VAMPIRES_PROGRAM_DATA_FILES          every data file some program reads, each once
#   VAMPIRES_PROGRAM_<name>_LIBRARY      the target of its code
#   VAMPIRES_PROGRAM_<name>_MAN_SUMMARY  its man page's NAME line
#   VAMPIRES_PROGRAM_<name>_DATA_FILES   the data files it reads
#   VAMPIRES_TOOLS, VAMPIRES_TOOL_<name>_MAN_SUMMARY   the same for the tools (vampgen)
#   VAMPIRES_PROGRAMS_JSON               the file's text
# and makes CMake configure again when the file changes.
macro(vampires_read_programs file)
  file(READ ${file} VAMPIRES_PROGRAMS_JSON)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(VAMPIRES_PROGRAM_DATA_FILES "")
  _vampires_json_names(VAMPIRES_PROGRAMS programs)
  foreach(_name ${VAMPIRES_PROGRAMS})
    list(FIND VAMPIRES_PROGRAMS ${_name} _i)
    string(JSON VAMPIRES_PROGRAM_${_name}_LIBRARY GET "${VAMPIRES_PROGRAMS_JSON}" programs ${_i}
           library)
    string(JSON VAMPIRES_PROGRAM_${_name}_MAN_SUMMARY GET "${VAMPIRES_PROGRAMS_JSON}" programs
           ${_i} manSummary)
    _vampires_json_strings(VAMPIRES_PROGRAM_${_name}_DATA_FILES programs ${_i} dataFiles)
    list(APPEND VAMPIRES_PROGRAM_DATA_FILES ${VAMPIRES_PROGRAM_${_name}_DATA_FILES})
  endforeach()
  list(REMOVE_DUPLICATES VAMPIRES_PROGRAM_DATA_FILES)
  _vampires_json_names(VAMPIRES_TOOLS tools)
  foreach(_name ${VAMPIRES_TOOLS})
    list(FIND VAMPIRES_TOOLS ${_name} _i)
    string(JSON VAMPIRES_TOOL_${_name}_MAN_SUMMARY GET "${VAMPIRES_PROGRAMS_JSON}" tools ${_i}
           manSummary)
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
