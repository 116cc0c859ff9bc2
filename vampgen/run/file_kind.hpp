#pragma once
#include <sys/stat.h>

namespace vampires::vampgen {

// What a file that is not a regular file is, for a message: "a FIFO", "a character device", ...
inline const char* KindOfFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe or FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a regular file";
  return "not a regular file";
}

}  // namespace vampires::vampgen
