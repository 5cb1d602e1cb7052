qinglan_bench(profile_tab_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_tab_frame.cpp
              LIBS qinglan_account qinglan_platform_render)
