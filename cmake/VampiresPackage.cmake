# The installed suite beyond programs and data: a man page for each program made from its --help,
# the README, copyright and changelog as documentation; and the Debian packages of it all (make
# package, through CPack): "vampires" (the explorers, vampgen without MPI, the data files) and,
# where MPI was found, "vampires-mpi" (vampgen-mpi), so that the explorers never depend on MPI.

# Who the packages name as their maintainer: set it when packaging, for example
#   make package MAINTAINER='Ada Lovelace <ada@example.org>'
# The default reaches nobody on purpose (.invalid is never a real domain), rather than somebody
# who did not build the package.
set(VAMPIRES_MAINTAINER "Vampire number explorers maintainers <maintainers@vampires.invalid>"
    CACHE STRING "The Maintainer of the Debian packages: Name <address>")
set(VAMPIRES_DEBIAN_REVISION 1 CACHE STRING "The Debian revision of the packages (1.0.0-REVISION)")
# The date of the source, which the changelog and the man pages carry, so that a rebuild gives the
# same files: SOURCE_DATE_EPOCH where it is set, else the time of the last commit, else the time
# CMakeLists.txt was last changed (a tree without its history).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  set(vampires_source_epoch "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE vampires_source_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(NOT vampires_source_epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt vampires_source_epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${vampires_source_epoch})
endif()
string(TIMESTAMP vampires_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP vampires_man_date "%Y-%m-%d" UTC)

# Where the packages install (CPack's prefix), and a path of GNUInstallDirs there.
set(vampires_package_prefix /usr)
function(vampires_packaged out path)
  if(IS_ABSOLUTE "${path}")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "${vampires_package_prefix}/${path}" PARENT_SCOPE)
  endif()
endfunction()
vampires_packaged(vampires_packaged_datadir ${VAMPIRES_INSTALL_DATADIR})
vampires_packaged(vampires_packaged_docdir ${CMAKE_INSTALL_DOCDIR})

set(vampires_man_dir ${CMAKE_BINARY_DIR}/man)
set(vampires_debian_dir ${CMAKE_BINARY_DIR}/debian)
set(vampires_man_pages "")
find_program(VAMPIRES_GZIP gzip REQUIRED)
# What the pages say in place of the build tree's data folder that --help names: the package's
# folder, and where an installation elsewhere keeps it.
set(vampires_man_data_dir "${vampires_packaged_datadir} (installed under another prefix:")
string(APPEND vampires_man_data_dir " ${VAMPIRES_DATA_FROM_BIN} from the program's own folder)")
# The data files, as a FILES entry lists them.
string(JOIN ", " vampires_man_data_files ${VAMPIRES_DATA_FILES})
# The pages of the explorers' package, each page's SEE ALSO: what that package installs.
set(vampires_man_names ${VAMPIRES_PROGRAMS} ${VAMPIRES_TOOLS})
set(vampires_readme_text "README.md.gz in ${vampires_packaged_docdir}")

# vampires_man_page(NAME TARGET SUMMARY COMPONENT EXTRA SEE_ALSO NAMES... DOCS TEXT): NAME.1.gz
# from TARGET's --help, installed with COMPONENT; cmake/man/EXTRA.man adds what the help does not
# say; SEE ALSO names the pages NAMES (never its own) and then TEXT.
function(vampires_man_page name target summary component extra_name)
  cmake_parse_arguments(ARG "" "DOCS" "SEE_ALSO" ${ARGN})
  set(page ${vampires_man_dir}/${name}.1)
  set(see_also ${ARG_SEE_ALSO})
  list(REMOVE_ITEM see_also ${name})
  set(extra ${PROJECT_SOURCE_DIR}/cmake/man/${extra_name}.man)
  set(extra_depends "")
  if(EXISTS ${extra})
    set(extra_depends ${extra})
  endif()
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${name} -DSUMMARY=${summary}
            -DVERSION=${PROJECT_VERSION} "-DDATA_DIR_TEXT=${vampires_man_data_dir}"
            "-DDOCS=${ARG_DOCS}" "-DSEE_ALSO=${see_also}" -DEXTRA=${extra}
            -DDATE=${vampires_man_date}
            "-DDATA_FILES=${vampires_man_data_files}"
            -DGZIP=${VAMPIRES_GZIP} -DOUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/HelpToMan.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/HelpToMan.cmake ${extra_depends}
    COMMENT "Writing the man page of ${name}"
    VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  set(vampires_man_pages ${vampires_man_pages} ${page}.gz PARENT_SCOPE)
