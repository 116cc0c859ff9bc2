# vampires_add_program(NAME SOURCES... LIBS...): a program built into the run directory and installed.
function(vampires_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VAMPIRES_RUN_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# vampires_layer_includes(TARGET SCOPE FOLDER): lets TARGET (and, with PUBLIC, its users) include the
# headers of FOLDER (a top-level folder, or a room of one such as vampgen/scan) as
# "FOLDER/name.hpp", and nothing else of the tree. Each folder gets an include root of its own
# holding one link to it, so a header of a layer that a target does not link is not found at all:
# the build, not a convention, keeps the layers apart.
# The web build, a project of its own in web/, shares the helper: VAMPIRES_SOURCE_ROOT is the tree.
if(NOT DEFINED VAMPIRES_SOURCE_ROOT)
  set(VAMPIRES_SOURCE_ROOT ${PROJECT_SOURCE_DIR})
endif()
function(vampires_layer_includes target scope folder)
  string(REPLACE "/" "." root_name ${folder})
  set(root ${CMAKE_BINARY_DIR}/layer-includes/${root_name})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${VAMPIRES_SOURCE_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
