# longmul18's sources, for the native build and the web build alike.
set(vampires_longmul_sources
  credits_screen.cpp cycle_display.cpp digit_arithmetic.cpp entry_screen.cpp run_loop.cpp
  vampire_check.cpp)
list(TRANSFORM vampires_longmul_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
