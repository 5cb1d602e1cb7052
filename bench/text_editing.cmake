qinglan_bench(text_editing
              SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_editing.cpp
              LIBS qinglan_platform_host_input qinglan_platform_render qinglan_platform_ui)
