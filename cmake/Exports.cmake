# Turns the committed list of exported names into a linker version script
# that exports those and hides the rest.  Names not defined yet are simply
# not exported.
include(${CMAKE_CURRENT_LIST_DIR}/ReadExportList.cmake)

function(vks_generate_version_script list_file map_file)
  vks_read_export_list(${list_file} names)
  set(body "{\n  global:\n")
  foreach(name IN LISTS names)
    string(APPEND body "    ${name};\n")
  endforeach()
  string(APPEND body "  local:\n    *;\n};\n")
  file(CONFIGURE OUTPUT ${map_file} CONTENT "${body}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
endfunction()
