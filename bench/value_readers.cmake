qinglan_bench(value_readers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/value_readers.cpp LIBS qinglan_platform_base)