endfunction()

# A man page comes from running the program, which a cross build cannot do.
if(NOT CMAKE_CROSSCOMPILING)
  file(MAKE_DIRECTORY ${vampires_man_dir})
  foreach(program ${VAMPIRES_PROGRAMS})
    vampires_man_page(${program} ${program} "${VAMPIRES_PROGRAM_${program}_MAN_SUMMARY}" vampires
                      ${program} SEE_ALSO ${vampires_man_names} DOCS "${vampires_readme_text}")
  endforeach()
  foreach(tool ${VAMPIRES_TOOLS})
    set(target ${tool})
    if(tool STREQUAL "vampgen" AND VAMPIRES_VAMPGEN_MPI_FOUND)
      set(target vampgen_without_mpi)  # the vampgen of the package without MPI
    endif()
    vampires_man_page(${tool} ${target} "${VAMPIRES_TOOL_${tool}_MAN_SUMMARY}" vampires ${tool}
                      SEE_ALSO ${vampires_man_names} DOCS "${vampires_readme_text}")
  endforeach()
  if(VAMPIRES_VAMPGEN_MPI_FOUND)
    # Its package installs vampgen-mpi alone and recommends openmpi-bin, which brings mpirun.
    vampires_man_page(vampgen-mpi vampgen_mpi "${VAMPIRES_TOOL_vampgen_MAN_SUMMARY}, on an MPI job"
                      mpi vampgen SEE_ALSO mpirun
                      DOCS "the vampires package, which holds the explorers, vampgen without MPI and ${vampires_readme_text}")
  endif()
  add_custom_target(vampires_man_pages ALL DEPENDS ${vampires_man_pages})
endif()

