# The timed games take a minute or two: they only run when asked for, as
#   cmake -DVELMOR_SLOW_TESTS=ON ... && ctest -L slow
option(VELMOR_SLOW_TESTS "Add the long tests, labelled slow" OFF)
if(VELMOR_SLOW_TESTS AND TARGET velmor_uci_tests)
  add_test(NAME go_clock_game
    COMMAND velmor_uci_tests --gtest_also_run_disabled_tests --gtest_filter=go_slow.*)
  set_tests_properties(go_clock_game PROPERTIES LABELS "uci;slow" TIMEOUT 900)
endif()
