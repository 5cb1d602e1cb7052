# Needs a display (run under xvfb-run); the window program's libraries only exist in a window build.
if(TARGET qinglan_platform_host)
  qinglan_bench(window_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_frame.cpp
                ${QINGLAN_SOURCE_DIR}/tests/platform/testing/DemoScreens.cpp
                LIBS qinglan_invest qinglan_platform_host qinglan_platform_driver qinglan_standin)
  target_include_directories(window_frame PRIVATE ${QINGLAN_SOURCE_DIR}/tests/platform/testing)
  add_dependencies(window_frame qinglan)
  target_compile_definitions(window_frame PRIVATE QINGLAN_PROGRAM="$<TARGET_FILE:qinglan>"
                             QINGLAN_SOURCE_DIR="${QINGLAN_SOURCE_DIR}")
endif()
