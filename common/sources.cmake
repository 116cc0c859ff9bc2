# The console layer's sources, for the native build and the web build alike.
set(vampires_common_sources
  console.cpp data_file_lookup.cpp font8x8.cpp graphics.cpp mark_digits.cpp picture_map.cpp
  program_end.cpp
  read_integer.cpp run_on_frontend.cpp screen_toolkit.cpp standard_output.cpp text_file.cpp
  text_screen.cpp)
list(TRANSFORM vampires_common_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
