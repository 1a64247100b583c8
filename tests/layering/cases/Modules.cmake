# The fixture's modules; each case sets the dependencies before including this file.
set(KIVU_LAYERING_ROOT "${CMAKE_CURRENT_LIST_DIR}/../fixture")
set(KIVU_LAYERING_INCLUDE_ROOTS .)
set(KIVU_LAYERING_MODULE_LIST low high top side)
foreach(m ${KIVU_LAYERING_MODULE_LIST})
  set(KIVU_LAYERING_${m}_DIR ${m})
endforeach()
