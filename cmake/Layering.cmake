# The layering of the modules as the build states it, and the test that holds the sources to it.
#
# A module's link dependencies are what it may include: its DEPS (public; its users may include
# them too, so they pass on) and its PRIVATE_DEPS (for the module alone). CheckLayering.cmake fails
# on a cycle of public dependencies and on an include of another module's header that these do not
# allow. The kernel interface (kivu_pk) is included by the kernel interface layer (kivu_mil) alone,
# whatever the others link: every module above reaches the kernel through that layer.

set(KIVU_LAYERING_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake)
# Modules that only the listed modules may include.
set(KIVU_LAYERING_ONLY_kivu_pk kivu_mil)

# The module targets of the libraries: every kivu_module and the header-only interfaces.
function(kivu_layering_module_targets out)
  get_property(modules GLOBAL PROPERTY KIVU_MODULES)
  if(TARGET kivu_interfaces)
    list(APPEND modules kivu_interfaces)
  endif()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# The module names among the given link items; $<TARGET_NAME_IF_EXISTS:m> counts when m exists.
function(kivu_layering_module_items out)
  set(items "")
  foreach(item ${ARGN})
    if(item MATCHES "^\\$<TARGET_NAME_IF_EXISTS:([^>]+)>$")
      set(item ${CMAKE_MATCH_1})
    elseif(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      continue()  # the private dependency of a static library, passed on for linking only
    endif()
    if(TARGET ${item})
      list(APPEND items ${item})
    endif()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# Writes <build>/layering/modules.cmake and adds the test "layering" that checks the sources.
function(kivu_layering_test)
  kivu_layering_module_targets(modules)
  set(text "# Written by cmake/Layering.cmake at configure time.\n")
  string(APPEND text "set(KIVU_LAYERING_ROOT \"${CMAKE_SOURCE_DIR}\")\n")
  string(APPEND text "set(KIVU_LAYERING_INCLUDE_ROOTS client platform .)\n")
  string(APPEND text "set(KIVU_LAYERING_MODULE_LIST ${modules})\n")
  foreach(m ${modules})
    get_target_property(dir ${m} SOURCE_DIR)
    file(RELATIVE_PATH dir "${CMAKE_SOURCE_DIR}" "${dir}")
    get_target_property(type ${m} TYPE)
    get_target_property(public ${m} INTERFACE_LINK_LIBRARIES)
    if(NOT public)
      set(public "")
    endif()
    set(all "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(all ${m} LINK_LIBRARIES)
      if(NOT all)
        set(all "")
      endif()
    endif()
    kivu_layering_module_items(public_modules ${public})
    kivu_layering_module_items(all_modules ${all})
    set(private_modules ${all_modules})
    if(public_modules)
      list(REMOVE_ITEM private_modules ${public_modules})
    endif()
    string(APPEND text "set(KIVU_LAYERING_${m}_DIR \"${dir}\")\n")
    string(APPEND text "set(KIVU_LAYERING_${m}_DEPS ${public_modules})\n")
    string(APPEND text "set(KIVU_LAYERING_${m}_PRIVATE ${private_modules})\n")
    if(DEFINED KIVU_LAYERING_ONLY_${m})
      string(APPEND text "set(KIVU_LAYERING_${m}_ONLY ${KIVU_LAYERING_ONLY_${m}})\n")
    endif()
  endforeach()
  set(file ${CMAKE_BINARY_DIR}/layering/modules.cmake)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
  add_test(NAME layering COMMAND ${CMAKE_COMMAND} -DKIVU_LAYERING_MODULES=${file} -P ${KIVU_LAYERING_SCRIPT})
endfunction()
