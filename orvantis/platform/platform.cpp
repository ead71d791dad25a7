/*
 * Wraps the operating-system calls the rest of the program needs behind one interface, with a
 * Windows branch and a POSIX branch (some parts Linux-only) for each: user and program folders,
 * interface language and ANSI code page, random hex identifiers, durable writes and replacement,
 * positional reads and appending writes through C-runtime descriptors, kernel-assisted copies,
 * file status, memory and open-file limits, a single-instance lock, a termination pipe, thread
 * names and short sleeps. Test overrides for language, code page and the copy call sit in
 * file-scope values under mutexes and are checked before the system is asked. Memory caps nest:
 * each BellekKisiti adds a ceiling to one shared multiset, the highest live ceiling is applied,
 * and the process's own limit is restored when the last cap ends. Most failures are thrown as
 * std::system_error, with Windows codes mapped to errno values where callers compare against
 * generic codes.
 */
#include "orvantis/platform/platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// after windows.h, whose types they use
#include <psapi.h>
#include <shellapi.h>
#include <shobjidl.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace orvantis::platform {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// An empty value counts as unset, so every caller treats "VAR=" the same as a missing variable.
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
  // Each char is widened by its value, which is exact for ASCII names such as every variable name
  // passed in this file.
  const std::wstring genis(ad, ad + std::char_traits<char>::length(ad));
  const wchar_t* d = ::_wgetenv(genis.c_str());
  if (d == nullptr || *d == L'\0') return std::nullopt;
  return fs::path(d);
#else
  if (auto d = ortam(ad)) return fs::path(*d);
  return std::nullopt;
#endif
}

// The values tests fix.
std::mutex sabit_kilidi;
// When set, ansi_kod_sayfasi and arayuz_dili return these instead of asking the system; nullopt
// means no override. Both are read and written only under sabit_kilidi.
std::optional<int> ansi_sabit;
std::optional<std::string> dil_sabit;

#ifdef _WIN32
// A call of kernel32 looked up at run time: MinGW's headers do not declare some newer ones
// (GetCurrentPackageFamilyName, SetThreadDescription), and a system older than the call still
// starts the program. Null when the system lacks it.
template <typename Islev>
Islev kernel32_islevi(const char* ad) {
  // GetModuleHandleW finds an already loaded module without adding a reference; kernel32 is loaded
  // in every Windows process. GetProcAddress gives null for a missing export, which becomes the
  // null function pointer callers test.
  const HMODULE modul = GetModuleHandleW(L"kernel32.dll");
  if (modul == nullptr) return nullptr;
  return reinterpret_cast<Islev>(reinterpret_cast<void*>(GetProcAddress(modul, ad)));
}

// The errno that stands for a Windows error code, so callers test one set of codes on every
// system.
int errno_karsiligi(DWORD hata) {
  // Any code not listed becomes EIO, so callers see a generic I/O failure instead of an unknown
  // number; for example ERROR_SHARING_VIOLATION (the file is open elsewhere without sharing)
  // becomes EACCES.
  switch (hata) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}
#endif

#ifndef _WIN32
// Language of the POSIX locale variables: "tr_TR.UTF-8" -> "tr"; "C"/"POSIX"/unset -> "".
std::string yerel_dil() {
  // The variables are tried in POSIX precedence order and the first set, non-empty one decides,
  // even when a later one would name another language. The language part ends at the first '_',
  // '.', '@' or '-' and is lowercased, so "EN_US.UTF-8" gives "en".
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

// Windows prefers USERPROFILE and falls back to HOME; elsewhere only HOME is read. With neither
// set the root "/" is returned, so callers always receive a path.
fs::path ev_klasoru() {
#ifdef _WIN32
  if (auto d = ortam_yolu("USERPROFILE")) return *d;
#endif
  if (auto d = ortam_yolu("HOME")) return *d;
  return fs::path("/");
}

// LOCALAPPDATA is read first on every system, so setting it on POSIX redirects this folder too;
// otherwise XDG_DATA_HOME, then <home>/.local/share. On Windows the fallback is
// <home>/AppData/Local.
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
  // 32768 wide characters is the longest extended-length Windows path. GetModuleFileNameW returns
  // the count copied without the terminator, so resizing to n trims the buffer; a zero return
  // leaves an empty path.
  std::wstring yol(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size()));
  yol.resize(n);
  return fs::path(yol).parent_path();
#else
  std::error_code e;
  // /proc/self/exe is the Linux link to the running binary; when it cannot be read the current
  // working directory is returned, which need not be the program's folder.
  auto p = fs::read_symlink("/proc/self/exe", e);
  if (e) return fs::current_path();
  return p.parent_path();
#endif
}

// The override is checked under the lock and the lock is released before any system call. Windows
// returns the UI language's locale name up to its first '-', lowercased, with non-ASCII as '?':
// "tr-TR" gives "tr", "de-DE" gives "de". POSIX only ever returns "tr" or "en": a locale language
// starting with "tr" gives "tr", everything else, unset included, gives "en".
std::string arayuz_dili() {
  {
    std::lock_guard k(sabit_kilidi);
    if (dil_sabit) return *dil_sabit;
  }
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
  // rfind with position 0 only matches at the start, so this is a starts-with test.
  return dil.rfind("tr", 0) == 0 ? "tr" : "en";
#endif
}

// Passing nullopt removes the override, so the next call asks the system again.
void arayuz_dili_sabitle(std::optional<std::string> dil) {
  std::lock_guard k(sabit_kilidi);
  dil_sabit = std::move(dil);
}

