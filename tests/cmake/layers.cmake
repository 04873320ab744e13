# The layers of src/ include only downward (protocol -> control -> search ->
# eval -> board -> base), and no code below protocol reads an option by name.
add_test(NAME source_layers_include_downward
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check_layers.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(source_layers_include_downward PROPERTIES LABELS layers TIMEOUT 60)
