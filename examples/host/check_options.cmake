# The host's command line, read before any display or database is touched:
# --list-panels lists the default panel; a panel that is not registered, a
# unit system other than iso and us, an unknown option and a window option
# without --gui, a report's unit system or language the host does not know,
# and a report option with --gui end with a message naming them and status 2.
# Arguments: -DHOST=<aquahost>.
execute_process(COMMAND "${HOST}" --list-panels OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT listing MATCHES "(^|\n)demo ")
  message(FATAL_ERROR "aquahost --list-panels ended with ${rc} and listed:\n${listing}")
endif()

function(expect_refused message)
  execute_process(COMMAND "${HOST}" ${ARGN} ERROR_VARIABLE error OUTPUT_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "aquahost ${ARGN} ended with ${rc}, not 2")
  endif()
  string(FIND "${error}" "${message}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "aquahost ${ARGN} said \"${error}\", not \"${message}\"")
  endif()
endfunction()

expect_refused("there is no panel \"no-such-panel\"; the panels are: " --gui --panel no-such-panel)
expect_refused("--units takes iso or us, not metric" --gui --units metric)
expect_refused("unknown option --panle" --gui --panle demo)
expect_refused("--panel, --units and --screenshot belong to --gui" --panel demo)
expect_refused("--screenshot needs a file" --gui --screenshot)
expect_refused("--report-units takes iso or us, not si" --report-units si)
expect_refused("--report-language takes en or de, not fr" --report-language fr)
expect_refused("--report-units needs a value" --report-units)
expect_refused("belong to the run without --gui" --gui --report-language de)
