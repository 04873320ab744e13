# The engine built for other platforms (`make windows`, `make armel`,
# `make arm64`) run under an emulator beside this tree's native binary;
# `make test-cross` configures build-cross/ with the paths of the binaries
# and runs the entries labelled cross. A target whose emulator or binutils
# are missing is skipped with a message.
set(VELMOR_CROSS_WINDOWS "" CACHE FILEPATH "velmor.exe for Windows x86-64, run under Wine")
set(VELMOR_CROSS_ARMEL "" CACHE FILEPATH "velmor for 32-bit soft-float ARM, run under qemu-arm")
set(VELMOR_CROSS_ARM64 "" CACHE FILEPATH "velmor for AArch64, run under qemu-aarch64")
if(NOT VELMOR_CROSS_WINDOWS AND NOT VELMOR_CROSS_ARMEL AND NOT VELMOR_CROSS_ARM64)
  return()
endif()

add_executable(velmor_cross_tests ${CMAKE_CURRENT_SOURCE_DIR}/cross/cross_platform_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/uci_harness.cpp)
target_include_directories(velmor_cross_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmor_cross_tests PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(velmor_cross_tests PRIVATE
  VELMOR_BINARY="$<TARGET_FILE:velmor>"
  VELMOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(velmor_cross_tests velmor)

# Wine keeps its Windows folder tree (the prefix) in this build tree, shows
# no window and installs no .NET or browser runtime. Creating the prefix
# takes a while: one entry does it before the others start.
set(velmor_wine_environment
  WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
  WAYLAND_DISPLAY=)

# name, binary, emulator program, its further words, binutils tool, line end
set(velmor_cross_table
  "windows|${VELMOR_CROSS_WINDOWS}|wine||x86_64-w64-mingw32-objdump|crlf"
  "armel|${VELMOR_CROSS_ARMEL}|qemu-arm|-cpu arm926 -L /usr/arm-linux-gnueabi|arm-linux-gnueabi-readelf|lf"
  "arm64|${VELMOR_CROSS_ARM64}|qemu-aarch64|-L /usr/aarch64-linux-gnu|aarch64-linux-gnu-readelf|lf")
foreach(row ${velmor_cross_table})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 binary)
  list(GET fields 2 emulator)
  list(GET fields 3 emulator_words)
  list(GET fields 4 inspect)
  list(GET fields 5 line_end)
  if(NOT binary)
    continue()
  endif()
  find_program(velmor_emulator_${name} ${emulator})
  find_program(velmor_inspect_${name} ${inspect})
  if(NOT velmor_emulator_${name} OR NOT velmor_inspect_${name})
    message(STATUS "cross tests for ${name} skipped: ${emulator} or ${inspect} not found")
    continue()
  endif()
  set(environment VELMOR_CROSS_NAME=${name} VELMOR_CROSS_BINARY=${binary}
    "VELMOR_CROSS_LAUNCHER=${velmor_emulator_${name}} ${emulator_words}"
    VELMOR_CROSS_LINE_END=${line_end} VELMOR_CROSS_INSPECT=${velmor_inspect_${name}})
  set(fixture "")
  if(name STREQUAL "windows")
    list(APPEND environment ${velmor_wine_environment})
    add_test(NAME cross_windows_wine_prefix COMMAND ${velmor_emulator_${name}} ${binary} --version)
    set_tests_properties(cross_windows_wine_prefix PROPERTIES LABELS cross TIMEOUT 600
      ENVIRONMENT "${velmor_wine_environment}" FIXTURES_SETUP wine_prefix)
    set(fixture wine_prefix)
  endif()
  # A whole game at 10 s + 0.1 s against the native build: minutes long, so
  # only in `ctest -C slow -L slow`.
  add_test(NAME cross_game_${name} CONFIGURATIONS slow COMMAND velmor_cross_tests
    --gtest_also_run_disabled_tests --gtest_filter=cross_game.*)
  set_tests_properties(cross_game_${name} PROPERTIES LABELS "cross;slow" TIMEOUT 1800
    ENVIRONMENT "${environment}")
  if(fixture)
    set_tests_properties(cross_game_${name} PROPERTIES FIXTURES_REQUIRED ${fixture})
  endif()
  foreach(suite cross_bench cross_perft cross_uci cross_tablebase cross_binary)
    add_test(NAME ${suite}_${name} COMMAND velmor_cross_tests --gtest_filter=${suite}.*)
    set_tests_properties(${suite}_${name} PROPERTIES LABELS cross TIMEOUT 1200 ENVIRONMENT "${environment}")
    if(fixture)
      set_tests_properties(${suite}_${name} PROPERTIES FIXTURES_REQUIRED ${fixture})
    endif()
  endforeach()
endforeach()
