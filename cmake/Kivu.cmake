# Helpers shared by every module's CMakeLists.

set(KIVU_WARNINGS -Wall -Wextra)

# The debug-only structure checks are on wherever NDEBUG is not defined; this switch turns them on
# in optimised builds too.
option(KIVU_CHECK_INVARIANTS "Structure checks after edits also in optimised builds" OFF)
if(KIVU_CHECK_INVARIANTS)
  add_compile_definitions(KIVU_CHECK_INVARIANTS=1)
endif()

# Unity builds: the sources of each module and test program are compiled in batches, one translation
# unit per batch, so that the headers they share are parsed once per batch instead of once per file.
# The batch files include their sources by paths relative to the source root and are written into the
# build tree only when their text changes, so that ccache (with CCACHE_BASEDIR at the source root)
# finds them identical in every clone of the same commit.
#
# When two files of one batch clash (helpers of the same name in anonymous namespaces or static, a
# `using namespace` that makes a later name ambiguous, a macro left defined), either give the helpers
# distinct names, or put one of the files into another group of batches, or take it out of the
# batches, in its folder's CMakeLists after kivu_module() or kivu_test():
#   set_source_files_properties(Foo.cpp PROPERTIES UNITY_GROUP 2)
#   set_source_files_properties(Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Files without a group are in group 0. scripts/unity-check compiles every group of every target as
# one translation unit and names the files that clash within it, so that a group stays sound whatever
# batches it is cut into as files come and go.
# A whole target is built file by file with
#   set_target_properties(kivu_foo PROPERTIES KIVU_UNITY OFF)
# and its batch size is set with the target property KIVU_UNITY_BATCH_SIZE. As in CMake's own unity
# builds, the target properties UNITY_BUILD_CODE_BEFORE_INCLUDE and UNITY_BUILD_CODE_AFTER_INCLUDE
# hold code put before and after each source of a batch (an #undef of a per-file macro, say).
# Seconds a test may run; the sanitizer tree runs several times slower.
if(KIVU_SANITIZE)
  set(KIVU_TEST_TIMEOUT 1500)
else()
  set(KIVU_TEST_TIMEOUT 300)
endif()

# The programs allocate through mimalloc instead of the C library's allocator. Recognition and the
# modeller beneath it make and free many small blocks (topology, geometry handles, lists); on a heap
# that has grown large the C library's allocator spends more and more of its time consolidating and
# searching free blocks, so that the time per face grows with the part. mimalloc keeps that cost flat.
# Only programs link it: the shared library KivuClient uses whatever allocator the program loading it
# has. The sanitizers bring their own allocator, and the fuzz targets run under them.
set(KIVU_MIMALLOC_IN_USE OFF)
if(KIVU_MIMALLOC AND NOT KIVU_SANITIZE AND NOT KIVU_FUZZ)
  find_library(KIVU_MIMALLOC_LIBRARY NAMES mimalloc libmimalloc.so.2)
  if(KIVU_MIMALLOC_LIBRARY)
    set(KIVU_MIMALLOC_IN_USE ON)
  else()
    message(STATUS "mimalloc not found: the programs use the C library's allocator")
  endif()
endif()

function(kivu_use_allocator target)
  if(KIVU_MIMALLOC_IN_USE)
    # Nothing calls mimalloc by name, so the library is kept even where the linker drops libraries
    # no symbol is taken from.
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" ${KIVU_MIMALLOC_LIBRARY}
                                            "-Wl,--pop-state")
  endif()
endfunction()

option(KIVU_UNITY "Compile modules and test programs in unity batches" ON)
set(KIVU_UNITY_BATCH_SIZE 8 CACHE STRING "Number of sources in one unity batch")

