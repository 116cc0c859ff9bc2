# vampires_add_program(NAME SOURCES... LIBS...): a program built into the run directory and installed.
function(vampires_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VAMPIRES_RUN_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The programs of cmake/programs.txt: VAMPIRES_PROGRAMS holds their names, VAMPIRES_PROGRAM_FOLDER_<name>
# the folder of each.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/programs.txt vampires_program_lines REGEX "^[^#]")
set(VAMPIRES_PROGRAMS "")
foreach(line ${vampires_program_lines})
  string(REGEX MATCHALL "[^ \t]+" fields "${line}")
  list(GET fields 0 program)
  list(GET fields 1 folder)
  list(APPEND VAMPIRES_PROGRAMS ${program})
  set(VAMPIRES_PROGRAM_FOLDER_${program} ${folder})
endforeach()

# vampires_add_folder_programs(FOLDER LIBS...): every program of cmake/programs.txt that runs FOLDER,
# each from its main_<name>.cpp, linked with LIBS.
function(vampires_add_folder_programs folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  foreach(program ${VAMPIRES_PROGRAMS})
    if(VAMPIRES_PROGRAM_FOLDER_${program} STREQUAL folder)
      vampires_add_program(${program} SOURCES main_${program}.cpp LIBS ${ARG_LIBS})
    endif()
  endforeach()
endfunction()

# vampires_layer_includes(TARGET SCOPE FOLDER): lets TARGET (and, with PUBLIC, its users) include the
# headers of the top-level FOLDER as "FOLDER/name.hpp", and nothing else of the tree. Each folder gets
# an include root of its own holding one link to it, so a header of a layer that a target does not
# link is not found at all: the build, not a convention, keeps the layers apart.
function(vampires_layer_includes target scope folder)
  set(root ${CMAKE_BINARY_DIR}/layer-includes/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
