/*
 * Writes the program's log: printf-like messages are formatted by bicimle, stamped with local time
 * and level, and appended to orvantis.log through a plain file descriptor, which is rotated into
 * numbered backups near MAX_BAYT. kur opens the log and the crash log, installs the crash handler,
 * the terminate handler and an exit hook; get() runs kur on first use, and lines logged before a
 * successful set-up, or after kapat, go to standard error. All state sits in one never-destroyed
 * Durum: kurulum_kilidi guards set-up and teardown, yazma_kilidi guards each line's trip to disk.
 * cikis writes the process's exit reason once per set-up.
 */
#include "orvantis/gunluk.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <typeinfo>
#include <variant>

#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/platform/adli_hata.h"
#include "orvantis/platform/platform.h"
#include "orvantis/yollar.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvantis::gunluk {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The rotation test in Gunlukcu::yaz counts this as one character on every platform.
constexpr std::string_view SATIR_SONU = "\r\n";
#else
constexpr std::string_view SATIR_SONU = "\n";
#endif

// --- Plain file descriptors: the crash handler needs one, and the log's own file is kept the
// same way so that its size is always the size on disk. A second instance appends to the same
// log and may rotate it while this one holds it open: the platform's appending descriptor keeps
// both processes' lines whole and lets the other rename the file.

int ekleme_ac(const fs::path& yol) { return platform::ekleme_tanitici_ac(yol); }

void fd_kapat(int fd) {
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
}

// Size of the open file in bytes, or -1 with errno set.
long long fd_boyutu(int fd) {
#ifdef _WIN32
  struct _stat64 s;
  if (::_fstat64(fd, &s) != 0) return -1;
  return s.st_size;
#else
  struct stat s;
  if (::fstat(fd, &s) != 0) return -1;
  return static_cast<long long>(s.st_size);
#endif
}

