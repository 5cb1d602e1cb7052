# Writes the manual page of `qinglan` from the README's section on the program (its synopsis, options
# table and exit codes), so the options are described in one place.
# The documents the section links to must be among DOCS, the ones the package installs (compressed) in
# DOC_DIR, which the page names.
#   cmake -DREADME=README.md -DVERSION=x.y.z -DDATE=yyyy-mm-dd -DDOCS="a.md;b.md" -DDOC_DIR=/usr/share/doc/qinglan
#         -DOUTPUT=qinglan.1 -P man-page.cmake

cmake_policy(VERSION 3.25)

# Markdown of one line to roff: code in bold, links as their text, roff's own characters escaped.
function(roff_of text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
  string(REGEX REPLACE "`([^`]*)`" "\\\\fB\\1\\\\fR" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS ${README} lines ENCODING UTF-8)
set(in_section OFF)
set(synopsis "")
set(description "")
set(options "")
set(exit_codes "")
set(part synopsis)
set(linked "")
foreach(line IN LISTS lines)
  if(line STREQUAL "## The program")
    set(in_section ON)
    continue()
  endif()
  if(NOT in_section)
    continue()
  endif()
  if(line MATCHES "^##")
    break()
  endif()
  string(REGEX MATCHALL "\\]\\(docs/[A-Za-z0-9_-]+\\.md" links "${line}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\]\\(docs/" "" link "${link}")
    list(APPEND linked ${link})
  endforeach()
  if(line MATCHES "^    (.*)$")
    string(STRIP "${CMAKE_MATCH_1}" code)
    string(REGEX REPLACE "^qinglan " "" code "${code}")
    roff_of("${code}" code)
    string(APPEND synopsis "${code}\n")
    set(part description)
  elseif(line MATCHES "^\\| (`[^|]*`) \\| (.*) \\|$")
    roff_of("${CMAKE_MATCH_1}" name)
    roff_of("${CMAKE_MATCH_2}" what)
    string(APPEND options ".TP\n${name}\n${what}\n")
    set(part options)
  elseif(line MATCHES "^Exit codes: (.*)$")
    roff_of("${CMAKE_MATCH_1}" text)
    string(APPEND exit_codes "${text}\n")
    set(part exit_codes)
  elseif(line STREQUAL "")
    if(part STREQUAL "exit_codes")
      set(part done)
    endif()
  elseif(part STREQUAL "description" AND NOT line MATCHES "^\\|")
    roff_of("${line}" text)
    string(APPEND description "${text}\n")
  elseif(part STREQUAL "exit_codes")
    roff_of("${line}" text)
    string(APPEND exit_codes "${text}\n")
  endif()
endforeach()
if(synopsis STREQUAL "" OR options STREQUAL "" OR exit_codes STREQUAL "")
  message(FATAL_ERROR "${README} has no section \"## The program\" with a synopsis, an options table and exit codes")
endif()
list(REMOVE_DUPLICATES linked)
set(documents "")
foreach(doc IN LISTS linked)
  if(NOT doc IN_LIST DOCS)
    message(FATAL_ERROR "The program's section of ${README} names docs/${doc}, which the package does not install")
  endif()
endforeach()
foreach(doc IN LISTS DOCS)
  string(APPEND documents ".br\n.I ${DOC_DIR}/${doc}.gz\n")
endforeach()

file(WRITE ${OUTPUT} ".TH QINGLAN 1 ${DATE} \"qinglan ${VERSION}\" \"User Commands\"
.SH NAME
qinglan \\- client of a peer\\-to\\-peer lending platform
.SH SYNOPSIS
.B qinglan
${synopsis}.SH DESCRIPTION
.B qinglan
${description}.PP
From the desktop's menu it opens in a window
.RB ( \"qinglan \\-\\-window\" ).
.SH OPTIONS
${options}.SH EXIT STATUS
${exit_codes}.SH FILES
.TP
.I $XDG_CONFIG_HOME/qinglan/settings.json
(else
.IR ~/.config/qinglan/settings.json )
the user's settings, read when neither
.B \\-\\-settings
nor
.B QINGLAN_SETTINGS
names a file.
.TP
.I /etc/qinglan/settings.json
the system's settings, read when the user has none. Without either the client uses the values of the
loopback server stand-in and says so. A settings file another user could have written (theirs, in a
folder others can write, or reached through their link) is never read: a standard one is passed over
with a line saying why, one named on purpose ends the start.
.TP
.I /usr/share/qinglan/settings/standin.json
the format of a settings file.
.TP
.I $XDG_DATA_HOME/qinglan
(else
.IR ~/.local/share/qinglan )
the data folder.
.SH ENVIRONMENT
.TP
.B QINGLAN_SETTINGS
the settings file, when no
.B \\-\\-settings
is given.
.TP
.B QINGLAN_RESOURCES_DIR
the folder of the client's fonts configuration, pictures and tour, instead of the one installed with it.
.SH SEE ALSO
.BR qinglan\\-server (1)
.PP
The documents the options name, installed with the client:
${documents}")
