// Start and end of the recognition library and of recognition on a body.
//
// The library name is the prefix of the kernel attribute definitions the library makes; it is
// kept as a stack (MDLAttribDef.h), so that a recognition started inside another one runs under
// its own name and the outer one gets its name back when the inner one ends.
#pragma once

// Stores a copy of the name and returns 1 when no library name is set; 0 (nothing changed) when
// one is.
extern "C" int QVInitialize(char* name);
// Drops the current library name and returns 1; 0 when none is set. A name that a nested start
// covered is current again.
extern "C" int QVUnInitialize();

// The library name itself is read and replaced unconditionally through aqv_get_library_name and
// aqv_set_library_name of the feature-model manager.

// Starts recognition on the body. With a name, the name is current until the matching end. For
// a body other than 0 the start is counted as one more nested level; the outermost level sets
// up the recognition attribute definitions. 1 on success.
int aqv_begin_body_recognition(int body, const char* name);
// Ends the innermost start: gives back the name in force before it and, at the outermost level,
// releases the attribute definitions. 1 on success; 0 when no start is open.
int aqv_end_body_recognition(int body);
// The number of open starts.
int aqv_body_recognition_depth();
