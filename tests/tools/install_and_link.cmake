# Installs the build into a fresh prefix and builds the library examples
# against the installed copy, once through the CMake package config and once
# through pkg-config, then runs what was built.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed
    lib/libvksutils.so lib/libzqrt.so lib/vksutils/zqrpcs.out bin/vkstool share/man/man1/vkstool.1
    share/bash-completion/completions/vkstool share/zsh/site-functions/_vkstool
    include/vksutils/vksutils.h include/vksutils/vkstypes.h
    lib/cmake/vksutils/vksutilsConfig.cmake lib/cmake/vksutils/vksutilsConfigVersion.cmake
    lib/cmake/vksutils/vksutilsTargets.cmake lib/pkgconfig/vksutils.pc)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "cmake --install did not install ${installed}")
  endif()
endforeach()
# The man page is the tool's help: its commands and its examples.
file(READ ${prefix}/share/man/man1/vkstool.1 man_page)
foreach(expected "Example:" "load\\-dictionaries" "/mnt/board")
  string(FIND "${man_page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the installed man page lacks \"${expected}\"")
  endif()
endforeach()
# Nothing of the module's inside is installed.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(header IN LISTS headers)
  if(NOT header MATCHES "^vksutils/[a-z0-9]+\\.h$")
    message(FATAL_ERROR "unexpected installed header ${header}")
  endif()
endforeach()

set(expected "{790F6A90-E0D8-11D3-AA15-005004D131EE}\n{0x790f6a90,0xe0d8,0x11d3,{0xaa,0x15,0,0x50,0x4,0xd1,0x31,0xee}}\n")

# find_package(vksutils)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/library -B ${WORK_DIR}/with-cmake -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/with-cmake)
run(${WORK_DIR}/with-cmake/guid_text 790f6a90-e0d8-11d3-aa15-005004d131ee)
if(NOT run_output STREQUAL expected)
  message(FATAL_ERROR "guid_text built with find_package printed:\n${run_output}")
endif()

# The registrar example, on a system directory of the store's defaults only.
set(system ${WORK_DIR}/root/c/zq-rt/system)
file(MAKE_DIRECTORY ${system})
set(ENV{ZQRT_ROOT} ${WORK_DIR}/root)
run(${WORK_DIR}/with-cmake/list_dictionaries)
unset(ENV{ZQRT_ROOT})
if(NOT run_output STREQUAL "vksdd schema 0: /c/zq-rt/system/vksdd.out\n")
  message(FATAL_ERROR "list_dictionaries printed:\n${run_output}")
endif()
if(NOT EXISTS ${system}/vks.vkr)
  message(FATAL_ERROR "list_dictionaries left no vks.vkr behind")
endif()

# pkg-config, with nothing but the installed .pc file to go by.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config was not found (make setup installs pkgconf)")
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${PKG_CONFIG} --cflags --libs vksutils)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
file(MAKE_DIRECTORY ${WORK_DIR}/with-pkg-config)
run(${C_COMPILER} -std=c11 -Wall -Werror ${SOURCE_DIR}/examples/library/guid_text.c ${flags}
    -o ${WORK_DIR}/with-pkg-config/guid_text)
run(${WORK_DIR}/with-pkg-config/guid_text 790f6a90-e0d8-11d3-aa15-005004d131ee)
if(NOT run_output STREQUAL expected)
  message(FATAL_ERROR "guid_text built with pkg-config printed:\n${run_output}")
endif()
run(${C_COMPILER} -std=c11 -Wall -Werror ${SOURCE_DIR}/examples/library/list_dictionaries.c ${flags}
    -o ${WORK_DIR}/with-pkg-config/list_dictionaries)
set(ENV{ZQRT_ROOT} ${WORK_DIR}/root)
run(${WORK_DIR}/with-pkg-config/list_dictionaries)
unset(ENV{ZQRT_ROOT})
if(NOT run_output STREQUAL "vksdd schema 0: /c/zq-rt/system/vksdd.out\n")
  message(FATAL_ERROR "list_dictionaries built with pkg-config printed:\n${run_output}")
endif()

# The installed tool runs from its new place.
run(${prefix}/bin/vkstool convert u32 -1)
if(NOT run_output STREQUAL "4294967295\n")
  message(FATAL_ERROR "the installed vkstool printed:\n${run_output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
