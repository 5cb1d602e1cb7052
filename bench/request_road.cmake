qinglan_bench(request_road SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/request_road.cpp
              LIBS qinglan_core_api qinglan_standin CURL::libcurl)
