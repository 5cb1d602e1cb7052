qinglan_bench(home_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/home_frame.cpp
              LIBS qinglan_invest qinglan_platform_render)
