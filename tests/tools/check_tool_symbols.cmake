cmake_minimum_required(VERSION 3.25)
# The tool links the module's readers statically and loads libvksutils.so
# for the exports, so what the module keeps once per process must not be in
# the tool a second time: nothing that the objects of src/frame define (the
# trace word, TraceMessage, the module heap) may be defined in it, and none
# of the exported functions, which would stand in for the module's own.
#
#   cmake -DNM=nm -DTOOL=vkstool -DFRAME_OBJECTS=a.o|b.o -DEXPORTS=src/exports.list -P ...

# Symbols an nm listing defines, as name;type pairs flattened into out.
function(defined_symbols file out)
  execute_process(COMMAND ${NM} --defined-only ${file}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${file}: ${errors}")
  endif()
  string(REPLACE "\n" ";" rows "${listing}")
  set(symbols "")
  foreach(row IN LISTS rows)
    if(row MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^ ]+)$")
      list(APPEND symbols "${CMAKE_MATCH_2}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${symbols} PARENT_SCOPE)
endfunction()

# Fails with the message when any of the names is among the defined ones.
function(refuse_any_of names defined message)
  set(found "")
  foreach(name IN LISTS names)
    if(name IN_LIST defined)
      list(APPEND found ${name})
    endif()
  endforeach()
  if(found)
    message(FATAL_ERROR "${message}: ${found}")
  endif()
endfunction()

defined_symbols(${TOOL} tool_symbols)
set(tool_names "")
set(tool_functions "")
foreach(symbol IN LISTS tool_symbols)
  string(REPLACE "|" ";" parts "${symbol}")
  list(GET parts 0 name)
  list(GET parts 1 type)
  list(APPEND tool_names ${name})
  if(type MATCHES "^[Ti]$")
    list(APPEND tool_functions ${name})
  endif()
endforeach()
list(LENGTH tool_names tool_count)
if(tool_count EQUAL 0)
  message(FATAL_ERROR "nm lists no symbol of ${TOOL}: the check would prove nothing")
endif()

# What src/frame defines for itself: every global definition that is not
# weak or vague (inline functions and templates of headers it shares with
# the tool are), and its own data, module-wide state such as the trace word
# being file-local.  Compiler labels and constructors of the file are no
# names of anybody's.
string(REPLACE "|" ";" frame_objects "${FRAME_OBJECTS}")
set(frame_names "")
foreach(object IN LISTS frame_objects)
  defined_symbols(${object} symbols)
  foreach(symbol IN LISTS symbols)
    string(REPLACE "|" ";" parts "${symbol}")
    list(GET parts 0 name)
    list(GET parts 1 type)
    if(type MATCHES "^[TDBRGSbd]$" AND NOT name MATCHES "^(\\.L|_GLOBAL__sub_I_)")
      list(APPEND frame_names ${name})
    endif()
  endforeach()
endforeach()
list(LENGTH frame_names frame_count)
if(frame_count EQUAL 0)
  message(FATAL_ERROR "nm lists no symbol of the objects of src/frame: the check would prove nothing")
endif()

refuse_any_of("${frame_names}" "${tool_names}"
  "vkstool defines symbols of src/frame, which must exist once per process, in libvksutils.so")

# Data the tool uses of the module (the interface identifiers) is copied
# into the tool by the dynamic linker and defined there once for the whole
# process; functions are never copied.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ReadExportList.cmake)
vks_read_export_list(${EXPORTS} exports)
refuse_any_of("${exports}" "${tool_functions}"
  "vkstool defines exported functions of libvksutils.so, which would stand in for the module's own")
message(STATUS "vkstool (${tool_count} symbols) defines none of the ${frame_count} symbols of src/frame "
               "and no exported function")
