# The "odbc:" copies of the list window's tests must run over ODBC: one copy for
# every ListWindow*/Search*/CaseInsensitiveSearch* test, each with
# QUILLON_TESTS_OVER_ODBC=1 in its environment and the offscreen platform. Run
# by CTest as
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build> -P OdbcCopiesCheck.cmake

# CTest asked from a folder of its own: a run in the build folder would replace
# the log (Testing/Temporary) of the run this check is part of.
set(scratch ${BUILD_DIR}/OdbcCopiesCheck)
file(MAKE_DIRECTORY ${scratch})
file(COPY_FILE ${BUILD_DIR}/CTestTestfile.cmake ${scratch}/CTestTestfile.cmake)
execute_process(COMMAND ${CTEST} --show-only=json-v1 -R "^odbc:" WORKING_DIRECTORY ${scratch}
                OUTPUT_VARIABLE json RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${rc})")
endif()
execute_process(COMMAND ${CTEST} -N -R "^(ListWindow|Search|CaseInsensitiveSearch)" WORKING_DIRECTORY ${scratch}
                OUTPUT_VARIABLE originals ERROR_QUIET)
string(REGEX MATCH "Total Tests: ([0-9]+)" _ "${originals}")
set(expected ${CMAKE_MATCH_1})

string(JSON tests GET "${json}" tests)
string(JSON count LENGTH "${tests}")
if(count EQUAL 0 OR NOT count EQUAL expected)
  message(FATAL_ERROR "${count} odbc: copies for ${expected} list window tests")
endif()

set(failures "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON test GET "${tests}" ${i})
  string(JSON name GET "${test}" name)
  set(odbc FALSE)
  set(offscreen FALSE)
  string(JSON properties ERROR_VARIABLE none GET "${test}" properties)
  if(NOT none)
    string(JSON nproperties LENGTH "${properties}")
    math(EXPR plast "${nproperties} - 1")
    foreach(p RANGE ${plast})
      string(JSON pname GET "${properties}" ${p} name)
      if(pname STREQUAL "ENVIRONMENT" OR pname STREQUAL "ENVIRONMENT_MODIFICATION")
        string(JSON values GET "${properties}" ${p} value)
        string(JSON nvalues LENGTH "${values}")
        math(EXPR vlast "${nvalues} - 1")
        foreach(v RANGE ${vlast})
          string(JSON value GET "${values}" ${v})
          if(value STREQUAL "QUILLON_TESTS_OVER_ODBC=1")
            set(odbc TRUE)
          elseif(value STREQUAL "QT_QPA_PLATFORM=offscreen" OR value STREQUAL "QT_QPA_PLATFORM=set:offscreen")
            set(offscreen TRUE)
          endif()
        endforeach()
      endif()
    endforeach()
  endif()
  if(NOT odbc OR NOT offscreen)
    list(APPEND failures "${name} (over ODBC: ${odbc}, offscreen: ${offscreen})")
  endif()
endforeach()

if(failures)
  list(LENGTH failures nfailures)
  list(GET failures 0 first)
  message(FATAL_ERROR "${nfailures} of ${count} odbc: copies would not run over ODBC, such as ${first}")
endif()
message(STATUS "${count} odbc: copies run over ODBC")