// Writes all of `veri`; false with errno set on failure.
bool hepsini_yaz(int fd, std::string_view veri) {
  // A write may take only part of the data, so the loop repeats on the rest.
  while (!veri.empty()) {
#ifdef _WIN32
    int n = ::_write(fd, veri.data(), static_cast<unsigned>(veri.size()));
#else
    ssize_t n = ::write(fd, veri.data(), veri.size());
    // A write interrupted by a signal is retried on POSIX only.
    if (n < 0 && errno == EINTR) continue;
#endif
    // A write that takes zero bytes counts as a failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    veri.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Everything the log keeps for the process. Never destroyed, so that threads and exit hooks
// that log during the process's end always find it.
struct Durum {
  std::mutex kurulum_kilidi;  // set-up and teardown
  std::mutex yazma_kilidi;    // formatting-to-disk of one line, rotation included
  std::atomic<bool> kurulu{false};
  fs::path log_yolu;
  int log_fd = -1;  // -1 after a failed rotation: reopened at the next line
  int cokme_fd = -1;
  bool cokme_kurulu = false;
  // Makes cikis write at most one exit line until kapat clears it.
  std::atomic<bool> cikis_yazildi{false};
  // The atexit hook cannot be unregistered, so kapat turns it off by clearing this flag.
  std::atomic<bool> atexit_etkin{false};
  // Keeps the exit hook registered at most once per process, however often kur runs.
  bool atexit_kayitli = false;
  // The handler that was installed before the first kur; sonlandirici falls back to it and kapat
  // restores it.
  std::terminate_handler eski_sonlandirici = nullptr;
  bool sonlandirici_kurulu = false;
  // A default id means kur has not run, and then ana_thread_mi treats every thread as the main
  // one.
  std::thread::id ana_thread;
  // True while the last set-up attempt failed; the logger then writes to standard error.
  std::atomic<bool> dosyasiz{false};
  std::error_code dosyasiz_hatasi;  // under kurulum_kilidi
  Gunlukcu gunlukcu;
};

Durum& durum() {
  static Durum* d = new Durum;
  return *d;
}

void stderr_notu(const char* metin) noexcept {
  std::fputs(metin, stderr);
  std::fputs("\n", stderr);
}

// Local time as 2025-03-07 14:05:09,042 (milliseconds truncated).
std::string zaman_damgasi() {
  using namespace std::chrono;
  const auto simdi = system_clock::now();
  const std::time_t t = system_clock::to_time_t(simdi);
  // The remainder is negative for a time before the epoch, so 1000 is added back.
  long long ms = duration_cast<milliseconds>(simdi.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  std::tm yt{};
#ifdef _WIN32
  localtime_s(&yt, &t);
#else
  localtime_r(&t, &yt);
#endif
  // koy overwrites fixed positions of this template, writing digits right to left, so koy(20, 42,
  // 3) gives ",042"; a value with more digits than basamak keeps only its low digits.
  std::string s = "0000-00-00 00:00:00,000";
  auto koy = [&s](std::size_t konum, int deger, int basamak) {
    for (int i = basamak - 1; i >= 0; --i, deger /= 10)
      s[konum + static_cast<std::size_t>(i)] = static_cast<char>('0' + deger % 10);
  };
  koy(0, yt.tm_year + 1900, 4);
  koy(5, yt.tm_mon + 1, 2);
  koy(8, yt.tm_mday, 2);
  koy(11, yt.tm_hour, 2);
  koy(14, yt.tm_min, 2);
  koy(17, yt.tm_sec, 2);
  koy(20, static_cast<int>(ms), 3);
  return s;
}

const char* seviye_adi(Seviye s) {
  switch (s) {
    case Seviye::BILGI:
      return "INFO";
    case Seviye::UYARI:
      return "WARNING";
    case Seviye::HATA:
      return "ERROR";
  }
  // Reached only with a value outside the enumerators.
  return "INFO";
}

// Characters of a UTF-8 text: every byte that does not continue a sequence.
std::uintmax_t karakter_sayisi(std::string_view s) {
  // A two-byte character has one lead byte and one continuation byte, so it counts once.
  std::uintmax_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// For example, orvantis.log and 2 give orvantis.log.2.
fs::path yedek_yolu(const fs::path& log, int i) {
  fs::path p = log;
  p += "." + std::to_string(i);
  return p;
}

// Drops the oldest backup, shifts the others by one and makes the log backup 1. The log
// must be closed. Throws std::filesystem::filesystem_error.
void dondur(const fs::path& log) {
  // Works from the highest number down, so each rename's target has just been moved on; with YEDEK
  // = 3: .2 becomes .3 (dropping the old .3), .1 becomes .2, the log becomes .1. Each target is
  // removed before the rename, so the result does not depend on rename replacing an existing file.
  for (int i = YEDEK - 1; i >= 1; --i) {
    const fs::path kaynak = yedek_yolu(log, i);
    if (fs::exists(kaynak)) {
      const fs::path hedef = yedek_yolu(log, i + 1);
      if (fs::exists(hedef)) fs::remove(hedef);
      fs::rename(kaynak, hedef);
    }
  }
  const fs::path bir = yedek_yolu(log, 1);
  if (fs::exists(bir)) fs::remove(bir);
  fs::rename(log, bir);
}

void tamsayi_ekle(std::string& s, std::int64_t v) {
  // 24 bytes hold any int64 or uint64 in decimal (at most 20 characters, sign included).
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr);
}

void isaretsiz_ekle(std::string& s, std::uint64_t v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr);
}

bool ondalik_ekle(std::string& s, double d, int hassasiyet) {
  // Only NaN compares unequal to itself.
  if (d != d) {
    s += "nan";
    return true;
  }
  if (d == std::numeric_limits<double>::infinity() || d == -std::numeric_limits<double>::infinity()) {
    s += d < 0 ? "-inf" : "inf";
    return true;
  }
  // When the fixed text does not fit this buffer, to_chars reports an error and the whole message
  // fails formatting.
  char b[400];
  auto r = std::to_chars(b, b + sizeof b, d, std::chars_format::fixed, hassasiyet);
  if (r.ec != std::errc()) return false;
  s.append(b, r.ptr);
  return true;
}

// The type name of the exception being handled right now (inside a catch block or the
// terminate handler).
const char* etkin_tur_adi() noexcept {
  // Outside exception handling there is no current exception, and the name is "bilinmeyen".
  std::exception_ptr e = std::current_exception();
  return e ? tur_adi(e) : "bilinmeyen";
}

bool ana_thread_mi() {
  Durum& d = durum();
  return d.ana_thread == std::thread::id() || d.ana_thread == std::this_thread::get_id();
}

// Uncaught errors: the type and the frames of the throw site (an uncaught exception reaches
// terminate before the stack is unwound, so the frames are still there). On the main thread
// the process then ends with code 1 through the normal exit path, which writes the "atexit"
// exit line; elsewhere, and when no exception is active, the default handling follows.
[[noreturn]] void sonlandirici() {
  // Only the first terminate writes a report; a later one, on any thread, goes straight to the
  // previous handler or abort.
  static std::atomic<bool> bir_kez{false};
  std::exception_ptr e = std::current_exception();
  if (!bir_kez.exchange(true)) {
    try {
      // The frames are gathered first, while the throw site's stack is still intact.
      std::vector<Cerceve> iz = detay::cerceveler();
      std::string ozet = istisna_ozeti(e ? tur_adi(e) : "terminate", &iz);
      if (ana_thread_mi())
        get().error("yakalanmamis istisna %s", ozet);
      else
        get().error("thread istisnasi %s", ozet);
      if (e && ana_thread_mi()) {
        // The full report, message included, goes to standard error only (never the log).
        std::string rapor = "orvantis: yakalanmamis istisna " + ozet;
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& x) {
          rapor += ": ";
          rapor += x.what();
        } catch (...) {
        }
        stderr_notu(rapor.c_str());
      }
    } catch (...) {
    }
    // std::exit runs the atexit hooks, so atexit_kancasi writes the exit line.
    if (e && ana_thread_mi()) std::exit(1);
  }
  std::terminate_handler eski = durum().eski_sonlandirici;
  // The check keeps the handler from calling itself in a loop.
  if (eski != nullptr && eski != &sonlandirici) eski();
  std::abort();
}

void atexit_kancasi() {
  if (durum().atexit_etkin.load()) cikis("atexit");
}

}  // namespace

