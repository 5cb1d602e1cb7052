# Needs a display (run under xvfb-run); the window's library only exists in a window build. Links no
# screen of the application, so it builds with the platform alone.
if(TARGET qinglan_platform_host)
  qinglan_bench(window_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_list.cpp
                ${QINGLAN_SOURCE_DIR}/tests/platform/testing/DemoScreens.cpp
                LIBS qinglan_platform_host qinglan_platform_driver)
  target_include_directories(window_list PRIVATE ${QINGLAN_SOURCE_DIR}/tests/platform/testing)
endif()
