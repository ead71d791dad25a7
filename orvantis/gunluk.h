#pragma once
// The one diagnostic log of the application: orvantis.log in the log folder, rotated at
// 1,000,000 bytes into orvantis.log.1 (newest) .. .3 (oldest); the crash file cokme.log
// written by a fault handler; handlers that log errors nobody caught; and the single exit
// line of the process.
//
// What may be logged: fixed lower-case ASCII Turkish texts with name=value fields, filled
// printf-style ("cikis sebep=%s", "yarim kopya silinemedi errno=%s"). Never user content: no
// file name, path, cell value or error message; an error appears only by its type name
// (tur_adi) or its error number. A std::filesystem::path argument does not even compile.
//
// Every thread may log: get().warning("kova klasoru silinemedi errno=%s", e.code().value());
#include <array>
#include <concepts>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orvantis::gunluk {

// The logger's name, written in every line.
inline constexpr std::string_view AD = "orvantis";
// Size in bytes at which the log is rotated, and how many backups are kept.
inline constexpr std::uintmax_t MAX_BAYT = 1'000'000;
inline constexpr int YEDEK = 3;

// Exit reasons written unchanged by cikis(); anything else is written as "bilinmeyen".
//   pencere_menusu  Exit in the File menu         pencere_kapat  window closed otherwise / loop ended 0
//   oturum_kapanisi log-off or shut-down          kapat_komutu   close command or --kapat with none running
//   tek_ornek       a second instance handed over oz_denetim     the self-check ended
//   kurulum         accepted, no caller uses it   hata           the event loop ended non-zero
//   atexit          the process ended normally without any reason written
inline constexpr std::array<std::string_view, 9> SEBEPLER = {"pencere_menusu", "pencere_kapat", "oturum_kapanisi",
                                                             "kapat_komutu",   "tek_ornek",     "oz_denetim",
                                                             "kurulum",        "hata",          "atexit"};

// Written as INFO, WARNING and ERROR. Not named so here: <windows.h> defines ERROR as a macro.
enum class Seviye { BILGI, UYARI, HATA };

namespace detay {

// One printf argument: %s takes its text form, %d an integer. Paths are refused at compile
// time because they must never reach the log.
class Arguman {
 public:
  enum class Tur { METIN, TAMSAYI, ISARETSIZ, ONDALIK, MANTIK };

  Arguman(const char* s) : tur_(Tur::METIN), metin_(s ? s : "") {}
  Arguman(std::string_view s) : tur_(Tur::METIN), metin_(s) {}
  Arguman(const std::string& s) : tur_(Tur::METIN), metin_(s) {}
  Arguman(bool b) : tur_(Tur::MANTIK), i_(b ? 1 : 0) {}
  template <std::signed_integral T>
  Arguman(T v) : tur_(Tur::TAMSAYI), i_(v) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) Arguman(T v) : tur_(Tur::ISARETSIZ), u_(v) {}
  template <std::floating_point T>
  Arguman(T v) : tur_(Tur::ONDALIK), d_(static_cast<double>(v)) {}
  Arguman(const std::filesystem::path&) = delete;

  Tur tur() const { return tur_; }
  std::string_view metin() const { return metin_; }
  std::int64_t tamsayi() const { return i_; }
  std::uint64_t isaretsiz() const { return u_; }
  double ondalik() const { return d_; }

 private:
  Tur tur_;
  std::string_view metin_;
  std::int64_t i_ = 0;
  std::uint64_t u_ = 0;
  double d_ = 0;
};

}  // namespace detay

// Fills a printf-style template: %s (text form), %d / %i (integer; a float is truncated),
// %.Nf (fixed point), %%. No arguments: the template is taken as it stands. Returns none when
// the arguments do not fit the template (too few, too many, %d of a text, an unknown
// conversion); such a line is lost, never the caller's failure.
std::optional<std::string> bicimle(const char* bicim, std::initializer_list<detay::Arguman> a);

