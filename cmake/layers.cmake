# The layers of the module, the one table of them: each row is a folder, the
# layers its files may include besides their own, and what it holds.  Made
# from it: the include check (cmake/CheckLayers.cmake, run before anything
# is compiled), each folder's object library and what it links
# (CMakeLists.txt), and docs/architecture.dot (cmake/ArchitectureDot.cmake;
# a test fails when the committed picture says other than the table).
#
# A layer is named by the folder's last name ("ini" for src/ini), which is
# also the first segment of an include of its headers ("ini/ini.h"); the
# platform's headers are included as "zqrt/...".  A part is some files of a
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
  get_filename_component(name "${folder}" NAME)
  set(VKS_LAYER_NAMES ${VKS_LAYER_NAMES} ${name} PARENT_SCOPE)
  set(VKS_LAYER_FOLDER_${name} "${folder}" PARENT_SCOPE)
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

vks_layer(platform
  HOLDS "the RTOS stand-in")
# Where the module's files live on the board; a header that uses nothing.
vks_layer(src/system_paths
  HOLDS "the system directory's names")
vks_layer(src/foundation USES platform
  HOLDS "exceptions, strings, GUIDs, UTF-8, MD5, trace sink,\\nand in osdep: paths, files, threads, locks,\\nfile replacement")
vks_layer(src/frame USES system_paths foundation platform
  HOLDS "result codes, module heap, trace word,\\nTraceMessage, entry frame")
vks_layer(src/ini USES foundation platform
  HOLDS "the INI library")
vks_layer(src/ini_mgr USES foundation frame platform
  HOLDS "CvksIniMgr, its dialect and plain reader,\\ndigest files, vksSetFileSecurity")
# The manager's dialect and plain reader, which the tool links.
vks_layer_part(ini_mgr/plain_reader USES foundation
  FILES plain_reader.h plain_reader.cpp ini_mgr_reader.cpp ini_mgr_set_entry.cpp
        ini_mgr_document.h ini_mgr_sorted_map.h ini_mgr_words.h)
vks_layer(src/registration USES system_paths ini foundation
  HOLDS "the registration file: layout, document,\\nstamps, merge, resource collector")
vks_layer(src/api USES system_paths registration ini frame foundation
  HOLDS "conversions, attribute types,\\nstring resources, identifiers")
# The names of the settings files, their keys and the offline endpoints; a
# header that uses nothing.
vks_layer(src/settings_keys
  HOLDS "the settings files' names, keys,\\noffline endpoints")
vks_layer(src/settings USES system_paths settings_keys ini_mgr api frame foundation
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
vks_layer(tools/vkstool
  USES registration ini ini_mgr/plain_reader settings_keys settings/reads system_paths foundation platform
  HOLDS "the command-line tool")
