#include "stop.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

void writeOut(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failing standard stream
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void setThreadName(const char* name) { pthread_setname_np(pthread_self(), name); }

namespace {

// The first stop wins; a second thread that stops meanwhile must not write
// into the middle of the first one's message.
std::atomic<bool> stopping{false};

std::atomic<StopHook> stopHook{nullptr};

void waitForTheOtherStop() {
  for (;;) pause();
}

// The return addresses of the calling thread's frames, up to `max`, from its
// caller outwards (not inlined, so that its own frame is the one left out).
// libgcc's unwinder is called directly: the binary links it anyway, and it
// finds frames without allocating. glibc's backtrace() would dlopen it on
// first use, which allocates, and a stop must not; it took a warm-up call at
// every start.
[[gnu::noinline]] int callerFrames(void** frames, int max) {
  struct Walk {
    void** frames;
    int max;
    int depth;
  } walk{frames, max, -1};  // -1: this function's own frame is left out
  _Unwind_Backtrace(
      [](_Unwind_Context* context, void* arg) {
        auto* w = static_cast<Walk*>(arg);
        if (w->depth == w->max) return _URC_END_OF_STACK;
        if (w->depth >= 0) w->frames[w->depth] = reinterpret_cast<void*>(_Unwind_GetIP(context));
        w->depth++;
        return _URC_NO_REASON;
      },
      &walk);
  // The outermost frame (_start's caller) has no return address.
  if (walk.depth > 0 && frames[walk.depth - 1] == nullptr) walk.depth--;
  return std::max(walk.depth, 0);
}

// The tool's full symbol table, which names the functions that the dynamic
// one (all dladdr reads) leaves out: static ones, those of anonymous
// namespaces, lambdas. Read from the executable's file, mapped (a stop must
// not allocate) and never unmapped, since the process is ending. Empty where
// the file has been stripped, as a package's is.
struct Symbols {
  const Elf64_Sym* table = nullptr;
  size_t count = 0;
  const char* names = nullptr;  // ends in a NUL, as every name in it does
  size_t namesSize = 0;
  uintptr_t linkedBase = 0;  // where the first segment was linked to lie
};

Symbols ownSymbols() {
  int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  void* map = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(Elf64_Ehdr))) {
    map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (map == MAP_FAILED) return {};
  const char* file = static_cast<const char*>(map);
  const size_t size = static_cast<size_t>(st.st_size);
  // Whether `count` records of `each` bytes at `offset` lie inside the file.
  auto inside = [&](uint64_t offset, uint64_t count, uint64_t each) {
    return offset <= size && count <= (size - offset) / each;
  };
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file);
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 ||
      !inside(header->e_shoff, header->e_shnum, sizeof(Elf64_Shdr)) ||
      !inside(header->e_phoff, header->e_phnum, sizeof(Elf64_Phdr))) {
    return {};
  }
  Symbols symbols;
  const auto* segments = reinterpret_cast<const Elf64_Phdr*>(file + header->e_phoff);
  for (size_t i = 0; i < header->e_phnum; ++i) {
    if (segments[i].p_type != PT_LOAD) continue;
    symbols.linkedBase = segments[i].p_vaddr & ~uintptr_t{0xfff};
    break;
  }
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file + header->e_shoff);
  for (size_t i = 0; i < header->e_shnum; ++i) {
    const Elf64_Shdr& table = sections[i];
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum) continue;
    const Elf64_Shdr& names = sections[table.sh_link];
    if (!inside(table.sh_offset, table.sh_size / sizeof(Elf64_Sym), sizeof(Elf64_Sym)) ||
        !inside(names.sh_offset, names.sh_size, 1) || names.sh_size == 0 ||
        file[names.sh_offset + names.sh_size - 1] != '\0') {
      return {};
    }
    symbols.table = reinterpret_cast<const Elf64_Sym*>(file + table.sh_offset);
    symbols.count = table.sh_size / sizeof(Elf64_Sym);
    symbols.names = file + names.sh_offset;
    symbols.namesSize = names.sh_size;
    break;
  }
  return symbols;
}

