# libFuzzer targets. They need clang, so they live in their own build tree
# (make test-fuzz configures build-fuzz/ with clang++ and -DVELMOR_FUZZ=ON);
# the g++ builds never see them. Each target gets a CTest entry labelled
# "fuzz" that runs it for a bounded time on its seed corpus.
option(VELMOR_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(VELMOR_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs under ctest")

if(VELMOR_FUZZ)
  set(VELMOR_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  # The engine core is instrumented for coverage and built with VELMOR_FUZZ,
  # which turns the process exits (fatal errors, quit, end of input) into a
  # return to the fuzz target. Compiler warnings that only clang gives stay
  # visible but do not stop a fuzz run; the g++ builds keep -Werror. The
  # constant tables built at compile time need more evaluation steps than
  # clang allows by default (g++'s limit is higher).
  target_compile_options(velmor_core PRIVATE -fsanitize=fuzzer-no-link
    ${VELMOR_FUZZ_SANITIZERS} -Wno-error -fconstexpr-steps=134217728)
  target_compile_definitions(velmor_core PUBLIC VELMOR_FUZZ)

  add_custom_target(velmor_fuzzers)
  file(GLOB VELMOR_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  list(REMOVE_ITEM VELMOR_FUZZ_TARGETS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_support.cpp)
  foreach(source ${VELMOR_FUZZ_TARGETS})
    get_filename_component(target ${source} NAME_WE)
    string(REPLACE "fuzz_" "" corpus ${target})
    add_executable(${target} ${source} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_support.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE velmor_core)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer ${VELMOR_FUZZ_SANITIZERS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer ${VELMOR_FUZZ_SANITIZERS})
    target_compile_definitions(${target} PRIVATE
      VELMOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      VELMOR_BUILD_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(velmor_fuzzers ${target})

    # New inputs go to the build tree's corpus, never into the seed folder;
    # it starts empty on every run, since libFuzzer replays the whole corpus
    # before it looks at the clock and a grown one would lengthen the run.
    set(work ${CMAKE_BINARY_DIR}/fuzz/${corpus})
    file(MAKE_DIRECTORY ${work})
    set(dictionary)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${corpus}.dict)
      set(dictionary -dict=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${corpus}.dict)
    endif()
    add_test(NAME ${target}
      COMMAND sh -c "rm -rf corpus && mkdir corpus && exec \"$0\" \"$@\""
        $<TARGET_FILE:${target}> -max_total_time=${VELMOR_FUZZ_SECONDS} -timeout=20
        -rss_limit_mb=4096 -max_len=16384 -close_fd_mask=3 -print_final_stats=1
        -artifact_prefix=${work}/ ${dictionary}
        ${work}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${corpus}
      WORKING_DIRECTORY ${work})
    set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 600)
  endforeach()
endif()
