# Needs a display and a session bus (run under dbus-run-session and xvfb-run); only in a window build.
if(TARGET qinglan_platform_host)
  qinglan_bench(window_reader_key SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_reader_key.cpp
                LIBS qinglan_platform_host)
endif()
