# The third-party packages the five libraries link. The one list: the build
# includes it (cmake/Dependencies.cmake) and so does the installed package
# configuration (aquaConfig.cmake), so a host that finds aqua finds the very
# packages the libraries were built against.
#
# In the build a missing package stops the configuration; in the package
# configuration (AQUA_DEPENDENCIES_OF_PACKAGE set) it makes find_package(aqua)
# fail with the package named, and this file returns early.
include(CMakeFindDependencyMacro)

macro(aqua_dependency package)
  if(AQUA_DEPENDENCIES_OF_PACKAGE)
    find_dependency(${package} ${ARGN})
  else()
    find_package(${package} ${ARGN} REQUIRED)
  endif()
endmacro()

# pkg-config modules, made into the imported target PkgConfig::<prefix>.
macro(aqua_pkgconfig_dependency prefix)
  if(AQUA_DEPENDENCIES_OF_PACKAGE)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
    if(NOT ${prefix}_FOUND)
      set(aqua_NOT_FOUND_MESSAGE "aqua needs the pkg-config modules ${ARGN}")
      set(aqua_FOUND FALSE)
      return()
    endif()
  else()
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  endif()
endmacro()

aqua_dependency(PkgConfig)
aqua_dependency(Threads)
aqua_dependency(SQLite3)
aqua_dependency(SOCI)                     # cmake/FindSOCI.cmake (installed beside this file)
aqua_dependency(OpenSSL)
aqua_dependency(ZLIB)
aqua_dependency(LibXml2)
aqua_dependency(LibXslt)
aqua_dependency(fmt)
aqua_dependency(muparser)
# The XML reader (aquacommon) builds toolkit XML trees straight from expat (the parser
# the toolkit itself uses), which keeps large projects fast.
aqua_dependency(EXPAT)
aqua_pkgconfig_dependency(UUID uuid)
# SipHash under a per-process key for the hash tables keyed by outside names
# (aquadata/keyed_hash.h); private to aquadata.
aqua_pkgconfig_dependency(SODIUM libsodium)
# fribidi (which the text library lays bidirectional text out with): the base
# direction of a paragraph of formatted text.
aqua_pkgconfig_dependency(PDFBASE cairo cairo-pdf pangocairo fontconfig fribidi)
aqua_pkgconfig_dependency(XLSXWRITER xlsxwriter)
aqua_dependency(CURL)
aqua_pkgconfig_dependency(LIBPROXY libproxy-1.0)
aqua_dependency(wxWidgets 3.2 COMPONENTS core base adv aui html xml net)
