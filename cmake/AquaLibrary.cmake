# aqua_add_library(<name> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#
# One shared library per folder code/modules/<name>: public headers under
# include/<name>/, sources (any depth) under src/. Symbols are hidden unless
# marked with the generated <NAME>_EXPORT macro from <name>/<name>_export.h.
# No precompiled headers: measured, precompiled toolkit headers made
# aquacommon and aquaproject build no faster on two cores and much slower on
# eight (each compile loads a 110-125 MB header image).
function(aqua_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/*.cpp ${dir}/src/*.c)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/include/*.h)
  add_library(${name} SHARED ${sources} ${headers})
  add_library(aqua::${name} ALIAS ${name})
  string(TOUPPER ${name} upper)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/include/${name}/${name}_export.h)
  target_include_directories(${name}
    PUBLIC
      $<BUILD_INTERFACE:${dir}/include>
      $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/include>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${dir}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # A library must resolve all its symbols itself: catches a missing link early.
  # Not in the fuzz build: there the executable brings clang's sanitizer and
  # coverage runtime, which the instrumented libraries call.
  if(NOT AQUA_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  target_compile_definitions(${name} PRIVATE AQUA_VERSION="${PROJECT_VERSION}")
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  install(TARGETS ${name} EXPORT aquaTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${dir}/include/ ${CMAKE_CURRENT_BINARY_DIR}/include/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
endfunction()
