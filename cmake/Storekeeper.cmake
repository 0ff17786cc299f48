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
  # Tests that check what the code calls by name read the sources here.
  target_compile_definitions(${name} PRIVATE SK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A test whose name says "RunsAlone" holds something every other test
  # shares (a stopped server process stalls the cluster's database creation),
  # so ctest runs it while nothing else runs.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*RunsAlone*")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "*RunsAlone*" PROPERTIES RUN_SERIAL TRUE)
endfunction()

# sk_fence(<target> FILES <file>... ALLOW <rule>...)
# Checks at build time, before <target> is built, that <files> include only
# what <rules> allow (see cmake/CheckIncludes.cmake for the rule forms). The
# check reruns whenever one of the files changes, so a new include is caught
# by the next build, not by the next configure.
set(SK_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)

# The backends stay inside platform/db. Every fenced file outside platform/
# is also held to these rules (bench/ has no fence: its baselines run on the
# raw backends on purpose):
# - It includes none of SK_BACKEND_HEADERS: the handles, prepared statements
#   and pipelines of the backends, and the Qt classes that run statements.
#   QSqlError and the value classes are not statements and stay allowed.
# - No line of code names a backend type (SK_BACKEND_WORDS), even reached
#   through a header that does include one.
# - "Backend::" appears only in the dialect's callers (SK_DIALECT_CALLERS):
#   files that choose SQL text by backend where the Dialect has no word for
#   it. A choice of behaviour (a lock, a file copy, a driver) belongs behind
#   platform/db, and a target's kind (embedded file or server) is asked of
#   DatabaseTarget.
# - Tests name a backend only through the test support: SK_INSTANTIATE_BACKENDS
#   for parameterized cases, onSqlite()/onPostgres() of ProgramTest and
#   BackendTest, isEmbedded() of a DatabaseTarget. testsupport/ itself is the
#   one place above the platform where a test's database is made for a backend.
set(SK_BACKEND_HEADERS
  platform/db/SqliteStatement.h platform/db/PgPipeline.h platform/db/PgSession.h
  sqlite3.h libpq-fe.h
  QtSql QSqlQuery QSqlDatabase QSqlDriver QSqlResult QSqlQueryModel QSqlTableModel QSqlRelationalTableModel)
set(SK_BACKEND_WORDS "sqlite3|PGconn|PGresult|QSql(Query|Database|Driver|Result)|SqliteStatement|PgPipeline")
set(SK_BACKEND_BRANCH "Backend::")
set(SK_DIALECT_CALLERS
  schema/Schema.cpp  # each schema step's statements for one backend
  testsupport/)

function(sk_fence target)
  cmake_parse_arguments(ARG "" "" "FILES;ALLOW" ${ARGN})
  set(rules ${CMAKE_BINARY_DIR}/fences/${target}.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/fences/${target}.ok)
  file(CONFIGURE OUTPUT ${rules} CONTENT
"set(SK_FENCE_NAME [==[${target}]==])
set(SK_FENCE_ROOT [==[${CMAKE_SOURCE_DIR}]==])
set(SK_FENCE_FILES [==[${ARG_FILES}]==])
set(SK_FENCE_ALLOW [==[${ARG_ALLOW}]==])
set(SK_FENCE_BACKEND_HEADERS [==[${SK_BACKEND_HEADERS}]==])
set(SK_FENCE_BACKEND_WORDS [==[${SK_BACKEND_WORDS}]==])
set(SK_FENCE_BACKEND_BRANCH [==[${SK_BACKEND_BRANCH}]==])
set(SK_FENCE_DIALECT_CALLERS [==[${SK_DIALECT_CALLERS}]==])
" @ONLY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DSTAMP=${stamp} -P ${SK_CHECK_INCLUDES}
    DEPENDS ${ARG_FILES} ${rules} ${SK_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_fence DEPENDS ${stamp})
  add_dependencies(${target} ${target}_fence)
endfunction()

# The shell's common services (skcore) sit under every subsystem and module.
set(SK_CORE_ALLOW platform/ core/)

# Tests may also use the test fixture and the one list of every subsystem's
# procedures; both sit above all subsystems.
set(SK_TEST_ALLOW testsupport/ procedures/)

# The headers and sources of a folder and of its tests/ folder, for sk_fence.
function(_sk_folder_files dir out_files out_tests)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.h ${dir}/tests/*.cpp)
  set(${out_files} ${files} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()

# sk_add_subsystem(<name> [DEPENDS <subsystem>...] [LIBS <library>...]
#                  [TEST_LIBS <library>...] [PUBLIC_HEADERS <header>...] [SHARED])
#
# Call it from <name>/CMakeLists.txt; the top level adds the folder. It builds
# library sk<name> from <name>/*.cpp (main.cpp excepted: a program's entry is
# the caller's add_executable), test executable <name>_tests from
# <name>/tests/*.cpp when there are any, and links skcore, skschema, the
# libraries of the declared subsystems and LIBS. Sources are globbed: a new
# file is picked up by the next build.
#
# Its files may include platform/, schema/, core/, their own folder and
# the public headers of the subsystems in DEPENDS: the headers directly in
# that subsystem's folder, or only its PUBLIC_HEADERS when it lists them.
# Tests may also include testsupport/, procedures/ and the dependencies'
# tests/ headers.
# Anything else (an upward include, an undeclared neighbour) fails the build.
# Example: sk_add_subsystem(stock DEPENDS access masterdata)
function(sk_add_subsystem name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPENDS;LIBS;TEST_LIBS;PUBLIC_HEADERS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "sk_add_subsystem(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_property(known GLOBAL PROPERTY SK_SUBSYSTEMS)
  if(name IN_LIST known)
    message(FATAL_ERROR "sk_add_subsystem(${name}) is called twice")
  endif()
  set_property(GLOBAL APPEND PROPERTY SK_SUBSYSTEMS ${name})
  set_property(GLOBAL PROPERTY SK_SUBSYSTEM_${name}_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY SK_SUBSYSTEM_${name}_DEPENDS ${ARG_DEPENDS})
  set_property(GLOBAL PROPERTY SK_SUBSYSTEM_${name}_PUBLIC ${ARG_PUBLIC_HEADERS})

  set(target sk${name})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  if(NOT sources)
    message(FATAL_ERROR "sk_add_subsystem(${name}): ${CMAKE_CURRENT_SOURCE_DIR} has no .cpp file yet; "
                        "a subsystem library needs at least one")
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
    # Static subsystems end up in the program and, through it, in shared code.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  set(dep_targets)
  foreach(dep ${ARG_DEPENDS})
    list(APPEND dep_targets sk${dep})
  endforeach()
  target_link_libraries(${target} PUBLIC skcore skschema ${dep_targets} ${ARG_LIBS})
  sk_warnings(${target})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests AND SK_BUILD_TESTS)
    # Every subsystem's tests may derive from the program test fixture.
    sk_add_test(${name}_tests SOURCES ${tests} LIBS ${target} sktestsupport ${ARG_TEST_LIBS})
  endif()

  # The dependencies' public headers are known only once every folder has
  # been read, so the fences are written at the end of the top level.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==] CALL _sk_subsystem_fences [==[${name}]==])")
endfunction()

function(_sk_subsystem_fences name)
  get_property(known GLOBAL PROPERTY SK_SUBSYSTEMS)
  get_property(dir GLOBAL PROPERTY SK_SUBSYSTEM_${name}_DIR)
  get_property(deps GLOBAL PROPERTY SK_SUBSYSTEM_${name}_DEPENDS)
  file(RELATIVE_PATH own ${CMAKE_SOURCE_DIR} ${dir})
  set(common platform/ schema/ core/ ${own}/)
  set(allow ${common})
  set(test_allow ${common} ${SK_TEST_ALLOW})
  foreach(dep ${deps})
    if(NOT dep IN_LIST known)
      message(FATAL_ERROR "${name} declares DEPENDS ${dep}, but no folder calls sk_add_subsystem(${dep}); known: ${known}")
    endif()
    _sk_depends_on(${dep} ${name} cycle)
    if(cycle)
      message(FATAL_ERROR "${name} and ${dep} depend on each other; a layer may only depend downwards")
    endif()
    get_property(dep_dir GLOBAL PROPERTY SK_SUBSYSTEM_${dep}_DIR)
    get_property(dep_public GLOBAL PROPERTY SK_SUBSYSTEM_${dep}_PUBLIC)
    file(RELATIVE_PATH dep_rel ${CMAKE_SOURCE_DIR} ${dep_dir})
    if(dep_public)
      foreach(header ${dep_public})
        list(APPEND allow ${dep_rel}/${header})
      endforeach()
    else()
      list(APPEND allow ${dep_rel}/*.h)
    endif()
    list(APPEND test_allow ${dep_rel}/*.h ${dep_rel}/tests/*.h)
  endforeach()
  list(REMOVE_DUPLICATES test_allow)

  _sk_folder_files(${dir} files test_files)
  sk_fence(sk${name} FILES ${files} ALLOW ${allow})
  if(TARGET ${name}_tests)
    sk_fence(${name}_tests FILES ${test_files} ALLOW ${test_allow})
  endif()
endfunction()

# Sets <out> to TRUE when subsystem <from> reaches <to> through its DEPENDS.
function(_sk_depends_on from to out)
  set(seen)
  set(queue ${from})
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL to)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT current IN_LIST seen)
      list(APPEND seen ${current})
      get_property(next GLOBAL PROPERTY SK_SUBSYSTEM_${current}_DEPENDS)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()
