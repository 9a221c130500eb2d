# What `cmake --install` puts in place, under the usual GNU directories:
#
#   lib/libvksutils.so            the module, with libzqrt.so beside it (the
#   lib/libzqrt.so                real-time system's stand-in on a host)
#   lib/vksutils/zqrpcs.out       the stand-in RPC module, for a system
#                                 directory of one's own
#   include/vksutils/*.h          the public headers (C11 and C++17)
#   lib/cmake/vksutils/           the package config: find_package(vksutils)
#                                 gives the target vksutils::vksutils
#   lib/pkgconfig/vksutils.pc     for pkg-config --cflags --libs vksutils
#   bin/vkstool                   the command-line tool
#   share/man/man1/vkstool.1      its man page (native build only)
#
# Installed programs and libraries find their neighbours through a run path
# relative to themselves, so an installed tree can be moved whole.
include(CMakePackageConfigHelpers)

set(VKS_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vksutils)

set_target_properties(vksutils zqrt PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS vksutils EXPORT vksutilsTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The stand-in is exported too, since the module's link needs it; its own
# headers are for the module's build only and are not installed.
set_property(TARGET zqrt PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/platform/include>)
install(TARGETS zqrt EXPORT vksutilsTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET zqrpcs)
  install(TARGETS zqrpcs LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vksutils)
endif()
if(TARGET vkstool)
  install(TARGETS vkstool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET vkstool_man)
  install(FILES ${VKSTOOL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# Where bash-completion and zsh look for a command's completion.
if(TARGET vkstool_completion)
  install(FILES ${VKSTOOL_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME vkstool)
  install(FILES ${VKSTOOL_ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/vksutils
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

install(EXPORT vksutilsTargets NAMESPACE vksutils:: DESTINATION ${VKS_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/vksutilsConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/vksutilsConfig.cmake
  INSTALL_DESTINATION ${VKS_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/vksutilsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/vksutilsConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/vksutilsConfigVersion.cmake
  DESTINATION ${VKS_INSTALL_CMAKEDIR})

configure_file(${CMAKE_SOURCE_DIR}/cmake/vksutils.pc.in ${CMAKE_BINARY_DIR}/cmake/vksutils.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/vksutils.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
