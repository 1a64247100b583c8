// Part files on disk: a write that replaces its target whole or not at all.
#pragma once

#include <string>
#include <string_view>

#include "pk/xt/XtGraph.h"

namespace kivu::pk::xt {

// Writes `bytes` as the file `path` without ever leaving a damaged file there: the bytes go to a new
// file beside the target (same folder, so the rename cannot cross file systems), which is flushed,
// synced and then renamed over the target; the folder is synced after. A symbolic link is followed
// (its target is replaced and the link stays). An existing target keeps its permission bits.
//
// On failure the new file is removed and `path` is exactly as it was (an older file keeps its bytes,
// an absent one stays absent): PK_ERROR_file_open_failed when the file cannot be made (no such folder,
// the target is a folder or a device, no permission), PK_ERROR_file_write_failed when writing, syncing
// or renaming fails (a full disk, a file-size limit). The message names the file and the reason.
XtStatus WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace kivu::pk::xt
