// The fault handler: on a hard crash it appends the fault's name and the crashing thread's
// stack to the already open crash file, using only async-signal-safe calls (on Windows: no
// allocation), then lets the fault take its default course. Only the crashing thread's stack
// can be had from inside a signal handler; the other threads are not listed.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "orvantis/gunluk.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvantis::gunluk::detay {

namespace {

std::atomic<int> cokme_dosyasi{-1};

void yaz(int fd, const char* s, std::size_t n) {
  while (n > 0) {
#ifdef _WIN32
    int r = ::_write(fd, s, static_cast<unsigned>(n));
#else
    ssize_t r = ::write(fd, s, n);
    if (r < 0 && errno == EINTR) continue;
#endif
    if (r <= 0) return;
    s += r;
    n -= static_cast<std::size_t>(r);
  }
}

void yaz(int fd, const char* s) { yaz(fd, s, std::strlen(s)); }

void onaltilik_yaz(int fd, unsigned long long v) {
  char b[19] = "0x";
  for (int i = 0; i < 16; ++i) b[2 + i] = "0123456789abcdef"[(v >> (4 * (15 - i))) & 0xF];
  yaz(fd, b, 18);
}

#ifdef _WIN32

LPTOP_LEVEL_EXCEPTION_FILTER eski_suzgec = nullptr;
void (*eski_abort)(int) = SIG_DFL;
bool kurulu = false;

const char* istisna_adi(DWORD kod) {
  switch (kod) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_IN_PAGE_ERROR:
      return "page error";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return "division by zero";
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INVALID_OPERATION:
      return "arithmetic fault";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "misaligned data";
  }
  return nullptr;
}

// One frame: its address, and the module that holds it with the offset into it (which a map
// file or the debugger turns into file, line and function). No allocation, no lock but the
// loader's.
void cerceve_yaz(int fd, DWORD64 adres) {
  yaz(fd, "  ");
  onaltilik_yaz(fd, adres);
  HMODULE modul = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(adres), &modul)) {
    char ad[MAX_PATH];
    const DWORD n = GetModuleFileNameA(modul, ad, MAX_PATH);
    const char* kisa = ad;
    for (DWORD i = 0; i < n; ++i)
      if (ad[i] == '\\' || ad[i] == '/') kisa = ad + i + 1;
    yaz(fd, " ");
    yaz(fd, kisa, static_cast<std::size_t>(ad + n - kisa));
    yaz(fd, "+");
    onaltilik_yaz(fd, adres - reinterpret_cast<DWORD64>(modul));
  }
  yaz(fd, "\n");
}

// The crashing thread's stack from the fault's register state, innermost first, by the unwind
// tables every x64 function carries (a leaf function has none: its return address is on top).
void yigin_yaz(int fd, CONTEXT baglam) {
  yaz(fd, "\n\nCurrent thread ");
  onaltilik_yaz(fd, GetCurrentThreadId());
  yaz(fd, " (most recent call first):\n");
  for (int i = 0; i < 128 && baglam.Rip != 0; ++i) {
    cerceve_yaz(fd, baglam.Rip);
    DWORD64 taban = 0;
    PRUNTIME_FUNCTION islev = RtlLookupFunctionEntry(baglam.Rip, &taban, nullptr);
    if (islev == nullptr) {
      baglam.Rip = *reinterpret_cast<DWORD64*>(baglam.Rsp);
      baglam.Rsp += 8;
    } else {
      void* veri = nullptr;
      DWORD64 cerceve = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, taban, baglam.Rip, islev, &baglam, &veri, &cerceve, nullptr);
    }
  }
  yaz(fd, "\n");
}

LONG WINAPI suzgec(EXCEPTION_POINTERS* bilgi) {
  int fd = cokme_dosyasi.load();
  const DWORD kod = bilgi && bilgi->ExceptionRecord ? bilgi->ExceptionRecord->ExceptionCode : 0;
  if (fd >= 0) {
    yaz(fd, "Windows fatal exception: ");
    if (const char* ad = istisna_adi(kod)) {
      yaz(fd, ad);
    } else {
      yaz(fd, "code ");
      onaltilik_yaz(fd, kod);
    }
    if (bilgi && bilgi->ContextRecord) {
      yigin_yaz(fd, *bilgi->ContextRecord);
    } else {
      yaz(fd, "\n\n");
    }
  }
  return eski_suzgec ? eski_suzgec(bilgi) : EXCEPTION_CONTINUE_SEARCH;
}

