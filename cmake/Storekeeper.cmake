# Shared build helpers.

# Warnings for our own targets.
function(sk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One GoogleTest executable per folder; every test is listed in ctest.
# Test binaries stay out of the program folder.
function(sk_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT SK_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} sktesting GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  sk_warnings(${name})
  # Tests that start the real programs find them here.
  target_compile_definitions(${name} PRIVATE SK_PROGRAM_BIN="${SK_PROGRAM_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# The platform layers must not know the subsystems above them.
function(sk_check_layering)
  file(GLOB_RECURSE platform_files ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp)
  foreach(f ${platform_files})
    file(STRINGS ${f} bad REGEX "#include[ \t]*[\"<](shell|masterdata|access|stock|movements|assets|modules|attach|schema)/")
    if(bad)
      message(FATAL_ERROR "platform/ must not include subsystem headers: ${f}: ${bad}")
    endif()
  endforeach()
endfunction()
