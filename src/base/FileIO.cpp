#include "base/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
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

// The file a write to `path` lands on: symbolic links are followed, relative ones from the folder
// that holds them, to the name at the end of the chain (which need not exist yet). Writing there
// replaces the link's target and leaves the link itself as it was.
std::string WriteTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0) Fail(TInOutErrorKind::Create, path, errno);
    if (static_cast<size_t>(n) >= buffer.size()) Fail(TInOutErrorKind::Create, path, ENAMETOOLONG);
    const std::string link(buffer.data(), static_cast<size_t>(n));
    target = link.starts_with('/') ? link : ExtractFilePath(target) + link;
  }
  Fail(TInOutErrorKind::Create, path, ELOOP);
}

// A short hidden name in `folder` for a new file on its way to its real name. It does not grow
// with the target's name, so a target of the longest name the system allows still has one.
std::string TemporaryName(const std::string& folder) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name = folder + ".vantrel-";
  for (int i = 0; i < 10; ++i) name += kDigits[random() % 36];
  return name + ".tmp";
}

// Whether an unnamed file can later be given a name through /proc (linkat needs it).
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// The new content of a file while it is written. It starts unnamed in the target's folder
// (O_TMPFILE) where the file system allows it, else as a hidden temporary file there. Only
// PutInPlace gives it the target's name; a file abandoned before that leaves nothing behind.
class TNewFile : public TFileSink {
 public:
  TNewFile(const std::string& target, const std::string& shownPath)
      : target_(target), shownPath_(shownPath) {
    folder_ = ExtractFilePath(target);
    if (folder_.empty()) folder_ = "./";
    if (CanNameUnnamedFiles()) {
      fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      // Some file systems cannot hold unnamed files; they get a named temporary instead.
      if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail(TInOutErrorKind::Create, shownPath_, errno);
    }
    if (fd_ < 0) OpenNamedTemporary();
    // Give the file the mode of the file it replaces, or the one an ordinary new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat existing {};
    const mode_t mode =
        ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~mask);
    if (::fchmod(fd_, mode) != 0) {
      const int error = errno;
      Release();  // no destructor runs for an object whose constructor throws
      Fail(TInOutErrorKind::Write, shownPath_, error);
    }
    buffer_.reserve(kBufferSize);
  }

  ~TNewFile() override { Release(); }
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;

  void Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize)
      WriteAll(bytes);
    else
      buffer_.append(bytes);
  }

  // Flushes the content to disk and renames it over the target.
  void PutInPlace() {
    Flush();
    if (::fsync(fd_) != 0) Abandon(TInOutErrorKind::Write, errno);
    if (temporary_.empty()) Name();
    if (::close(fd_) != 0) {
      fd_ = -1;
      Abandon(TInOutErrorKind::Write, errno);
    }
    fd_ = -1;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) Abandon(TInOutErrorKind::Rename, errno);
    temporary_.clear();
  }

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  void OpenNamedTemporary() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = TemporaryName(folder_);
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ >= 0) {
        temporary_ = name;
        return;
      }
      if (errno != EEXIST) break;
    }
    Fail(TInOutErrorKind::Create, shownPath_, errno);
  }

  // Links the finished unnamed file into the folder under a temporary name; the rename then puts
  // it over the target in one step (a link cannot replace an existing name).
  void Name() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = TemporaryName(folder_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = name;
        return;
      }
      if (errno != EEXIST) break;
    }
    Abandon(TInOutErrorKind::Create, errno);
  }

  // Closes and removes the new file unless it was put in place.
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  void Flush() {
    WriteAll(buffer_);
    buffer_.clear();
  }

  void WriteAll(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        Abandon(TInOutErrorKind::Write, errno);
      }
      done += static_cast<size_t>(n);
    }
  }

  // Gives up the new file (the destructor removes it) with the system's reason.
  [[noreturn]] void Abandon(TInOutErrorKind kind, int error) { Fail(kind, shownPath_, error); }

  std::string target_, shownPath_, folder_;
  std::string temporary_;  // the new file's name while it has one that is not the target's
  int fd_ = -1;
  std::string buffer_;
};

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

bool WriteFileAtomically(const std::string& path, const TFileWriter& writer) {
  const std::string target = WriteTarget(path);
  // A file the user may not write stays protected, although renaming over it would succeed.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
    Fail(TInOutErrorKind::Create, path, errno);
  TNewFile file(target, path);
  if (!writer(file)) return false;
  file.PutInPlace();
  return true;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  WriteFileAtomically(path, [bytes](TFileSink& sink) {
    sink.Write(bytes);
    return true;
  });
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
