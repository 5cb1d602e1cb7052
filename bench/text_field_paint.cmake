qinglan_bench(text_field_paint
              SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_field_paint.cpp
              LIBS qinglan_platform_render qinglan_platform_ui)
