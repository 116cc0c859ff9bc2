# The explorers' sources, for the native build and the web build alike.
set(vampires_explorers_sources
  attractor_plot.cpp candidate_search.cpp esc_prompt.cpp explorer_programs.cpp
  explorer_settings.cpp fang_pair_files.cpp missing_file_message.cpp shell.cpp
  ten_digit_listing.cpp)
list(TRANSFORM vampires_explorers_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
