# Renders each fixture as a man page and runs the rendered-document check on it:
# the clean one must pass, each faulty one must fail and name what it found.
#   cmake -DASCIIDOCTOR=... -DCHECK=... -DFIXTURES=... -DWORK=... -P CheckRenderedDocument_test.cmake

cmake_minimum_required(VERSION 3.25)

# fixture|expected result (0 passes, 1 fails)|text the failure must name
set(cases
  "clean.adoc|0|"
  "listing-attribute.adoc|1|{kelo-version}"
  "untitled-reference.adoc|1|[reports]")

file(MAKE_DIRECTORY "${WORK}")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 fixture)
  list(GET fields 1 expected)
  list(GET fields 2 named)
  set(page "${WORK}/${fixture}.1")
  execute_process(
    COMMAND ${ASCIIDOCTOR} -b manpage -a kelo-version=9.9.9 -a attribute-missing=warn
            --failure-level WARN -o ${page} ${FIXTURES}/${fixture}
    RESULT_VARIABLE rendered ERROR_VARIABLE render_errors)
  if(NOT rendered EQUAL 0)
    message(SEND_ERROR "${fixture}: Asciidoctor failed: ${render_errors}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DTEXT=${page} -DNAME=${fixture} -P ${CHECK}
                  RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(checked EQUAL 0)
    set(result 0)
  else()
    set(result 1)
  endif()
  if(NOT result EQUAL expected)
    message(SEND_ERROR "${fixture}: the check ended with ${checked}, expected ${expected}: ${out}")
    math(EXPR failures "${failures} + 1")
  elseif(named)
    string(FIND "${out}" "${named}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${fixture}: the failure does not name ${named}: ${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
