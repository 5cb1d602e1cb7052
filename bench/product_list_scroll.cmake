qinglan_bench(product_list_scroll SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/product_list_scroll.cpp
              LIBS qinglan_invest qinglan_platform_render)
