qinglan_bench(encrypt_des SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/encrypt_des.cpp LIBS qinglan_core_api)
