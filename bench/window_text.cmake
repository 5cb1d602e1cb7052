# Needs a display (run under xvfb-run); the window's library only exists in a window build.
if(TARGET qinglan_platform_host)
  pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET xtst x11)
  qinglan_bench(window_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_text.cpp
                LIBS qinglan_platform_host PkgConfig::XTEST)
endif()
