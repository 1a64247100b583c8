# low is for high alone: top links it publicly and still may not include it.
set(KIVU_LAYERING_high_DEPS low)
set(KIVU_LAYERING_top_DEPS high low)
set(KIVU_LAYERING_side_PRIVATE top)
set(KIVU_LAYERING_low_ONLY high)
include(${CMAKE_CURRENT_LIST_DIR}/Modules.cmake)
