/*
 * Turns a fatal signal into a dump file, log lines and a marker file, then ends the process.
 * OnSignal numbers each entry, collects the fault from the signal context, reads the memory map
 * and walks the stack; WriteDump and LogFault format the result through Text into fixed buffers.
 * Paths and clock offset are plain statics that must be set before the handler is installed, since
 * the handler only reads them. Later entries do less work, so faults inside the handling come to
 * an end. Two lookups at the end turn signals into Windows-style exception codes and names.
 */
#include "app/CrashWriter.h"

#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Reporting.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

// Everything here but the setters runs inside a signal handler: no heap, no
// stdio, no locks; only open/read/write/close/unlink/clock_gettime/_exit and
// the unwinder, which the installation has loaded beforehand.

namespace {

// Includes the closing zero, so the longest path is 4095 bytes.
constexpr int kPathMax = 4096;
constexpr int kMaxFrames = 64;
// Both the number of buffer sets and the last entry that does any work; OnSignal must turn away
// higher entries before it uses a slot.
constexpr int kMaxEntries = 3;
constexpr std::size_t kLineSize = 64 * 1024;
constexpr std::size_t kMapsSize = 1024 * 1024;

char g_dumpPath[kPathMax];
char g_logPath[kPathMax];
char g_pendingPath[kPathMax];
long g_utcOffsetSeconds = 0;
// Never reset, so a slot is used at most once in the life of the process, whether the entries are
// nested or come from different threads.
std::atomic<int> g_entries{0};
std::atomic<C_RJCrashHandler::EntryHook> g_hook{nullptr};

// One set of buffers per entry, so a nested entry never writes over the one it interrupted.
char g_line[kMaxEntries][kLineSize];
// Static because one map buffer of 1 MiB would not fit on the 256 KiB alternate stack.
char g_maps[kMaxEntries][kMapsSize];

bool CopyPath(char* target, const QByteArray& bytes)
{
    if (bytes.size() >= kPathMax)
        return false;
    std::memcpy(target, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    target[bytes.size()] = '\0';
    return true;
}

// A fixed-size text being built; anything past its end is dropped.
struct Text {
    char* data;
    std::size_t size;
    std::size_t used = 0;

    // Keeps used <= size, so the subtraction cannot wrap and a full buffer just takes zero bytes.
    void Add(const char* s, std::size_t n)
    {
        if (n > size - used)
            n = size - used;
        std::memcpy(data + used, s, n);
        used += n;
    }
    void Add(const char* s) { Add(s, std::strlen(s)); }
    void Char(char c) { Add(&c, 1); }
    // Hexadecimal; width 0 gives no leading zeros.
    void Hex(unsigned long long value, int width, bool upper)
    {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        // Sixteen digits hold any 64-bit value. They are collected lowest first and written
        // backwards: 0x2A with width 4 is stored as A, 2, 0, 0 and comes out as 002A.
        char tmp[16];
        int n = 0;
        do {
            tmp[n++] = digits[value & 0xF];
            value >>= 4;
        } while (value != 0 && n < 16);
        while (n < width && n < 16)
            tmp[n++] = '0';
        while (n > 0)
            Char(tmp[--n]);
    }
    void Dec(long long value, int width = 0)
    {
        // Subtracting from unsigned zero gives the right magnitude even for the smallest long
        // long, whose plain negation would overflow.
        unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                         : static_cast<unsigned long long>(value);
        char tmp[24];
        int n = 0;
        do {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        // The width counts digits without the sign, so 7 with width 2 gives 07. It must not exceed
        // the 24 places of tmp, as nothing here caps it.
        while (n < width)
            tmp[n++] = '0';
        if (value < 0)
            Char('-');
        while (n > 0)
            Char(tmp[--n]);
    }
};

// Its own copy of the write loop: the handler calls only code written for
// it, so that no change to the shared loop (a log line, a retry pause) can
// bring an unsafe call into a signal handler.
void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // write may take only part of the data, so the loop goes on with the rest. An error or a
        // zero result ends it silently.
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// "yyyy-MM-dd HH:mm:ss" of the local time, from the offset set before any signal.
void AddTimestamp(Text& text)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = static_cast<long long>(now.tv_sec) + g_utcOffsetSeconds;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // The remainder takes the sign of the dividend. For a time before 1970, such as -1 second, the
    // division gives day 0 and rest -1, corrected here to day -1 and 86399 seconds.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01.
    days += 719468;
    // Days now count from 1 March of year 0, split into 400-year eras of 146097 days. Starting
    // years in March puts the leap day last, so it shifts no other month. For 1970-01-01 the count
    // is 719468, which gives era 4, doe 135080, yoe 369 and doy 306.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February of the next civil year.
    // With doy 306, mp is 10, day 1 and month 1, and the year becomes 369 + 1600 + 1 = 1970.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    text.Dec(year, 4);
    text.Char('-');
    text.Dec(month, 2);
    text.Char('-');
    text.Dec(day, 2);
    text.Char(' ');
    text.Dec(rest / 3600, 2);
    text.Char(':');
    text.Dec(rest / 60 % 60, 2);
    text.Char(':');
    text.Dec(rest % 60, 2);
}

struct Frame {
    unsigned long long ip;
    unsigned long long cfa;
};

struct Walk {
    Frame frames[kMaxFrames];
    int count = 0;
};

// Called by the unwinder once per frame. Any result but _URC_NO_REASON stops the walk, which
// happens when the array is full or the address is zero.
_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* arg)
{
    Walk* walk = static_cast<Walk*>(arg);
    const unsigned long long ip = _Unwind_GetIP(context);
    if (walk->count >= kMaxFrames || ip == 0)
        return _URC_END_OF_STACK;
    walk->frames[walk->count].ip = ip;
    walk->frames[walk->count].cfa = _Unwind_GetCFA(context);
    ++walk->count;
    return _URC_NO_REASON;
}

// The frames of the faulting code: the walk starts in this handler, so the
// frames up to the one at the faulting instruction are dropped.
void WalkStack(Walk& walk, unsigned long long pc)
{
    _Unwind_Backtrace(CollectFrame, &walk);
    // With the faulting frame at index 2 of 10, the last 8 move to the front; the ranges overlap,
    // hence memmove. If no frame has exactly this pc, the whole walk is kept, the handler's own
    // frames included.
    for (int i = 0; i < walk.count; ++i) {
        if (walk.frames[i].ip == pc) {
            std::memmove(walk.frames, walk.frames + i, sizeof(Frame) * static_cast<std::size_t>(walk.count - i));
            walk.count -= i;
            return;
        }
    }
}

// Returns the length of the text, cut to what fits. If the file cannot be opened, the slot's
// buffer still holds its initial zeros, so FindPlace sees an empty text.
std::size_t ReadMaps(char* buffer)
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t used = 0;
    // One read may deliver only a piece of the map, so it repeats until the end, an error or a
    // full buffer. One byte stays free for the closing zero.
    while (used < kMapsSize - 1) {
        const ssize_t n = ::read(fd, buffer + used, kMapsSize - 1 - used);
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer[used] = '\0';
    return used;
}

// Leaves p on the first character that is not a lower-case hex digit, which is how FindPlace gets
// from one number to the next.
unsigned long long ParseHex(const char*& p)
{
    unsigned long long value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
        else
            return value;
    }
}

