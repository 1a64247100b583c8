// The replacing write of part files (see XtFile.h), over the POSIX calls: the file is made with O_EXCL
// under a name of its own, so that two writers never share a temporary file and nothing else is
// overwritten on the way.
#include "pk/xt/XtFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pk/api/pk_types.h"

namespace kivu::pk::xt {

namespace {

// The file a write to `path` replaces: the end of a chain of symbolic links, else the path itself.
std::string ReplacedFile(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string resolved(real);
      std::free(real);
      return resolved;
    }
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rename is only durable once the folder's entry is on disk; a file system that cannot sync a
// folder has made the rename all the same, so a failure here is not the write's.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::atomic<unsigned> g_serial{0};

}  // namespace

XtStatus WriteFileReplacing(const std::string& path, std::string_view bytes) {
  auto failure = [&path](int code, int err) {
    return XtStatus{code, "cannot write the part file '" + path + "': " + std::strerror(err)};
  };
  const std::string target = ReplacedFile(path);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode))
    return {PK_ERROR_file_open_failed, "cannot write the part file '" + path + "': " +
                                           (S_ISDIR(old.st_mode) ? "it is a folder" : "it is not a regular file")};
  const std::string folder = FolderOf(target);
  // Dot-named, so that a listing of the folder does not show it; the leaf is cut so that the name
  // stays within the file system's limit.
  const std::string stem = folder + "/." + LeafOf(target).substr(0, 200) + "." + std::to_string(::getpid()) + ".";
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = stem + std::to_string(g_serial++) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return failure(PK_ERROR_file_open_failed, errno);
  }
  if (fd < 0) return failure(PK_ERROR_file_open_failed, EEXIST);
  // From here on every failure removes the new file; the target has not been touched.
  auto abandon = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return failure(PK_ERROR_file_write_failed, err);
  };
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, std::min(bytes.size() - done, size_t{1} << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon(errno);
    if (n == 0) return abandon(EIO);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);
  SyncFolder(folder);
  return XtStatus::Ok();
}

}  // namespace kivu::pk::xt
