# Runs "aquahost --gui --screenshot SHOT" and checks that SHOT is a PNG it
# has just written. Arguments: -DHOST=<aquahost> -DSHOT=<png>.
include(${CMAKE_CURRENT_LIST_DIR}/screenshot_check.cmake)
file(REMOVE "${SHOT}")
execute_process(COMMAND "${HOST}" --gui --screenshot "${SHOT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "aquahost --gui ended with ${rc}")
endif()
aqua_check_screenshot("${SHOT}")
