cmake_minimum_required(VERSION 3.25)
# The layers of the module, as docs/architecture.md draws them: each folder
# may include the headers of the folders its row names and no others.  Run
# with `cmake -DSOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake`; the build
# runs it before anything is compiled, so a wrong include fails the build
# with the rule it breaks.
#
# An include is written from the root of its tree: "ini/ini.h" is src/ini,
# "zqrt/zqrt_fs.h" the platform, "vksutils/vksutils.h" the public headers.
# Angle-bracket includes are the system's and are not checked.

# folder | the folders its files may include (besides their own)
set(k_Layers
  "platform|"
  "src/foundation|platform"
  "src/frame|foundation platform"
  "src/ini|foundation platform"
  "src/ini_mgr|foundation frame platform"
  "src/registration|ini foundation"
  "src/api|registration ini frame foundation"
  # settings_keys: the names of the settings files, their keys and the
  # offline endpoints; a header that uses nothing.
  "src/settings_keys|"
  "src/settings|settings_keys ini_mgr api frame foundation"
  "src/registrar|registration api ini frame foundation"
  # foundation: registration's interfaces take its strings, paths and times,
  # and the tool replaces its files with the foundation's writer.
  # platform: the tool is a host program of the stand-in (zqrt_host.h): it
  # answers the module's read of the trace-control file and watches refused
  # writes; it maps paths with zqrtHostPath.
  # settings_keys: the tool reads the settings files and the jar itself.
  "tools/vkstool|registration ini ini_mgr/plain_reader settings_keys foundation platform")

# Every folder may include the public headers, but the platform: it stands
# for the operating system, below the module.
set(k_PublicHeaders vksutils)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

# The folder an include names, from its first path segment.
function(layer_of_include include out)
  string(REGEX MATCH "^[^/]+" first "${include}")
  if(first STREQUAL "zqrt")
    set(${out} "platform" PARENT_SCOPE)
  elseif(first STREQUAL "vksutils")
    set(${out} "vksutils" PARENT_SCOPE)
  elseif(include MATCHES "^ini_mgr/plain_reader")
    set(${out} "ini_mgr/plain_reader" PARENT_SCOPE)
  else()
    set(${out} "${first}" PARENT_SCOPE)
  endif()
endfunction()

set(violations "")
foreach(row IN LISTS k_Layers)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 folder)
  list(LENGTH parts count)
  set(allowed "")
  if(count GREATER 1)
    list(GET parts 1 uses)
    string(REPLACE " " ";" allowed "${uses}")
  endif()
  string(REGEX REPLACE "^(src|tools)/" "" own "${folder}")
  list(APPEND allowed "${own}")
  if(NOT folder STREQUAL "platform")
    list(APPEND allowed ${k_PublicHeaders})
  endif()
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.c")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" include "${line}")
      if(NOT include MATCHES "/")
        continue()  # a header beside the file
      endif()
      layer_of_include("${include}" layer)
      # A part of a folder (ini_mgr/plain_reader) is the folder's own.
      string(REGEX REPLACE "/.*" "" layer_folder "${layer}")
      if(NOT layer IN_LIST allowed AND NOT layer_folder STREQUAL own)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(APPEND violations
          "  ${shown} includes \"${include}\": ${folder} may use only ${allowed}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "An include runs against the layers (cmake/CheckLayers.cmake):\n${violations}")
endif()
