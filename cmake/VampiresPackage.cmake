# The installed suite beyond programs and data: a man page for each program made from its --help,
# the README as documentation; and the Debian package of it all (make package, through CPack).

set(vampires_man_dir ${CMAKE_BINARY_DIR}/man)
set(vampires_man_pages "")
# What the pages say in place of the build tree's data folder that --help names.
set(vampires_man_data_dir "${VAMPIRES_DATA_FROM_BIN} from the program's own folder")
string(APPEND vampires_man_data_dir " (${VAMPIRES_INSTALL_DATADIR} beside ${CMAKE_INSTALL_BINDIR}/)")
function(vampires_man_page name summary)
  set(page ${vampires_man_dir}/${name}.1)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${name} -DSUMMARY=${summary}
            -DVERSION=${PROJECT_VERSION} "-DDATA_DIR_TEXT=${vampires_man_data_dir}"
            -DDOC_DIR=${CMAKE_INSTALL_DOCDIR} -DOUT=${page}
            -P ${PROJECT_SOURCE_DIR}/cmake/HelpToMan.cmake
    DEPENDS ${name} ${PROJECT_SOURCE_DIR}/cmake/HelpToMan.cmake
    COMMENT "Writing the man page of ${name}"
    VERBATIM)
  set(vampires_man_pages ${vampires_man_pages} ${page} PARENT_SCOPE)
endfunction()

# A man page comes from running the program, which a cross build cannot do.
if(NOT CMAKE_CROSSCOMPILING)
  file(MAKE_DIRECTORY ${vampires_man_dir})
  foreach(program ${VAMPIRES_PROGRAMS})
    vampires_man_page(${program} "${VAMPIRES_PROGRAM_${program}_MAN_SUMMARY}")
  endforeach()
  foreach(tool ${VAMPIRES_TOOLS})
    vampires_man_page(${tool} "${VAMPIRES_TOOL_${tool}_MAN_SUMMARY}")
  endforeach()
  add_custom_target(vampires_man_pages ALL DEPENDS ${vampires_man_pages})
  install(FILES ${vampires_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vampires)
set(CPACK_PACKAGE_VENDOR "The vampire number explorers")
set(CPACK_PACKAGE_CONTACT "The vampire number explorers <vampires@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs for exploring vampire numbers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Four interactive console programs that search, list and plot vampire numbers (numbers "
    "that are the product of two fangs whose digits rearrange the product's digits), in an "
    "80 x 25 colour terminal with 640 x 480 plots: explore6, explore8, explore10 and longmul18; "
    "and vampgen, the tool that computes vampire numbers and writes the programs' data files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the library packages the programs link, read from them
set(CPACK_STRIP_FILES ON)
include(CPack)
