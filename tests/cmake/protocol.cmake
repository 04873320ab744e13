# Stand-ins for the endgame bitbase library: a complete one and one that lacks
# the probe entry point. Each is named egbbso.so in a directory of its own.
foreach(variant egbb_stub egbb_stub_noprobe)
  add_library(${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/egbb_stub/egbb_stub.cpp)
  set_target_properties(${variant} PROPERTIES
    PREFIX "" OUTPUT_NAME egbbso SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${variant})
  add_dependencies(velmor_test_support ${variant})
endforeach()
target_compile_definitions(egbb_stub_noprobe PRIVATE EGBB_STUB_WITHOUT_PROBE)
target_compile_definitions(velmor_test_settings INTERFACE
  VELMOR_EGBB_STUB="${CMAKE_BINARY_DIR}/egbb_stub/egbbso.so"
  VELMOR_EGBB_STUB_NOPROBE="${CMAKE_BINARY_DIR}/egbb_stub_noprobe/egbbso.so")
