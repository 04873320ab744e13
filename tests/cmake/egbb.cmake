# The bitbase library is built only where the Gaviota probing library is
# installed; its tests know where to find it, or skip.
if(TARGET egbbso)
  add_dependencies(velmor_tests egbbso)
  target_compile_definitions(velmor_tests PRIVATE VELMOR_EGBB_DIR="${VELMOR_EGBB_DIR}/")
endif()
