# GTK's own text view, timed as the window's long-text key is: needs a display (run under xvfb-run).
if(TARGET qinglan_platform_host)
  pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET xtst x11)
  pkg_check_modules(GTK_PEER REQUIRED IMPORTED_TARGET gtk4)
  qinglan_bench(textview_peer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/textview_peer.cpp
                LIBS PkgConfig::GTK_PEER PkgConfig::XTEST)
endif()