// Windows reports the system ANSI code page. POSIX has none, so one is derived from the locale: a
// Turkish language gives 1254, any other 1252.
int ansi_kod_sayfasi() {
  {
    std::lock_guard k(sabit_kilidi);
    if (ansi_sabit) return *ansi_sabit;
  }
#ifdef _WIN32
  return static_cast<int>(GetACP());
#else
  return yerel_dil().rfind("tr", 0) == 0 ? 1254 : 1252;
#endif
}

void ansi_kod_sayfasi_sabitle(std::optional<int> kod_sayfasi) {
  std::lock_guard k(sabit_kilidi);
  ansi_sabit = kod_sayfasi;
}

// The first call passes a zero length and no buffer to learn the required length:
// APPMODEL_ERROR_NO_PACKAGE means the process runs unpackaged and yields nullopt, and any result
// other than ERROR_INSUFFICIENT_BUFFER throws. The name is then converted to UTF-8 in two passes,
// first measuring, then filling. POSIX has no packages and always returns nullopt.
std::optional<std::string> paket_aile_adi() {
#ifdef _WIN32
  constexpr LONG PAKET_YOK = 15700;  // APPMODEL_ERROR_NO_PACKAGE
  using PaketAdiIslevi = LONG(WINAPI*)(UINT32*, PWSTR);
  // A function-local static, so the lookup runs once per process and its initialisation is
  // thread-safe.
  static const auto paket_adi = kernel32_islevi<PaketAdiIslevi>("GetCurrentPackageFamilyName");
  if (paket_adi == nullptr) return std::nullopt;  // before Windows 8 there are no packages
  UINT32 uz = 0;
  LONG r = paket_adi(&uz, nullptr);
  if (r == PAKET_YOK) return std::nullopt;
  if (r != ERROR_INSUFFICIENT_BUFFER)
    throw std::system_error(static_cast<int>(r), std::system_category(), "GetCurrentPackageFamilyName");
  std::wstring ad(uz, L'\0');
  r = paket_adi(&uz, ad.data());
  if (r != ERROR_SUCCESS)
    throw std::system_error(static_cast<int>(r), std::system_category(), "GetCurrentPackageFamilyName");
  // The reported length counts the terminating null; cutting at the first null keeps it out of the
  // UTF-8 result.
  ad.resize(std::wstring_view(ad.c_str()).size());  // up to the first null
  int n = WideCharToMultiByte(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), s.data(), n, nullptr, nullptr);
  return s;
#else
  return std::nullopt;
#endif
}

// Returns 32 lowercase hex digits, without dashes, of a random version-4 UUID. Each thread owns
// its own generator seeded from eight random_device values, so no lock is needed. a fills digits
// 0-15 and b digits 16-31; a's bits 12-15 land at digit 12, which is therefore always '4', and b's
// top bits 10 make digit 16 one of '8', '9', 'a' or 'b'.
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
  // Nibble i goes to position 15 - i, so the digits read most significant first: a =
  // 0x0000000000004abc gives "0000000000004abc".
  for (int i = 0; i < 16; ++i) s[15 - i] = hex[(a >> (4 * i)) & 0xF];
  for (int i = 0; i < 16; ++i) s[31 - i] = hex[(b >> (4 * i)) & 0xF];
  return s;
}

// Forces an already written file's data to the storage device, by name. POSIX can fsync a
// read-only descriptor; Windows needs GENERIC_WRITE for FlushFileBuffers. In both branches the
// error is captured before closing, since the close may overwrite it.
void diske_yaz(const fs::path& dosya) {
#ifdef _WIN32
  HANDLE h = CreateFileW(dosya.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
  BOOL ok = FlushFileBuffers(h);
  // Read before CloseHandle, which may change the thread's last error.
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

// Makes a folder's entries durable (a file created or renamed inside it) by fsync on a descriptor
// of the folder. EINVAL, returned when the descriptor does not support synchronisation, is not
// treated as a failure. On Windows this does nothing.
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

// Replaces hedef with kaynak, overwriting an existing target. For a replacement that survives a
// crash, the source's data must reach the disk first (diske_yaz) and on POSIX the folder must be
// synced afterwards (klasoru_diske_yaz). rename fails with EXDEV across file systems; MoveFileExW
// with MOVEFILE_WRITE_THROUGH returns only after the move has been flushed.
void yerine_koy(const fs::path& kaynak, const fs::path& hedef) {
#ifdef _WIN32
  if (!MoveFileExW(kaynak.c_str(), hedef.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "MoveFileExW");
#else
  if (::rename(kaynak.c_str(), hedef.c_str()) != 0) throw std::system_error(errno, std::generic_category(), "rename");
#endif
}

// When both paths exist, the file system decides whether they name one file, which sees through
// links. If either is missing or that check errors, absolute, lexically normalised paths are
// compared instead: "x/../y" equals "y" even when neither exists, and no links are followed.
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

// ---------------------------------------------------------------------------------------------
// File handles

namespace {
// A zero code is replaced by EIO, so a thrown system_error never reads as success.
[[noreturn]] void hata(int e, const char* ne) { throw std::system_error(e ? e : EIO, std::generic_category(), ne); }

// On Windows _close also closes the OS handle that _open_osfhandle attached to the descriptor.
int kapat_fd(int fd) {
#ifdef _WIN32
  return ::_close(fd);
#else
  return ::close(fd);
#endif
}
}  // namespace

// On Windows the handle from CreateFileW is wrapped into a C-runtime descriptor, so the rest of
// the class uses one int fd_ on both systems.
OkumaDosyasi::OkumaDosyasi(const fs::path& yol) {
#ifdef _WIN32
  // Shared for deleting too: while the file is open, others may still delete, rename or
  // replace it (the C runtime's _wopen would refuse them that).
  const HANDLE h = CreateFileW(yol.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) hata(errno_karsiligi(GetLastError()), "dosya acilamadi");
  // On success the descriptor owns the handle; on failure it does not, and the handle must be
  // closed here.
  fd_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd_ < 0) {
    CloseHandle(h);
    hata(EMFILE, "dosya acilamadi");
  }
#else
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  fd_ = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
#endif
#ifndef _WIN32
  // Thrown with the open's errno, so a missing file reports ENOENT.
  if (fd_ < 0) hata(errno, "dosya acilamadi");
#endif
}

OkumaDosyasi::~OkumaDosyasi() { kapat(); }

// Setting fd_ to -1 makes a second call, and the destructor after it, do nothing. Close errors are
// ignored because the method is noexcept.
void OkumaDosyasi::kapat() noexcept {
  if (fd_ >= 0) kapat_fd(fd_);
  fd_ = -1;
}

// Reads up to n bytes at absolute offset konum without moving any shared file position, returning
// the count read, 0 at end of file, possibly fewer than n. The loop only repeats on POSIX after
// EINTR; the Windows pass either returns or throws. Windows caps each request at 1 GiB because
// ReadFile takes a DWORD length, treats ERROR_HANDLE_EOF as 0, and throws every other error as
// EIO.
std::int64_t OkumaDosyasi::oku(char* hedef, std::int64_t n, std::int64_t konum) {
  if (fd_ < 0) hata(EBADF, "dosya kapali");
  for (;;) {
#ifdef _WIN32
    // A read that names its own offset needs no seek, so several threads read through one
    // handle at once.
    OVERLAPPED yer{};
    // The 64-bit offset is split into two DWORDs: konum 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1.
    yer.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(konum) & 0xFFFFFFFFu);
    yer.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(konum) >> 32);
    DWORD okunan = 0;
    if (::ReadFile(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)), hedef,
                   static_cast<DWORD>(std::min<std::int64_t>(n, 1 << 30)), &okunan, &yer))
      return okunan;
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    hata(EIO, "okunamadi");
#else
    const ssize_t r = ::pread(fd_, hedef, static_cast<size_t>(n), static_cast<off_t>(konum));
    if (r >= 0) return r;
    if (errno != EINTR) hata(errno, "okunamadi");
