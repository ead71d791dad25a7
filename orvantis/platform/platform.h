#pragma once
// The few calls that differ between Windows and other systems. Each has the real call under
// _WIN32 and an equivalent elsewhere, so every feature runs and is tested on any system.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::platform {

// The local application-data folder: LOCALAPPDATA when set and not empty (on every system),
// else AppData\Local under the home folder on Windows, else $XDG_DATA_HOME, else
// ~/.local/share.
std::filesystem::path yerel_uygulama_verisi();

// The user's home folder (USERPROFILE on Windows, HOME elsewhere).
std::filesystem::path ev_klasoru();

// The folder that holds the running executable; the package data lies beside it.
std::filesystem::path program_klasoru();

// Interface language code of the user's system, lower case ("tr", "en", ...): on Windows
// from GetUserDefaultUILanguage, elsewhere from the first set of LC_ALL, LC_MESSAGES, LANG.
// Tests may fix the value (Windows has no per-process way to change the user's language).
std::string arayuz_dili();
void arayuz_dili_sabitle(std::optional<std::string> dil);

// The system's ANSI code page number (1254, 1252, 932, 65001, ...). Elsewhere than Windows
// 1254 when the locale's language is Turkish, else 1252. Tests may fix the value.
int ansi_kod_sayfasi();
void ansi_kod_sayfasi_sabitle(std::optional<int> kod_sayfasi);

// Store-package family name of this process, or none when it does not run from a package.
// Throws std::system_error (the return code, "GetCurrentPackageFamilyName") when Windows
// answers otherwise than expected.
std::optional<std::string> paket_aile_adi();

// 32 lower-case hexadecimal digits of a random (version 4) UUID.
std::string uuid_hex();

// Forces a written file to disk. Throws std::system_error with the errno.
void diske_yaz(const std::filesystem::path& dosya);
// Forces a folder's entries (a rename into it) to disk; does nothing where that has no meaning.
void klasoru_diske_yaz(const std::filesystem::path& klasor);
// Moves `kaynak` over `hedef` in one atomic step (rename(2); MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH on Windows). Throws std::system_error.
void yerine_koy(const std::filesystem::path& kaynak, const std::filesystem::path& hedef);

// True when both paths name the same existing file (device and inode after following links);
// when either side is missing, compares the absolute, lexically normal forms.
bool ayni_dosya(const std::filesystem::path& a, const std::filesystem::path& b);

class YazmaDosyasi;

// A file opened for reading only, read at given positions without a buffer of its own.
// Errors are std::system_error with the errno and `ne` as the message.
class OkumaDosyasi {
 public:
  explicit OkumaDosyasi(const std::filesystem::path& yol);
  ~OkumaDosyasi();
  OkumaDosyasi(const OkumaDosyasi&) = delete;
  OkumaDosyasi& operator=(const OkumaDosyasi&) = delete;

  // One read of up to n bytes at `konum`; 0 at the end of the file. EBADF once closed. Reads
  // leave no position behind: several threads may read at once.
  std::int64_t oku(char* hedef, std::int64_t n, std::int64_t konum);
  // Reads until n bytes have come or the file ends; returns how many came.
  std::int64_t tam_oku(char* hedef, std::int64_t n, std::int64_t konum);
  void kapat() noexcept;
  bool acik() const noexcept { return fd_ >= 0; }

 private:
  friend std::int64_t kopyala(OkumaDosyasi&, std::int64_t, YazmaDosyasi&, std::int64_t);
  int fd_ = -1;
};

// A file opened for writing: created or emptied (yeni), or appended to and created when missing
// (ekle). kisa_omurlu is yeni for a working file that is read back and deleted soon: Windows
// keeps it in the cache rather than writing it to disk while memory allows (a temporary file's
// attribute); elsewhere it is yeni. Every write goes to the file whole; the destructor closes
// without reporting.
class YazmaDosyasi {
 public:
  enum class Kip { yeni, ekle, kisa_omurlu };
  explicit YazmaDosyasi(const std::filesystem::path& yol, Kip kip = Kip::yeni);
  ~YazmaDosyasi();
  YazmaDosyasi(const YazmaDosyasi&) = delete;
  YazmaDosyasi& operator=(const YazmaDosyasi&) = delete;

