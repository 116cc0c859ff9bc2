# vampires_add_program(NAME SOURCES... LIBS...): a program built into the run directory and installed.
function(vampires_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VAMPIRES_RUN_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()
