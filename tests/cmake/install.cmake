# make install / make uninstall with this tree's binary into a scratch
# DESTDIR (tests/install/install_check.sh).
find_program(VELMOR_MAKE NAMES make gmake)
if(VELMOR_MAKE)
  add_test(NAME install_into_destdir
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install/install_check.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:velmor>
      ${CMAKE_BINARY_DIR}/install-check)
  set_tests_properties(install_into_destdir PROPERTIES LABELS install TIMEOUT 300)
endif()