#endif
  }
}

// Repeats oku until n bytes arrive or the file ends, so the total is below n only at end of file:
// for a 100-byte file, konum 90 and n 20 read 10 bytes, then 0, and return 10.
std::int64_t OkumaDosyasi::tam_oku(char* hedef, std::int64_t n, std::int64_t konum) {
  std::int64_t toplam = 0;
  while (toplam < n) {
    const std::int64_t r = oku(hedef + toplam, n - toplam, konum + toplam);
    if (r == 0) break;
    toplam += r;
  }
  return toplam;
}

// The file is always created when missing. Kip::ekle appends, Kip::yeni truncates, and any other
// mode truncates and on Windows also sets _O_SHORT_LIVED, which marks the file temporary so the
// system may keep it in cache. New files get read-write permission (0666 before the umask on
// POSIX).
YazmaDosyasi::YazmaDosyasi(const fs::path& yol, Kip kip) {
#ifdef _WIN32
  const int bayrak = kip == Kip::ekle ? _O_APPEND : kip == Kip::yeni ? _O_TRUNC : _O_TRUNC | _O_SHORT_LIVED;
  fd_ = ::_wopen(yol.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | bayrak, _S_IREAD | _S_IWRITE);
#else
  const int bayrak = kip == Kip::ekle ? O_APPEND : O_TRUNC;
  fd_ = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | bayrak, 0666);
#endif
  if (fd_ < 0) hata(errno, "open");
}

// Close errors are ignored here; kapat reports them.
YazmaDosyasi::~YazmaDosyasi() {
  if (fd_ >= 0) kapat_fd(fd_);
}

// Writes the whole view, looping over partial writes and retrying after EINTR. Windows sends at
// most 1 GiB per call because _write takes an unsigned count.
void YazmaDosyasi::yaz(std::string_view veri) {
  if (fd_ < 0) hata(EBADF, "write");
  while (!veri.empty()) {
#ifdef _WIN32
    const int n = ::_write(fd_, veri.data(), static_cast<unsigned>(std::min<std::size_t>(veri.size(), 1u << 30)));
#else
    const ssize_t n = ::write(fd_, veri.data(), veri.size());
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      hata(errno, "write");
    }
    // After a partial write the view advances by the bytes written: 10 bytes with 4 written leave
    // 6 for the next round.
    veri.remove_prefix(static_cast<std::size_t>(n));
  }
}

void YazmaDosyasi::diske_yaz() {
  if (fd_ < 0) hata(EBADF, "fsync");
#ifdef _WIN32
  // _commit is the C-runtime counterpart of fsync: it flushes the descriptor's data to disk.
  if (::_commit(fd_) != 0) hata(errno, "fsync");
#else
  if (::fsync(fd_) != 0) hata(errno, "fsync");
#endif
}

// fd_ is cleared before closing, so a throw here still leaves the object closed and the destructor
// will not close a number that may already belong to another file.
void YazmaDosyasi::kapat() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (kapat_fd(fd) != 0) hata(errno, "close");
}