// Where an address lies: the file of its mapping, the mapping's number among
// that file's mappings (1-based) and the offset into the mapping.
struct Place {
    // Points into the map text and has no closing zero, so it is usable only together with
    // moduleLength and while that buffer stands. Section 0 with an empty module means no mapping
    // was found.
    const char* module = "";
    std::size_t moduleLength = 0;
    unsigned section = 0;
    unsigned long long offset = 0;
};

Place FindPlace(const char* maps, unsigned long long address)
{
    Place place;
    const char* previousModule = nullptr;
    std::size_t previousLength = 0;
    unsigned ordinal = 0;
    for (const char* line = maps; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr)
            end = line + std::strlen(line);
        const char* p = line;
        // A line begins with "start-stop"; the step between the two calls skips the dash.
        const unsigned long long start = ParseHex(p);
        ++p;
        const unsigned long long stop = ParseHex(p);
        // The path is the sixth field: skip perms, offset, device and inode.
        const char* path = p;
        for (int field = 0; field < 4 && path < end; ++field) {
            while (path < end && *path == ' ')
                ++path;
            while (path < end && *path != ' ')
                ++path;
        }
        while (path < end && *path == ' ')
            ++path;
        const std::size_t pathLength = static_cast<std::size_t>(end - path);
        // Only neighbouring lines with the same path count as one file: three lines of a.so in a
        // row are 1, 2 and 3, and a different path starts again at 1. Mappings without a path have
        // length 0 and compare equal to each other.
        if (previousModule != nullptr && pathLength == previousLength
            && std::memcmp(previousModule, path, pathLength) == 0)
            ++ordinal;
        else
            ordinal = 1;
        previousModule = path;
        previousLength = pathLength;
        // The stop address is exclusive. For a mapping from 0x7f1000 to 0x7f3000, address 0x7f1234
        // lies inside with offset 0x234.
        if (address >= start && address < stop) {
            place.module = path;
            place.moduleLength = pathLength;
            place.section = ordinal;
            place.offset = address - start;
            return place;
        }
        // A last line without a newline leaves the loop on the closing zero instead of stepping
        // past it.
        line = *end == '\0' ? end : end + 1;
    }
    return place;
}

