# cmake -DPROGRAM=path -DNAME=explore6 -DSUMMARY="..." -DVERSION=1.0.0 -DDATE=2027-01-01
#       -DDATA_DIR_TEXT="..." -DSEE_ALSO="explore8;explore10" -DDOCS="README.md.gz in ..."
#       [-DEXTRA=file.man]
#       [-DDATA_FILES="a.dat, b.txt"]
#       [-DGZIP=gzip] -DOUT=explore6.1 -P HelpToMan.cmake
# Writes a man page from the program's --help, so that the two never tell different stories. By
# rule: the "Usage:" lines become the synopsis; the paragraphs "Options:" (or any paragraph of
# items that start with "-"), "Environment:", "Data files:" and "Exit status:" the sections
# OPTIONS, ENVIRONMENT, FILES and EXIT STATUS; "Keys:" a part of the description; everything else
# the description. Items ("  --keys SCRIPT   text") become tagged paragraphs, all other text is
# filled by the man reader, without hyphenation, so that no word is ever split at a line's end.
# EXTRA, where given, holds roff for sections the help does not have, each after a line
# "@SECTION NAME" (it follows what the help gave that section); "@DATA_FILES@" in it stands for
# DATA_FILES. The help names the data folder the
# program itself runs beside; the page says where an installed program looks instead
# (DATA_DIR_TEXT).
# "@WORD@" in a quoted text is a placeholder of this script, never a variable's value.
cmake_policy(SET CMP0053 NEW)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

# CMake lists split at ";" and treat brackets specially: both are kept as placeholders until the
# page is written.
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "[" "@OPEN@" help "${help}")
string(REPLACE "]" "@CLOSE@" help "${help}")
string(REGEX REPLACE "\n+$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# roff text: a backslash is \e, a minus \-, and a line may not begin with a control character.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^['.]")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An item's tag: option words bold and their arguments italic ("--keys SCRIPT"); a key bold whole.
function(roff_tag tag out)
  if(tag MATCHES "^-")
    string(REPLACE " " ";" words "${tag}")
    set(result "")
    foreach(word IN LISTS words)
      roff_text("${word}" word)
      if(word MATCHES "^\\\\-")
        list(APPEND result "\\fB${word}\\fR")
      else()
        list(APPEND result "\\fI${word}\\fR")
      endif()
    endforeach()
    list(JOIN result " " result)
  else()
    roff_text("${tag}" result)
    set(result "\\fB${result}\\fR")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(program_word "")
set(synopsis "")
set(usage "")
set(section "DESCRIPTION")
set(in_usage TRUE)
set(data_dir_next FALSE)
set(item_indent 0)  # of the paragraph's first item; 0 before it
set(nested FALSE)   # within items indented deeper than that
macro(end_nesting)
  if(nested)
    string(APPEND body_${section} ".RE\n")
    set(nested FALSE)
  endif()
  set(item_indent 0)
endmacro()
foreach(name DESCRIPTION KEYS OPTIONS ENVIRONMENT FILES EXIT_STATUS)
  set(body_${name} "")
endforeach()

foreach(line IN LISTS lines)
  # The synopsis: "Usage: NAME ARGS", further forms "       NAME ARGS", their continuations deeper.
  if(in_usage)
    if(line MATCHES "^Usage: +([^ ]+) *(.*)$")
      set(program_word "${CMAKE_MATCH_1}")
      roff_text("${CMAKE_MATCH_2}" usage)
      continue()
    elseif(NOT program_word STREQUAL "" AND line MATCHES "^ +${program_word} +(.*)$")
      string(APPEND synopsis ".SY ${NAME}\n${usage}\n.YS\n")
      roff_text("${CMAKE_MATCH_1}" usage)
      continue()
    elseif(NOT program_word STREQUAL "" AND line MATCHES "^       +(.*)$")
      roff_text("${CMAKE_MATCH_1}" more)
      string(APPEND usage " ${more}")
      continue()
    endif()
    set(in_usage FALSE)
    if(NOT program_word STREQUAL "")
      string(APPEND synopsis ".SY ${NAME}\n${usage}\n.YS\n")
    endif()
  endif()

  if(line STREQUAL "")
    end_nesting()
    set(section "DESCRIPTION")
    string(APPEND body_${section} ".PP\n")
    continue()
  endif()
  # A paragraph's heading names its section; the text after it on the line belongs there.
  if(line MATCHES "^(Options|Keys|Environment|Data files|Exit status):(.*)$")
    end_nesting()
    set(heading "${CMAKE_MATCH_1}")
    set(line "${CMAKE_MATCH_2}")
    string(STRIP "${line}" line)
    if(heading STREQUAL "Options")
      set(section OPTIONS)
    elseif(heading STREQUAL "Keys")
      set(section KEYS)
    elseif(heading STREQUAL "Environment")
      set(section ENVIRONMENT)
    elseif(heading STREQUAL "Data files")
      set(section FILES)
    else()
      set(section EXIT_STATUS)
    endif()
    if(NOT body_${section} STREQUAL "")
      string(APPEND body_${section} ".PP\n")
    endif()
    if(line STREQUAL "")
      continue()
    endif()
  elseif(section STREQUAL "DESCRIPTION" AND line MATCHES "^ +-")
    set(section OPTIONS)  # a paragraph of options without a heading of its own
  endif()

  if(data_dir_next)
    set(line "  ${DATA_DIR_TEXT}")
    set(data_dir_next FALSE)
  elseif(line MATCHES "data folder of this installation:$")
    set(data_dir_next TRUE)
  endif()

  # An item: indented a little, its tag (words a blank apart), two blanks or more, then its text.
  set(item_at -1)
  set(indent 0)
  if(line MATCHES "^( +)")
    string(LENGTH "${CMAKE_MATCH_1}" indent)
  endif()
  if(indent GREATER 0 AND indent LESS 8)
    string(STRIP "${line}" rest)
    string(FIND "${rest}" "  " item_at)
  endif()
  if(item_at GREATER 0)
    string(SUBSTRING "${rest}" 0 ${item_at} tag)
    string(SUBSTRING "${rest}" ${item_at} -1 text)
    string(STRIP "${text}" text)
    roff_text("${text}" text)
    roff_tag("${tag}" tag)
    # Items indented deeper than the paragraph's first belong to the item before them.
    if(item_indent EQUAL 0)
      set(item_indent ${indent})
    elseif(indent GREATER item_indent AND NOT nested)
      string(APPEND body_${section} ".RS\n")
      set(nested TRUE)
    elseif(NOT indent GREATER item_indent AND nested)
      string(APPEND body_${section} ".RE\n")
      set(nested FALSE)
    endif()
    string(APPEND body_${section} ".TP\n${tag}\n${text}\n")
  else()
    string(STRIP "${line}" line)
    roff_text("${line}" line)
    string(APPEND body_${section} "${line}\n")
  endif()
