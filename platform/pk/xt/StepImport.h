// STEP import: the solids, sheets and wires of a STEP file (ISO 10303-21, AP203/AP214/AP242) as parts
// of the store, converted exactly as a modelling result is (see bridge/Bridge.h); and STEP export of
// bodies.
// Plain declarations: callers outside the kernel layer may include this header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pk/api/pk_types.h"

namespace kivu::pk::xt {

// The bounds a STEP file's data must keep to be read (see StepBounds.h): counts no real part reaches,
// past which OCCT's reader, transfer and healing run for minutes or take gigabytes. A process-wide
// setting; tests set them lower to reach them with small files.
struct StepReadLimits {
  std::size_t curvePoles = 100'000;      // poles of one B-curve
  std::size_t surfacePoles = 1'000'000;  // poles of one B-surface; also the longest list
  int assemblyDepth = 100;               // assemblies nested in each other
  double memoryMultiple = 20;            // memory a read may take, as a multiple of the file's size
  std::size_t memoryBytes = std::size_t{2} << 30;  // and at most this
};
StepReadLimits StepLimits();
// Sets the limits for every later read; returns the ones before.
StepReadLimits SetStepLimits(const StepReadLimits& limits);

struct StepReceiveOptions {
  // Lengths in metres, the store's unit (1 unit = 1 m, as in part files); false keeps the file's own
  // length unit (millimetres for most files).
  bool metres = true;
};

// Reads a STEP file into the current partition of the running session: one body per solid (a solid
// body), one per shell or free face that belongs to no solid (a sheet body), one per free wire (a wire
// body), in the file's order. Face names (the name of each ADVANCED_FACE) are kept as SDL/TYSA_NAME
// attributes of the faces; unnamed faces get none.
// A damaged file is refused before OCCT's transfer sees it: one whose reading OCCT's load check
// failed (syntax errors, references to entities the file does not hold, geometric or topological
// entities whose parameters did not read), one nesting lists deeper than OCCT's reader can follow,
// one holding lengths far outside the size box, one breaking the bounds of StepBounds.h (the reason
// names the entity). Faults OCCT's load check finds in entities outside the shape (presentation,
// PMI, styling, product data) do not refuse the file: on success `message` holds them, one line
// each, as warnings (empty when there are none). Messages quote the file only as printable text
// (control bytes escaped, long quotes cut). The transfer runs under the operation budget, and a
// fault inside OCCT's reader or transfer refuses the file rather than ending the process.
// Errors (nothing is added to the session, `parts` is untouched, `message` says why in one line that
// names the file):
//   PK_ERROR_not_started      no session is running
//   PK_ERROR_file_open_failed the file cannot be opened
//   PK_ERROR_bad_file_format  the file is not a STEP file that can be read (empty, binary, bad header,
//                             truncated or damaged data, a fault inside OCCT)
//   PK_ERROR_file_too_large   lists nested more than 256 deep, lists, poles or assemblies past the
//                             limits, or a read that would need more memory than the limit
//   PK_ERROR_no_parts         the file holds no shape
//   PK_ERROR_bad_geometry     a shape holds geometry the store cannot hold, a point, radius or
//                             vector length far outside the size box, or a bound of StepBounds.h
//                             broken (units, degrees, knots, references that lead back)
//   PK_ERROR_operation_failed the transfer ran past the operation budget
PK_ERROR_code_t ReceiveStep(const std::string& path, std::vector<PK_PART_t>& parts, std::string& message,
                            const StepReceiveOptions& options = {});

// `text` as a message may show it: control bytes and bytes that are not UTF-8 as \xNN (the line
// breaks between a message's lines kept), each line cut after 400 bytes with "...".
std::string PrintableMessage(const std::string& text);

struct StepSendOptions {
  // Lengths in the store are metres; false takes them as millimetres. Files are written in millimetres.
  bool metres = true;
  // Several bodies: an assembly with one product per body (true) or one product holding them all.
  bool assembly = true;
};

// Writes bodies to a STEP file (AP214), each converted to OCCT by the bridge. Face names
// (SDL/TYSA_NAME) are not written.
// Errors: PK_ERROR_not_started, PK_ERROR_bad_value (no bodies), PK_ERROR_wrong_entity (a part that is
// not a body), PK_ERROR_bad_geometry (a body OCCT cannot hold), PK_ERROR_file_write_failed.
PK_ERROR_code_t SendStep(const std::vector<PK_PART_t>& bodies, const std::string& path, std::string& message,
                         const StepSendOptions& options = {});

}  // namespace kivu::pk::xt
