// The page fetches the programs' data files while the program already runs, so that its first
// screen never waits for them. An open of a file that is still on its way waits here until it
// has arrived (or failed to); the web build links the program's opens to this function with
// -Wl,--wrap=open.
#include <emscripten.h>
#include <fcntl.h>

#include <cstdarg>

extern "C" int __real_open(const char* path, int flags, ...);

EM_JS(int, WebHostFilePending, (const char* path),
      { return Module.webHost.filePending(UTF8ToString(path)) ? 1 : 0; });
#ifdef VAMPIRES_WEB_WORKER
EM_JS(void, WebHostAwaitFile, (const char* path),
      { Module.webHost.awaitFile(UTF8ToString(path)); });
#else
EM_ASYNC_JS(void, WebHostAwaitFile, (const char* path),
            { await Module.webHost.awaitFile(UTF8ToString(path)); });
#endif

extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (WebHostFilePending(path) != 0) WebHostAwaitFile(path);
  return __real_open(path, flags, mode);
}