endforeach()
if(in_usage AND NOT program_word STREQUAL "")
  string(APPEND synopsis ".SY ${NAME}\n${usage}\n.YS\n")
endif()
end_nesting()

# What the help does not say, from the program's own extra file.
if(EXTRA AND EXISTS "${EXTRA}")
  file(READ "${EXTRA}" extra)
  # The registry's data files, which the extra text may name.
  string(REPLACE "@DATA_FILES@" "${DATA_FILES}" extra "${extra}")
  string(REPLACE ";" "@SEMICOLON@" extra "${extra}")
  string(REPLACE "[" "@OPEN@" extra "${extra}")
  string(REPLACE "]" "@CLOSE@" extra "${extra}")
  string(REPLACE "\n" ";" extra_lines "${extra}")
  set(extra_section "")
  foreach(line IN LISTS extra_lines)
    if(line MATCHES "^@SECTION (.+)$")
      string(REPLACE " " "_" extra_section "${CMAKE_MATCH_1}")
      if(NOT body_${extra_section} STREQUAL "")
        string(APPEND body_${extra_section} ".PP\n")
      endif()
    elseif(NOT extra_section STREQUAL "")
      string(APPEND body_${extra_section} "${line}\n")
    endif()
  endforeach()
endif()

# A section opens with text, never with a paragraph break.
foreach(name DESCRIPTION KEYS OPTIONS ENVIRONMENT FILES EXIT_STATUS)
  string(REGEX REPLACE "^(\\.PP\n)+" "" body_${name} "${body_${name}}")
  string(REGEX REPLACE "(\\.PP\n)+$" "" body_${name} "${body_${name}}")
  string(REGEX REPLACE "(\\.PP\n)+" ".PP\n" body_${name} "${body_${name}}")
  if(body_${name} STREQUAL "" AND NOT name STREQUAL "KEYS")
    message(FATAL_ERROR "${NAME}: the man page would have no ${name} section: give it in ${EXTRA}")
  endif()
endforeach()

set(see_also "")
foreach(other IN LISTS SEE_ALSO)
  string(APPEND see_also "\\fB${other}\\fR(1),\n")
endforeach()

set(keys "")
if(NOT body_KEYS STREQUAL "")
  set(keys ".SS Keys\n${body_KEYS}")
endif()

string(TOUPPER "${NAME}" title)
roff_text("${SUMMARY}" summary)
set(page
  ".TH ${title} 1 \"${DATE}\" \"vampires ${VERSION}\" \"Vampire number explorers\"\n"
  ".\\\" Made from ${NAME} --help by HelpToMan.cmake.\n"
  # No hyphenation, not even after the synopsis (.YS restores the mode HY holds), and no stretched
  # blanks: the page reads as the help does.
  ".nr HY 0\n.nh\n.ad l\n"
  ".SH NAME\n${NAME} \\- ${summary}\n"
  ".SH SYNOPSIS\n${synopsis}"
  ".SH DESCRIPTION\n${body_DESCRIPTION}"
  "${keys}"
  ".SH OPTIONS\n${body_OPTIONS}"
  ".SH ENVIRONMENT\n${body_ENVIRONMENT}"
  ".SH FILES\n${body_FILES}"
  ".SH EXIT STATUS\n${body_EXIT_STATUS}"
  ".SH SEE ALSO\n${see_also}"
  "and ${DOCS}.\n")
string(REPLACE ";" "" page "${page}")
string(REPLACE "@SEMICOLON@" ";" page "${page}")
string(REPLACE "@OPEN@" "[" page "${page}")
string(REPLACE "@CLOSE@" "]" page "${page}")
file(WRITE ${OUT} "${page}")
# The installed page, compressed as Debian keeps man pages: at the most, without a time stamp.
if(GZIP)
  execute_process(COMMAND ${GZIP} -9nkf ${OUT} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GZIP} ${OUT} failed: ${status}")
  endif()
endif()
