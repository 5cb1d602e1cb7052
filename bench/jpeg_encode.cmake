qinglan_bench(jpeg_encode SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_encode.cpp LIBS qinglan_platform_ui)
