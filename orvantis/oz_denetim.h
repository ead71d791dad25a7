#pragma once
// The self-check: `orvantis --oz-denetim FOLDER` runs the engine end to end without a window,
// inside FOLDER only, and leaves there the report oz_denetim.json and an exit code. It exists to
// catch, before a release, a data file that did not reach the distribution, a missing encoding
// or toolkit part, or a DuckDB that does not work in the built program.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvantis::oz_denetim {

// Data rows of the sample file.
inline constexpr int SATIR = 2000;

// The report: an insertion-ordered map. A value is a boolean, an integer, a text, a list of
// texts, or a nested map (a step record: "tamam" first, then "ms" or "hata").
struct Deger;
using Harita = std::vector<std::pair<std::string, Deger>>;
struct Deger {
  std::variant<bool, std::int64_t, std::string, std::vector<std::string>, Harita> v;
};

class Rapor {
 public:
  // Sets `anahtar`; a key keeps the place where it was first set.
  void koy(const std::string& anahtar, Deger deger);
  const Deger* bul(const std::string& anahtar) const;
  const Harita& uyeler() const { return uyeler_; }
  // True when every step record (a map holding "tamam") has "tamam" true.
  bool tamam_mi() const;

 private:
  Harita uyeler_;
};

// The report's file text: indent of one space per level, CR LF line ends, no final line end,
// non-ASCII characters as they are.
std::string rapor_metni(const Rapor& rapor);

// Runs `islev` and records the step under `ad`: "tamam" and "ms" when it returned, "tamam" false
// and "hata" (the error's type name) when it threw; an error is also logged, never passed on.
void adim(Rapor& sonuc, const std::string& ad, const std::function<bool()>& islev);

// The type name written for an error that ended a step (never its message).
std::string hata_turu(std::exception_ptr hata);

// The sample file's bytes (UTF-8, ";" and CR LF, minimal quoting) and writing it to `yol`.
std::string ornek_metni();
void ornek(const std::filesystem::path& yol);

// Where the package check looks. `varsayilan()` asks the program folder and the toolkit.
struct PaketOrtami {
  std::filesystem::path paket_klasoru;                  // holds diller, yardim, arayuz
  std::vector<std::filesystem::path> eklenti_adaylari;  // candidate plug-in folders, in order
  std::filesystem::path ceviri_dosyasi;                 // the toolkit's qtbase_tr.qm
  bool gomulu_fusion = true;                            // the toolkit has the Fusion style built in
  static PaketOrtami varsayilan();
};

// The package step: sets "qt_eklenti_yollari" (the candidates that exist, each folder once) and
// "paket_eksik" in `sonuc`; true when nothing is missing.
bool paket(Rapor& sonuc, const PaketOrtami& ortam);

// The whole run; 0 when every step passed, else 1. Errors outside the steps reach the caller.
int calistir(const std::string& klasor);

}  // namespace orvantis::oz_denetim