  void yaz(std::string_view baytlar);
  // Forces what was written to disk.
  void diske_yaz();
  // Starts writing what was written so far to disk without waiting for it (sync_file_range on
  // Linux; nothing elsewhere), so that a later diske_yaz has less left to wait for. Errors are
  // ignored: it is only a hint.
  void diske_gonder() noexcept;
  // Closes; a failing close throws. Does nothing the second time.
  void kapat();
  bool acik() const noexcept { return fd_ >= 0; }

 private:
  friend std::int64_t kopyala(OkumaDosyasi&, std::int64_t, YazmaDosyasi&, std::int64_t);
  int fd_ = -1;
  bool cekirdek_reddetti_ = false;  // the kernel refused to copy into this file once
};

// Appends `n` bytes of `kaynak`, from `konum` on, to what `hedef` has written. The kernel copies
// them where it can (copy_file_range on Linux, so the bytes never pass through this process);
// elsewhere, or where the kernel refuses the pair of files (another file system, a target opened
// for appending), they are read and written. Returns the bytes copied: fewer than `n` only when
// the source ends first. Errors are std::system_error with the errno.
std::int64_t kopyala(OkumaDosyasi& kaynak, std::int64_t konum, YazmaDosyasi& hedef, std::int64_t n);
// Tests: replaces the kernel's copy call, which gets copy_file_range's descriptors, source
// position and length and returns the bytes copied (0 at the source's end) or -errno; an empty
// function restores the real call.
using KopyaCagrisi = std::function<std::int64_t(int kaynak, std::int64_t konum, int hedef, std::int64_t n)>;
void kopya_cagrisini_sabitle(KopyaCagrisi cagri);

// Opens `yol` for appending, created when missing, as a C runtime descriptor (-1 with errno set
// on failure); not inherited by child processes. Every write lands whole at the end of the file
// even while other processes append to it too (Windows: a handle that may only append, where the
// C runtime's append mode seeks and then writes), and others may rename or delete the file while
// it is open.
int ekleme_tanitici_ac(const std::filesystem::path& yol);

// What tells one state of a file from another: size, modification time and, where the system
// has them, device and file number (a file replaced under the same name gets a new number).
struct DosyaDurumu {
  std::int64_t boyut = 0;
  std::int64_t degisim_ns = 0;
  std::uint64_t aygit = 0;
  std::uint64_t numara = 0;
  friend bool operator==(const DosyaDurumu&, const DosyaDurumu&) = default;
};
// The state of the file at `yol` (links followed), or none when it cannot be read (missing).
std::optional<DosyaDurumu> dosya_durumu(const std::filesystem::path& yol);

// Number of logical processors (at least 1).
int mantiksal_islemci();

// The process's resident memory in bytes; 0 where the system does not tell.
std::uint64_t yerlesik_bellek();
// The highest resident memory of this process in bytes, its own alone: VmHWM of
// /proc/self/status on Linux (getrusage's ru_maxrss keeps the figure of a larger program the
// process replaced by exec), PeakWorkingSetSize on Windows; 0 where the system does not tell.
std::uint64_t tepe_yerlesik_bellek();
// The figure of a field of a /proc status text ("VmHWM:\t  1234 kB", at the start of a line),
// in bytes; none when the field is missing or holds no number.
std::optional<std::uint64_t> durum_alani(std::string_view metin, std::string_view alan);

// While it lives, the process's data memory is capped `pay` bytes above what it holds when the
// cap is made, so that an allocation past that fails at once (the allocator reports it) instead
// of growing the process: on Linux the soft RLIMIT_DATA over the data size (VmData of
// /proc/self/status), on Windows a job object holding this process with a process memory limit
// over its committed memory. The cap is the whole process's: every thread shares it. Caps that
// overlap nest: each keeps its own ceiling (the data size when it was made plus its allowance),
// the highest ceiling of those alive is in force, and the process's own limit comes back exactly
// when the last one ends. A limit already lower is never raised.
// Does nothing (etkin() false) where the system refuses, and in AddressSanitizer builds, whose
// allocator ends the process on a failed allocation instead of reporting it.
class BellekKisiti {
 public:
  explicit BellekKisiti(std::uint64_t pay);
  ~BellekKisiti();
  BellekKisiti(const BellekKisiti&) = delete;
  BellekKisiti& operator=(const BellekKisiti&) = delete;
  bool etkin() const { return etkin_; }