// Opens or creates a file for appending and returns a raw descriptor the caller owns, or -1 with
// errno set; it never throws. OPEN_ALWAYS creates the file when missing, like O_CREAT; SYNCHRONIZE
// allows synchronous I/O on the handle. POSIX gives a new file mode 0644 before the umask.
int ekleme_tanitici_ac(const fs::path& yol) {
#ifdef _WIN32
  // Append access alone makes the system put each write at the end in one step; the attributes
  // give the descriptor's size.
  const HANDLE h = CreateFileW(yol.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = errno_karsiligi(GetLastError());
    return -1;
  }
  // On failure the handle is closed here and -1 is returned with errno set to EMFILE.
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
#else
  return ::open(yol.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
#endif
}

// Linux only: starts writeback of every dirty page (offset 0 and length 0 cover the whole file)
// without waiting, so a later fsync has less left to do. Errors are ignored; other systems do
// nothing.
void YazmaDosyasi::diske_gonder() noexcept {
#ifdef __linux__
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

namespace {

std::mutex kopya_kilidi;
// Called as (source descriptor, source offset, target descriptor, length) and returns the bytes
// copied, 0 when the source ends, or a negative errno.
KopyaCagrisi kopya_cagrisi;  // guarded by kopya_kilidi; empty: the kernel's own

#ifdef __linux__
// copy_file_range reads from the source at a local copy of the offset, leaving the source
// descriptor's position untouched, and writes at the target's current position (null offset).
// Failure returns -errno to match the KopyaCagrisi contract.
std::int64_t cekirdek_kopyala(int kaynak, std::int64_t konum, int hedef, std::int64_t n) {
  loff_t giris = konum;
  const ssize_t r = ::copy_file_range(kaynak, &giris, hedef, nullptr, static_cast<std::size_t>(n), 0);
  return r >= 0 ? static_cast<std::int64_t>(r) : -errno;
}
#endif

}  // namespace

// An empty call restores the default: copy_file_range on Linux, plain reads and writes elsewhere.
void kopya_cagrisini_sabitle(KopyaCagrisi cagri) {
  std::lock_guard<std::mutex> k(kopya_kilidi);
  kopya_cagrisi = std::move(cagri);
}

// Copies n bytes from kaynak at konum to hedef's current position and returns the count copied,
// below n only when the source ends. The copy call is taken under the lock, so replacing it does
// not affect a copy already running. The call is tried in chunks of at most 1 GiB; after a refusal
// the rest is read with tam_oku and written with yaz through a buffer of at most 1 MiB. With n = 3
// MiB, a 1 MiB kernel copy and then EXDEV, two 1 MiB buffered rounds finish the copy.
std::int64_t kopyala(OkumaDosyasi& kaynak, std::int64_t konum, YazmaDosyasi& hedef, std::int64_t n) {
  if (kaynak.fd_ < 0) hata(EBADF, "dosya kapali");
  if (hedef.fd_ < 0) hata(EBADF, "write");
  if (n < 0 || konum < 0) hata(EINVAL, "kopyala");
  std::int64_t kopyalanan = 0;
  KopyaCagrisi cagri;
  {
    std::lock_guard<std::mutex> k(kopya_kilidi);
    cagri = kopya_cagrisi;
  }
#ifdef __linux__
  if (!cagri) cagri = cekirdek_kopyala;
#endif
  // cekirdek_reddetti_ lives on the target, so after one refusal later copies into that target go
  // straight to the buffered path; any other negative error is thrown.
  if (cagri && !hedef.cekirdek_reddetti_) {
    while (kopyalanan < n) {
      const std::int64_t r =
          cagri(kaynak.fd_, konum + kopyalanan, hedef.fd_, std::min<std::int64_t>(n - kopyalanan, 1 << 30));
      if (r > 0) {
        kopyalanan += r;
      } else if (r == 0) {
        return kopyalanan;  // the source ended
      } else if (r == -EINTR) {
        continue;
      } else if (r == -EXDEV || r == -EINVAL || r == -ENOSYS || r == -EOPNOTSUPP || r == -EBADF || r == -EPERM) {
        // The kernel cannot copy between these two files (another file system, a target opened
        // for appending, no such call): the rest is read and written from where the copy stopped,
        // and so is every later copy into this target.
        hedef.cekirdek_reddetti_ = true;
        break;
      } else {
        hata(static_cast<int>(-r), "copy_file_range");
      }
    }
    if (kopyalanan == n) return kopyalanan;
  }
  // The buffer is sized to the remaining bytes, at most 1 MiB, so a small copy allocates little;
  // with nothing left it is empty and the loop does not run.
  std::string tampon(static_cast<std::size_t>(std::min<std::int64_t>(n - kopyalanan, 1 << 20)), '\0');
  while (kopyalanan < n) {
    const std::int64_t istenen = std::min<std::int64_t>(n - kopyalanan, static_cast<std::int64_t>(tampon.size()));
    const std::int64_t r = kaynak.tam_oku(tampon.data(), istenen, konum + kopyalanan);
    if (r > 0) hedef.yaz(std::string_view(tampon.data(), static_cast<std::size_t>(r)));
    kopyalanan += r;
    // A short read means the source ended; the bytes copied so far are returned.
    if (r < istenen) break;
  }
  return kopyalanan;
}

// Returns nullopt when the path cannot be opened or stat'd; POSIX stat follows links. On Windows
// access 0 queries only metadata, and FILE_FLAG_BACKUP_SEMANTICS lets folders open too. aygit and
// numara together identify the file on its volume: the volume serial and file index, or st_dev and
// st_ino.
std::optional<DosyaDurumu> dosya_durumu(const fs::path& yol) {
  DosyaDurumu d;
#ifdef _WIN32
  HANDLE h = CreateFileW(yol.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION b{};
  const BOOL ok = GetFileInformationByHandle(h, &b);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  d.boyut = static_cast<std::int64_t>((static_cast<std::uint64_t>(b.nFileSizeHigh) << 32) | b.nFileSizeLow);
  d.degisim_ns = static_cast<std::int64_t>(
      ((static_cast<std::uint64_t>(b.ftLastWriteTime.dwHighDateTime) << 32) | b.ftLastWriteTime.dwLowDateTime) * 100);
  d.aygit = b.dwVolumeSerialNumber;
  d.numara = (static_cast<std::uint64_t>(b.nFileIndexHigh) << 32) | b.nFileIndexLow;
#else
  struct stat s {};
  if (::stat(yol.c_str(), &s) != 0) return std::nullopt;
  d.boyut = static_cast<std::int64_t>(s.st_size);
  d.degisim_ns = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec;
  d.aygit = static_cast<std::uint64_t>(s.st_dev);
  d.numara = static_cast<std::uint64_t>(s.st_ino);
#endif
  return d;
}

// hardware_concurrency may return 0 when the count is unknown; at least 1 is reported.
int mantiksal_islemci() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// Resident memory in bytes, 0 when it cannot be read: the working set on Windows. statm counts
// pages; the first strtoull skips the size field and the second reads the resident one, so "12345
// 678 ..." with 4096-byte pages gives 678 × 4096 = 2,777,088. A missing second number gives 0, and
// a failed page-size query falls back to 4096.
std::uint64_t yerlesik_bellek() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS p{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &p, sizeof p)) return 0;
  return p.WorkingSetSize;
#else
  // The second field of statm: resident pages. Read without allocating: it is sampled while a
  // statement may hold the process at its memory cap.
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char metin[128];
  const ssize_t n = ::read(fd, metin, sizeof metin - 1);
  ::close(fd);
  if (n <= 0) return 0;
  metin[n] = '\0';
  char* son = nullptr;
  std::strtoull(metin, &son, 10);
  char* yerlesik_sonu = nullptr;
  const std::uint64_t yerlesik = std::strtoull(son, &yerlesik_sonu, 10);
  if (yerlesik_sonu == son) return 0;
  const long sayfa = sysconf(_SC_PAGESIZE);
  return yerlesik * static_cast<std::uint64_t>(sayfa > 0 ? sayfa : 4096);
#endif
}

// Finds the first line that starts with the field name followed directly by ':', so "Vm" does not
// match "VmHWM:". The decimal after optional spaces or tabs is parsed, and a "kB" unit multiplies
// it by 1024: "VmHWM:\t  10240 kB" gives 10,485,760. A missing field or no digits gives nullopt.
std::optional<std::uint64_t> durum_alani(std::string_view metin, std::string_view alan) {
  for (std::size_t bas = 0; bas < metin.size();) {
    // npos is clamped to the text's size, so a last line without a newline is still read.
    const std::size_t son = std::min(metin.find('\n', bas), metin.size());
    const std::string_view satir = metin.substr(bas, son - bas);
    bas = son + 1;
    if (satir.size() <= alan.size() || satir.substr(0, alan.size()) != alan || satir[alan.size()] != ':') continue;
    std::size_t i = alan.size() + 1;
    while (i < satir.size() && (satir[i] == ' ' || satir[i] == '\t')) ++i;
    std::uint64_t deger = 0;
    const std::size_t rakam = i;
    for (; i < satir.size() && satir[i] >= '0' && satir[i] <= '9'; ++i) deger = deger * 10 + (satir[i] - '0');
    if (i == rakam) return std::nullopt;
    while (i < satir.size() && (satir[i] == ' ' || satir[i] == '\t')) ++i;
    // The kernel gives sizes in kB; a field without a unit is a count.
    return satir.substr(i).rfind("kB", 0) == 0 ? deger * 1024 : deger;
  }
  return std::nullopt;
}

namespace {

#ifndef _WIN32
// A field of /proc/self/status (see durum_alani), read without allocating: it is sampled while a
// statement may hold the process at its memory cap.
std::optional<std::uint64_t> durum_oku(std::string_view alan) {
  // Reads into an 8 KiB stack buffer until end of file, a full buffer or an error other than
  // EINTR; text past 8192 bytes is not searched.
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char metin[8192];
  std::size_t n = 0;
  for (ssize_t r; n < sizeof metin && (r = ::read(fd, metin + n, sizeof metin - n)) != 0;) {
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    n += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return durum_alani(std::string_view(metin, n), alan);
}
#endif

}  // namespace

// Peak resident memory in bytes: PeakWorkingSetSize on Windows, VmHWM elsewhere, 0 when unknown.
std::uint64_t tepe_yerlesik_bellek() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS p{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &p, sizeof p)) return 0;
  return p.PeakWorkingSetSize;
#else
  return durum_oku("VmHWM").value_or(0);
#endif
}

