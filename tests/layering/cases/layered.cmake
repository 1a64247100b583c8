# Public dependencies pass on: top reaches low through high.
set(KIVU_LAYERING_high_DEPS low)
set(KIVU_LAYERING_top_DEPS high)
set(KIVU_LAYERING_side_PRIVATE top)
include(${CMAKE_CURRENT_LIST_DIR}/Modules.cmake)