// The function at `address` of the tool loaded at `base`, or null.
const char* functionAt(const Symbols& symbols, const void* address, const void* base) {
  const uintptr_t linked = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(base) +
                           symbols.linkedBase;
  for (size_t i = 0; i < symbols.count; ++i) {
    const Elf64_Sym& symbol = symbols.table[i];
    if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_name >= symbols.namesSize) continue;
    if (linked >= symbol.st_value && linked - symbol.st_value < symbol.st_size) return symbols.names + symbol.st_name;
  }
  return nullptr;
}

// One line per frame of the tool's own, innermost first: the function's
// name, demangled. Frames of the libraries (libc's start, libstdc++'s thread
// entry) and addresses say nothing to a user and are left out, and so is
// _start, which only leads to main. A function that neither symbol table
// names (a stripped tool's static one or lambda) cannot be named: a run of
// those is one line that says so. Demangling allocates; when memory is short
// (the stop may be "out of memory") the mangled name is written instead.
void writeTrace(void* const* frames, int depth) {
  Dl_info own;
  if (!dladdr(reinterpret_cast<void*>(&writeTrace), &own)) return;
  const Symbols symbols = ownSymbols();
  bool unnamed = false;  // the line before is the one for unnamed functions
  for (int i = 0; i < depth; ++i) {
    // A return address may lie past the end of its caller when the call is
    // the caller's last instruction (a call to a function that never
    // returns); the byte before it is inside the call.
    const char* inCall = static_cast<char*>(frames[i]) - 1;
    Dl_info info;
    if (!dladdr(inCall, &info) || info.dli_fbase != own.dli_fbase) continue;
    const char* name = functionAt(symbols, inCall, own.dli_fbase);
    if (name == nullptr) name = info.dli_sname;
    if (name && std::strcmp(name, "_start") == 0) continue;
    if (!name) {
      if (!unnamed) writeOut(2, "  (a function without an exported name)\n");
      unnamed = true;
      continue;
    }
    unnamed = false;
    int status = -1;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    writeOut(2, "  ");
    writeOut(2, status == 0 ? demangled : name);
    writeOut(2, "\n");
    std::free(demangled);
  }
}

}  // namespace

void fatalStop(std::string_view message, std::string_view reason) {
  if (stopping.exchange(true)) waitForTheOtherStop();
  writeOut(2, "panic: ");
  writeOut(2, message);
  writeOut(2, "\n\n");
  // The message keeps its described words; the reason is for the user who
  // has to find out what to fix.
  if (!reason.empty()) {
    writeOut(2, reason);
    writeOut(2, "\n\n");
  }
  // The main thread keeps the process's name, which ps and pkill go by.
  char name[16] = "main";
  if (gettid() != getpid()) pthread_getname_np(pthread_self(), name, sizeof name);
  writeOut(2, "thread ");
  writeOut(2, name);
  writeOut(2, ":\n");
  void* frames[64];
  int depth = callerFrames(frames, 64);
  // The first frame is this function's own.
  writeTrace(frames + 1, depth - 1);
  if (StopHook hook = stopHook.load()) hook("panic: " + std::string(reason.empty() ? message : reason));
  _exit(2);
}

void fatalLogStop(std::string_view text) {
  if (stopping.exchange(true)) waitForTheOtherStop();
  logLine(text);
  if (StopHook hook = stopHook.load()) hook(text.ends_with('\n') ? text.substr(0, text.size() - 1) : text);
  _exit(1);
}

void onStop(StopHook hook) { stopHook = hook; }

void logLine(std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  size_t len = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line(stamp, len);
  line += text;
  if (line.back() != '\n') line += '\n';
  writeOut(2, line);
}

void normalExit() { _exit(0); }