 private:
  bool etkin_ = false;
  std::uint64_t tavan_ = 0;
};
// True where BellekKisiti can cap at all (not in a sanitizer build).
bool bellek_kisiti_olur();
// The cap on the process's data memory in force now, in bytes; none when there is none.
std::optional<std::uint64_t> bellek_kisiti();

// Raises the soft limit of open files to the hard limit where the system has one; returns the
// limit in force afterwards (or a large number where there is no such limit).
std::uint64_t acik_dosya_sinirini_yukselt();

// The user name for the pipe's name: the first set and non-empty of LOGNAME, USER, LNAME and
// USERNAME; elsewhere than Windows then the account's name (getpwuid). None when there is none.
std::optional<std::string> kullanici_adi();

// The per-user folder that holds the single-instance lock and the pipe's socket (not used on
// Windows, where both live in the log-on session's namespace): $XDG_RUNTIME_DIR when it is an
// absolute path to a folder of this user with mode 0700, else /tmp/orvantis-<uid>, created
// with mode 0700 and checked to be a real folder (no link) owned by this user that no one else
// may use. Throws std::system_error when no such folder can be had.
std::filesystem::path calisma_klasoru();
// The same with the fallback made under `kok` in place of /tmp (tests).
std::filesystem::path calisma_klasoru(const std::filesystem::path& kok);

// The single-instance lock on a file of the runtime folder: flock, opened close-on-exec, so
// no child process keeps it, and freed by the system on any exit, a crash included.
class OzelKilit {
 public:
  enum class Durum { ALINDI, BASKASINDA, HATA };
  OzelKilit() = default;
  OzelKilit(const OzelKilit&) = delete;
  OzelKilit& operator=(const OzelKilit&) = delete;
  ~OzelKilit();
  // Takes the lock on `dosya`. BASKASINDA: another process holds it; HATA: the lock could not
  // be tried at all (its error number in hata()).
  Durum al(const std::filesystem::path& dosya);
  int hata() const { return hata_; }

 private:
  int fd_ = -1;
  int hata_ = 0;
};

// True when the process at the other end of a connected local socket runs as this user
// (SO_PEERCRED). On Windows the pipe's own access list admits only this user: always true.
bool ayni_kullanici(std::intptr_t soket);

// A descriptor that becomes readable when SIGTERM or SIGHUP arrives (a self-pipe, installed
// once), so an event loop can end the session normally; -1 where there is no such signal.
int sonlandirma_tanitici();
// Empties the self-pipe after it became readable.
void sonlandirma_oku();

// Windows: the explicit application user model id of the process; elsewhere nothing.
void uygulama_kimligi_ayarla(const char* kimlik);

// Windows: opens the folder in File Explorer (ShellExecuteW), returning 0 or the error number.
// Elsewhere -1: the caller uses the desktop's own handler.
int klasor_ac(const std::filesystem::path& klasor);

// Windows: the process's command line as UTF-8 texts, read from the wide command line so that
// no character outside the ANSI code page is lost. Elsewhere: empty (the caller keeps argv).
std::vector<std::string> komut_satiri();

// Names the calling thread for debuggers and crash dumps: SetThreadDescription on Windows,
// pthread_setname_np elsewhere (cut to the 15 bytes Linux allows). Failures are ignored.
void is_parcacigi_adlandir(const std::string& ad);

// Sleeps about `sure`, also for a few milliseconds: a high-resolution waitable timer on
// Windows (whose plain Sleep rounds up to the 15.6 ms tick), nanosleep elsewhere.
void kisa_uyu(std::chrono::nanoseconds sure);

// Checks that `yol` is a regular file that can be read, without ever blocking (a FIFO or a
// device is refused before it is opened; the open does not wait): stat, a non-blocking open,
// fstat, one byte. Returns the size in bytes. Throws std::system_error: ENOENT or ENOTDIR when
// the file or a folder of its path is missing, EISDIR for a folder, EINVAL for another kind.
std::int64_t dosya_yokla(const std::filesystem::path& yol);

}  // namespace orvantis::platform
