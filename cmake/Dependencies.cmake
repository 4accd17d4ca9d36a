# Every third-party library the five libraries, the tests and the tools use.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SOCI REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(LibXslt REQUIRED)
find_package(fmt REQUIRED)
find_package(muparser REQUIRED)
# The project reader builds toolkit XML trees straight from expat (the parser
# the toolkit itself uses), which keeps large projects fast.
find_package(EXPAT REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(PDFBASE REQUIRED IMPORTED_TARGET cairo cairo-pdf pangocairo fontconfig)
pkg_check_modules(LIBPROXY REQUIRED IMPORTED_TARGET libproxy-1.0)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base adv aui html xml net)
# CMake 3.25 has no wxWidgets::wxWidgets target yet: wrap the variables.
if(NOT TARGET aqua::wx)
  add_library(aqua_wx INTERFACE)
  add_library(aqua::wx ALIAS aqua_wx)
  target_include_directories(aqua_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(aqua_wx INTERFACE ${wxWidgets_DEFINITIONS})
  separate_arguments(_wx_cxx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(aqua_wx INTERFACE ${_wx_cxx_flags})
  target_link_libraries(aqua_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()

find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
