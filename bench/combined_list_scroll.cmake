qinglan_bench(combined_list_scroll SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/combined_list_scroll.cpp
              LIBS qinglan_transfer qinglan_platform_render)
