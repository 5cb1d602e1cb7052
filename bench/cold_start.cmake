qinglan_bench(cold_start SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cold_start.cpp LIBS qinglan_standin)
add_dependencies(cold_start qinglan)
target_compile_definitions(cold_start PRIVATE QINGLAN_PROGRAM="$<TARGET_FILE:qinglan>")
target_compile_definitions(cold_start PRIVATE QINGLAN_SOURCE_DIR="${QINGLAN_SOURCE_DIR}")
