qinglan_bench(table_reload SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/table_reload.cpp LIBS qinglan_platform_ui)
