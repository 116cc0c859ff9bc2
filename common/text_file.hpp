#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.hpp"

namespace vampires {

// Run-time error codes of failed file operations.
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorNotOpen = 103;
inline constexpr int kErrorNotOpenForInput = 104;   // reading a file created for writing
inline constexpr int kErrorNotOpenForOutput = 105;  // writing a file opened for reading

// The run-time error code for a failed operating-system call (errno), reading or writing.
int IoErrorCode(int errnoValue, bool writing);

// A text file of the working directory (read from the installed data folder when the working
// directory lacks it, see FindDataFile): bound to a name once, then opened, read or written and
// closed any number of times. Reading is buffered. Every failure is a run-time error of the
// console (the program ends), except where a function says it returns the failure.
class TextFile {
 public:
  static constexpr int kEndOfData = 26;  // Ctrl-Z ends the data of a text file

  // Binds the file to `name`; nothing is opened, tested or created.
  TextFile(Console& con, std::string name);
  ~TextFile();  // closes a file left open; never throws
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  const std::string& name() const { return name_; }
  bool isOpen() const { return file_ != nullptr; }

  void OpenForReading();
  // 0 when the file is open, otherwise the run-time error code of the failure (not reported).
  // Only a regular file opens: anything else is refused with the access-denied code, without
  // waiting on it; notAFile() tells a FIFO, a device or a socket from a folder.
  int TryOpenForReading();
  bool notAFile() const { return notAFile_; }
  // Creates the file for writing, replacing one of the same name.
  void CreateForWriting();
  void Close();

  // True when the next character is code 26 or there is none; skips nothing.
  // (Inline: the number reader calls these once or twice a character.)
  bool AtEndOfData() {
    const int c = PeekByte();
    return c < 0 || c == kEndOfData;
  }
  // The next byte without consuming it, or -1 at the physical end of the file.
  int PeekByte() {
    if (pos_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  // The next byte, consumed, or -1 at the physical end of the file.
  int NextByte() {
    if (pos_ == end_ && !Fill()) return -1;
    const char c = buffer_[pos_++];
    if (c == '\n') ++line_;
    return static_cast<unsigned char>(c);
  }
  // The bytes read ahead and not yet consumed, for a reader that scans them in place; empty when
  // the buffer is spent (PeekByte then reads on). Valid until the next call that reads or closes.
  std::string_view Buffered() const { return std::string_view(buffer_.data() + pos_, end_ - pos_); }
  // Consumes the first `count` bytes of Buffered(), among which are `lineFeeds` line feeds.
  void Consume(std::size_t count, long lineFeeds) {
    pos_ += count;
    line_ += lineFeeds;
  }
  // At most `maxChars` characters of the current line; the rest of the line and its line end (CR
  // LF or LF) are skipped. Neither the line end nor a code 26 is ever part of the text.
  std::string ReadLine(std::size_t maxChars);

  // `text` and a line end (LF, the line end of this system).
  void WriteLine(std::string_view text);

  // Ends the program with run-time error `code` at a place that names this file, and the line
  // when the file is open.
  [[noreturn]] void Fail(int code, std::string_view operation);
  // The line the reader stands in, counted from 1.
  long line() const { return line_; }

 private:
  bool Fill();
  [[noreturn]] void FailAt(int code, std::string_view operation, bool atLine,
                           const std::string& hint = "");

  Console& con_;
  std::string name_;
  FILE* file_ = nullptr;
  bool writing_ = false;
  bool notAFile_ = false;  // the last open found something other than a file or a folder
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  long line_ = 1;
};

// The file-exists test: true when the bound file can be opened for reading, or is there but is no
// regular file (the reader's open then ends the program saying so). Leaves it closed.
bool FileExists(TextFile& file);

}  // namespace vampires