namespace {

// AddressSanitizer's allocator ends the process when the system refuses it memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADRES_DENETCILI = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set by GCC's __SANITIZE_ADDRESS__ or Clang's address_sanitizer feature; bellek_kisiti_olur then
// reports false and no cap is applied.
constexpr bool ADRES_DENETCILI = true;
#else
constexpr bool ADRES_DENETCILI = false;
#endif
#else
constexpr bool ADRES_DENETCILI = false;
#endif

// The ceilings of the caps alive in the process; the highest is in force.
struct Kisitlar {
  std::mutex kilit;
  // A multiset, because two caps may share a ceiling; the destructor erases through find, which
  // removes just one copy.
  std::multiset<std::uint64_t> tavanlar;
#ifndef _WIN32
  rlimit ozgun{};  // the process's own limit, put back when the last cap ends
#endif
};

// Constructed on first use; initialisation of a function-local static is thread-safe.
Kisitlar& kisitlar() {
  static Kisitlar k;
  return k;
}

#ifdef _WIN32
// This process's own job, which carries no limit but the cap's. Children leave it silently.
HANDLE is_nesnesi() {
  // Created once per process. Null when creating, configuring or assigning the job fails, and then
  // every Windows cap fails to apply.
  static const HANDLE is = [] {
    HANDLE h = CreateJobObjectW(nullptr, nullptr);
    if (h == nullptr) return HANDLE{nullptr};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION b{};
    b.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    if (!SetInformationJobObject(h, JobObjectExtendedLimitInformation, &b, sizeof b) ||
        !AssignProcessToJobObject(h, GetCurrentProcess())) {
      CloseHandle(h);
      return HANDLE{nullptr};
    }
    return h;
  }();
  return is;
}

// Sets the job's process memory limit, or lifts it (none).
bool is_siniri(std::optional<std::uint64_t> sinir) {
  // Rewrites the whole extended limit each time, always keeping silent breakaway; the process
  // memory limit caps committed memory. The ceiling is clamped to SIZE_MAX for 32-bit builds.
  const HANDLE h = is_nesnesi();
  if (h == nullptr) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION b{};
  b.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
  if (sinir) {
    b.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    b.ProcessMemoryLimit = static_cast<SIZE_T>(std::min<std::uint64_t>(*sinir, SIZE_MAX));
  }
  return SetInformationJobObject(h, JobObjectExtendedLimitInformation, &b, sizeof b) != 0;
}
#endif

// What the cap counts: committed private memory on Windows, VmData (what RLIMIT_DATA is checked
// against) elsewhere.
std::optional<std::uint64_t> veri_boyutu() {
#ifdef _WIN32
  // The extended counter structure is passed with its own size, which is what makes the call fill
  // PrivateUsage.
  PROCESS_MEMORY_COUNTERS_EX p{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&p), sizeof p))
    return std::nullopt;
  return p.PrivateUsage;
