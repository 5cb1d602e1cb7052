# Needs a display (run under xvfb-run); the web engine exists only in a window build.
if(TARGET qinglan_platform_host)
  qinglan_bench(web_page SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/web_page.cpp
                LIBS qinglan_platform_host qinglan_standin)
  set_target_properties(web_page PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(web_page qinglan-webkit)
  target_compile_definitions(web_page PRIVATE QINGLAN_WEBKIT_MODULE="$<TARGET_FILE:qinglan-webkit>")
endif()

# Where the real engine cannot run (here: no runtime folder), the program fails with the reason instead of
# measuring the headless engine. Without a display it fails too, for want of one.
if(TARGET web_page AND QINGLAN_BUILD_TESTS)
  add_test(NAME bench.web_page_fails_without_the_real_engine
           COMMAND ${QINGLAN_OWN_DISPLAY} sh -c "env -u XDG_RUNTIME_DIR \"$0\" --benchmark_filter=PartnerPage 2>&1; echo \"exit=$?\""
                   $<TARGET_FILE:web_page>)
  set_tests_properties(bench.web_page_fails_without_the_real_engine PROPERTIES TIMEOUT 120 ${QINGLAN_DISPLAY_TEST}
                       PASS_REGULAR_EXPRESSION "cannot run the real web engine.*exit=1")
endif()
