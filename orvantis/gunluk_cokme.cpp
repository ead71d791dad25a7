// The fault handler: on a hard crash it appends the fault's name and the crashing thread's
// stack to the already open crash file, using only async-signal-safe calls, then lets the
// fault take its default course. Only the crashing thread's stack can be had from inside a
// signal handler; the other threads are not listed.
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
bool kurulu = false;

LONG WINAPI suzgec(EXCEPTION_POINTERS* bilgi) {
  int fd = cokme_dosyasi.load();
  if (fd >= 0) {
    yaz(fd, "Fatal error: exception code=");
    onaltilik_yaz(fd, bilgi && bilgi->ExceptionRecord ? bilgi->ExceptionRecord->ExceptionCode : 0);
    yaz(fd, "\n\nCurrent thread ");
    onaltilik_yaz(fd, GetCurrentThreadId());
    yaz(fd, "\n\n");
  }
  return eski_suzgec ? eski_suzgec(bilgi) : EXCEPTION_CONTINUE_SEARCH;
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
#else
  for (int i = 0; i < SINYAL_SAYISI; ++i) ::sigaction(SINYALLER[i], &eskiler[i], nullptr);
#endif
  kurulu = false;
}

}  // namespace orvantis::gunluk::detay