#else
  return durum_oku("VmData");
#endif
}

}  // namespace

// False only in AddressSanitizer builds.
bool bellek_kisiti_olur() { return !ADRES_DENETCILI; }

namespace {

// Puts the highest ceiling alive in force, or the process's own limit when none is.
bool kisiti_uygula(const Kisitlar& k) {
#ifdef _WIN32
  // Both callers hold k.kilit while calling. On POSIX the soft limit becomes the highest ceiling
  // while the hard limit keeps its saved value, so the soft limit can be raised again when caps
  // end.
  if (k.tavanlar.empty()) return is_siniri(std::nullopt);
  return is_siniri(*k.tavanlar.rbegin());
#else
  if (k.tavanlar.empty()) return setrlimit(RLIMIT_DATA, &k.ozgun) == 0;
  const rlimit r{static_cast<rlim_t>(*k.tavanlar.rbegin()), k.ozgun.rlim_max};
  return setrlimit(RLIMIT_DATA, &r) == 0;
#endif
}

}  // namespace

// The ceiling is the current data size plus pay, saturating at UINT64_MAX: 200 MiB in use and pay
// 50 MiB give 250 MiB. On POSIX the first live cap saves RLIMIT_DATA for restoring, and the
// ceiling never exceeds the saved soft or hard limit. The lock is held throughout so two caps
// never save or restore the original at once. On any failure etkin_ stays false and the destructor
// does nothing.
BellekKisiti::BellekKisiti(std::uint64_t pay) {
  if (!bellek_kisiti_olur()) return;
  Kisitlar& k = kisitlar();
  std::lock_guard kilit(k.kilit);
  const auto boyut = veri_boyutu();
  if (!boyut) return;
  tavan_ = *boyut > UINT64_MAX - pay ? UINT64_MAX : *boyut + pay;
#ifndef _WIN32
  if (k.tavanlar.empty() && getrlimit(RLIMIT_DATA, &k.ozgun) != 0) return;
  // RLIM_INFINITY is the largest value.
  tavan_ = std::min<std::uint64_t>({tavan_, k.ozgun.rlim_cur, k.ozgun.rlim_max});
#endif
  const auto yer = k.tavanlar.insert(tavan_);
  if (!kisiti_uygula(k)) {
    // The limit in force stays as it was.
    k.tavanlar.erase(yer);
    return;
  }
  etkin_ = true;
}

// Removes exactly one copy of this cap's ceiling and applies the highest one left, or the original
// limit when none remain; failure is ignored.
BellekKisiti::~BellekKisiti() {
  if (!etkin_) return;
  Kisitlar& k = kisitlar();
  std::lock_guard kilit(k.kilit);
  k.tavanlar.erase(k.tavanlar.find(tavan_));
  kisiti_uygula(k);
}