// Section 2, offset 0x234 and width 2 print as 02:0000000000000234 followed by a space and the
// module.
void AddPlace(Text& text, const Place& place, int sectionWidth)
{
    text.Hex(place.section, sectionWidth, true);
    text.Char(':');
    text.Hex(place.offset, 16, true);
    text.Char(' ');
    text.Add(place.module, place.moduleLength);
}

// Filled once per entry in OnSignal, then only read. The context pointer belongs to the signal
// frame and is valid only until the handler ends.
struct Fault {
    int signal;
    int siCode;
    std::uint32_t code;
    unsigned long long dataAddress;
    unsigned long long pc;
    unsigned long long sp;
    const ucontext_t* context;
};

// Gives 0 without a context or on another processor. CollectFrame never stores a zero address, so
// WalkStack then finds no match and drops nothing.
unsigned long long ContextPc(const ucontext_t* uc)
{
#if defined(__x86_64__)
    return uc ? static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    return uc ? uc->uc_mcontext.pc : 0;
#else
    (void)uc;
    return 0;
#endif
}

// A result of 0 means unknown, and IsStackOverflow then answers false.
unsigned long long ContextSp(const ucontext_t* uc)
{
#if defined(__x86_64__)
    return uc ? static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RSP]) : 0;
#elif defined(__aarch64__)
    return uc ? uc->uc_mcontext.sp : 0;
#else
    (void)uc;
    return 0;
#endif
}

void AddRegisters(Text& text, const ucontext_t* uc)
{
    if (uc == nullptr)
        return;
#if defined(__x86_64__)
    // The names must stay in the order of the gregs indexes, since the loop pairs them by
    // position.
    static const char* const names[NGREG] = {"r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
                                             "rdi", "rsi", "rbp", "rbx", "rdx", "rax", "rcx", "rsp",
                                             "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
    for (int i = 0; i < NGREG; ++i) {
        text.Add(names[i]);
        text.Char(' ');
        text.Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[i]), 16, false);
        text.Char('\n');
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        text.Char('x');
        text.Dec(i);
        text.Char(' ');
        text.Hex(uc->uc_mcontext.regs[i], 16, false);
        text.Char('\n');
    }
#endif
}

void WriteDump(const Fault& fault, const Walk& walk, const char* maps, std::size_t mapsLength, char* buffer)
{
    ::unlink(g_dumpPath);
    // The mode applies only when open creates the file, so the old dump is unlinked first;
    // otherwise its permissions would remain.
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    Text text{buffer, kLineSize};
    text.Add("Solvanta crash dump\nsignal: ");
    text.Dec(fault.signal);
    text.Add("\nsi_code: ");
    text.Dec(fault.siCode);
    text.Add("\nexception: ");
    text.Hex(fault.code, 0, false);
    text.Char(' ');
    text.Add(C_RJCrashHandler::ExceptionName(fault.code));
    text.Add("\naddress: ");
    text.Hex(fault.dataAddress, 16, false);
    text.Add("\npc: ");
    text.Hex(fault.pc, 16, false);
    text.Add("\n\nregisters:\n");
    AddRegisters(text, fault.context);
    text.Add("\nbacktrace:\n");
    for (int i = 0; i < walk.count; ++i) {
        text.Hex(walk.frames[i].ip, 16, false);
        text.Char(' ');
        text.Hex(walk.frames[i].cfa, 16, false);
        text.Char(' ');
        AddPlace(text, FindPlace(maps, walk.frames[i].ip), 2);
        text.Char('\n');
    }
    text.Add("\nmaps:\n");
    // The map goes out directly from its own buffer, because it can be far larger than the 64 KiB
    // text buffer and would be cut there.
    WriteAll(fd, text.data, text.used);
    WriteAll(fd, maps, mapsLength);
    ::close(fd);
}