function(_kivu_unity target)
  get_target_property(enabled ${target} KIVU_UNITY)
  if(NOT KIVU_UNITY OR (NOT enabled STREQUAL "enabled-NOTFOUND" AND NOT enabled))
    return()
  endif()
  get_target_property(batch_size ${target} KIVU_UNITY_BATCH_SIZE)
  if(NOT batch_size)
    set(batch_size ${KIVU_UNITY_BATCH_SIZE})
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(kept "")
  set(batched "")
  foreach(src ${sources})
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    get_source_file_property(skip "${path}" DIRECTORY "${source_dir}" SKIP_UNITY_BUILD_INCLUSION)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
    if(path MATCHES "\\.cpp$" AND NOT skip AND NOT rel MATCHES "^\\.\\./")
      list(APPEND batched "${rel}")
    else()
      list(APPEND kept "${src}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batched)
  # Sources of one UNITY_GROUP value are batched only with each other.
  set(groups "")
  foreach(rel ${batched})
    get_source_file_property(group "${CMAKE_SOURCE_DIR}/${rel}" DIRECTORY "${source_dir}" UNITY_GROUP)
    if(NOT group)
      set(group 0)
    endif()
    string(MAKE_C_IDENTIFIER "${group}" group)
    list(APPEND groups ${group})
    list(APPEND group_${group} "${rel}")
  endforeach()
  list(REMOVE_DUPLICATES groups)
  list(SORT groups)
  set(ordered "")
  set(ends "")
  foreach(group ${groups})
    list(APPEND ordered ${group_${group}})
    list(LENGTH ordered n)
    list(APPEND ends ${n})
  endforeach()
  get_target_property(before ${target} UNITY_BUILD_CODE_BEFORE_INCLUDE)
  get_target_property(after ${target} UNITY_BUILD_CODE_AFTER_INCLUDE)
  set(batch_dir "${CMAKE_BINARY_DIR}/unity/${target}")
  set(index 0)
  set(text "")
  set(in_batch 0)
  set(position 0)
  foreach(rel ${ordered})
    math(EXPR position "${position} + 1")
    if(before)
      string(APPEND text "${before}\n")
    endif()
    string(APPEND text "#include \"${rel}\"\n")
    if(after)
      string(APPEND text "${after}\n")
    endif()
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size OR position IN_LIST ends)
      file(CONFIGURE OUTPUT "${batch_dir}/unity_${index}.cpp" CONTENT "${text}")
      list(APPEND kept "${batch_dir}/unity_${index}.cpp")
      math(EXPR index "${index} + 1")
      set(text "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT "${batch_dir}/unity_${index}.cpp" CONTENT "${text}")
    list(APPEND kept "${batch_dir}/unity_${index}.cpp")
  endif()
  # Batches of an earlier configuration that had more of them would only confuse a reader of the tree.
  file(GLOB old_batches "${batch_dir}/unity_*.cpp")
  foreach(old ${old_batches})
    if(NOT old IN_LIST kept)
      file(REMOVE "${old}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  # The batches find their sources through the source root.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes a batched source for a header and warns of every class of its anonymous namespace that
    # a test derives from; in a source file of its own that is the usual form.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Batches are formed when the folder's CMakeLists is done, so that opt-outs set after the call count.
macro(_kivu_unity_later target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _kivu_unity [[${target}]])")
endmacro()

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
  _kivu_unity_later(${target})
endfunction()

# Tests and benchmarks find the shared sample parts and the source tree through KIVU_DATA_DIR and
# KIVU_SOURCE_DIR, which tests/TestPaths.h (included into every one of their files) defines as calls
# into one generated file. So the absolute paths of a clone sit in that one object only, and every
# other object is the same in every clone.
function(kivu_use_test_paths target)
  if(NOT TARGET kivu_test_paths)
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/tests/TestPaths.cpp" CONTENT [[
namespace kivu::test {
const char* DataDir() { return "@KIVU_DATA_DIR@"; }
const char* SourceDir() { return "@CMAKE_SOURCE_DIR@"; }
}  // namespace kivu::test
]] @ONLY)
    add_library(kivu_test_paths STATIC "${CMAKE_BINARY_DIR}/tests/TestPaths.cpp"
                "${CMAKE_SOURCE_DIR}/tests/TestTempDir.cpp")
  endif()
  target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/TestPaths.h")
  target_link_libraries(${target} PRIVATE kivu_test_paths)
endfunction()

# kivu_test(<target> SOURCES ... LIBS ...)
# One GoogleTest program per test folder; each test case is its own CTest test.
function(kivu_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_compile_options(${target} PRIVATE ${KIVU_WARNINGS})
  kivu_use_test_paths(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${KIVU_TEST_TIMEOUT})
  _kivu_unity_later(${target})
endfunction()