// Windows reports the highest live ceiling; POSIX reads the actual soft RLIMIT_DATA, which may
// have been set outside this class. An unlimited or unreadable limit gives nullopt.
std::optional<std::uint64_t> bellek_kisiti() {
#ifdef _WIN32
  Kisitlar& k = kisitlar();
  std::lock_guard kilit(k.kilit);
  if (k.tavanlar.empty()) return std::nullopt;
  return *k.tavanlar.rbegin();
#else
  rlimit r{};
  if (getrlimit(RLIMIT_DATA, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(r.rlim_cur);
#endif
}

// Raises the soft open-file limit to the hard one and returns the soft limit then in force: the
// old one if raising fails, UINT64_MAX for unlimited, 1024 when the limit cannot be read. Windows
// returns a fixed 8192.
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

// The environment is read first, in the order LOGNAME, USER, LNAME, USERNAME; Windows reads it
// wide and converts to UTF-8. POSIX then falls back to the password entry of the real user id,
// with a 16 KiB buffer; a failed lookup or empty name gives nullopt.
std::optional<std::string> kullanici_adi() {
#ifdef _WIN32
  for (const char* ad : {"LOGNAME", "USER", "LNAME", "USERNAME"}) {
    if (auto d = ortam_yolu(ad)) {
      auto u8 = d->u8string();
      // In C++20 u8string returns std::u8string, so its bytes are copied into a std::string.
      return std::string(u8.begin(), u8.end());
    }
  }
  return std::nullopt;
#else
  for (const char* ad : {"LOGNAME", "USER", "LNAME", "USERNAME"})
    if (auto d = ortam(ad)) return d;
  passwd kayit{};
  passwd* sonuc = nullptr;
  std::string tampon(16384, '\0');
  if (getpwuid_r(getuid(), &kayit, tampon.data(), tampon.size(), &sonuc) == 0 && sonuc != nullptr &&
      sonuc->pw_name != nullptr && *sonuc->pw_name != '\0')
    return std::string(sonuc->pw_name);
  return std::nullopt;
#endif
}

#ifndef _WIN32
namespace {

// A folder fit for the lock and the socket: a real folder (not a link), owned by this user,
// closed to everyone else.
bool ozel_klasor_mu(const fs::path& klasor, int& hata) {
  // lstat rather than stat, so a symbolic link is refused instead of followed. Any group or other
  // permission bit fails the check with EACCES: 0700 passes, 0750 fails. A failed lstat passes its
  // errno out through hata.
  struct stat st {};
  if (lstat(klasor.c_str(), &st) != 0) {
    hata = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    hata = EACCES;
    return false;
  }
  return true;
}

}  // namespace
#endif

// Uses /tmp as the root for the fallback folder.
fs::path calisma_klasoru() { return calisma_klasoru("/tmp"); }

// XDG_RUNTIME_DIR is used when it is absolute and passes the privacy check. Otherwise
// <kok>/orvantis-<uid> is created with mode 0700 (the umask can only remove bits); an existing
// folder is accepted only after the same check, so one owned by someone else or open to others
// throws. Windows returns the temporary folder and ignores kok.
fs::path calisma_klasoru(const fs::path& kok) {
#ifdef _WIN32
  (void)kok;
  return fs::temp_directory_path();
#else
  int hata = 0;
  if (auto d = ortam_yolu("XDG_RUNTIME_DIR"); d && d->is_absolute() && ozel_klasor_mu(*d, hata)) return *d;
  fs::path klasor = kok / ("orvantis-" + std::to_string(getuid()));
  if (mkdir(klasor.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::system_error(errno, std::generic_category(), "calisma klasoru");
  if (!ozel_klasor_mu(klasor, hata)) throw std::system_error(hata, std::generic_category(), "calisma klasoru");
  return klasor;
#endif
}

// fd_ holds a POSIX descriptor or, on Windows, a HANDLE stored as an int. Closing it releases the
// lock, and on Windows FILE_FLAG_DELETE_ON_CLOSE also removes the file.
OzelKilit::~OzelKilit() {
#ifdef _WIN32
  if (fd_ != -1) CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd_)));
#else
  if (fd_ != -1) ::close(fd_);
#endif
}

// On Windows share mode 0 makes the open itself the lock: a second open fails with
// ERROR_SHARING_VIOLATION, reported as BASKASINDA. On POSIX the file is opened or created
// (O_NOFOLLOW refuses a link as the last component) and then locked with a non-blocking exclusive
// flock, where EWOULDBLOCK means another holder. hata_ keeps the Windows error code or the errno.
OzelKilit::Durum OzelKilit::al(const fs::path& dosya) {
#ifdef _WIN32
  HANDLE h = CreateFileW(dosya.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    hata_ = static_cast<int>(GetLastError());
    return hata_ == ERROR_SHARING_VIOLATION ? Durum::BASKASINDA : Durum::HATA;
  }
  fd_ = static_cast<int>(reinterpret_cast<std::intptr_t>(h));
  return Durum::ALINDI;
#else
  int fd = ::open(dosya.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd == -1) {
    hata_ = errno;
    return Durum::HATA;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    hata_ = errno;
    ::close(fd);
    return hata_ == EWOULDBLOCK ? Durum::BASKASINDA : Durum::HATA;
  }
  fd_ = fd;
  return Durum::ALINDI;
#endif
}

// SO_PEERCRED returns the credentials of the process at the other end of a Unix-domain socket;
// only the same user id passes, and a failed query gives false. Windows always returns true.
bool ayni_kullanici(std::intptr_t soket) {
#ifdef _WIN32
  (void)soket;
  return true;
#else
  ucred kimlik{};
  socklen_t uz = sizeof kimlik;
  if (getsockopt(static_cast<int>(soket), SOL_SOCKET, SO_PEERCRED, &kimlik, &uz) != 0) return false;
  return kimlik.uid == getuid();
#endif
}

#ifndef _WIN32
namespace {
// Index 0 is the read end returned by sonlandirma_tanitici; index 1 is written by the signal
// handler.
int sonlandirma_borusu[2] = {-1, -1};

// Only write, an async-signal-safe call, runs here. errno is saved and restored so interrupted
// code sees its own value. The pipe is non-blocking, so when it is full the byte is dropped
// instead of blocking the handler, while the pipe stays readable.
void sonlandirma_isleyicisi(int) {
  const int eski = errno;
  const char b = 1;
  [[maybe_unused]] auto n = ::write(sonlandirma_borusu[1], &b, 1);
  errno = eski;
}
}  // namespace
#endif

// The first call creates the pipe and installs the handler for SIGTERM and SIGHUP; later calls
// return the same descriptor. A readable descriptor means termination was requested. SA_RESTART
// lets interrupted system calls resume. Returns -1 on Windows or when the pipe cannot be created.
int sonlandirma_tanitici() {
#ifdef _WIN32
  return -1;
#else
  static const int fd = [] {
    if (pipe2(sonlandirma_borusu, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction sa {};
    sa.sa_handler = sonlandirma_isleyicisi;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    return sonlandirma_borusu[0];
  }();
  return fd;
#endif
}

// Drains every pending byte until read returns 0 or fails (EAGAIN on the empty non-blocking pipe),
// so a poll does not report the same request again. Before the pipe exists it does nothing.
void sonlandirma_oku() {
#ifndef _WIN32
  char b[64];
  while (sonlandirma_borusu[0] != -1 && ::read(sonlandirma_borusu[0], b, sizeof b) > 0) {
  }
#endif
}

// Each char is widened by value, exact for ASCII identifiers; the call's result is ignored. Other
// systems do nothing.
void uygulama_kimligi_ayarla(const char* kimlik) {
#ifdef _WIN32
  const std::wstring genis(kimlik, kimlik + std::char_traits<char>::length(kimlik));
  SetCurrentProcessExplicitAppUserModelID(genis.c_str());
#else
  (void)kimlik;
#endif
}

// Returns 0 on success. ShellExecuteW signals success with a value above 32; on failure the last
// error is returned when set, otherwise that small value. Other systems return -1.
int klasor_ac(const fs::path& klasor) {
#ifdef _WIN32
  auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, klasor.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r > 32) return 0;
  DWORD e = GetLastError();
  return e != 0 ? static_cast<int>(e) : static_cast<int>(r);
#else
  (void)klasor;
  return -1;
#endif
}

// Windows parses the wide command line and converts each argument to UTF-8, so arguments outside
// the ANSI code page survive. Other systems return an empty vector.
std::vector<std::string> komut_satiri() {
  std::vector<std::string> sonuc;
#ifdef _WIN32
  int n = 0;
  LPWSTR* a = CommandLineToArgvW(GetCommandLineW(), &n);
  if (a == nullptr) return sonuc;
  for (int i = 0; i < n; ++i) {
    auto u8 = fs::path(a[i]).u8string();
    sonuc.emplace_back(u8.begin(), u8.end());
  }
  LocalFree(a);
#endif
  return sonuc;
}

// Linux thread names hold 15 bytes plus the terminator, and pthread_setname_np rejects longer
// ones, hence the cut at 15 bytes. Windows converts the UTF-8 name to wide and calls
// SetThreadDescription only when the system has it.
void is_parcacigi_adlandir(const std::string& ad) {
#ifdef _WIN32
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), nullptr, 0);
  std::wstring genis(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, ad.data(), static_cast<int>(ad.size()), genis.data(), n);
  using AdlandirmaIslevi = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto adlandir = kernel32_islevi<AdlandirmaIslevi>("SetThreadDescription");
  if (adlandir != nullptr) adlandir(::GetCurrentThread(), genis.c_str());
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
    // Asks for a high-resolution timer first and falls back to an ordinary one; h stays null if
    // both fail, which leads to Sleep.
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
  // Negative due times are relative; the division truncates, so 250 ns becomes 2 units of 100 ns.
  bitis.QuadPart = -static_cast<LONGLONG>(sure.count() / 100);  // relative, in 100 ns units
  // If the timer cannot be used, Sleep rounds up to whole milliseconds: 1.5 ms sleeps 2 ms.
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

// Checks that the path names a readable regular file and returns its size, throwing system_error
// with generic codes: ENOENT when missing, EISDIR for a folder, EINVAL for devices, pipes and
// other non-regular files. Reading one byte proves the content can be read, not merely opened. On
// POSIX the decision is made again with fstat on the opened descriptor, so the result describes
// what was actually opened.
std::int64_t dosya_yokla(const fs::path& yol) {
#ifdef _WIN32
  // The attributes first: a missing file or folder is ENOENT (the generic code callers test),
  // whatever the library's own status call reports for it.
  const DWORD oznitelik = GetFileAttributesW(yol.c_str());
  if (oznitelik == INVALID_FILE_ATTRIBUTES)
    throw std::system_error(errno_karsiligi(GetLastError()), std::generic_category(), "dosya");
  if (oznitelik & FILE_ATTRIBUTE_DIRECTORY) throw std::system_error(EISDIR, std::generic_category(), "dosya");
  if (oznitelik & FILE_ATTRIBUTE_DEVICE) throw std::system_error(EINVAL, std::generic_category(), "dosya");
  HANDLE h = CreateFileW(yol.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    throw std::system_error(errno_karsiligi(GetLastError()), std::generic_category(), "dosya");
  // Only a disk file passes; a pipe or console handle is refused with EINVAL.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    throw std::system_error(EINVAL, std::generic_category(), "dosya");
  }
  char b;
  DWORD n = 0;
  LARGE_INTEGER boyut{};
  // The size is queried only after the read succeeds; a read at the end of an empty file still
  // succeeds with 0 bytes.
  const bool tamam = ReadFile(h, &b, 1, &n, nullptr) && GetFileSizeEx(h, &boyut);
  const DWORD hata = GetLastError();
  CloseHandle(h);
  if (!tamam) throw std::system_error(errno_karsiligi(hata), std::generic_category(), "dosya");
  return static_cast<std::int64_t>(boyut.QuadPart);
#else
  struct stat st {};
  if (::stat(yol.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), "dosya");
  if (S_ISDIR(st.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "dosya");
  if (!S_ISREG(st.st_mode)) throw std::system_error(EINVAL, std::generic_category(), "dosya");
  // Between the stat and the open the name may have become a FIFO: the open must not wait.
  const int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd == -1) throw std::system_error(errno, std::generic_category(), "dosya");
  struct stat ft {};
  int hata = 0;
  if (::fstat(fd, &ft) != 0) {
    hata = errno;
  } else if (!S_ISREG(ft.st_mode)) {
    hata = S_ISDIR(ft.st_mode) ? EISDIR : EINVAL;
  } else {
    char b;
    // Reading 0 bytes from an empty file is not an error; only a failing read is.
    if (::read(fd, &b, 1) < 0) hata = errno;
  }
  ::close(fd);
  if (hata != 0) throw std::system_error(hata, std::generic_category(), "dosya");
  return static_cast<std::int64_t>(ft.st_size);
#endif
}

}  // namespace orvantis::platform
