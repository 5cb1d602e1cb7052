qinglan_bench(http_roundtrip SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/http_roundtrip.cpp
              LIBS qinglan_platform_net CURL::libcurl PkgConfig::HTTPLIB)
