qinglan_bench(grid_scroll
              SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/grid_scroll.cpp
                      ${QINGLAN_SOURCE_DIR}/tests/platform/testing/DemoGrid.cpp
              LIBS qinglan_platform_render qinglan_platform_ui)
