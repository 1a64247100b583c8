// PK_PART_receive and PK_PART_transmit over the part-file reader and writer.
#include "pk/api/pk_part.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "pk/api/pk_internal.h"
#include "pk/xt/XtFile.h"
#include "pk/xt/XtStore.h"

namespace {

using kivu::pk::Fail;
using kivu::pk::xt::XtStatus;

// This is the gate for the later format choices: CandidateNames and the encoding choice in
// Transmit each end in a catch-all branch, so an unlisted format must be rejected here first or it
// would be handled as binary or neutral binary.
bool IsKnownFormat(PK_transmit_format_t f) {
  return f == PK_transmit_format_text_c || f == PK_transmit_format_binary_c || f == PK_transmit_format_neutral_c;
}

// File names tried for a key: the format's extension, its upper-case form, then the older extension.
std::vector<std::string> CandidateNames(const std::string& key, PK_transmit_format_t format) {
  if (format == PK_transmit_format_text_c) return {key + ".x_t", key + ".X_T", key + ".xmt_txt", key + ".XMT_TXT"};
  return {key + ".x_b", key + ".X_B", key + ".xmt_bin", key + ".XMT_BIN"};
}

// Reads a whole file; 0 on success, else a kernel error code with *message set.
PK_ERROR_code_t ReadFile(const std::string& name, std::string& bytes, std::string& message) {
  // A directory opens as a stream on some systems and then reports a meaningless size.
  std::error_code ec;
  // The error_code overload reports trouble without throwing. A missing name yields false here and
  // falls through to the open, which gives the file_open_failed code that Receive needs to move on
  // to its next candidate.
  if (std::filesystem::is_directory(name, ec)) {
    message = "'" + name + "' is a directory, not a part file";
    return PK_ERROR_file_read_failed;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    message = "cannot open the part file '" + name + "'";
    return PK_ERROR_file_open_failed;
  }
  // The size is found by seeking to the end, so the limit is checked before any memory is reserved
  // for the contents. A failed seek or tell shows up as a size of -1.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    message = "cannot read the part file '" + name + "'";
    return PK_ERROR_file_read_failed;
  }
  // The negative case must already be gone: cast to unsigned, -1 would become a huge number and be
  // reported as a file that is too large.
  if (static_cast<unsigned long long>(size) > kivu::pk::xt::kMaxFileBytes) {
    message = "the part file '" + name + "' is larger than 2 GiB";
    return PK_ERROR_file_too_large;
  }
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<size_t>(size));
  // An empty file skips the read and succeeds with empty bytes, leaving the verdict to
  // ReceiveBytes. A read that delivers fewer than size bytes sets the stream's fail state and is
  // reported as an error.
  if (size > 0 && !in.read(bytes.data(), size)) {
    message = "cannot read the part file '" + name + "'";
    return PK_ERROR_file_read_failed;
  }
  return PK_ERROR_no_errors;
}

}  // namespace

namespace {

// PK_PART_receive from the file `name` (exact_name), or from the first file found of the names a key
// stands for.
PK_ERROR_code_t Receive(const char* name, bool exact_name, const PK_PART_receive_o_t* options, int* n_parts,
                        PK_PART_t** parts) {
  // Both entry points report failures under this name, including ReceivePartsFromFile. The last
  // argument of the Fail calls is the position of the argument at fault: 1 key, 2 options, 3
  // n_parts, 4 parts.
  static const char* const fn = "PK_PART_receive";
  return kivu::pk::Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = kivu::pk::CheckStarted(fn)) return e;
    if (name == nullptr) return Fail(fn, PK_ERROR_null_arg_address, 0, "the key is null", 1);
    if (n_parts == nullptr) return Fail(fn, PK_ERROR_null_arg_address, 0, "n_parts is null", 3);
    if (parts == nullptr) return Fail(fn, PK_ERROR_null_arg_address, 0, "parts is null", 4);
    // Null options mean the defaults that PK_PART_receive_o_m sets; a caller's structure replaces
    // them entirely, with no merging by field.
    PK_PART_receive_o_t o;
    PK_PART_receive_o_m(o);
    if (options != nullptr) o = *options;
    // Versions 1 to 6 are accepted, so 0 and 7 both fail.
    if (o.o_t_version < 1 || o.o_t_version > 6)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown version of the receive options", 2);
    if (!IsKnownFormat(o.transmit_format))
      return Fail(fn, PK_ERROR_bad_token, 0, "unknown transmit format in the receive options", 2);
    // Zero counts as unset and is accepted beside the named constant, here and for attdefs below.
    if (o.receive_version != 0 && o.receive_version != PK_receive_version_latest_c)
      return Fail(fn, PK_ERROR_bad_token, 0, "unknown receive version in the receive options", 2);
    if (o.attdefs != 0 && o.attdefs != PK_receive_attdefs_keep_c)
      return Fail(fn, PK_ERROR_bad_token, 0, "unknown attribute-definition treatment in the receive options", 2);

