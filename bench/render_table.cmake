qinglan_bench(render_table
              SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_table.cpp
                      ${QINGLAN_SOURCE_DIR}/tests/platform/testing/DemoScreens.cpp
              LIBS qinglan_platform_render qinglan_platform_ui)