// abort() raises no structured exception: the C runtime's SIGABRT handler is the only place
// that sees it. Written, then the runtime's own handling (the process ends with code 3).
void abort_isleyici(int sinyal) {
  int fd = cokme_dosyasi.load();
  if (fd >= 0) {
    yaz(fd, "Fatal error: Aborted");
    CONTEXT baglam{};
    RtlCaptureContext(&baglam);
    yigin_yaz(fd, baglam);
  }
  std::signal(SIGABRT, eski_abort);
  std::raise(sinyal);
}

#else

constexpr int SINYALLER[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int SINYAL_SAYISI = sizeof SINYALLER / sizeof SINYALLER[0];
struct sigaction eskiler[SINYAL_SAYISI];
bool kurulu = false;
// The fault handler runs on its own stack, so that a stack overflow can still be reported.
alignas(16) char yedek_yigin[1 << 16];

const char* sinyal_adi(int s) {
  switch (s) {
    case SIGSEGV:
      return "Segmentation fault";
    case SIGBUS:
      return "Bus error";
    case SIGFPE:
      return "Floating point exception";
    case SIGILL:
      return "Illegal instruction";
    case SIGABRT:
      return "Aborted";
  }
  return "Fatal signal";
}

void isleyici(int sinyal, siginfo_t*, void*) {
  const int hata = errno;
  int fd = cokme_dosyasi.load();
  if (fd >= 0) {
    yaz(fd, "Fatal error: ");
    yaz(fd, sinyal_adi(sinyal));
    yaz(fd, "\n\nCurrent thread ");
    onaltilik_yaz(fd, static_cast<unsigned long long>(::syscall(SYS_gettid)));
    yaz(fd, " (most recent call first):\n");
    void* cerceve[128];
    int n = ::backtrace(cerceve, 128);
    ::backtrace_symbols_fd(cerceve, n, fd);
    yaz(fd, "\n");
  }
  // Back to the handling that was there before (normally the default), then the same fault
  // again, so the process ends as it would have without us.
  for (int i = 0; i < SINYAL_SAYISI; ++i)
    if (SINYALLER[i] == sinyal) ::sigaction(sinyal, &eskiler[i], nullptr);
  errno = hata;
  ::raise(sinyal);
}

#endif

}  // namespace

bool cokme_isleyicisini_kur(int dosya, std::error_code& hata) noexcept {
  cokme_dosyasi.store(dosya);
  if (kurulu) return true;
#ifdef _WIN32
  eski_suzgec = SetUnhandledExceptionFilter(&suzgec);
  eski_abort = std::signal(SIGABRT, &abort_isleyici);
  if (eski_abort == SIG_ERR) eski_abort = SIG_DFL;
  kurulu = true;
  (void)hata;
  return true;
#else
  // backtrace() loads its unwinder on first use; do that now, not inside the handler.
  void* bos[2];
  ::backtrace(bos, 2);
  stack_t yigin{};
  yigin.ss_sp = yedek_yigin;
  yigin.ss_size = sizeof yedek_yigin;
  if (::sigaltstack(&yigin, nullptr) != 0) {
    hata = std::error_code(errno, std::generic_category());
    return false;
  }
  struct sigaction sa {};
  sa.sa_sigaction = &isleyici;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < SINYAL_SAYISI; ++i) {
    if (::sigaction(SINYALLER[i], &sa, &eskiler[i]) != 0) {
      hata = std::error_code(errno, std::generic_category());
      for (int j = 0; j < i; ++j) ::sigaction(SINYALLER[j], &eskiler[j], nullptr);
      return false;
    }
  }
  kurulu = true;
  return true;
#endif
}

void cokme_isleyicisini_kaldir() noexcept {
  cokme_dosyasi.store(-1);
  if (!kurulu) return;
#ifdef _WIN32
  SetUnhandledExceptionFilter(eski_suzgec);
  std::signal(SIGABRT, eski_abort);
#else
  for (int i = 0; i < SINYAL_SAYISI; ++i) ::sigaction(SINYALLER[i], &eskiler[i], nullptr);
#endif
  kurulu = false;
}

}  // namespace orvantis::gunluk::detay
