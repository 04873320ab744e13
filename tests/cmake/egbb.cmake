# The bitbase library is built only where the Gaviota probing library is
# installed; its tests know where to find it and its tables, or skip.
if(TARGET egbbso AND VELMOR_EGBB_HAS_TABLES)
  add_dependencies(velmor_test_support egbbso)
  target_compile_definitions(velmor_test_settings INTERFACE VELMOR_EGBB_DIR="${VELMOR_EGBB_DIR}/")
endif()
