# Two thousand short searches with options, refusals and stops between them:
# a few minutes, so only when asked for (VELMOR_SLOW_TESTS, see go.cmake).
if(VELMOR_SLOW_TESTS AND TARGET velmor_uci_tests)
  add_test(NAME soak_searches
    COMMAND velmor_uci_tests --gtest_also_run_disabled_tests --gtest_filter=soak_slow.*)
  set_tests_properties(soak_searches PROPERTIES LABELS "uci;slow" TIMEOUT 3600)
endif()
