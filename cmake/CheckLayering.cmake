# cmake -DKIVU_LAYERING_MODULES=<file> -P CheckLayering.cmake
#
# Checks the layering of the modules against the includes of their sources. The modules file
# (written at configure time by Layering.cmake) sets
#   KIVU_LAYERING_ROOT          the source root
#   KIVU_LAYERING_INCLUDE_ROOTS folders (relative to the root) that quoted includes are resolved in
#   KIVU_LAYERING_MODULE_LIST   the module targets
#   KIVU_LAYERING_<m>_DIR       each module's folder, relative to the root
#   KIVU_LAYERING_<m>_DEPS      the modules it links publicly (what its users may include too)
#   KIVU_LAYERING_<m>_PRIVATE   the modules it links privately (what it alone may include)
#   KIVU_LAYERING_<m>_ONLY      when set, the only modules that may include m, whatever they link
#
# The rules:
#   1. The public dependencies form no cycle.
#   2. A file of module M includes (with #include "...") a header of another module N only when N is
#      a private dependency of M or is reached from M through public dependencies.
#   3. A module with an ONLY list is included by those modules alone.
# Every breach is listed with its file and line; the check fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT KIVU_LAYERING_MODULES OR NOT EXISTS "${KIVU_LAYERING_MODULES}")
  message(FATAL_ERROR "layering: no modules file given (-DKIVU_LAYERING_MODULES=<file>)")
endif()
include("${KIVU_LAYERING_MODULES}")

set(root "${KIVU_LAYERING_ROOT}")
set(modules ${KIVU_LAYERING_MODULE_LIST})
set(breaches "")

# Public closure of every module, by a depth-first walk that also finds cycles.
foreach(m ${modules})
  set(closure_${m} "")
endforeach()
foreach(m ${modules})
  set(stack ${KIVU_LAYERING_${m}_DEPS})
  set(seen "")
  while(stack)
    list(POP_BACK stack d)
    if(NOT d IN_LIST modules)
      continue()
    endif()
    if(d IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${d})
    list(APPEND stack ${KIVU_LAYERING_${d}_DEPS})
  endwhile()
  set(closure_${m} ${seen})
endforeach()

# A module in its own closure lies on a cycle; each cycle is reported once, with its members.
set(on_reported_cycle "")
foreach(m ${modules})
  if(NOT m IN_LIST closure_${m} OR m IN_LIST on_reported_cycle)
    continue()
  endif()
  set(members ${m})
  foreach(d ${closure_${m}})
    if(NOT d STREQUAL m AND m IN_LIST closure_${d})
      list(APPEND members ${d})
    endif()
  endforeach()
  list(APPEND on_reported_cycle ${members})
  string(REPLACE ";" ", " text "${members}")
  list(APPEND breaches "cycle of public dependencies between ${text}")
endforeach()

# The owner of a path (relative to the root): the module with the longest folder that holds it.
function(owner_of path out)
  set(best "")
  set(best_length 0)
  foreach(m ${modules})
    set(dir "${KIVU_LAYERING_${m}_DIR}")
    string(LENGTH "${dir}" length)
    string(FIND "${path}" "${dir}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${m})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

foreach(m ${modules})
  set(dir "${KIVU_LAYERING_${m}_DIR}")
  set(allowed ${closure_${m}} ${KIVU_LAYERING_${m}_PRIVATE})
  file(GLOB_RECURSE files RELATIVE "${root}" "${root}/${dir}/*.h" "${root}/${dir}/*.hpp" "${root}/${dir}/*.cpp"
       "${root}/${dir}/*.cc" "${root}/${dir}/*.cxx" "${root}/${dir}/*.inl")
  list(SORT files)
  foreach(file ${files})
    owner_of("${file}" file_owner)
    if(NOT file_owner STREQUAL m)
      continue()  # a file of a module nested in this folder
    endif()
    get_filename_component(file_dir "${file}" DIRECTORY)
    # One list item per line: the characters that would split or join list items go first.
    file(READ "${root}/${file}" content)
    string(REPLACE ";" "_" content "${content}")
    string(REPLACE "[" "_" content "${content}")
    string(REPLACE "]" "_" content "${content}")
    string(REPLACE "\\" "_" content "${content}")
    string(REPLACE "\n" ";" content "${content}")
    set(number 0)
    foreach(text IN LISTS content)
      math(EXPR number "${number} + 1")
      if(NOT text MATCHES "^[ \t]*#[ \t]*include[ \t]*\"")
        continue()
      endif()
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${text}")
      set(target "")
      foreach(base ${KIVU_LAYERING_INCLUDE_ROOTS} "${file_dir}")
        if(base STREQUAL "." OR base STREQUAL "")
          set(candidate "${included}")
        else()
          set(candidate "${base}/${included}")
        endif()
        if(EXISTS "${root}/${candidate}")
          cmake_path(NORMAL_PATH candidate OUTPUT_VARIABLE target)
          break()
        endif()
      endforeach()
      if(target STREQUAL "")
        continue()  # not a file of the tree (a generated or system header)
      endif()
      owner_of("${target}" included_owner)
      if(included_owner STREQUAL "" OR included_owner STREQUAL m)
        continue()
      endif()
      if(NOT included_owner IN_LIST allowed)
        list(APPEND breaches
             "${file}:${number}: includes ${included} of ${included_owner}, which ${m} does not depend on")
      elseif(DEFINED KIVU_LAYERING_${included_owner}_ONLY AND NOT m IN_LIST KIVU_LAYERING_${included_owner}_ONLY)
        string(REPLACE ";" ", " only "${KIVU_LAYERING_${included_owner}_ONLY}")
        list(APPEND breaches "${file}:${number}: includes ${included} of ${included_owner}, which only ${only} may include")
      endif()
    endforeach()
  endforeach()
endforeach()

if(breaches)
  foreach(breach ${breaches})
    message("${breach}")
  endforeach()
  list(LENGTH breaches count)
  message(FATAL_ERROR "layering: ${count} breach(es). A module includes only what it links: add the module "
                      "to its DEPS (public) or PRIVATE_DEPS, or move the declaration to the module that owns it.")
endif()
list(LENGTH modules count)
message(STATUS "layering: ${count} modules, no breach")
