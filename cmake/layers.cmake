# The layers of the module, the one table of them: each row is a folder, the
# layers its files may include besides their own, and what it holds.  Made
# from it: the include check (cmake/CheckLayers.cmake, run before anything
# is compiled), each folder's object library and what it links
# (CMakeLists.txt), and docs/architecture.dot (cmake/ArchitectureDot.cmake;
# a test fails when the committed picture says other than the table).
#
# A layer's headers are included by the folder's path below src/ or tools/
# ("ini/ini.h" for src/ini, "ini/store/ini_list.h" for src/ini/store), and
# the layer is named by that path with "_" for "/" ("ini", "ini_store"); the
# platform's headers are included as "zqrt/...".  A folder below a row's
# folder may be a row of its own, whose files are then none of the row
# above.  A part is some files of a
# folder that use less than the rest of it and are an object library of
# their own, so that a program outside the module (the tool) can link them
# alone; it is named <layer>/<part>.  Every layer but the platform may also
# include the public headers ("vksutils/...").
#
#   vks_layer(<folder> [USES <layer>...] HOLDS <text>)
#   vks_layer_part(<layer>/<part> FILES <file>... [USES <layer>...])

set(VKS_LAYER_NAMES)

function(vks_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "HOLDS" "USES")
  string(REGEX REPLACE "^(src|tools)/" "" root "${folder}")
  string(REPLACE "/" "_" name "${root}")
  set(VKS_LAYER_NAMES ${VKS_LAYER_NAMES} ${name} PARENT_SCOPE)
  set(VKS_LAYER_FOLDER_${name} "${folder}" PARENT_SCOPE)
  set(VKS_LAYER_ROOT_${name} "${root}" PARENT_SCOPE)
  set(VKS_LAYER_USES_${name} ${row_USES} PARENT_SCOPE)
  set(VKS_LAYER_HOLDS_${name} "${row_HOLDS}" PARENT_SCOPE)
  set(VKS_LAYER_PARTS_${name} "" PARENT_SCOPE)
endfunction()

function(vks_layer_part name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "" "FILES;USES")
  string(REGEX REPLACE "/.*" "" layer "${name}")
  set(VKS_LAYER_PARTS_${layer} ${VKS_LAYER_PARTS_${layer}} ${name} PARENT_SCOPE)
  set(VKS_LAYER_FILES_${name} ${row_FILES} PARENT_SCOPE)
  set(VKS_LAYER_USES_${name} ${row_USES} PARENT_SCOPE)
endfunction()

# The files of a row below base that match the patterns (of the row's
# folder and the folders in it, but those of a row of their own).  Any
# further argument is handed to file(GLOB_RECURSE) (CONFIGURE_DEPENDS).
function(vks_layer_files name base out)
  cmake_parse_arguments(PARSE_ARGV 3 arg "CONFIGURE_DEPENDS" "" "PATTERNS")
  set(folder "${VKS_LAYER_FOLDER_${name}}")
  set(globs "")
  foreach(pattern IN LISTS arg_PATTERNS)
    list(APPEND globs "${base}/${folder}/${pattern}")
  endforeach()
  set(depends "")
  if(arg_CONFIGURE_DEPENDS)
    set(depends CONFIGURE_DEPENDS)
  endif()
  file(GLOB_RECURSE files ${depends} ${globs})
  set(kept "")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative "${base}" "${file}")
    set(own TRUE)
    foreach(other IN LISTS VKS_LAYER_NAMES)
      set(below "${VKS_LAYER_FOLDER_${other}}/")
      string(FIND "${below}" "${folder}/" at)
      string(FIND "${relative}" "${below}" in)
      if(NOT other STREQUAL name AND at EQUAL 0 AND in EQUAL 0)
        set(own FALSE)
      endif()
    endforeach()
    if(own)
      list(APPEND kept "${file}")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

vks_layer(platform
  HOLDS "the RTOS stand-in")
# Where the module's files live on the board; a header that uses nothing.
vks_layer(src/system_paths
  HOLDS "the system directory's names")
vks_layer(src/foundation USES platform
  HOLDS "exceptions, strings, GUIDs, UTF-8, MD5, trace sink,\\nand in osdep: paths, files, threads, locks,\\nfile replacement")
vks_layer(src/frame USES system_paths foundation platform
  HOLDS "result codes, module heap, trace word,\\nTraceMessage, entry frame")
# The INI library in two floors beneath its public header (ini.h): the
# store keeps elements (lists, their blocks, memory blocks, the arena, hash
# indexes, every allocation) and knows nothing of documents; the document
# is built on it.
vks_layer(src/ini
  HOLDS "the INI library's public header:\\ncalls, types, result codes")
vks_layer(src/ini/store USES ini foundation
  HOLDS "the INI store: lists, list blocks,\\nmemory blocks, arena, index, allocation")
vks_layer(src/ini/document USES ini_store ini foundation platform
  HOLDS "the INI document: read, write, lookup,\\nvalues, compare, enumerate, escape,\\nfile replacement")
# The manager's dialect and plain reader, which the tool links.
vks_layer(src/ini_mgr/dialect USES foundation
  HOLDS "the manager's dialect:\\nplain reader, document, writer's entries")
vks_layer(src/ini_mgr USES ini_mgr_dialect foundation frame platform
  HOLDS "CvksIniMgr, digest files,\\nvksSetFileSecurity")
# ini_store: the names of sections and entries compare as the INI
# library's do (ini_compare.h).
vks_layer(src/registration USES system_paths ini ini_store foundation
  HOLDS "the registration file: layout, document,\\nstamps, merge, resource collector")
vks_layer(src/api USES system_paths registration ini frame foundation
  HOLDS "conversions, attribute types,\\nstring resources, identifiers")
# The names of the settings files, their keys and the offline endpoints; a
# header that uses nothing.
vks_layer(src/settings_keys
  HOLDS "the settings files' names, keys,\\noffline endpoints")
vks_layer(src/settings USES system_paths settings_keys ini_mgr ini_mgr_dialect api frame foundation
  HOLDS "the storage service's settings")
# The rules by which settings values are read, over any source of entries,
# which the tool links to read the files as the module does.
vks_layer_part(settings/reads USES settings_keys foundation
  FILES settings_reads.h settings_reads.cpp)
vks_layer(src/registrar USES system_paths registration api ini frame foundation
  HOLDS "records, registry, registrar classes,\\naccess functions")
# foundation: registration's interfaces take its strings, paths and times,
# and the tool replaces its files with the foundation's writer.
# platform: the tool is a host program of the stand-in (zqrt_host.h): it
# answers the module's read of the trace-control file and watches refused
# writes; it maps paths with zqrtHostPath.
# settings_keys, settings/reads: the tool reads the settings files and the
# jar itself, by the module's rules.
# system_paths: the tool builds the board's paths of the store's files.
# ini_document, ini_store: the tool links the INI library's floors beneath
# the public header it includes.
vks_layer(tools/vkstool
  USES registration ini ini_document ini_store ini_mgr_dialect settings_keys settings/reads system_paths
       foundation platform
  HOLDS "the command-line tool")
