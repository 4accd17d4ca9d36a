# The sample report in the unit system and language the host is given: in
# US units and German (--report-units us --report-language de) its words are
# German and its values in US units with a decimal comma, in the defaults
# English and ISO units. Each report is read back with poppler's pdftotext.
# Arguments: -DHOST=<aquahost> -DDIR=<a folder of its own>.
find_program(PDFTOTEXT pdftotext REQUIRED)

function(check_report name)
  cmake_parse_arguments(ARG "" "" "OPTIONS;SHOWN;NEVER" ${ARGN})
  set(dir "${DIR}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${HOST}" ${ARG_OPTIONS} "${dir}" OUTPUT_VARIABLE output RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "aquahost ${ARG_OPTIONS} ended with ${rc}:\n${output}")
  endif()
  execute_process(COMMAND "${PDFTOTEXT}" "${dir}/report.pdf" - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pdftotext could not read the report of aquahost ${ARG_OPTIONS}")
  endif()
  foreach(words IN LISTS ARG_SHOWN)
    string(FIND "${text}" "${words}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the report of aquahost ${ARG_OPTIONS} does not say \"${words}\":\n${text}")
    endif()
  endforeach()
  foreach(words IN LISTS ARG_NEVER)
    string(FIND "${text}" "${words}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the report of aquahost ${ARG_OPTIONS} says \"${words}\"")
    endif()
  endforeach()
endfunction()

# The UF part's average flux is converted as its flows are (gfd in US units),
# and the plant drawing's own words are the report's: the host gives them
# from the report's catalogue.
check_report(default
  SHOWN "Project information" "Feed flow" "110.00 m³/h" "110 m³/h" "Disclaimer" "Sample report"
        "58.50 l/m²h" "RO plant" "Feed tank"
  NEVER "gpm" "Zulaufstrom" "gfd")
check_report(us_english OPTIONS --report-units us
  SHOWN "Feed flow" "484.32 gpm" "34.458 gfd" "RO plant" "Feed tank" "Concentrate"
  NEVER "m³/h" "l/m²h")
check_report(iso_german OPTIONS --report-language de
  SHOWN "Zulaufstrom" "110,00 m³/h" "58,50 l/m²h" "UO-Anlage" "Zulaufbehälter" "Konzentrat"
  NEVER "gpm" "gfd" "RO plant" "eed tank" "oncentrate")
check_report(us_german OPTIONS --report-units us --report-language de
  SHOWN "Projektinformationen" "Zulaufstrom" "484,32 gpm" "411,67 gpm" "Ausbeute 85 %" "Haftungsausschluss"
        "Beispielbericht" "US-Einheiten" "34,458 gfd" "UO-Anlage" "Zulaufbehälter" "Konzentrat"
  NEVER "m³/h" "l/m²h" "Feed flow" "Project information" "Disclaimer" "RO plant" "eed tank" "oncentrate"
        "Water analysis" "Design:")
