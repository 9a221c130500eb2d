cmake_minimum_required(VERSION 3.25)
# Holds every include of the tree against the layers of cmake/layers.cmake:
# each folder may include the headers of the layers its row names and no
# others.  Run with `cmake -DSOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake`;
# the build runs it before anything is compiled, so a wrong include fails the
# build with the rule it breaks.
#
# An include is written from the root of its tree: "ini/ini.h" is src/ini,
# "ini/store/ini_list.h" src/ini/store, "zqrt/zqrt_fs.h" the platform, "vksutils/vksutils.h" the public headers.
# Quoted or in angle brackets, an include whose first segment names one of
# these is checked; other angle-bracket includes are the system's and
# libraries', and a quoted one without a folder is a header beside the file.

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

set(k_PublicHeaders vksutils)
set(k_PlatformHeaders zqrt)

# The layer an include names: the row whose include root is the longest
# that the include's folder starts with, or the part of that row the file
# belongs to.  Empty when the include is none of ours.
function(layer_of_include include out)
  string(REGEX MATCH "^[^/]+" first "${include}")
  get_filename_component(folder "${include}" DIRECTORY)
  get_filename_component(file_name "${include}" NAME)
  set(layer "")
  if(first STREQUAL k_PlatformHeaders)
    set(layer platform)
  elseif(first STREQUAL k_PublicHeaders)
    set(layer ${first})
  else()
    set(longest 0)
    foreach(name IN LISTS VKS_LAYER_NAMES)
      set(root "${VKS_LAYER_ROOT_${name}}")
      string(LENGTH "${root}" length)
      string(FIND "${folder}/" "${root}/" at)
      if(name STREQUAL "platform" OR NOT at EQUAL 0 OR length LESS_EQUAL longest)
        continue()
      endif()
      set(layer ${name})
      set(longest ${length})
    endforeach()
    if(layer)
      foreach(part IN LISTS VKS_LAYER_PARTS_${layer})
        if(file_name IN_LIST VKS_LAYER_FILES_${part})
          set(layer ${part})
        endif()
      endforeach()
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# Appends to `violations` each include of `files` that `allowed` does not name.
function(check_files rule allowed)
  set(found "")
  foreach(file IN LISTS ARGN)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" include "${line}")
      if(NOT include MATCHES "/")
        continue()
      endif()
      layer_of_include("${include}" layer)
      if(layer STREQUAL "" AND line MATCHES "include[ \t]*<")
        continue()
      endif()
      if(NOT layer IN_LIST allowed)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        list(JOIN allowed ", " shown_allowed)
        string(APPEND found "  ${shown} includes ${include}: ${rule} may use only ${shown_allowed}\n")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}${found}" PARENT_SCOPE)
endfunction()

# The layers a row names, with the parts of each: a layer that may use a
# folder may use every part of it.
function(with_parts out)
  set(layers ${ARGN})
  foreach(layer IN LISTS ARGN)
    list(APPEND layers ${VKS_LAYER_PARTS_${layer}})
  endforeach()
  set(${out} ${layers} PARENT_SCOPE)
endfunction()

set(violations "")
foreach(name IN LISTS VKS_LAYER_NAMES)
  set(folder ${VKS_LAYER_FOLDER_${name}})
  with_parts(allowed ${VKS_LAYER_USES_${name}})
  list(APPEND allowed ${name})
  if(NOT name STREQUAL "platform")
    list(APPEND allowed ${k_PublicHeaders})
  endif()
  vks_layer_files(${name} "${SOURCE_DIR}" files PATTERNS *.h *.cpp *.c)

  # A part's files may use what the part's row names, and of their folder
  # only the part; the rest of the folder may use the folder's row and its
  # parts.
  foreach(part IN LISTS VKS_LAYER_PARTS_${name})
    list(APPEND allowed ${part})
    set(part_files "")
    foreach(file_name IN LISTS VKS_LAYER_FILES_${part})
      set(part_file "${SOURCE_DIR}/${folder}/${file_name}")
      if(part_file IN_LIST files)
        list(APPEND part_files "${part_file}")
        list(REMOVE_ITEM files "${part_file}")
      endif()
    endforeach()
    with_parts(part_allowed ${VKS_LAYER_USES_${part}})
    check_files(${part} "${part_allowed};${part};${k_PublicHeaders}" ${part_files})
  endforeach()
  check_files(${folder} "${allowed}" ${files})
endforeach()

if(violations)
  message(FATAL_ERROR "An include runs against the layers (cmake/layers.cmake):\n${violations}")
endif()
