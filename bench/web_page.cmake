# Needs a display (run under xvfb-run); the web engine exists only in a window build.
if(TARGET qinglan_platform_host)
  qinglan_bench(web_page SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/web_page.cpp
                LIBS qinglan_platform_host qinglan_standin)
endif()
