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
#
# The backend fence (see "The backends stay inside platform/db" in
# Storekeeper.cmake) applies on top, to every checked file outside platform/:
#   SK_FENCE_BACKEND_HEADERS   includes refused whatever ALLOW says: a name
#                              matches the written or the resolved include,
#                              whole or as its last path parts, without case
#                              or ".h" (so <QtSql/qsqlquery.h> is QSqlQuery)
#   SK_FENCE_BACKEND_WORDS     regex of backend types no line of code names
#   SK_FENCE_BACKEND_BRANCH    regex of a choice by backend ("Backend::") ...
#   SK_FENCE_DIALECT_CALLERS   ... which only these files and folders make
#
# Within the checked files, no two units (X.h with its X.cpp) may reach each
# other through their includes: a circle means neither can be read, changed
# or tested without the other, so one of them is not the layer it seems.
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

# Whether a path relative to the source tree is named by a list of files
# and folders ("dir/" = anything beneath dir).
function(_sk_listed rel list out)
  foreach(entry ${list})
    string(FIND "${rel}" "${entry}" at)
    if((entry MATCHES "/$" AND at EQUAL 0) OR rel STREQUAL entry)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Whether an include (as written, or resolved in the tree) is a backend header.
function(_sk_backend_header names out)
  foreach(name ${names})
    string(TOLOWER "${name}" name)
    string(REGEX REPLACE "\\.h$" "" name "${name}")
    foreach(refused ${SK_FENCE_BACKEND_HEADERS})
      string(TOLOWER "${refused}" refused)
      string(REGEX REPLACE "\\.h$" "" refused "${refused}")
      if(name STREQUAL refused)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      string(LENGTH "/${refused}" tail_length)
      string(LENGTH "${name}" name_length)
      if(name_length GREATER tail_length)
        math(EXPR from "${name_length} - ${tail_length}")
        string(SUBSTRING "${name}" ${from} -1 tail)
        if(tail STREQUAL "/${refused}")
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# A file's unit: its path in the tree without the extension.
function(_sk_unit rel out)
  string(REGEX REPLACE "\\.[^./]*$" "" unit "${rel}")
  set(${out} ${unit} PARENT_SCOPE)
endfunction()

set(checked_files)
foreach(file ${SK_FENCE_FILES})
  get_filename_component(file ${file} ABSOLUTE)
  list(APPEND checked_files ${file})
endforeach()
set(units)

set(violations)
set(backend_violations)
foreach(file ${SK_FENCE_FILES})
  if(NOT EXISTS ${file})
    continue()  # removed since the last configure; the glob will notice
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  get_filename_component(file_dir ${file} DIRECTORY)
  file(RELATIVE_PATH file_rel ${SK_FENCE_ROOT} ${file})
  _sk_unit(${file_rel} file_unit)
  list(APPEND units ${file_unit})

  set(backend_fenced FALSE)
  if(NOT file_rel MATCHES "^platform/")
    set(backend_fenced TRUE)
  endif()
  if(backend_fenced)
    _sk_listed(${file_rel} "${SK_FENCE_DIALECT_CALLERS}" dialect_caller)
    set(patterns)
    if(SK_FENCE_BACKEND_WORDS)
      list(APPEND patterns "names a backend type|${SK_FENCE_BACKEND_WORDS}")
    endif()
    if(SK_FENCE_BACKEND_BRANCH AND NOT dialect_caller)
      list(APPEND patterns "chooses by backend|${SK_FENCE_BACKEND_BRANCH}")
    endif()
    foreach(pattern ${patterns})
      string(REPLACE "|" ";" pattern "${pattern}")
      list(POP_FRONT pattern what)
      list(JOIN pattern "|" regex)
      file(STRINGS ${file} hits REGEX "${regex}" ENCODING UTF-8)
      foreach(hit IN LISTS hits)
        # A comment may speak of the backends; includes are judged below.
        if(NOT hit MATCHES "^[ \t]*(//|#[ \t]*include)")
          string(STRIP "${hit}" hit)
          list(APPEND backend_violations "  ${file_rel} ${what}: ${hit}")
        endif()
      endforeach()
    endforeach()
  endif()

  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    if(backend_fenced)
      # Resolved as below, but also when the header is not in the tree.
      set(names ${header})
      if(EXISTS ${file_dir}/${header})
        get_filename_component(near ${file_dir}/${header} ABSOLUTE)
        file(RELATIVE_PATH near ${SK_FENCE_ROOT} ${near})
        list(APPEND names ${near})
      endif()
      _sk_backend_header("${names}" refused)
      if(refused)
        list(APPEND backend_violations "  ${file_rel} includes ${header}")
        continue()
      endif()
    endif()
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
    if(resolved IN_LIST checked_files)
      _sk_unit(${rel} included_unit)
      if(NOT included_unit STREQUAL file_unit)
        list(APPEND includes_of_${file_unit} ${included_unit})
      endif()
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

# Peels off every unit that includes no other remaining unit or is included
# by none; what is left lies on a circle (or between two).
list(REMOVE_DUPLICATES units)
set(remaining ${units})
set(peeled TRUE)
while(peeled)
  set(peeled FALSE)
  set(kept)
  foreach(unit ${remaining})
    set(reaches FALSE)
    foreach(other ${includes_of_${unit}})
      if(other IN_LIST remaining)
        set(reaches TRUE)
        break()
      endif()
    endforeach()
    set(reached FALSE)
    if(reaches)
      foreach(other ${remaining})
        if(unit IN_LIST includes_of_${other})
          set(reached TRUE)
          break()
        endif()
      endforeach()
    endif()
    if(reaches AND reached)
      list(APPEND kept ${unit})
    else()
      set(peeled TRUE)
    endif()
  endforeach()
  set(remaining ${kept})
endwhile()
set(circles)
foreach(unit ${remaining})
  set(targets)
  foreach(other ${includes_of_${unit}})
    if(other IN_LIST remaining)
      list(APPEND targets ${other})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES targets)
  list(JOIN targets ", " targets)
  list(APPEND circles "  ${unit} includes ${targets}")
endforeach()

if(backend_violations)
  list(JOIN backend_violations "\n" text)
  message(FATAL_ERROR "Backend fence of ${SK_FENCE_NAME}: the backends stay inside platform/db\n"
                      "${text}\n"
                      "Use Connection, Recordset, Transaction, Dialect and the statement API of platform/db; "
                      "a test reaches a backend through testsupport. See \"The backends stay inside "
                      "platform/db\" in cmake/Storekeeper.cmake.")
endif()
if(violations)
  list(JOIN violations "\n" text)
  list(JOIN SK_FENCE_ALLOW " " allowed)
  message(FATAL_ERROR "Include fence of ${SK_FENCE_NAME}: these includes reach a layer it does not declare\n"
                      "${text}\n"
                      "It may include: ${allowed}. Declare the dependency "
                      "(sk_add_subsystem(... DEPENDS ...)) or move the code down to where both can see it.")
endif()
if(circles)
  list(JOIN circles "\n" text)
  message(FATAL_ERROR "Include fence of ${SK_FENCE_NAME}: these files include each other in a circle\n"
                      "${text}\n"
                      "Let the lower one tell the upper through a callback, a signal or the window "
                      "registry, or move what both need into a file of its own.")
endif()
file(TOUCH ${STAMP})
