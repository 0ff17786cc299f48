# The pinyin initials table of the GB2312 hanzi, derived at build time from
# Debian's Unihan readings (package unicode-data) so that it is never typed
# by hand. Included by platform/CMakeLists.txt after skplatformcore exists.
set(SK_UNIHAN_READINGS /usr/share/unicode/Unihan_Readings.txt.bz2
    CACHE FILEPATH "Unihan readings file (kMandarin), plain or bzip2")
if(NOT EXISTS ${SK_UNIHAN_READINGS})
  message(FATAL_ERROR "${SK_UNIHAN_READINGS} is missing: install the packages of scripts/deps.sh (unicode-data)")
endif()

add_executable(sk_generate_initials
  ${CMAKE_CURRENT_LIST_DIR}/GenerateInitials.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Gbk.cpp)
target_include_directories(sk_generate_initials PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sk_generate_initials PRIVATE Qt6::Core)
set_target_properties(sk_generate_initials PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools AUTOMOC OFF)
sk_warnings(sk_generate_initials)

set(SK_INITIALS_TABLE ${CMAKE_BINARY_DIR}/generated/platform/text/Gb2312InitialsTable.cpp)
get_filename_component(sk_initials_dir ${SK_INITIALS_TABLE} DIRECTORY)
file(MAKE_DIRECTORY ${sk_initials_dir})
add_custom_command(
  OUTPUT ${SK_INITIALS_TABLE}
  COMMAND sk_generate_initials ${SK_UNIHAN_READINGS} ${SK_INITIALS_TABLE}
  DEPENDS sk_generate_initials ${SK_UNIHAN_READINGS}
  COMMENT "Deriving the pinyin initials of the GB2312 hanzi from ${SK_UNIHAN_READINGS}"
  VERBATIM)
set_source_files_properties(${SK_INITIALS_TABLE} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
target_sources(skplatformcore PRIVATE ${SK_INITIALS_TABLE})
