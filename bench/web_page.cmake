# Needs a display (run under xvfb-run); the web engine exists only in a window build.
if(TARGET qinglan_platform_host)
  qinglan_bench(web_page SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/web_page.cpp
                LIBS qinglan_platform_host qinglan_standin)
  set_target_properties(web_page PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(web_page qinglan-webkit)
  target_compile_definitions(web_page PRIVATE QINGLAN_WEBKIT_MODULE="$<TARGET_FILE:qinglan-webkit>")
endif()
