#include "common/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/data_file_lookup.hpp"

namespace vampires {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

int IoErrorCode(int errnoValue, bool writing) {
  switch (errnoValue) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kErrorAccessDenied;
    default:  // EIO, ENOSPC, EDQUOT, EFBIG and whatever else the device reports
      return writing ? kErrorDiskWrite : kErrorDiskRead;
  }
}

TextFile::TextFile(Console& con, std::string name) : con_(con), name_(std::move(name)) {}

TextFile::~TextFile() {
  if (file_ != nullptr) std::fclose(file_);  // nobody is left to hear of a failure here
}

int TextFile::TryOpenForReading() {
  if (file_ != nullptr) Close();
  notAFile_ = false;
  // Without O_NONBLOCK a FIFO in place of a data file would hold the open until a writer comes,
  // and Ctrl-C cannot end a program stuck in open(). Regular files ignore the flag.
  const int fd = open(FindDataFile(name_).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return IoErrorCode(errno, false);
  // A folder opens on this system but is no file to read: refuse it as the open itself would.
  // Nor has a FIFO or a device such as /dev/zero a sure end: refused before a byte is taken.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    close(fd);
    notAFile_ = !folder;
    return kErrorAccessDenied;
  }
  FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    const int code = IoErrorCode(errno, false);
    close(fd);
    return code;
  }
  // The reader keeps its own large buffer; stdio's would only copy every byte twice.
  std::setvbuf(f, nullptr, _IONBF, 0);
  file_ = f;
  writing_ = false;
  buffer_.resize(kBufferSize);
  pos_ = end_ = 0;
  line_ = 1;
  return 0;
}

void TextFile::OpenForReading() {
  const int code = TryOpenForReading();
  if (code == kErrorFileNotFound)
    FailAt(code, "opening for reading", false, MissingDataFileHint(name_));
  if (code != 0)
    Fail(code, notAFile_ ? "opening for reading: not a regular file" : "opening for reading");
}

void TextFile::CreateForWriting() {
  if (file_ != nullptr) Close();
  errno = 0;
  FILE* f = std::fopen(name_.c_str(), "wb");
  if (f == nullptr) Fail(IoErrorCode(errno != 0 ? errno : EIO, true), "creating");
  file_ = f;
  writing_ = true;
  pos_ = end_ = 0;
  line_ = 1;
}

void TextFile::Close() {
  if (file_ == nullptr) Fail(kErrorNotOpen, "closing");
  FILE* f = std::exchange(file_, nullptr);
  errno = 0;
  // fclose flushes what is still buffered; a full disk shows up here at the latest.
  const bool flushed = !writing_ || std::fflush(f) == 0;
  const int flushErrno = errno;
  const bool closed = std::fclose(f) == 0;
  pos_ = end_ = 0;
  // The file was open up to here: its failures still point at the line reached.
  if (!flushed) FailAt(IoErrorCode(flushErrno != 0 ? flushErrno : EIO, true), "closing", true);
  if (!closed) FailAt(IoErrorCode(errno != 0 ? errno : EIO, writing_), "closing", true);
}

bool TextFile::Fill() {
  if (file_ == nullptr) Fail(kErrorNotOpen, "reading");
  if (writing_) Fail(kErrorNotOpenForInput, "reading");
  // Once a buffer: a long file (or a long run of separators) still gives way to Ctrl-C at once.
  con_.CheckBreak();
  errno = 0;
  const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (got == 0 && std::ferror(file_)) Fail(IoErrorCode(errno != 0 ? errno : EIO, false), "reading");
  pos_ = 0;
  end_ = got;
  return got > 0;
}

std::string TextFile::ReadLine(std::size_t maxChars) {
  std::string text;
  for (;;) {
    const int c = PeekByte();
    if (c < 0 || c == kEndOfData) return text;  // the end of the data is never consumed
    ++pos_;
    if (c == '\n') {
      ++line_;
      return text;
    }
    if (c == '\r' && PeekByte() == '\n') {
      ++pos_;
      ++line_;
      return text;
    }
    if (text.size() < maxChars) text.push_back(static_cast<char>(c));
  }
}

void TextFile::WriteLine(std::string_view text) {
  if (file_ == nullptr) Fail(kErrorNotOpen, "writing");
  if (!writing_) Fail(kErrorNotOpenForOutput, "writing");
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fputc('\n', file_) == EOF)
    Fail(IoErrorCode(errno != 0 ? errno : EIO, true), "writing");
  ++line_;
}

void TextFile::Fail(int code, std::string_view operation) {
  FailAt(code, operation, file_ != nullptr);
}

void TextFile::FailAt(int code, std::string_view operation, bool atLine, const std::string& hint) {
  // A file that is not open has no line to point at: the place is the file alone.
  std::string place = name_;
  if (atLine) place += " line " + std::to_string(line_);
  con_.RuntimeError(code, place + " (" + std::string(operation) + ")", hint);
}

bool FileExists(TextFile& file) {
  // Something that is there but is no file to read is found, so that the reader's own open
  // reports it as the run-time error it is rather than as a missing file.
  if (file.TryOpenForReading() != 0) return file.notAFile();
  file.Close();
  return true;
}

}  // namespace vampires
