# The component: every folder of the engine goes into one object library, from which the
# loadable module (qd34.so) and a static copy for unit tests of internal functions are made.
set(QD_COMPONENT_DIRS core store format layout render edit undo exchange io tables objects
    fields dialogs xml resources)
set(QD_COMPONENT_SOURCES)
foreach(dir ${QD_COMPONENT_DIRS})
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND QD_COMPONENT_SOURCES ${dir_sources})
endforeach()

qd_compile_strings(QD_STRING_SOURCES qd34 ${CMAKE_SOURCE_DIR}/resources/strings.en.txt
                   ${CMAKE_SOURCE_DIR}/resources/strings.de.txt ${CMAKE_SOURCE_DIR}/resources/dialogs.en.dlg
                   ${CMAKE_SOURCE_DIR}/resources/dialogs.de.dlg ${CMAKE_SOURCE_DIR}/resources/menu_pictures.dlg
                   ${CMAKE_SOURCE_DIR}/resources/language_marks.dlg)

add_library(qd34_objects OBJECT ${QD_COMPONENT_SOURCES} ${QD_STRING_SOURCES})
target_include_directories(qd34_objects PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
target_compile_definitions(qd34_objects PRIVATE QD34_BUILDING=1)
target_link_libraries(qd34_objects PUBLIC qdwin qdsvggen)
# The module's few thread-locals (well under a hundred bytes) live in the threads' static TLS
# block: read without a call per access, and never tracked as separately allocated blocks,
# which LeakSanitizer's exit scan has misread for a loaded module.
target_compile_options(qd34_objects PRIVATE -ftls-model=initial-exec)

add_library(qd34 SHARED $<TARGET_OBJECTS:qd34_objects>)
target_link_libraries(qd34 PUBLIC qdwin qdsvggen)
target_include_directories(qd34 PUBLIC ${CMAKE_SOURCE_DIR}/include)
# Calls inside the module bind to the module itself, never to a host's symbol of the same name.
target_link_options(qd34 PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)

add_library(qd34_static STATIC $<TARGET_OBJECTS:qd34_objects>)
target_link_libraries(qd34_static PUBLIC qdwin qdsvggen)
target_include_directories(qd34_static PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
