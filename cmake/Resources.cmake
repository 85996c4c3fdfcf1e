# String tables are kept as readable text (one "id<TAB>text" line each) and compiled into the
# module that owns them by qdrc, which emits the exported table that LoadStringW reads.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
function(qd_compile_strings out_var module_name)
  set(output ${CMAKE_BINARY_DIR}/generated/${module_name}_strings.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND qdrc ${output} ${ARGN}
    DEPENDS qdrc ${ARGN}
    COMMENT "Compiling the string tables of ${module_name}"
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()
