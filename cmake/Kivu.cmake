# Helpers shared by every module's CMakeLists.

set(KIVU_WARNINGS -Wall -Wextra)

# The debug-only structure checks are on wherever NDEBUG is not defined; this switch turns them on
# in optimised builds too.
option(KIVU_CHECK_INVARIANTS "Structure checks after edits also in optimised builds" OFF)
if(KIVU_CHECK_INVARIANTS)
  add_compile_definitions(KIVU_CHECK_INVARIANTS=1)
endif()

# kivu_module(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A module is a static library of position-independent code. Headers sit beside the sources;
# client modules include each other relative to client/, platform layers relative to platform/.
function(kivu_module target)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_compile_options(${target} PRIVATE ${KIVU_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/client ${CMAKE_SOURCE_DIR}/platform
                                              ${CMAKE_SOURCE_DIR})
  if(M_DEPS)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  endif()
  if(M_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${M_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KIVU_MODULES ${target})
endfunction()

# kivu_test(<target> SOURCES ... LIBS ...)
# One GoogleTest program per test folder; each test case is its own CTest test.
function(kivu_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_compile_options(${target} PRIVATE ${KIVU_WARNINGS})
  target_compile_definitions(${target} PRIVATE KIVU_DATA_DIR="${KIVU_DATA_DIR}"
                                               KIVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
