# The pace's sources, for the native build and the web build alike.
set(vampires_pace_sources pace.cpp paced_frontend.cpp poll_pacer.cpp)
list(TRANSFORM vampires_pace_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
