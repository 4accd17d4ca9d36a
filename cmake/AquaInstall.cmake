include(CMakePackageConfigHelpers)
install(TARGETS aqua_wx aquashared EXPORT aquaTargets)
install(EXPORT aquaTargets NAMESPACE aqua:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/aqua)
# The package configuration finds the dependencies through the same list as the build.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/AquaDependencies.cmake ${CMAKE_SOURCE_DIR}/cmake/FindSOCI.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/aqua)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/aquaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/aquaConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/aqua)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/aquaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/aquaConfig.cmake ${CMAKE_BINARY_DIR}/aquaConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/aqua)
