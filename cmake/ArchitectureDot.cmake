cmake_minimum_required(VERSION 3.25)
# docs/architecture.dot, the picture of the layers, made from
# cmake/layers.cmake: a box for each row and an arrow for each layer it may
# use.  `cmake -DOUTPUT=<file> -P cmake/ArchitectureDot.cmake` writes it
# (`make docs` does, and renders it); `-DEXPECTED=<file>` fails when that
# file says other than the table.

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

set(k_ToolFill "#e8f0fb")
set(k_PlatformFill "#eeeeee")

set(dot "// The layers of vksutils: an arrow runs from a folder to a layer it may
// use.  Made from cmake/layers.cmake by cmake/ArchitectureDot.cmake; edit
// the table, then run `make docs`, which also renders docs/architecture.png.
digraph layers {
  graph [rankdir=TB, fontname=\"Helvetica\", nodesep=0.4, ranksep=0.5, fontsize=10,
         label=\"Every layer but the platform may also include the public headers (include/vksutils).\"];
  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f4f4f4\", fontname=\"Helvetica\", fontsize=11];
  edge [color=\"#555555\", arrowsize=0.7, fontname=\"Helvetica\"];

")

# The rows from the top of the picture down: the table lists each layer
# after those it uses.
set(rows ${VKS_LAYER_NAMES})
list(REVERSE rows)
foreach(name IN LISTS rows)
  set(folder ${VKS_LAYER_FOLDER_${name}})
  set(fill "")
  if(folder MATCHES "^tools/")
    set(fill ", fillcolor=\"${k_ToolFill}\"")
  elseif(name STREQUAL "platform")
    set(fill ", fillcolor=\"${k_PlatformFill}\"")
  endif()
  string(APPEND dot "  ${name} [label=\"${folder}\\n${VKS_LAYER_HOLDS_${name}}\"${fill}];\n")
endforeach()
string(APPEND dot "\n")

# A use of a part is an arrow to its folder, labelled with the part.
foreach(name IN LISTS rows)
  foreach(use IN LISTS VKS_LAYER_USES_${name})
    if(use MATCHES "^([^/]+)/(.+)$")
      string(REPLACE "_" " " part "${CMAKE_MATCH_2}")
      string(APPEND dot "  ${name} -> ${CMAKE_MATCH_1} [label=\" ${part}\", fontsize=9];\n")
    else()
      string(APPEND dot "  ${name} -> ${use};\n")
    endif()
  endforeach()
endforeach()
string(APPEND dot "}\n")

if(OUTPUT)
  file(WRITE "${OUTPUT}" "${dot}")
elseif(EXPECTED)
  file(READ "${EXPECTED}" committed)
  if(NOT committed STREQUAL dot)
    message(FATAL_ERROR "${EXPECTED} says other than cmake/layers.cmake: run `make docs`")
  endif()
else()
  message(FATAL_ERROR "ArchitectureDot: set OUTPUT or EXPECTED")
endif()
