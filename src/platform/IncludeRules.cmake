# What each folder of the platform may include is the table of docs/architecture.md; a folder that calls
# qinglan_check_includes has its sources held against its row before its libraries build.
include_guard(GLOBAL)

# qinglan_check_folder_includes(FOLDER TARGET...): before each target builds, every header and source of
# FOLDER (under the source tree) is held against its row of the table; a header it may not include stops
# the build. qinglan_check_includes(TARGET...) does so for the calling folder.
function(qinglan_check_folder_includes folder)
  set(table ${QINGLAN_SOURCE_DIR}/docs/architecture.md)
  set(check ${QINGLAN_SOURCE_DIR}/src/platform/check-includes.cmake)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(GLOB files CONFIGURE_DEPENDS ${QINGLAN_SOURCE_DIR}/${folder}/*.h ${QINGLAN_SOURCE_DIR}/${folder}/*.cpp)
  string(REPLACE "/" "_" name "${folder}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  # Commas between the files: a list's semicolons would end the command in the shell.
  string(REPLACE ";" "," listed "${files}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DFOLDER=${folder} -DFILES=${listed}
            -P ${check}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${table} ${check}
    COMMENT "Checking the includes of ${folder}" VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  foreach(target ${ARGN})
    add_dependencies(${target} ${name}_includes)
  endforeach()
endfunction()

function(qinglan_check_includes)
  file(RELATIVE_PATH folder ${QINGLAN_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  qinglan_check_folder_includes(${folder} ${ARGN})
endfunction()
