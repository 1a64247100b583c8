// Whole-file services over the kernel interface, for command-line programs, tests and benchmarks:
// receiving and transmitting part files by file name, describing parts as JSON, and running the
// geometric consistency check over every body of a file.
#pragma once

#include <string>
#include <vector>

#include "pk/api/pk_consistency.h"
#include "pk/api/pk_types.h"

namespace kivu::pk {

// The outcome of a whole-file service: a kernel error code (0 = success) and, on failure, one
// sentence saying what went wrong.
struct PartFileStatus {
  PK_ERROR_code_t code = 0;
  std::string message;
  bool ok() const { return code == 0; }
};

// Starts the kernel session (registering the default frustrum first) unless it is running.
PartFileStatus EnsureSession();

// The transmit format a file name's extension names (".x_t" or the older ".xmt_txt": text; ".x_b" or
// ".xmt_bin": binary; any case), or 0.
int PartFormatOfName(const std::string& path);

// Receives every part of a part file; the format follows the extension. On failure nothing is
// added to *parts and the status carries the kernel's message; on success its message holds the
// read's warnings (faults of a STEP file outside its shape, one line each), empty when there are none.
PartFileStatus ReceivePartFile(const std::string& path, std::vector<PK_PART_t>* parts);

// Transmits parts into one part file, in the format its extension names.
PartFileStatus TransmitPartFile(const std::vector<PK_PART_t>& parts, const std::string& path);

// Every body of the parts, each once, in order: bodies as given, the bodies instanced under an
// assembly in instance order (depth first).
std::vector<PK_BODY_t> BodiesOfParts(const std::vector<PK_PART_t>& parts);

// The tag the session draws next: every entity made from now on has it or a higher one.
int NextEntityTag();

// Deletes the orphan geometry (owned by no part) of every partition whose tags are `first` or higher:
// what a run that began when NextEntityTag() was `first` made and left unowned. Orphans made before
// stay. The number deleted.
int DeleteOrphansFrom(int first);

// One JSON object describing the parts of a file:
// {"file": name, "parts": [ {"tag", "class": "body", "body_type", "counts", "surfaces", "curves",
//  "box", "volume", "area"} or {"tag", "class": "assembly", "instances": [ {"tag", "part": {...}} ]} ]}.
// "volume" is a solid's volume (0 for sheets and wires), "area" the area of its faces (null when the
// kernel cannot measure the body). With `faces`, each body also gets "faces": [ {"tag", "surface": the
// kind of its surface, "area", "loops": the number of its loops, "name": its name or null} ] in the
// body's face order.
std::string PartInfoJson(const std::string& file_name, const std::vector<PK_PART_t>& parts, bool faces = false);

// The consistency check of every body of the parts.
struct BodyCheck {
  PK_BODY_t body = 0;
  ConsistencyReport report;
};
PartFileStatus CheckParts(const std::vector<PK_PART_t>& parts, const ConsistencyOptions& options,
                          std::vector<BodyCheck>* checks);

}  // namespace kivu::pk
