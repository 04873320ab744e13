# The full-depth perft run takes minutes under the sanitizers, so it is kept
# out of the default run: `ctest -C slow -L slow` in a build tree runs it.
if(TARGET velmor_board_tests)
  add_test(NAME board_perft_full_depths CONFIGURATIONS slow
    COMMAND velmor_board_tests --gtest_also_run_disabled_tests --gtest_filter=board_perft_full.*)
  set_tests_properties(board_perft_full_depths PROPERTIES LABELS "board;slow" TIMEOUT 3600)
endif()
