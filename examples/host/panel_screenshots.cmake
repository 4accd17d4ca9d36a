# One screenshot of every panel the host lists (aquahost --list-panels) in
# each unit system: "aquahost --gui --panel P --units U --screenshot
# DIR/P-U.png" for U = iso and us, each checked to be a picture. Every panel is
# tried; the failures are listed at the end.
# Arguments: -DHOST=<aquahost> -DDIR=<folder of the screenshots>.
include(${CMAKE_CURRENT_LIST_DIR}/screenshot_check.cmake)
execute_process(COMMAND "${HOST}" --list-panels OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "aquahost --list-panels ended with ${rc}")
endif()
string(REGEX MATCHALL "(^|\n)[a-z0-9-]+" names "${listing}")
if(NOT names)
  message(FATAL_ERROR "aquahost lists no panel")
endif()
set(failures "")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  foreach(units iso us)
    set(shot "${DIR}/${name}-${units}.png")
    file(REMOVE "${shot}")
    # A panel that hangs must not take the others with it.
    execute_process(COMMAND "${HOST}" --gui --panel ${name} --units ${units} --screenshot "${shot}"
                    RESULT_VARIABLE rc TIMEOUT 60)
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}-${units}: aquahost ended with ${rc}")
    elseif(NOT EXISTS "${shot}")
      list(APPEND failures "${name}-${units}: no screenshot")
    else()
      aqua_check_screenshot("${shot}")
    endif()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "screenshots that failed:\n  ${text}")
endif()
