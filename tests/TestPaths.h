// Where the tests find the shared sample parts and the source tree. The paths are compiled into one
// generated file of the build tree, so that no other object of a test program holds a clone's paths.
#pragma once

namespace kivu::test {
const char* DataDir();
const char* SourceDir();
}  // namespace kivu::test

#define KIVU_DATA_DIR (::kivu::test::DataDir())
#define KIVU_SOURCE_DIR (::kivu::test::SourceDir())
