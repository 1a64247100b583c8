# low and top depend on each other through high; side stays out of the cycle.
set(KIVU_LAYERING_low_DEPS top)
set(KIVU_LAYERING_high_DEPS low)
set(KIVU_LAYERING_top_DEPS high)
set(KIVU_LAYERING_side_DEPS top)
include(${CMAKE_CURRENT_LIST_DIR}/Modules.cmake)
