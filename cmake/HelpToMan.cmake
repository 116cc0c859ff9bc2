# cmake -DPROGRAM=path -DNAME=explore6 -DSUMMARY="..." -DVERSION=1.0.0 -DDATA_DIR_TEXT="..."
#       -DDOC_DIR=share/doc/vampires -DOUT=explore6.1 -P HelpToMan.cmake
# Writes a man page from the program's --help, so that the two never tell different stories: the
# "Usage:" lines become the synopsis, a line "Word:" a section, everything else stays as laid out.
# The help names the data folder the program itself runs beside; the page says where an installed
# program looks instead (DATA_DIR_TEXT).
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

# roff: a backslash is \e, a line may not begin with a control character, a minus is \-.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(synopsis "")
set(body "")
set(in_usage TRUE)
set(data_dir_next FALSE)
foreach(line IN LISTS lines)
  string(REPLACE "\\;" ";" line "${line}")
  if(in_usage AND line MATCHES "^Usage: (.*)$")
    string(APPEND synopsis "${CMAKE_MATCH_1}\n")
    continue()
  elseif(in_usage AND line MATCHES "^       (.+)$")
    string(APPEND synopsis "${CMAKE_MATCH_1}\n")
    continue()
  endif()
  set(in_usage FALSE)
  if(data_dir_next)
    set(line "  ${DATA_DIR_TEXT}")
    set(data_dir_next FALSE)
  elseif(line MATCHES "data folder of this installation:$")
    set(data_dir_next TRUE)
  endif()
  if(line MATCHES "^([A-Z][A-Za-z ]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" section)
    string(APPEND body ".fi\n.SH ${section}\n.nf\n")
  elseif(line STREQUAL "")
    string(APPEND body "\n")
  else()
    if(line MATCHES "^['.]")
      set(line "\\&${line}")
    endif()
    string(APPEND body "${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n+$" "\n" body "${body}")

string(TOUPPER "${NAME}" title)
file(WRITE ${OUT}
  ".TH ${title} 1 \"\" \"vampires ${VERSION}\" \"Vampire number explorers\"\n"
  ".SH NAME\n${NAME} \\- ${SUMMARY}\n"
  ".SH SYNOPSIS\n.nf\n${synopsis}.fi\n"
  ".SH DESCRIPTION\n.nf\n${body}.fi\n"
  ".SH SEE ALSO\n.BR explore6 (1),\n.BR explore8 (1),\n.BR explore10 (1),\n.BR longmul18 (1),\n"
  ".BR vampgen (1);\nREADME.md in ${DOC_DIR} of the installation.\n")
