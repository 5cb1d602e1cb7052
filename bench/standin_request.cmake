qinglan_bench(standin_request SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/standin_request.cpp
              LIBS qinglan_standin CURL::libcurl)
