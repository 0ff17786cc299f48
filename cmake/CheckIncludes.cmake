# Build step behind sk_fence(): reads the rules file written at configure time
# and fails when a file includes one of our headers that its layer may not
# see. Run as: cmake -DRULES=<rules file> -DSTAMP=<stamp file> -P CheckIncludes.cmake
#
# The rules file sets
#   SK_FENCE_NAME   what is checked (for the message)
#   SK_FENCE_ROOT   the source tree
#   SK_FENCE_FILES  absolute paths of the files to check
#   SK_FENCE_ALLOW  what they may include, relative to the source tree:
#                   "dir/" = anything beneath dir, "dir/*.h" = headers directly
#                   in dir (a * never crosses a /), anything else = that file.
# An include is ours when it names a file of the source tree; Qt, the
# standard library and generated files are not checked. Relative
# includes ("../x/Y.h") are resolved against the including file first, so
# they cannot slip past the rules.
cmake_minimum_required(VERSION 3.25)
include(${RULES})

set(allow_regex)
foreach(rule ${SK_FENCE_ALLOW})
  string(REGEX REPLACE "([][.+?^$()|\\\\])" "\\\\\\1" escaped "${rule}")
  string(REPLACE "*" "[^/]*" escaped "${escaped}")
  if(rule MATCHES "/$")
    list(APPEND allow_regex "^${escaped}")
  else()
    list(APPEND allow_regex "^${escaped}$")
  endif()
endforeach()

set(violations)
foreach(file ${SK_FENCE_FILES})
  if(NOT EXISTS ${file})
    continue()  # removed since the last configure; the glob will notice
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  get_filename_component(file_dir ${file} DIRECTORY)
  file(RELATIVE_PATH file_rel ${SK_FENCE_ROOT} ${file})
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    # What the compiler would open: beside the including file first (quoted
    # includes), else from the source root, which is on every include path.
    set(resolved)
    if(line MATCHES "\"" AND EXISTS ${file_dir}/${header})
      get_filename_component(resolved ${file_dir}/${header} ABSOLUTE)
    elseif(EXISTS ${SK_FENCE_ROOT}/${header})
      get_filename_component(resolved ${SK_FENCE_ROOT}/${header} ABSOLUTE)
    else()
      continue()  # Qt, the system, generated files, or a missing header the compiler reports
    endif()
    file(RELATIVE_PATH rel ${SK_FENCE_ROOT} ${resolved})
    if(rel MATCHES "^\\.\\./")
      continue()  # outside the source tree (system or generated)
    endif()
    set(ok FALSE)
    foreach(regex ${allow_regex})
      if(rel MATCHES "${regex}")
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT ok)
      list(APPEND violations "  ${file_rel} includes ${rel}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  list(JOIN SK_FENCE_ALLOW " " allowed)
  message(FATAL_ERROR "Include fence of ${SK_FENCE_NAME}: these includes reach a layer it does not declare\n"
                      "${text}\n"
                      "It may include: ${allowed}. Declare the dependency "
                      "(sk_add_subsystem(... DEPENDS ...)) or move the code down to where both can see it.")
endif()
file(TOUCH ${STAMP})
