# Holds the includes of one folder against its row of the table of where things live.
#   cmake -DTABLE=docs/architecture.md -DFOLDER=src/platform/host/input -DFILES=a.h,a.cpp -P check-includes.cmake
# The row's first cell is the folder in backquotes (`src/platform/host/input/`), its last the includes it may
# have, each in backquotes: a folder of ours (`platform/ui`: anything under it), one header of ours
# (`platform/ui/focus/Accessibility.h`) or a library's family (`<gtk>`). The folder's own headers, and the standard and system headers outside the families, are
# always allowed. Fails naming each file and include that is not.

cmake_minimum_required(VERSION 3.20)

# Libraries whose headers are kept where they belong; a name is matched at the start of the include's
# first part, so <glib-unix.h> is glib's and <gdk/x11/gdkx.h> gdk's. cairo-xlib before cairo, gdk-pixbuf
# before gdk.
set(families gtk gdk-pixbuf gdk gsk atk webkit xcb X11 cairo-xlib cairo glib gio pango fontconfig jpeglib
    png librsvg)

if(NOT TABLE OR NOT FOLDER)
  message(FATAL_ERROR "check-includes: TABLE and FOLDER are needed")
endif()
# Read whole and split by hand: a cell's semicolons and brackets would split or join CMake's list items.
file(READ "${TABLE}" table)
string(REGEX REPLACE "[][;]" "," table "${table}")
string(REPLACE "\n" ";" lines "${table}")
set(rows "${lines}")
list(FILTER rows INCLUDE REGEX "^\\| *`${FOLDER}/` *\\|")
list(LENGTH rows count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "check-includes: ${TABLE} has ${count} rows for `${FOLDER}/`, not one")
endif()
string(REGEX REPLACE "\\| *$" "" row "${rows}")
string(REGEX REPLACE "^.*\\|" "" allowedCell "${row}")
string(REGEX MATCHALL "`[^`]+`" allowed "${allowedCell}")
string(REGEX REPLACE "^src/" "" own "${FOLDER}")
list(TRANSFORM allowed REPLACE "`" "")
list(APPEND allowed "${own}")

set(refused "")
string(REPLACE "," ";" FILES "${FILES}")
foreach(file IN LISTS FILES)
  if(file STREQUAL "")
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "[<\"][^>\"]+[>\"]" spelled "${line}")
    string(SUBSTRING "${spelled}" 1 -1 path)
    string(REGEX REPLACE "[>\"]$" "" path "${path}")
    set(ok TRUE)
    if(spelled MATCHES "^\"")
      # One of ours: its folder must be the row's or under one it names.
      set(ok FALSE)
      foreach(entry IN LISTS allowed)
        if(NOT entry MATCHES "^<" AND (path MATCHES "^${entry}/" OR path STREQUAL entry))
          set(ok TRUE)
        endif()
      endforeach()
    else()
      string(REGEX REPLACE "/.*$" "" first "${path}")
      foreach(family IN LISTS families)
        if(first MATCHES "^${family}")
          set(ok FALSE)
          if("<${family}>" IN_LIST allowed)
            set(ok TRUE)
          endif()
          break()
        endif()
      endforeach()
    endif()
    if(NOT ok)
      string(APPEND refused "\n  ${file}: ${spelled}")
    endif()
  endforeach()
endforeach()

if(refused)
  message(FATAL_ERROR "${FOLDER} may not include these (see its row in ${TABLE}):${refused}")
endif()