# Each package's documentation: the copyright in Debian's machine-readable format and the
# changelog, compressed as Debian keeps it; the README with the explorers.
# vampires_package_docs(PACKAGE COMPONENT)
function(vampires_package_docs package component)
  set(dir ${vampires_debian_dir}/${package})
  set(VAMPIRES_PACKAGE ${package})
  set(VAMPIRES_PACKAGE_VERSION ${PROJECT_VERSION}-${VAMPIRES_DEBIAN_REVISION})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${dir}/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${dir}/changelog.Debian @ONLY)
  execute_process(COMMAND ${VAMPIRES_GZIP} -9nkf ${dir}/changelog.Debian RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${VAMPIRES_GZIP} ${dir}/changelog.Debian failed: ${status}")
  endif()
  install(FILES ${dir}/copyright ${dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  # What lintian is told to let be, each with its reason in the file.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
          COMPONENT ${component})
endfunction()
# The copyright file's notice and licence, from LICENSE, the one place that states them: its first
# line "Copyright (c) YEARS HOLDER", then the licence's paragraphs, each line indented a blank and
# each empty line a "." as the machine-readable format has them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE vampires_license_lines)
list(POP_FRONT vampires_license_lines vampires_notice)
string(REGEX REPLACE "^Copyright \\(c\\) " "" VAMPIRES_COPYRIGHT "${vampires_notice}")
list(POP_FRONT vampires_license_lines)  # the blank line after the notice
set(VAMPIRES_LICENSE_TEXT "")
foreach(line IN LISTS vampires_license_lines)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND VAMPIRES_LICENSE_TEXT " ${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" VAMPIRES_LICENSE_TEXT "${VAMPIRES_LICENSE_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(VAMPIRES_DATE ${vampires_package_date})
vampires_package_docs(vampires vampires)
# The README compressed as Debian compresses documents over 4 kB: at the most, without a name or a
# time stamp.
set(vampires_readme ${vampires_debian_dir}/README.md)
add_custom_command(OUTPUT ${vampires_readme}.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${vampires_readme}
                   COMMAND ${VAMPIRES_GZIP} -9nf ${vampires_readme}
                   DEPENDS ${PROJECT_SOURCE_DIR}/README.md
                   COMMENT "Compressing the README"
                   VERBATIM)
add_custom_target(vampires_readme ALL DEPENDS ${vampires_readme}.gz)
install(FILES ${vampires_readme}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT vampires)
if(VAMPIRES_VAMPGEN_MPI_FOUND)
  vampires_package_docs(vampires-mpi mpi)
endif()

# Stripped as Debian strips: the symbols (CPACK_STRIP_FILES) and the compiler's notes too.
# vampires_strip_notes(COMPONENT PROGRAM...), after the programs are installed.
function(vampires_strip_notes component)
  set(files "")
  foreach(program ${ARGN})
    list(APPEND files "\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"")
  endforeach()
  list(JOIN files " " files)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note ${files}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"stripping the programs failed: \${status}\")
  endif()
endif()" COMPONENT ${component})
endfunction()
vampires_strip_notes(vampires ${VAMPIRES_PROGRAMS} ${VAMPIRES_TOOLS})
if(VAMPIRES_VAMPGEN_MPI_FOUND)
  vampires_strip_notes(mpi vampgen-mpi)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vampires)
set(CPACK_PACKAGE_VENDOR "The vampire number explorers")
set(CPACK_PACKAGE_CONTACT "${VAMPIRES_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${vampires_package_prefix})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL vampires)
if(VAMPIRES_VAMPGEN_MPI_FOUND)
  list(APPEND CPACK_COMPONENTS_ALL mpi)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VAMPIRES_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the library packages the programs link, read from them
set(CPACK_STRIP_FILES ON)

# Each package's description below starts with its summary line. CPack would put a summary of its
# own before it unless that one is left at CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_VAMPIRES_PACKAGE_NAME vampires)
# vampires_wrap(OUT TEXT WIDTH FIRST REST): TEXT filled into lines of at most WIDTH characters,
# the first line begun with FIRST, the others with REST, lines joined by "\n".
function(vampires_wrap out text width first rest)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "${first}")
  set(start "${first}")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL start)
      set(line "${line}${word}")
    elseif(length GREATER width)
      string(APPEND result "${line}\n")
      set(line "${rest}${word}")
      set(start "${rest}")
    else()
      set(line "${line} ${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

# The explorers' package describes each program and vampgen as the registry does.
set(vampires_program_list "")
foreach(program ${VAMPIRES_PROGRAMS})
  string(SUBSTRING "${VAMPIRES_PROGRAM_${program}_DESCRIPTION}" 0 1 first)
  string(TOLOWER "${first}" first)
  string(SUBSTRING "${VAMPIRES_PROGRAM_${program}_DESCRIPTION}" 1 -1 rest)
  string(LENGTH "${program}" length)
  math(EXPR gap "11 - ${length}")
  string(REPEAT " " ${gap} gap)
  vampires_wrap(item "${first}${rest}" 75 " ${program}${gap}" "            ")
  string(APPEND vampires_program_list "${item}\n")
endforeach()
string(REGEX REPLACE "\\.$" "" vampires_vampgen_does "${VAMPIRES_TOOL_vampgen_DESCRIPTION}")
string(SUBSTRING "${vampires_vampgen_does}" 0 1 first)
string(TOLOWER "${first}" first)
string(SUBSTRING "${vampires_vampgen_does}" 1 -1 rest)
vampires_wrap(vampires_package_last_paragraph
  "The plots are 640 x 480 in sixteen colours, shown as sixel or kitty graphics where the terminal has them and as coloured braille otherwise. The programs run at a pace a person can watch, or as fast as the machine goes. The package also holds vampgen, which ${first}${rest}, and those files."
  74 "" "")
set(CPACK_COMPONENT_VAMPIRES_DESCRIPTION
    "console programs for exploring vampire numbers
Vampire numbers are numbers with 2n digits that are the product of two
n-digit factors, the fangs, whose digits taken together rearrange the
product's digits: 1260 = 21 x 60, 125460 = 204 x 615 = 246 x 510.
.
This is teaching software for a colour text terminal of 80 x 25:
${vampires_program_list}.
${vampires_package_last_paragraph}")
set(CPACK_DEBIAN_MPI_PACKAGE_NAME vampires-mpi)
set(CPACK_DEBIAN_MPI_PACKAGE_SECTION math)
# mpirun, which starts vampgen-mpi's jobs (and which its man page names).
set(CPACK_DEBIAN_MPI_PACKAGE_RECOMMENDS openmpi-bin)
set(CPACK_COMPONENT_MPI_DESCRIPTION
    "vampire number search on an MPI cluster
vampgen-mpi is the vampgen of the vampires package built with MPI: started
under mpirun (or Slurm's srun), it spreads the search for the vampire
numbers of a digit length over the ranks of the job. Rank 0 hands out bands
of products to whichever rank asks for work next, writes the count, the
listing in product order and the checkpoint, from which a failed job
resumes. The other ranks search on all their cores.")
include(CPack)
