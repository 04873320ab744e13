# Under ThreadSanitizer (make test-tsan) the thread and poll tests run as one
# entry of their own; a report ends the engine or the test binary with an error.
option(VELMOR_TSAN "The build is instrumented by ThreadSanitizer" OFF)
if(VELMOR_TSAN)
  add_test(NAME threads_under_tsan
    COMMAND velmor_tests --gtest_filter=*threads_*:*poll_*)
  set_tests_properties(threads_under_tsan PROPERTIES LABELS tsan TIMEOUT 900
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66")
endif()