// The application log. Writing a line (formatting, the rotation decision, a rotation and
// the write) is one step under one lock, so threads never interleave lines. A line that
// cannot be written is lost (a note goes to standard error) and the next one tries again.
// While no log file could be opened, lines go to standard error only.
class Gunlukcu {
 public:
  template <class... A>
  void info(const char* bicim, const A&... a) noexcept {
    yaz(Seviye::BILGI, bicim, {detay::Arguman(a)...});
  }
  template <class... A>
  void warning(const char* bicim, const A&... a) noexcept {
    yaz(Seviye::UYARI, bicim, {detay::Arguman(a)...});
  }
  template <class... A>
  void error(const char* bicim, const A&... a) noexcept {
    yaz(Seviye::HATA, bicim, {detay::Arguman(a)...});
  }

  void yaz(Seviye seviye, const char* bicim, std::initializer_list<detay::Arguman> a) noexcept;
};

// Sets the log up once per process and returns the logger; later calls return it at once and
// ignore `klasor`. `klasor`, when given and not empty, replaces yollar::gunluk_klasoru().
// Creates the folder, opens orvantis.log for appending, opens cokme.log and points the fault
// handler at it (failing that: WARNING "faulthandler acilamadi errno=%s", set-up goes on),
// installs the handler for uncaught errors and arranges cikis("atexit") at normal process end.
// Throws std::system_error when the folder cannot be created or orvantis.log not opened;
// nothing is then set up, and dosyasiz() reports it.
Gunlukcu& kur(const std::optional<std::filesystem::path>& klasor = std::nullopt);

// The logger; tries kur() first while the log is not set up. Never throws: without a log
// file the lines go to standard error.
Gunlukcu& get();

// True while the last attempt to set the log up failed, so the program runs without a log
// file; the interface can say so. dosyasiz_hatasi() is that attempt's error.
bool dosyasiz();
std::error_code dosyasiz_hatasi();

// Writes INFO "cikis sebep=%s" once per process (between set-up and kapat): the first reason
// wins, later calls do nothing. A reason outside SEBEPLER is written as "bilinmeyen".
void cikis(std::string_view sebep) noexcept;

// Closes the log file and the crash file, turns the fault and uncaught-error handlers off,
// disarms the exit hook and forgets everything, so that a later get() sets up again and a
// later cikis() writes again. Nothing in a normal run calls it.
void kapat() noexcept;

// One frame of an error's trace: source file (folders are dropped), line, function.
struct Cerceve {
  std::string dosya;
  int satir = 0;
  std::string islev;
};

// "Type" or "Type @ file:line function > file:line function", frames from the outermost
// call to the innermost; the error's message is never part of it.
std::string istisna_ozeti(std::string_view tur, const std::vector<Cerceve>* iz = nullptr);

// The fixed, unqualified type name of an error: platform::AdliHata::ad() when the class
// has one, else the standard library's class name ("system_error", "bad_alloc", ...),
// "exception" for any other std::exception.
const char* tur_adi(const std::exception& e) noexcept;
// The same for whatever `hata` holds; "bilinmeyen" for something that is no std::exception.
const char* tur_adi(const std::exception_ptr& hata) noexcept;

// For the catch-all of a thread body, which must never let an error out: writes ERROR
// "thread istisnasi %s" with the type of the error being handled. Call inside a catch block.
void thread_istisnasi() noexcept;
// For the entry function's catch-all: ERROR "yakalanmamis istisna %s". Call inside a catch.
void yakalanmamis_istisna() noexcept;

// Runs `govde` and logs whatever escapes it as a thread error; returns false then.
template <class F>
bool korumali(F&& govde) noexcept {
  try {
    govde();
    return true;
  } catch (...) {
    thread_istisnasi();
    return false;
  }
}

namespace detay {
// Between the log's sources: the fault handler writing to the open crash file, and the
// frames of the current call stack, outermost first (empty where they cannot be had).
bool cokme_isleyicisini_kur(int dosya, std::error_code& hata) noexcept;
void cokme_isleyicisini_kaldir() noexcept;
std::vector<Cerceve> cerceveler();
// Python-like text of a float: shortest round-trip digits, fixed between 1e-4 and 1e16.
std::string ondalik_metni(double d);
}  // namespace detay

}  // namespace orvantis::gunluk
