# Under ThreadSanitizer (make test-tsan) the thread and poll tests get a test
# binary of their own, run as one entry labelled tsan; a report ends the
# engine or the test binary with an error. Only that binary and the engine
# are built there.
option(VELMOR_TSAN "The build is instrumented by ThreadSanitizer" OFF)
if(VELMOR_TSAN)
  file(GLOB VELMOR_THREAD_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/threads_*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/poll_*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  add_executable(velmor_thread_tests ${VELMOR_THREAD_TEST_SOURCES})
  target_include_directories(velmor_thread_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(velmor_thread_tests PRIVATE velmor_core GTest::gtest GTest::gtest_main)
  target_compile_definitions(velmor_thread_tests PRIVATE
    VELMOR_BINARY="$<TARGET_FILE:velmor>"
    VELMOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMOR_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(velmor_thread_tests velmor)
  add_test(NAME threads_under_tsan COMMAND velmor_thread_tests)
  set_tests_properties(threads_under_tsan PROPERTIES LABELS tsan TIMEOUT 900
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66")
endif()
