cmake_minimum_required(VERSION 3.25)
# Compares the dynamic symbols that libvksutils.so defines with the committed
# list: nothing may be exported that the list does not name, and, when
# COMPLETE is on, every listed name must be exported.
execute_process(COMMAND ${READELF} --dyn-syms --wide ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ReadExportList.cmake)
vks_read_export_list(${LIST} expected)

# "Num: Value Size Type Bind Vis Ndx Name": keep what the library defines.
string(REPLACE "\n" ";" rows "${symbols}")
set(exported "")
foreach(row IN LISTS rows)
  if(row MATCHES "^ *[0-9]+: +[0-9a-fA-F]+ +[0-9]+ +([A-Z_]+) +(GLOBAL|WEAK|GNU_UNIQUE) +[A-Z]+ +([A-Z0-9]+) +([^ @]+)")
    if(NOT CMAKE_MATCH_3 STREQUAL "UND")
      list(APPEND exported ${CMAKE_MATCH_4})
    endif()
  endif()
endforeach()

set(unexpected "")
foreach(name IN LISTS exported)
  if(NOT name IN_LIST expected)
    list(APPEND unexpected ${name})
  endif()
endforeach()
set(missing "")
foreach(name IN LISTS expected)
  if(NOT name IN_LIST exported)
    list(APPEND missing ${name})
  endif()
endforeach()

list(LENGTH exported exported_count)
list(LENGTH missing missing_count)
message(STATUS "libvksutils.so exports ${exported_count} names; ${missing_count} listed names not built yet")
if(unexpected)
  message(FATAL_ERROR "exported but not in the list: ${unexpected}")
endif()
if(COMPLETE AND missing)
  message(FATAL_ERROR "listed but not exported: ${missing}")
endif()