    std::string bytes, message;
    PK_ERROR_code_t code = PK_ERROR_file_open_failed;
    std::string tried;
    const std::vector<std::string> names =
        exact_name ? std::vector<std::string>{name} : CandidateNames(name, o.transmit_format);
    for (const std::string& candidate : names) {
      // Only a failure to open moves the search on. A candidate that is a directory, unreadable or
      // too large ends it with that error, even if a later name would have opened.
      code = ReadFile(candidate, bytes, message);
      if (code != PK_ERROR_file_open_failed) break;
      tried += (tried.empty() ? "" : ", ") + candidate;
    }
    std::error_code ec;
    // A key search replaces the message of the last candidate with the full list: key "bolt" in
    // text format gives "tried bolt.x_t, bolt.X_T, bolt.xmt_txt, bolt.XMT_TXT". An exact name that
    // exists but cannot be opened keeps the message from ReadFile.
    if (code == PK_ERROR_file_open_failed && !exact_name)
      message = "no part file found for key '" + std::string(name) + "' (tried " + tried + ")";
    else if (code == PK_ERROR_file_open_failed && !std::filesystem::exists(name, ec))
      message = "no part file found at '" + std::string(name) + "'";
    if (code != PK_ERROR_no_errors) return Fail(fn, code, 0, message.c_str(), 1);

    // The tags are collected locally and reach n_parts and parts only once ReceiveBytes has
    // succeeded, so the error returns above HandOut leave the caller's outputs unwritten.
    std::vector<kivu::pk::store::Tag> received;
    XtStatus st = kivu::pk::xt::ReceiveBytes(bytes, received);
    if (!st.ok()) return Fail(fn, st.code, 0, st.message.c_str(), 1);
    kivu::pk::HandOut(received, n_parts, parts);
    return PK_ERROR_no_errors;
  });
}

}  // namespace

// The key is passed on unchecked; Receive tests it for null before building any name from it.
extern "C" PK_ERROR_code_t PK_PART_receive(const char* key, const PK_PART_receive_o_t* options, int* n_parts,
                                           PK_PART_t** parts) {
  return Receive(key, false, options, n_parts, parts);
}

namespace kivu::pk {

// The name is used exactly as given, with no extension tried, so the format in the options is
// still validated but does not choose the file.
PK_ERROR_code_t ReceivePartsFromFile(const std::string& file, const PK_PART_receive_o_t* options, int* n_parts,
                                     PK_PART_t** parts) {
  return Receive(file.c_str(), true, options, n_parts, parts);
}

}  // namespace kivu::pk

