#pragma once
// Streaming writer of one-sheet XLSX workbooks (Office Open XML, transitional). Rows go
// straight into the deflate stream of the sheet entry, so memory does not grow with the row
// count. All text is written inline (no shared-strings table); number and date cells are chosen
// by the column's type tag (orvantis/cekirdek/turler.h), and a value becomes a number or a date
// only when that loses nothing, otherwise it stays text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orvantis/cekirdek/turler.h"

namespace orvantis::xlsx {

// Sheet limits of the spreadsheet programs.
inline constexpr std::int64_t EXCEL_SATIR = 1048576;  // rows per sheet, header included
inline constexpr std::size_t EXCEL_SUTUN = 16384;     // columns per sheet
inline constexpr std::size_t EXCEL_HUCRE = 32767;     // characters (code points) per cell

// Typed values of an SQL result (orvantis/cekirdek/turler.h). Text (std::string) goes through
// the column's cell writer like a field of the file; std::monostate is SQL NULL and gives no cell.
using turler::BuyukTamsayi;
using turler::Deger;
using turler::DigerDeger;
using turler::Ondalik;
using turler::TarihSaat;

// Column letters of a 0-based column index: 0 -> A, 25 -> Z, 26 -> AA, 16383 -> XFD.
std::string sutun_harfi(std::size_t i);

// A valid sheet name: []:*?/\ become "_", apostrophes are stripped from both ends, the name is
// cut to 31 characters (and never left ending in an apostrophe), an empty result is "Sheet1".
std::string sayfa_adi(std::string_view ad);

// Escapes text for XML element content: & < >, the ST_Xstring escape of "_xHHHH_" sequences
// ("_x005F_") and of characters XML cannot hold ("_x0001_"). Returns the text unchanged when
// nothing needs escaping.
std::string xml(std::string_view metin);

// The text of a number cell for the field `deger` of a column of number tag `tur`, or none when
// the value stays text (more than 15 digits, a leading zero, not a number in that notation,
// not finite).
std::optional<std::string> sayi_metni(std::string_view deger, turler::Tur tur);

// A double as the shortest text that reads back to it: plain between 1e-4 and 1e16 (45292.0,
// 0.0001), else scientific (1e-05, 1.5e+16); "inf", "-inf", "nan" for non-finite values.
std::string kesirli_metin(double v);

// One workbook with one worksheet, written as a stream. Used by one thread at a time.
// Life cycle: open from construction until kapat() (a complete workbook) or iptal() (an
// incomplete file that the caller deletes). Destroying an open writer abandons it like iptal().
class XlsxYazici {
 public:
  // Creates (or truncates) `yol` and writes every part but the rows. `basliklar`, when given
  // (even empty), becomes the bold row 1 and the pane is frozen below it. `sutun_turleri` holds
  // the type tag of each column (fewer than the columns is fine: later columns are text).
  // `genislikler` are column widths in characters. `sikistirma` is the deflate level 0..9.
  // Throws std::system_error when the file cannot be created or written.
  XlsxYazici(const std::filesystem::path& yol, std::string_view ad,
             const std::optional<std::vector<std::string>>& basliklar, const std::vector<turler::Tur>& sutun_turleri,
             const std::optional<std::vector<double>>& genislikler = std::nullopt, int sikistirma = 1);
  ~XlsxYazici();
  XlsxYazici(const XlsxYazici&) = delete;
  XlsxYazici& operator=(const XlsxYazici&) = delete;

  // Appends one data row; an empty text gives no cell. Throws std::invalid_argument
  // ("Excel satir siniri asildi") when the sheet already holds EXCEL_SATIR rows, and
  // std::system_error on a write failure.
  void satir(const std::vector<std::string>& alanlar);
  void satir(const std::vector<std::string_view>& alanlar);
  void satir(const std::vector<Deger>& alanlar);

  // Finishes the workbook; does nothing the second time (also after a failed first time).
  void kapat();
  // Abandons the workbook: closes what is open, leaves the file for the caller to delete.
  // Harmless after kapat(). Passes on a failure to close the sheet entry.
  void iptal();

  std::int64_t satir_no() const { return satir_no_; }            // rows written, header included
  std::int64_t kesilen_hucre() const { return kesilen_hucre_; }  // texts cut to EXCEL_HUCRE
  std::int64_t kesilen_sutun() const { return kesilen_sutun_; }  // rows cut to EXCEL_SUTUN

  // How a column's cells are written, chosen once per column from its type tag.
  enum class Yazici : std::uint8_t { metin, kalin, sayi_tr, sayi_en, tarih_tr, tarih_iso };

 private:
  template <class Alanlar>
  void satir_yaz(const Alanlar& alanlar, bool baslik);
  void metin_hucre(std::string_view ref_harf, std::string_view r, std::string_view deger, bool kalin);
  void hucre(std::size_t i, std::string_view r, std::string_view deger, Yazici yazici);
  void deger_hucre(std::size_t i, std::string_view r, const Deger& deger);
  void harfleri_uzat(std::size_t n);
  void yaz(std::string_view veri);
  void sayfayi_kapat_ve_arsivi_kapat();

  void* zip_ = nullptr;  // zipFile of minizip
  bool sayfa_acik_ = false;
  bool kapali_ = false;
  std::vector<turler::Tur> turler_;
  std::int64_t satir_no_ = 0;
  std::int64_t kesilen_hucre_ = 0;
  std::int64_t kesilen_sutun_ = 0;
  std::vector<std::string> harfler_;
  std::vector<Yazici> yazicilar_;
  std::string tampon_;  // the row being built, reused
};

}  // namespace orvantis::xlsx
