# A private dependency is the module's own: high may include low, top may not.
set(KIVU_LAYERING_high_PRIVATE low)
set(KIVU_LAYERING_top_DEPS high)
set(KIVU_LAYERING_side_DEPS top)
include(${CMAKE_CURRENT_LIST_DIR}/Modules.cmake)
