qinglan_bench(album_picker SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/album_picker.cpp
              LIBS qinglan_platform_services qinglan_platform_render qinglan_platform_ui)
