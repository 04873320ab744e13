# The bitbase library is built only where the Gaviota probing library is
# installed; its tests know where to find it and its tables, or skip.
if(TARGET egbbso AND VELMOR_EGBB_HAS_TABLES)
  add_dependencies(velmor_tests egbbso)
  target_compile_definitions(velmor_tests PRIVATE VELMOR_EGBB_DIR="${VELMOR_EGBB_DIR}/")
endif()
