// Where the tests find the shared sample parts and the source tree. The paths are compiled into one
// generated file of the build tree, so that no other object of a test program holds a clone's paths.
#pragma once

namespace kivu::test {
const char* DataDir();
const char* SourceDir();
// A folder of the system's temporary folder that belongs to this process alone, made on first use
// and removed with what it holds when the process ends. Test programs run side by side (each test
// case is a process of its own), so files written under a fixed name would be overwritten or
// removed by a neighbour while one reads them.
const char* ProcessTempDir();
}  // namespace kivu::test

#define KIVU_DATA_DIR (::kivu::test::DataDir())
#define KIVU_SOURCE_DIR (::kivu::test::SourceDir())
