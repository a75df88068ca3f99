#include "base/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vantrel {
namespace {

const char* Verb(TInOutErrorKind kind) {
  switch (kind) {
    case TInOutErrorKind::Open:
      return "Cannot open file";
    case TInOutErrorKind::Read:
      return "Cannot read file";
    case TInOutErrorKind::Write:
      return "Cannot write file";
    case TInOutErrorKind::Create:
    case TInOutErrorKind::Rename:
      break;
  }
  return "Cannot create file";
}

[[noreturn]] void Fail(TInOutErrorKind kind, const std::string& path, int error) {
  throw EInOutError(kind, path, error);
}

}  // namespace

EInOutError::EInOutError(TInOutErrorKind kind, const std::string& path, int systemError,
                         const char* reason)
    : EVantrelError(std::string(Verb(kind)) + " \"" + path + "\". " +
                    (reason ? reason : std::strerror(systemError))),
      kind_(kind),
      path_(path),
      systemError_(systemError) {}

TInputFile::TInputFile(const std::string& path) {
  // Opened without waiting: opening a FIFO for reading would otherwise block until a writer
  // comes. Whether it is a regular file is known only once it is open.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) Fail(TInOutErrorKind::Open, path, errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    ::close(fd_);
    Fail(TInOutErrorKind::Open, path, error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    if (S_ISDIR(st.st_mode)) Fail(TInOutErrorKind::Open, path, EISDIR);
    throw EInOutError(TInOutErrorKind::Open, path, 0, "Not a regular file");
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<int64_t>(st.st_size);
}

TInputFile::~TInputFile() {
  ::close(fd_);
}

std::string ReadFileContents(const std::string& path) {
  const TInputFile file(path);
  std::string data;
  if (file.Size() > 0) data.reserve(static_cast<size_t>(file.Size()));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file.Descriptor(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(TInOutErrorKind::Read, path, errno);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string folder = ExtractFilePath(path);
  if (folder.empty()) folder = "./";
  // A file the user may not write stays protected, although renaming over it would succeed.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
    Fail(TInOutErrorKind::Create, path, errno);
  std::string temp = folder + "." + ExtractFileName(path) + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) Fail(TInOutErrorKind::Create, path, errno);
  temp = name.data();
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    Fail(TInOutErrorKind::Write, path, error);
  };
  // mkstemp makes the file private; give it the mode an ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat existing {};
  const mode_t mode =
      ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~mask);
  if (::fchmod(fd, mode) != 0) abandon(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    Fail(TInOutErrorKind::Write, path, error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    Fail(TInOutErrorKind::Rename, path, error);
  }
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ChangeFileExt(const std::string& path, std::string_view ext) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + std::string(ext);
}

}  // namespace vantrel
