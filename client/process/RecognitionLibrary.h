// Start and end of the recognition library and of recognition on a body.
//
// The library name is the prefix of the kernel attribute definitions the library makes; it is
// kept as a stack (MDLAttribDef.h), so that a recognition started inside another one runs under
// its own name and the outer one gets its name back when the inner one ends. The attribute
// definitions follow the same stack: a start sets up the definitions that are missing, and only the
// end matching that start takes them (and the recognition attributes on the body) away again.
//
// The outermost start moves the body into a new working partition and makes it current, so that
// every trial body, curve and surface of the run lives there; the outermost end makes the partition
// current at the start current again, moves the body back into the partition it came from and
// deletes the working partition with whatever the run left in it. A session therefore holds the
// same partitions and bodies after a run as before it.
#pragma once

#include "MIL/para/MDL/QVBody.h"

// Stores a copy of the name and returns 1 when no library name is set; 0 (nothing changed) when
// one is.
extern "C" int QVInitialize(char* name);
// Drops the current library name and returns 1; 0 when none is set. A name that a nested start
// covered is current again.
extern "C" int QVUnInitialize();

// The library name itself is read and replaced unconditionally through aqv_get_library_name and
// aqv_set_library_name of the feature-model manager.

// Starts recognition on the body (the null body is allowed: nothing moves and no definitions are
// set up). With a name, the name is current until the matching end. 1 on success; 0 when an
// exception was caught (reported to the application as "AQV_EXCEPTION"; the start is then undone
// and counts no level).
int aqv_begin_body_recognition(QVBody body, const char* name);
// Ends the innermost start: gives back the name in force before it, removes the recognition
// attributes and definitions that start set up and, at the outermost level, leaves the working
// partition. 1 on success; 0 when no start is open or an exception was caught (reported; the level
// is closed all the same).
int aqv_end_body_recognition(QVBody body);
// The number of open starts.
int aqv_body_recognition_depth();
// The working partition of the open run; 0 when no run is open or it has none.
int aqv_working_partition();

// The attribute clean-up of an end, without the rest: detaches the part links, the information
// attributes and the chamfer and fillet records from the body's faces and edges (skipped for the null
// body) and deletes the attribute objects of those kinds; all three, or one kind each. Return 1.
int aqv_remove_body_recognition_attribs(QVBody body);
int aqv_remove_body_partlink_attribs(QVBody body);
int aqv_remove_body_inform_attribs(QVBody body);
int aqv_remove_body_chamfil_attribs(QVBody body);

// Called by the core-pocket mapping before each of its runs; does nothing. 1, or 0 when an
// exception was caught (reported as above).
int aqv_pre_mapping_hook(void* data);
