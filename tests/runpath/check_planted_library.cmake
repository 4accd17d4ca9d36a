# Starts the example host in a folder that holds a library named
# libcurl.so.4 (one the aqua libraries link) whose constructor leaves a
# marker file there. The host is started without a display, so it ends right
# after its libraries are loaded and main has run ("no display for --gui").
#   -DHOST=<aquahost> -DPLANTED=<the planted library> -DDIR=<folder to use>
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(COPY_FILE "${PLANTED}" "${DIR}/libcurl.so.4")
set(marker "${DIR}/planted-library-loaded")

function(start_host result env)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${env} "${HOST}" --gui work
    WORKING_DIRECTORY "${DIR}" OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} "${out}" PARENT_SCOPE)
endfunction()

# Control: preloaded on purpose, the library does leave its marker.
start_host(out "LD_PRELOAD=${DIR}/libcurl.so.4;ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:verify_asan_link_order=0")
if(NOT EXISTS "${marker}")
  message(FATAL_ERROR "the preloaded library left no marker, so its absence would prove nothing:\n${out}")
endif()
file(REMOVE "${marker}")

# An ordinary start from that folder.
start_host(out "")
if(NOT out MATCHES "aquahost: no display for --gui")
  message(FATAL_ERROR "the host did not start from ${DIR}:\n${out}")
endif()
if(EXISTS "${marker}")
  message(FATAL_ERROR "the host loaded ${DIR}/libcurl.so.4 from the folder it was started in")
endif()
message(STATUS "started from ${DIR} without loading its libcurl.so.4")