namespace detay {

std::string ondalik_metni(double d) { return metin_bicimi::kesirli(d); }

}  // namespace detay

// A small printf: %s takes any argument, %d and %i take numbers (doubles are truncated toward
// zero), %f and %.Nf write fixed notation, %% is a literal percent. Any mismatch gives none: an
// unknown or incomplete conversion, a text for %d or %f, or too few or too many arguments.
std::optional<std::string> bicimle(const char* bicim, std::initializer_list<detay::Arguman> a) {
  using Tur = detay::Arguman::Tur;
  std::string_view b = bicim ? bicim : "";
  // Without arguments the text is returned verbatim, so percent signs in it are never read as
  // conversions.
  if (a.size() == 0) return std::string(b);
  std::string s;
  auto it = a.begin();
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] != '%') {
      s += b[i];
      continue;
    }
    // A lone percent at the end fails.
    if (++i >= b.size()) return std::nullopt;
    if (b[i] == '%') {
      s += '%';
      continue;
    }
    // -1 means no precision was given, and %f then uses 6 digits; "%.2f" with 3.14159 gives
    // "3.14".
    int hassasiyet = -1;
    if (b[i] == '.') {
      hassasiyet = 0;
      std::size_t j = i + 1;
      while (j < b.size() && b[j] >= '0' && b[j] <= '9') hassasiyet = hassasiyet * 10 + (b[j++] - '0');
      // Only 'f' may follow a precision, and a precision above 100 fails.
      if (j >= b.size() || b[j] != 'f' || hassasiyet > 100) return std::nullopt;
      i = j;
    }
    if (it == a.end()) return std::nullopt;
    const detay::Arguman& x = *it++;
    switch (b[i]) {
      case 's':
        switch (x.tur()) {
          case Tur::METIN:
            s += x.metin();
            break;
          case Tur::TAMSAYI:
            tamsayi_ekle(s, x.tamsayi());
            break;
          case Tur::ISARETSIZ:
            isaretsiz_ekle(s, x.isaretsiz());
            break;
          case Tur::ONDALIK:
            s += detay::ondalik_metni(x.ondalik());
            break;
          case Tur::MANTIK:
            // A boolean is stored as an integer: %s gives True or False, %d gives 1 or 0.
            s += x.tamsayi() ? "True" : "False";
            break;
        }
        break;
      case 'd':
      case 'i':
        switch (x.tur()) {
          case Tur::METIN:
            return std::nullopt;
          case Tur::TAMSAYI:
          case Tur::MANTIK:
            tamsayi_ekle(s, x.tamsayi());
            break;
          case Tur::ISARETSIZ:
            isaretsiz_ekle(s, x.isaretsiz());
            break;
          case Tur::ONDALIK: {
            const double d = x.ondalik();
            // The bound keeps the double within the int64 range before the cast; NaN fails as
            // well.
            if (d != d || d > 9.2e18 || d < -9.2e18) return std::nullopt;
            tamsayi_ekle(s, static_cast<std::int64_t>(d));
            break;
          }
        }
        break;
      case 'f': {
        double d = 0;
        switch (x.tur()) {
          case Tur::METIN:
            return std::nullopt;
          case Tur::TAMSAYI:
          case Tur::MANTIK:
            d = static_cast<double>(x.tamsayi());
            break;
          case Tur::ISARETSIZ:
            d = static_cast<double>(x.isaretsiz());
            break;
          case Tur::ONDALIK:
            d = x.ondalik();
            break;
        }
        if (!ondalik_ekle(s, d, hassasiyet < 0 ? 6 : hassasiyet)) return std::nullopt;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // Arguments left over make the call fail.
  if (it != a.end()) return std::nullopt;
  return s;
}

// A line reads "<time> <LEVEL> <AD>: <message>" plus the line end; formatting happens before the
// lock, so only the disk work is serialized.
void Gunlukcu::yaz(Seviye seviye, const char* bicim, std::initializer_list<detay::Arguman> a) noexcept {
  try {
    std::optional<std::string> mesaj = bicimle(bicim, a);
    if (!mesaj) {
      stderr_notu("orvantis: gunluk satiri bicimlenemedi");
      return;
    }
    std::string satir = zaman_damgasi();
    satir += ' ';
    satir += seviye_adi(seviye);
    satir += ' ';
    satir += AD;
    satir += ": ";
    satir += *mesaj;
    // The rotation test counts characters with the line end as one, whatever the platform's.
    const std::uintmax_t uzunluk = karakter_sayisi(satir) + 1;
    satir += SATIR_SONU;

    Durum& d = durum();
    std::lock_guard k(d.yazma_kilidi);
    // Before set-up, after a failed one, or after kapat, the line goes to standard error.
    if (!d.kurulu.load(std::memory_order_acquire)) {
      std::fwrite(satir.data(), 1, satir.size(), stderr);
      return;
    }
    // A failed rotation or reopen left the descriptor at -1, so each new line tries opening again.
    if (d.log_fd < 0) {
      d.log_fd = ekleme_ac(d.log_yolu);
      if (d.log_fd < 0) {
        stderr_notu("orvantis: gunluk dosyasi acilamadi");
        return;
      }
    }
    const long long boyut = fd_boyutu(d.log_fd);
    // A non-empty log rotates when this line would reach MAX_BAYT; an empty log never rotates, so
    // a single line longer than the limit is still written.
    if (boyut > 0 && static_cast<std::uintmax_t>(boyut) + uzunluk >= MAX_BAYT) {
      // dondur needs the log closed before renaming it.
      fd_kapat(d.log_fd);
      d.log_fd = -1;
      try {
        // On failure log_fd stays -1, and the next line opens the log again.
        dondur(d.log_yolu);
      } catch (const std::exception&) {
        stderr_notu("orvantis: gunluk dondurulemedi");
        return;
      }
      d.log_fd = ekleme_ac(d.log_yolu);
      if (d.log_fd < 0) {
        stderr_notu("orvantis: gunluk dosyasi acilamadi");
        return;
      }
    }
    if (!hepsini_yaz(d.log_fd, satir)) stderr_notu("orvantis: gunluk satiri yazilamadi");
  } catch (...) {
    stderr_notu("orvantis: gunluk satiri yazilamadi");
  }
}

// Set-up order: folder, log descriptor, crash log and its handler, then the log state is
// published, and only after that the terminate handler and the exit hook. Concurrent callers wait
// on kurulum_kilidi and the second check returns the finished logger.
Gunlukcu& kur(const std::optional<fs::path>& klasor) {
  Durum& d = durum();
  if (d.kurulu.load(std::memory_order_acquire)) return d.gunlukcu;
  int cokme_errno = 0;
  {
    std::lock_guard k(d.kurulum_kilidi);
    if (d.kurulu.load(std::memory_order_acquire)) return d.gunlukcu;
    try {
      const fs::path yer = (klasor && !klasor->empty()) ? *klasor : yollar::gunluk_klasoru();
      yollar::hazirla(yer);
      const fs::path log = yer / "orvantis.log";
      int fd = ekleme_ac(log);
      if (fd < 0) throw std::system_error(errno, std::generic_category(), "orvantis.log");

      int cfd = ekleme_ac(yer / "cokme.log");
      // A crash log that cannot be opened or armed does not stop set-up; its errno is logged as a
      // warning afterwards.
      if (cfd < 0) {
        cokme_errno = errno;
      } else {
        std::error_code h;
        if (!detay::cokme_isleyicisini_kur(cfd, h)) cokme_errno = h.value();
      }
      {
        // Publishing under yazma_kilidi lets a line being written at the same time see either no
        // set-up or all of it.
        std::lock_guard y(d.yazma_kilidi);
        d.log_yolu = log;
        d.log_fd = fd;
        d.cokme_fd = cfd;
        d.cokme_kurulu = cfd >= 0 && cokme_errno == 0;
        d.kurulu.store(true, std::memory_order_release);
      }
    } catch (const std::system_error& e) {
      // The standard-error note is printed once per run of failed attempts; a later success clears
      // the flag.
      if (!d.dosyasiz.exchange(true)) stderr_notu("orvantis: gunluk kurulamadi, dosyasiz calisiliyor");
      d.dosyasiz_hatasi = e.code();
      // The error reaches the caller; get() swallows it.
      throw;
    }
    d.dosyasiz.store(false);
    d.dosyasiz_hatasi.clear();
    d.ana_thread = std::this_thread::get_id();
    std::terminate_handler onceki = std::set_terminate(&sonlandirici);
    // Only the first install records the previous handler, so a repeated kur never saves
    // sonlandirici as its own fallback.
    if (!d.sonlandirici_kurulu) d.eski_sonlandirici = onceki;
    d.sonlandirici_kurulu = true;
    if (!d.atexit_kayitli) d.atexit_kayitli = std::atexit(&atexit_kancasi) == 0;
    d.atexit_etkin.store(true);
  }
  // Logged after set-up so that the warning reaches the new log file.
  if (cokme_errno != 0) d.gunlukcu.warning("faulthandler acilamadi errno=%s", cokme_errno);
  return d.gunlukcu;
}

// Sets the logger up with the default folder on first use; after a failure the same logger is
// returned, writing to standard error, and the next call tries again.
Gunlukcu& get() {
  Durum& d = durum();
  if (d.kurulu.load(std::memory_order_acquire)) return d.gunlukcu;
  try {
    return kur();
  } catch (...) {
    return d.gunlukcu;
  }
}

bool dosyasiz() { return durum().dosyasiz.load(); }

std::error_code dosyasiz_hatasi() {
  Durum& d = durum();
  std::lock_guard k(d.kurulum_kilidi);
  return d.dosyasiz_hatasi;
}

void cikis(std::string_view sebep) noexcept {
  Durum& d = durum();
  // Only the first reason is written; kapat allows another.
  if (d.cikis_yazildi.exchange(true)) return;
  std::string_view yazilan = "bilinmeyen";
  // A reason outside SEBEPLER is written as "bilinmeyen".
  for (std::string_view s : SEBEPLER)
    if (s == sebep) yazilan = s;
  get().info("cikis sebep=%s", yazilan);
}

// Takes the two locks in the same order as kur, set-up first, so the two cannot deadlock.
void kapat() noexcept {
  Durum& d = durum();
  std::lock_guard k(d.kurulum_kilidi);
  std::lock_guard y(d.yazma_kilidi);
  if (d.cokme_kurulu) detay::cokme_isleyicisini_kaldir();
  if (d.cokme_fd >= 0) fd_kapat(d.cokme_fd);
  if (d.log_fd >= 0) fd_kapat(d.log_fd);
  // Puts back the handler that was active before the first kur.
  if (d.sonlandirici_kurulu) std::set_terminate(d.eski_sonlandirici);
  d.sonlandirici_kurulu = false;
  d.eski_sonlandirici = nullptr;
  d.cokme_fd = -1;
  d.log_fd = -1;
  d.cokme_kurulu = false;
  d.log_yolu.clear();
  d.atexit_etkin.store(false);
  d.cikis_yazildi.store(false);
  d.kurulu.store(false, std::memory_order_release);
}

// For example, a type with two frames gives "runtime_error @ a.cpp:12 f > b.cpp:40 g"; only file
// names are kept, and without frames the type alone is returned.
std::string istisna_ozeti(std::string_view tur, const std::vector<Cerceve>* iz) {
  std::string s(tur);
  if (iz == nullptr || iz->empty()) return s;
  s += " @ ";
  bool ilk = true;
  for (const Cerceve& c : *iz) {
    if (!ilk) s += " > ";
    ilk = false;
    s += fs::path(c.dosya).filename().string();
    s += ':';
    tamsayi_ekle(s, c.satir);
    s += ' ';
    s += c.islev;
  }
  return s;
}

const char* tur_adi(const std::exception& e) noexcept {
  // AdliHata is checked first so that its own name wins over any standard base class.
  if (auto* a = dynamic_cast<const platform::AdliHata*>(&e)) return a->ad();
  // Most derived first: each name is the class's own, unqualified.
  if (dynamic_cast<const fs::filesystem_error*>(&e)) return "filesystem_error";
  if (dynamic_cast<const std::system_error*>(&e)) return "system_error";
  if (dynamic_cast<const std::range_error*>(&e)) return "range_error";
  if (dynamic_cast<const std::overflow_error*>(&e)) return "overflow_error";
  if (dynamic_cast<const std::underflow_error*>(&e)) return "underflow_error";
  if (dynamic_cast<const std::runtime_error*>(&e)) return "runtime_error";
  if (dynamic_cast<const std::invalid_argument*>(&e)) return "invalid_argument";
  if (dynamic_cast<const std::domain_error*>(&e)) return "domain_error";
  if (dynamic_cast<const std::length_error*>(&e)) return "length_error";
  if (dynamic_cast<const std::out_of_range*>(&e)) return "out_of_range";
  if (dynamic_cast<const std::future_error*>(&e)) return "future_error";
  if (dynamic_cast<const std::logic_error*>(&e)) return "logic_error";
  if (dynamic_cast<const std::bad_array_new_length*>(&e)) return "bad_array_new_length";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "bad_alloc";
  if (dynamic_cast<const std::bad_cast*>(&e)) return "bad_cast";
  if (dynamic_cast<const std::bad_optional_access*>(&e)) return "bad_optional_access";
  if (dynamic_cast<const std::bad_variant_access*>(&e)) return "bad_variant_access";
  if (dynamic_cast<const std::bad_function_call*>(&e)) return "bad_function_call";
  if (dynamic_cast<const std::bad_exception*>(&e)) return "bad_exception";
  return "exception";
}

const char* tur_adi(const std::exception_ptr& hata) noexcept {
  if (!hata) return "bilinmeyen";
  try {
    // Rethrowing is the only way to reach the exception object behind the pointer.
    std::rethrow_exception(hata);
  } catch (const std::exception& e) {
    return tur_adi(e);
  } catch (...) {
    return "bilinmeyen";
  }
}

// Logs the type of the exception being handled, without frames.
void thread_istisnasi() noexcept {
  try {
    get().error("thread istisnasi %s", istisna_ozeti(etkin_tur_adi()));
  } catch (...) {
  }
}

void yakalanmamis_istisna() noexcept {
  try {
    get().error("yakalanmamis istisna %s", istisna_ozeti(etkin_tur_adi()));
  } catch (...) {
  }
}

}  // namespace orvantis::gunluk
