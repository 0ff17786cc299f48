# One fence case: copy the probe tree, build it clean (the fences must let
# the probe through), plant PLANT_TEXT at the end of PLANT_FILE, build again
# and compare with EXPECT (pass|fail) and EXPECT_MESSAGE.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(COPY ${PROBE}/ DESTINATION ${WORK}/src)

function(build_probe result output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX} -DSK_REAL_SOURCE=${REAL_SOURCE}
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(configured EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
      RESULT_VARIABLE built OUTPUT_VARIABLE build_out ERROR_VARIABLE build_err)
    string(APPEND out "${build_out}")
    string(APPEND err "${build_err}")
  else()
    set(built ${configured})
  endif()
  set(${result} ${built} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

build_probe(clean_result clean_output)
if(NOT clean_result EQUAL 0)
  message(FATAL_ERROR "The clean probe does not build:\n${clean_output}")
endif()

string(REPLACE "\\n" "\n" text "${PLANT_TEXT}")
file(APPEND ${WORK}/src/${PLANT_FILE} "${text}\n")
build_probe(result output)

if(EXPECT STREQUAL "pass" AND NOT result EQUAL 0)
  message(FATAL_ERROR "Planting '${text}' in ${PLANT_FILE} should build, but:\n${output}")
elseif(EXPECT STREQUAL "fail")
  if(result EQUAL 0)
    message(FATAL_ERROR "Planting '${text}' in ${PLANT_FILE} should fail the build, but it built:\n${output}")
  endif()
  string(FIND "${output}" "${EXPECT_MESSAGE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The build failed without saying '${EXPECT_MESSAGE}':\n${output}")
  endif()
endif()
message(STATUS "${PLANT_FILE}: ${EXPECT} as expected")