// Opens the log by path with O_APPEND, so it depends on no handle or buffer of the logger.
void AppendLogLine(Text& text)
{
    const int fd = ::open(g_logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    WriteAll(fd, text.data, text.used);
    ::close(fd);
}

bool LoggerWants(int level)
{
    I_RJReportManager* logger = ProcessLogger();
    return logger != nullptr && logger->GetLevel() >= level;
}

void LogFault(const Fault& fault, const Walk& walk, const char* maps, char* buffer)
{
    // The short exception line is built and written first. If looking up or formatting the stack
    // faults, that line is already in the file.
    Text line{buffer, kLineSize};
    AddTimestamp(line);
    line.Add(" : -Error-Exception code: ");
    line.Hex(fault.code, 0, false);
    line.Add(" : ");
    line.Add(C_RJCrashHandler::ExceptionName(fault.code));
    line.Add("\r\n");
    AppendLogLine(line);

    // Starts the second text in the same buffer, whose first content has been written out.
    line.used = 0;
    AddTimestamp(line);
    line.Add(" : -Error-\r\nFault address:  ");
    line.Hex(fault.pc, 16, true);
    line.Char(' ');
    AddPlace(line, FindPlace(maps, fault.pc), 2);
    line.Add("\r\nCall stack:\r\nAddress   \tFrame\r\n");
    for (int i = 0; i < walk.count; ++i) {
        line.Hex(walk.frames[i].ip, 16, true);
        line.Char('\t');
        line.Hex(walk.frames[i].cfa, 16, true);
        line.Add(" ");
        AddPlace(line, FindPlace(maps, walk.frames[i].ip), 4);
        line.Add("\r\n");
    }
    line.Add("\r\n");
    AppendLogLine(line);
}

// Creates the file empty, or empties one that is left from before.
void LeaveMarker()
{
    const int fd = ::open(g_pendingPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

bool IsStackOverflow(int signal, unsigned long long dataAddress, unsigned long long sp)
{
    // A fault just below or at the stack pointer is a hit on the guard page.
    constexpr unsigned long long kReach = 64 * 1024;
    // Both sides add the reach instead of subtracting, so small addresses do not wrap below zero.
    // With sp 0x7ffc0000, a fault at 0x7ffbfff8 counts as an overflow, while a null pointer access
    // at 0 does not.
    return signal == SIGSEGV && sp != 0 && dataAddress + kReach >= sp && dataAddress <= sp + kReach;
}

} // namespace

// Stops at the first path that is too long; those copied before it stay set. The caller must
// therefore not install the handler after a false result.
bool C_RJCrashWriter::SetPaths(const QByteArray& dump, const QByteArray& log, const QByteArray& pending)
{
    return CopyPath(g_dumpPath, dump) && CopyPath(g_logPath, log) && CopyPath(g_pendingPath, pending);
}

void C_RJCrashWriter::SetUtcOffset(long seconds)
{
    g_utcOffsetSeconds = seconds;
}

void C_RJCrashWriter::SetEntryHook(C_RJCrashHandler::EntryHook hook)
{
    g_hook.store(hook);
}

void C_RJCrashWriter::OnSignal(int signal, siginfo_t* info, void* context)
{
    // fetch_add returns the old value, so the first entry is number 1 and uses slot 0.
    const int entry = g_entries.fetch_add(1) + 1;
    if (entry > kMaxEntries)
        ::_exit(1);
    const int slot = entry - 1;

    Fault fault{};
    fault.signal = signal;
    fault.siCode = info ? info->si_code : 0;
    fault.dataAddress = info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0;
    fault.context = static_cast<const ucontext_t*>(context);
    fault.pc = ContextPc(fault.context);
    fault.sp = ContextSp(fault.context);
    fault.code = C_RJCrashHandler::ExceptionCode(signal, fault.siCode,
                                                 IsStackOverflow(signal, fault.dataAddress, fault.sp));

    Walk walk;
    // Entries 1 and 2 read the map and the stack; the third skips both, as one of them may be what
    // faulted.
    const std::size_t mapsLength = entry <= 2 ? ReadMaps(g_maps[slot]) : 0;
    if (entry <= 2)
        WalkStack(walk, fault.pc);

    // Only the first entry writes the dump, since a nested one would replace the record of the
    // original fault with its own.
    if (entry == 1)
        WriteDump(fault, walk, g_maps[slot], mapsLength, g_line[slot]);
    if (C_RJCrashHandler::EntryHook hook = g_hook.load())
        hook(entry);
    if (entry <= 2 && LoggerWants(1))
        LogFault(fault, walk, g_maps[slot], g_line[slot]);

    // Without an application centre or logger the process ends here with status 1 and leaves no
    // marker, though the dump is already written.
    if (GetAppCenter() == nullptr || ProcessLogger() == nullptr)
        ::_exit(1);
    // The marker has to come before _exit, which ends the process at once without exit handlers or
    // flushing of stdio buffers.
    LeaveMarker();
    ::_exit(255);
}

std::uint32_t C_RJCrashHandler::ExceptionCode(int signal, int siCode, bool stackOverflow)
{
    switch (signal) {
    case SIGSEGV:
        return stackOverflow ? 0xC00000FDu : 0xC0000005u;
    case SIGBUS:
        return siCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGFPE:
        // Integer division by zero also arrives as SIGFPE, so si_code decides. FPE_INTDIV gives
        // 0xC0000094, while codes not listed, such as FPE_FLTINV, count as an invalid operation.
        switch (siCode) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTSUB: return 0xC000008Cu;
        default: return 0xC0000090u;
        }
    case SIGILL:
        return (siCode == ILL_PRVOPC || siCode == ILL_PRVREG) ? 0xC0000096u : 0xC000001Du;
    case SIGTRAP:
        return 0x80000003u;
    case SIGABRT:
        return 6u;
    default:
        return 0u;
    }
}

// Searches a constant table and returns a static text, so it needs no heap inside the handler and
// the caller frees nothing. The 0 that ExceptionCode gives for other signals is not in the table
// and ends as UNKNOWN.
const char* C_RJCrashHandler::ExceptionName(std::uint32_t code)
{
    static const struct {
        std::uint32_t code;
        const char* name;
    } kNames[] = {
        {0x80000001u, "GUARD_PAGE"},
        {0x80000002u, "DATATYPE_MISALIGNMENT"},
        {0x80000003u, "BREAKPOINT"},
        {0x80000004u, "SINGLE_STEP"},
        {0xC0000005u, "ACCESS_VIOLATION"},
        {0xC0000006u, "IN_PAGE_ERROR"},
        {0xC0000008u, "INVALID_HANDLE"},
        {0xC000001Du, "ILLEGAL_INSTRUCTION"},
        {0xC0000025u, "NONCONTINUABLE_EXCEPTION"},
        {0xC0000026u, "INVALID_DISPOSITION"},
        {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
        {0xC000008Du, "FLT_DENORMAL_OPERAND"},
        {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
        {0xC000008Fu, "FLT_INEXACT_RESULT"},
        {0xC0000090u, "FLT_INVALID_OPERATION"},
        {0xC0000091u, "FLT_OVERFLOW"},
        {0xC0000092u, "FLT_STACK_CHECK"},
        {0xC0000093u, "FLT_UNDERFLOW"},
        {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
        {0xC0000095u, "INT_OVERFLOW"},
        {0xC0000096u, "PRIV_INSTRUCTION"},
        {0xC00000FDu, "STACK_OVERFLOW"},
        {6u, "SIGABRT"},
    };
    for (const auto& entry : kNames) {
        if (entry.code == code)
            return entry.name;
    }
    return "UNKNOWN";
}
