#pragma once
// Whole-file reading and safe whole-file writing, with the system's own reason in the message.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/Errors.h"

namespace vantrel {

// What could not be done to the file. A rename that puts a new file in place reads as creating it.
enum class TInOutErrorKind { Open, Read, Create, Write, Rename };

// A file could not be opened, read or written ("Cannot open file "x". No such file or directory").
class EInOutError : public EVantrelError {
 public:
  // "Cannot open file "PATH". REASON", with the verb of the kind and the system's text for the
  // error number (or `reason`, where the system has no number for what went wrong).
  EInOutError(TInOutErrorKind kind, const std::string& path, int systemError,
              const char* reason = nullptr);

  TInOutErrorKind Kind() const { return kind_; }
  const std::string& Path() const { return path_; }
  // The errno value the system gave.
  int SystemError() const { return systemError_; }

 private:
  TInOutErrorKind kind_;
  std::string path_;
  int systemError_;
};

// A regular file opened for reading. Anything else is refused at once with EInOutError (Open):
// a folder ("Is a directory"), and a FIFO, socket or device ("Not a regular file"), which would
// otherwise block the program or read without end.
class TInputFile {
 public:
  explicit TInputFile(const std::string& path);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  int Descriptor() const { return fd_; }
  int64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  int64_t size_ = 0;
};

// The whole content of a regular file (see TInputFile).
std::string ReadFileContents(const std::string& path);

// Where a writer puts the bytes of a file, piece by piece. Write throws EInOutError (Write) when
// the system refuses the bytes.
class TFileSink {
 public:
  virtual ~TFileSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Writes the file that `writer` produces and puts it in place of `path` only when the writer
// returns true: a writer that returns false or throws leaves no file behind and an existing file at
// `path` untouched (its exception passes on). Where the file system allows, the bytes go to an
// unnamed file in the target's folder that gets a name only once it is complete and flushed to
// disk, so not even a killed program leaves a partial file; elsewhere to a hidden temporary file
// that is removed on failure. Either is then renamed over the target. A symbolic link at `path`
// is followed: its target gets the new file and the link stays. True when the file was written.
using TFileWriter = std::function<bool(TFileSink&)>;
bool WriteFileAtomically(const std::string& path, const TFileWriter& writer);

// The same for bytes at hand.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// The folder part of a path including its trailing separator ("" for a bare name).
std::string ExtractFilePath(const std::string& path);
// The name part of a path (after the last separator).
std::string ExtractFileName(const std::string& path);
// The path with its extension (from the last "." of the name part) replaced; appended when the
// name has none.
std::string ChangeFileExt(const std::string& path, std::string_view ext);

}  // namespace vantrel
