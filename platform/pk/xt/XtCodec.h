// Text and binary encodings of part files: header, prefix, embedded schema descriptors and node data.
// DecodeXt turns the bytes of a file into a node graph; EncodeXt writes a graph back.
#pragma once

#include <string>
#include <string_view>

#include "pk/xt/XtGraph.h"

namespace kivu::pk::xt {

// Limits that keep hostile input from taking unbounded time or memory. Counts are further capped by
// the remaining input length (every item takes at least one byte).
inline constexpr size_t kMaxFileBytes = size_t{1} << 31;
inline constexpr int kMaxUserFieldSize = 16;

// Decodes a whole file: optional text header, prefix, nodes up to the terminator. On success the graph
// holds every node in file order and has passed ValidateGraph. On failure the code is one of
// PK_ERROR_bad_file_format, PK_ERROR_corrupt_file, PK_ERROR_unsupported_schema, PK_ERROR_file_too_large
// and the message names the offending place.
XtStatus DecodeXt(std::string_view bytes, XtGraph& out);

struct XtWriteOptions {
  XtEncoding encoding = XtEncoding::Text;
  bool bigEndian = false;  // byte order of typed binary output
  bool header = true;      // write the text header in front of the data
};

// Encodes a graph. The layouts of the graph's nodes are written as they are; with info.baseSchema set,
// the first node of each type carries a descriptor of its layout against the base schema.
XtStatus EncodeXt(const XtGraph& graph, const XtWriteOptions& options, std::string& out);

// Splits "SCH_<version>_<number>[_<base>]"; false when the key has another form.
bool ParseSchemaKey(std::string_view key, int& version, int& number, int& base);

// The shortest text form of a double that reads back to the same value, as the format writes numbers:
// no leading zero before the point, no '+', an integer mantissa with an exponent when that is shorter.
std::string FormatReal(double value);

}  // namespace kivu::pk::xt
