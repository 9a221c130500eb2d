# Which groups of the tool's commands the module in this tree can serve.  The
# module is built in the same tree, so "provides" means: some source file of
# src/ defines the exported functions a group calls, and the public headers a
# group includes are there.  A group whose functions are missing is left out
# of the tool (and its tests), rather than failing the link.

function(vkstool_source_defines result function)
  file(GLOB_RECURSE sources ${CMAKE_SOURCE_DIR}/src/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} hits REGEX "^[A-Za-z_][A-Za-z0-9_ *\"]*[ *]${function}\\(")
    if(hits)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(vkstool_group group headers functions)
  set(present TRUE)
  foreach(header IN LISTS headers)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/include/vksutils/${header})
      set(present FALSE)
    endif()
  endforeach()
  foreach(function IN LISTS functions)
    if(present)
      vkstool_source_defines(defined ${function})
      if(NOT defined)
        set(present FALSE)
      endif()
    endif()
  endforeach()
  string(TOUPPER ${group} upper)
  set(VKSTOOL_HAS_${upper} ${present} PARENT_SCOPE)
  set(VKSTOOL_HAS_${upper} ${present} CACHE INTERNAL "vkstool serves the ${group} commands")
endfunction()

# Fills `out` with the compile definitions VKSTOOL_HAS_<GROUP>=1 of the groups
# the module provides, and sets VKSTOOL_HAS_<GROUP> in the caller's scope.
function(vkstool_module_features out)
  vkstool_group(settings ""
    "vksGetServerSettings;vksGetServerIdentity;vksSetServerCookie;vksGetClientSettings;vksGetClientCacheSettings;vksGetLocalConfigurationURL")
  vkstool_group(resources "" "vksGetStringResource")
  vkstool_group(registrar "vksregistrar.h;vksregistrarex.h"
    "vksGetRegistrar;vksutilsFreeComponent2;vksLoadDataDictionaries")
  set(definitions "")
  foreach(group SETTINGS RESOURCES REGISTRAR)
    if(VKSTOOL_HAS_${group})
      list(APPEND definitions VKSTOOL_HAS_${group}=1)
    endif()
    set(VKSTOOL_HAS_${group} ${VKSTOOL_HAS_${group}} PARENT_SCOPE)
  endforeach()
  message(STATUS "vkstool command groups: settings ${VKSTOOL_HAS_SETTINGS}, resources ${VKSTOOL_HAS_RESOURCES}, registrar ${VKSTOOL_HAS_REGISTRAR}")
  set(${out} ${definitions} PARENT_SCOPE)
endfunction()