namespace {

// PK_PART_transmit into the file `name`, to which the format's extension is added when asked.
PK_ERROR_code_t Transmit(int n_parts, const PK_PART_t* parts, const char* name, bool add_extension,
                         const PK_PART_transmit_o_t* options) {
  // As in Receive, this name also serves the file-based entry point, and argument positions run 1
  // n_parts, 2 parts, 3 key, 4 options.
  static const char* const fn = "PK_PART_transmit";
  return kivu::pk::Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = kivu::pk::CheckStarted(fn)) return e;
    if (n_parts < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no parts to transmit", 1);
    if (parts == nullptr) return Fail(fn, PK_ERROR_null_arg_address, 0, "parts is null", 2);
    if (name == nullptr) return Fail(fn, PK_ERROR_null_arg_address, 0, "the key is null", 3);
    PK_PART_transmit_o_t o;
    PK_PART_transmit_o_m(o);
    if (options != nullptr) o = *options;
    if (o.o_t_version < 1 || o.o_t_version > 3)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown version of the transmit options", 4);
    if (!IsKnownFormat(o.transmit_format))
      return Fail(fn, PK_ERROR_bad_token, 0, "unknown transmit format in the transmit options", 4);
    if (o.transmit_version != 0)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "only the layer's own transmit version (0) is written", 4);
    std::vector<kivu::pk::store::Tag> list;
    std::unordered_set<PK_PART_t> seen;
    // Every tag is checked before anything is encoded, and the first bad one ends the call. With
    // parts 5, 9, 5 the third insert finds 5 already present and the call fails naming tag 5.
    for (int i = 0; i < n_parts; ++i) {
      if (PK_ERROR_code_t e = kivu::pk::CheckEntity(fn, parts[i], PK_CLASS_part, nullptr, 2)) return e;
      if (!seen.insert(parts[i]).second) return Fail(fn, PK_ERROR_duplicate_tags, parts[i], "a part is given twice", 2);
      list.push_back(parts[i]);
    }
    // The last branch stands for neutral without testing for it, which holds because IsKnownFormat
    // has already turned other values away.
    const kivu::pk::xt::XtEncoding encoding = o.transmit_format == PK_transmit_format_text_c
                                                  ? kivu::pk::xt::XtEncoding::Text
                                              : o.transmit_format == PK_transmit_format_binary_c
                                                  ? kivu::pk::xt::XtEncoding::TypedBinary
                                                  : kivu::pk::xt::XtEncoding::NeutralBinary;
    std::string bytes;
    // The whole output is built in memory first, so an encoding failure returns before the target
    // file is touched.
    XtStatus st = kivu::pk::xt::TransmitBytes(list, encoding, kivu::pk::xt::XtTransmitOptions{}, bytes);
    if (!st.ok()) return Fail(fn, st.code, 0, st.message.c_str(), 1);
    std::string file = name;
    // The extension is appended without looking at the name, so "bolt" becomes "bolt.x_t" in text
    // format and "bolt.x_t" becomes "bolt.x_t.x_t". Both extensions are the first that
    // CandidateNames tries, so a receive with the same key and format looks for this file first.
    if (add_extension) file += encoding == kivu::pk::xt::XtEncoding::Text ? ".x_t" : ".x_b";
    // The file is replaced whole or not at all: a failed write leaves an older file as it was.
    st = kivu::pk::xt::WriteFileReplacing(file, bytes);
    // A write failure is charged to the key, argument 3, whereas an encoding failure above is
    // charged to argument 1.
    if (!st.ok()) return Fail(fn, st.code, 0, st.message.c_str(), 3);
    return PK_ERROR_no_errors;
  });
}

}  // namespace

extern "C" PK_ERROR_code_t PK_PART_transmit(int n_parts, const PK_PART_t* parts, const char* key,
                                            const PK_PART_transmit_o_t* options) {
  return Transmit(n_parts, parts, key, true, options);
}

namespace kivu::pk {

// The caller chooses the full file name, and its extension has no effect on the encoding, which
// comes from the options alone.
PK_ERROR_code_t TransmitPartsToFile(int n_parts, const PK_PART_t* parts, const std::string& file,
                                    const PK_PART_transmit_o_t* options) {
  return Transmit(n_parts, parts, file.c_str(), false, options);
}

}  // namespace kivu::pk
