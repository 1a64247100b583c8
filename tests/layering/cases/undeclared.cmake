# Nothing declared: every include of another module is a breach.
include(${CMAKE_CURRENT_LIST_DIR}/Modules.cmake)
