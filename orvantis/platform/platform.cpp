#include "orvantis/platform/platform.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
// after windows.h, whose types they use
#include <appmodel.h>
#include <psapi.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace orvantis::platform {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
std::optional<std::string> ortam(const char* ad) {
  const char* d = std::getenv(ad);
  if (d == nullptr || *d == '\0') return std::nullopt;
  return std::string(d);
}
#endif

// A folder named by an environment variable. Windows reads the variable wide: the narrow
// environment holds the ANSI code page, which loses a user name outside it.
std::optional<fs::path> ortam_yolu(const char* ad) {
#ifdef _WIN32
  const std::wstring genis(ad, ad + std::char_traits<char>::length(ad));
  const wchar_t* d = ::_wgetenv(genis.c_str());
  if (d == nullptr || *d == L'\0') return std::nullopt;
  return fs::path(d);
#else
  if (auto d = ortam(ad)) return fs::path(*d);
  return std::nullopt;
#endif
}

std::mutex ansi_kilidi;
std::optional<int> ansi_sabit;

#ifndef _WIN32
// Language of the POSIX locale variables: "tr_TR.UTF-8" -> "tr"; "C"/"POSIX"/unset -> "".
std::string yerel_dil() {
  for (const char* ad : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto d = ortam(ad)) {
      std::string dil;
      for (char c : *d) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        dil += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      }
      return dil;
    }
  }
  return "";
}
#endif

}  // namespace

fs::path ev_klasoru() {
#ifdef _WIN32
  if (auto d = ortam_yolu("USERPROFILE")) return *d;
#endif
  if (auto d = ortam_yolu("HOME")) return *d;
  return fs::path("/");
}

fs::path yerel_uygulama_verisi() {
  if (auto d = ortam_yolu("LOCALAPPDATA")) return *d;
#ifdef _WIN32
  return ev_klasoru() / "AppData" / "Local";
#else
  if (auto d = ortam_yolu("XDG_DATA_HOME")) return *d;
  return ev_klasoru() / ".local" / "share";
#endif
}

fs::path program_klasoru() {
#ifdef _WIN32
  std::wstring yol(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size()));
  yol.resize(n);
  return fs::path(yol).parent_path();
#else
  std::error_code e;
  auto p = fs::read_symlink("/proc/self/exe", e);
  if (e) return fs::current_path();
  return p.parent_path();
#endif
}

