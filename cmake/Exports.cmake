# Turns the committed list of exported names (one a line, '#' starts a
# comment) into a linker version script that exports those and hides the
# rest.  Names not defined yet are simply not exported.
function(vks_generate_version_script list_file map_file)
  file(STRINGS ${list_file} lines)
  set(body "{\n  global:\n")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      string(APPEND body "    ${line};\n")
    endif()
  endforeach()
  string(APPEND body "  local:\n    *;\n};\n")
  file(CONFIGURE OUTPUT ${map_file} CONTENT "${body}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
endfunction()
