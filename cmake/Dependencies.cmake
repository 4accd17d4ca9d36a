# The third-party packages of the build: what the libraries link (the list
# shared with the installed package configuration) and the toolkit wrapper.
# The tests and benchmarks find GoogleTest and Google Benchmark themselves.
include(AquaDependencies)

# CMake 3.25 has no wxWidgets::wxWidgets target yet: wrap the variables. The
# wrapper is installed with the libraries (aqua::aqua_wx).
if(NOT TARGET aqua::wx)
  add_library(aqua_wx INTERFACE)
  add_library(aqua::wx ALIAS aqua_wx)
  target_include_directories(aqua_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(aqua_wx INTERFACE ${wxWidgets_DEFINITIONS})
  separate_arguments(_wx_cxx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(aqua_wx INTERFACE ${_wx_cxx_flags})
  target_link_libraries(aqua_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()