std::string arayuz_dili() {
#ifdef _WIN32
  wchar_t ad[LOCALE_NAME_MAX_LENGTH];
  LANGID dil = GetUserDefaultUILanguage();
  if (LCIDToLocaleName(MAKELCID(dil, SORT_DEFAULT), ad, LOCALE_NAME_MAX_LENGTH, 0) > 0) {
    std::string s;
    for (const wchar_t* p = ad; *p && *p != L'-'; ++p) s += static_cast<char>(*p < 128 ? *p : '?');
    for (auto& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  return "en";
#else
  std::string dil = yerel_dil();
  return dil.rfind("tr", 0) == 0 ? "tr" : "en";
#endif
}

int ansi_kod_sayfasi() {
  {
    std::lock_guard k(ansi_kilidi);
    if (ansi_sabit) return *ansi_sabit;
  }
#ifdef _WIN32
  return static_cast<int>(GetACP());
#else
  return yerel_dil().rfind("tr", 0) == 0 ? 1254 : 1252;
#endif
}

void ansi_kod_sayfasi_sabitle(std::optional<int> kod_sayfasi) {
  std::lock_guard k(ansi_kilidi);
  ansi_sabit = kod_sayfasi;
}

std::optional<std::string> paket_aile_adi() {
#ifdef _WIN32
  constexpr LONG PAKET_YOK = 15700;  // APPMODEL_ERROR_NO_PACKAGE
  UINT32 uz = 0;
  LONG r = GetCurrentPackageFamilyName(&uz, nullptr);
  if (r == PAKET_YOK) return std::nullopt;
  if (r != ERROR_INSUFFICIENT_BUFFER)
    throw std::system_error(static_cast<int>(r), std::system_category(), "GetCurrentPackageFamilyName");
  std::wstring ad(uz, L'\0');
  r = GetCurrentPackageFamilyName(&uz, ad.data());
  if (r != ERROR_SUCCESS)
    throw std::system_error(static_cast<int>(r), std::system_category(), "GetCurrentPackageFamilyName");
  ad.resize(std::wstring_view(ad.c_str()).size());  // up to the first null
  int n = WideCharToMultiByte(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), s.data(), n, nullptr, nullptr);
  return s;
#else
  return std::nullopt;
#endif
}

std::string uuid_hex() {
  thread_local std::mt19937_64 uretec{[] {
    std::random_device rd;
    std::seed_seq tohum{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(tohum);
  }()};
  std::uint64_t a = uretec(), b = uretec();
  a = (a & ~0xF000ULL) | 0x4000ULL;                         // version 4
  b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 10
  static const char hex[] = "0123456789abcdef";
  std::string s(32, '0');
  for (int i = 0; i < 16; ++i) s[15 - i] = hex[(a >> (4 * i)) & 0xF];
  for (int i = 0; i < 16; ++i) s[31 - i] = hex[(b >> (4 * i)) & 0xF];
  return s;
}

void diske_yaz(const fs::path& dosya) {
#ifdef _WIN32
  HANDLE h = CreateFileW(dosya.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
  BOOL ok = FlushFileBuffers(h);
  DWORD hata = GetLastError();
  CloseHandle(h);
  if (!ok) throw std::system_error(static_cast<int>(hata), std::system_category());
#else
  int fd = ::open(dosya.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
  int r = ::fsync(fd);
  int hata = errno;
  ::close(fd);
  if (r != 0) throw std::system_error(hata, std::generic_category(), "fsync");
#endif
}

void klasoru_diske_yaz(const fs::path& klasor) {
#ifndef _WIN32
  int fd = ::open(klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
  int r = ::fsync(fd);
  int hata = errno;
  ::close(fd);
  if (r != 0 && hata != EINVAL) throw std::system_error(hata, std::generic_category(), "fsync");
#else
  (void)klasor;
#endif
}

void yerine_koy(const fs::path& kaynak, const fs::path& hedef) {
#ifdef _WIN32
  if (!MoveFileExW(kaynak.c_str(), hedef.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "MoveFileExW");
#else
  if (::rename(kaynak.c_str(), hedef.c_str()) != 0) throw std::system_error(errno, std::generic_category(), "rename");
#endif
}

bool ayni_dosya(const fs::path& a, const fs::path& b) {
  std::error_code e1, e2;
  bool var_a = fs::exists(a, e1), var_b = fs::exists(b, e2);
  if (var_a && var_b && !e1 && !e2) {
    std::error_code e;
    bool r = fs::equivalent(a, b, e);
    if (!e) return r;
  }
  std::error_code e;
  auto na = fs::absolute(a, e).lexically_normal();
  auto nb = fs::absolute(b, e).lexically_normal();
  return na == nb;
}

int mantiksal_islemci() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

std::uint64_t yerlesik_bellek() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS p{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &p, sizeof p)) return 0;
  return p.WorkingSetSize;
#else
  // The second field of statm: resident pages.
  std::ifstream f("/proc/self/statm");
  std::uint64_t toplam = 0, yerlesik = 0;
  if (!(f >> toplam >> yerlesik)) return 0;
  const long sayfa = sysconf(_SC_PAGESIZE);
  return yerlesik * static_cast<std::uint64_t>(sayfa > 0 ? sayfa : 4096);
#endif
}

std::uint64_t fiziksel_bellek() {
#ifdef _WIN32
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof m;
  if (!GlobalMemoryStatusEx(&m)) return 0;
  return m.ullTotalPhys;
#else
  const long sayfa = sysconf(_SC_PAGESIZE);
  const long sayi = sysconf(_SC_PHYS_PAGES);
  if (sayfa <= 0 || sayi <= 0) return 0;
  return static_cast<std::uint64_t>(sayfa) * static_cast<std::uint64_t>(sayi);
#endif
}

std::uint64_t acik_dosya_sinirini_yukselt() {
#ifdef _WIN32
  return 8192;  // the C runtime's stdio limit is not what we use; handles are plentiful
#else
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
  if (r.rlim_cur < r.rlim_max) {
    rlimit y = r;
    y.rlim_cur = r.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &y) == 0) r = y;
  }
  return r.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(r.rlim_cur);
#endif
}

void is_parcacigi_adlandir(const std::string& ad) {
#ifdef _WIN32
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), nullptr, 0);
  std::wstring genis(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), genis.data(), n);
  ::SetThreadDescription(::GetCurrentThread(), genis.c_str());
#else
  ::pthread_setname_np(::pthread_self(), ad.substr(0, 15).c_str());
#endif
}

void kisa_uyu(std::chrono::nanoseconds sure) {
  if (sure.count() <= 0) return;
#ifdef _WIN32
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // older SDKs lack the name
#endif
  // One timer per thread; without the high-resolution flag (before Windows 10 1803) the
  // timer still waits, only at the coarser tick.
  struct Zamanlayici {
    HANDLE h = nullptr;
    Zamanlayici() {
      h = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
      if (!h) h = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    ~Zamanlayici() {
      if (h) ::CloseHandle(h);
    }
  };
  thread_local Zamanlayici z;  // closed when the thread ends (one search thread per search)
  const HANDLE zamanlayici = z.h;
  LARGE_INTEGER bitis;
  bitis.QuadPart = -static_cast<LONGLONG>(sure.count() / 100);  // relative, in 100 ns units
  if (zamanlayici && ::SetWaitableTimer(zamanlayici, &bitis, 0, nullptr, nullptr, FALSE)) {
    ::WaitForSingleObject(zamanlayici, INFINITE);
  } else {
    ::Sleep(static_cast<DWORD>((sure.count() + 999999) / 1000000));
  }
#else
  timespec istek{static_cast<time_t>(sure.count() / 1000000000), static_cast<long>(sure.count() % 1000000000)};
  timespec kalan{};
  while (::nanosleep(&istek, &kalan) != 0 && errno == EINTR) istek = kalan;
#endif
}

}  // namespace orvantis::platform
