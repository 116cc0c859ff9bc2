# cmake -P cmake/ProgramNames.cmake prints the names of the programs of apps/programs.json, a blank
# apart, as the build reads them: the Makefile's list of what `make run P=...` starts.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ProgramRegistry.cmake)
vampires_read_programs(${CMAKE_CURRENT_LIST_DIR}/../apps/programs.json)
string(JOIN " " names ${VAMPIRES_PROGRAMS})
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${names}")
