// orvantis-bench excel FILE TARGET [--karsilastir]: exports a delimited file (first record as
// the header, column types from the first records) to XLSX workbooks and prints one JSON line.
// With --karsilastir the same cells are written again with libxlsxwriter in constant-memory mode
// (when the program was built with it) and a second line gives its figures.
#include "orvantis/cekirdek/xlsx.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alt_komut.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/disari.h"

#ifdef ORVANTIS_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace orvantis::bench {
namespace {

#ifdef ORVANTIS_XLSXWRITER
// Converts a proleptic Gregorian date to a count of days from 1970-01-01, which gives 0. Trace for
// 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, and 584388 + 134685 + 92 - 3 + 306 - 719468
// = 0.
std::int64_t gun_sayisi(std::int64_t y, int m, int d) {
  // January and February count as months 11 and 12 of the previous year, so a leap day falls at
  // the end of the counted year.
  y -= m <= 2;
  // Rounds toward minus infinity for negative years, so each 400-year era starts on a multiple of
  // 400.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the year counted from March 1: March gives 0, and January of the shifted year gives
  // (153*10+2)/5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The same cells as our writer: numbers and dates where it writes them, text elsewhere.
std::int64_t xlsxwriter_ile(const dizin::Dizin& d, std::int64_t kayit, const std::vector<turler::Tur>& turler_,
                            const std::string& hedef) {
  // Record 0 is the header. It is read once and written again at the top of every workbook.
  const auto baslik = d.satirlar(0, 1).at(0);
  // One row of each sheet's limit goes to the header, and the rest holds data rows.
  const std::int64_t parca_basina = xlsx::EXCEL_SATIR - 1;
  // A cell's serial is its day count minus that of 1899-12-30, so 1900-03-01 becomes 61. Dates
  // before ilk fall through to text.
  const std::int64_t sifir = gun_sayisi(1899, 12, 30), ilk = gun_sayisi(1900, 3, 1);
  lxw_workbook* wb = nullptr;
  lxw_worksheet* ws = nullptr;
  lxw_format *kalin = nullptr, *tarih = nullptr, *tarih_saat = nullptr;
  int parca = 0;
  std::int64_t parcadaki = 0, yazilan = 0;
  // Closes the open workbook, if there is one, and throws if libxlsxwriter reports an error. It is
  // safe to call before the first workbook exists.
  auto kapat = [&] {
    if (wb != nullptr && workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("libxlsxwriter kapatamadi");
    wb = nullptr;
  };
  // Data records start at 1, after the header. They are read PARTI at a time, and the last batch
  // is cut to the records that remain.
  for (std::int64_t bas = 1; bas < kayit; bas += disari::PARTI) {
    for (const auto& s : d.satirlar(bas, std::min<std::int64_t>(disari::PARTI, kayit - bas))) {
      // A new workbook starts on the first data row and again whenever the current one holds
      // parca_basina data rows.
      if (wb == nullptr || parcadaki == parca_basina) {
        kapat();
        const std::filesystem::path h(hedef);
        // The name goes next to the target with "_lxw_" and a part number added to its stem, e.g.
        // out.xlsx becomes out_lxw_1.xlsx, out_lxw_2.xlsx.
        const std::string yol =
            (h.parent_path() / (h.stem().string() + "_lxw_" + std::to_string(++parca) + h.extension().string()))
                .string();
        lxw_workbook_options secenek{};
        // In constant-memory mode rows must arrive in increasing order. This loop only ever moves
        // forward through the rows.
        secenek.constant_memory = LXW_TRUE;
        wb = workbook_new_opt(yol.c_str(), &secenek);
        if (wb == nullptr) throw std::runtime_error("libxlsxwriter acamadi");
        ws = workbook_add_worksheet(wb, "Veri");
        kalin = workbook_add_format(wb);
        format_set_bold(kalin);
        tarih = workbook_add_format(wb);
        // Built-in number format 14 is used for date-only cells and 22 for cells with a time.
        format_set_num_format_index(tarih, 14);
        tarih_saat = workbook_add_format(wb);
        format_set_num_format_index(tarih_saat, 22);
        // Freezes the top row so the header stays visible.
        worksheet_freeze_panes(ws, 1, 0);
        for (std::size_t c = 0; c < baslik.size(); ++c) {
          // Empty header names leave their cell blank.
          if (!baslik[c].empty()) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), baslik[c].c_str(), kalin);
        }
        parcadaki = 0;
      }
      // Data rows count from 1 in each workbook, because row 0 is the header.
      const auto r = static_cast<lxw_row_t>(++parcadaki);
      for (std::size_t c = 0; c < s.size(); ++c) {
        const std::string& a = s[c];
        // Empty fields write nothing, so the cell stays blank.
        if (a.empty()) continue;
        // Columns beyond the detected types are written as text.
        const turler::Tur tur = c < turler_.size() ? turler_[c] : turler::Tur::metin;
        const auto col = static_cast<lxw_col_t>(c);
        if (turler::sayi_turu_mu(tur)) {
          // When the text is not a number of the column's type, the code falls through to the
          // string write at the end.
          if (auto m = xlsx::sayi_metni(a, tur)) {
            double v = 0;
            std::from_chars(m->data(), m->data() + m->size(), v);
            worksheet_write_number(ws, r, col, v, nullptr);
            continue;
          }
        } else if (turler::tarih_turu_mu(tur)) {
          if (auto t = turler::tarih(a, tur)) {
            const std::int64_t g = gun_sayisi(t->yil, t->ay, t->gun);
            // Dates before 1900-03-01 are not converted and are written as text.
            if (g >= ilk) {
              const int sn = t->saat * 3600 + t->dakika * 60 + t->saniye;
              // A time-of-day format is used when the time is non-zero or the text has a colon, so
              // a written midnight keeps its time.
              const bool saatli = sn != 0 || a.find(':') != std::string::npos;
              // The time adds a fraction of a day, e.g. 12:00 gives 43200 / 86400 = 0.5.
              worksheet_write_number(ws, r, col, static_cast<double>(g - sifir) + sn / 86400.0,
                                     saatli ? tarih_saat : tarih);
              continue;
            }
          }
        }
        // Fallback for text columns, unparsable values and early dates.
        worksheet_write_string(ws, r, col, a.c_str(), nullptr);
      }
      // Counts records, not cells. The result feeds the rows-per-second figure.
      ++yazilan;
    }
  }
  // Closes the last workbook, so its file is complete before the timing stops.
  kapat();
  return yazilan;
}
#endif

// Any argument other than the flag is positional, and the flag may appear anywhere.
int excel(const std::vector<std::string>& argumanlar) {
  std::vector<std::string> konum;
  bool karsilastir = false;
  for (const auto& a : argumanlar) {
    if (a == "--karsilastir") {
      karsilastir = true;
    } else {
      konum.push_back(a);
    }
  }
  if (konum.size() != 2) {
    std::fprintf(stderr, "usage: orvantis-bench excel FILE TARGET [--karsilastir]\n");
    return 2;
  }
  auto d = std::make_shared<dizin::Dizin>(konum[0]);
  // Builds the index before any count or row is read from it.
  d->olustur();
  // The count includes the header record, so 1 means a header with no data.
  const std::int64_t kayit = d->kayit().value_or(0);
  if (kayit < 1) {
    std::fprintf(stderr, "orvantis-bench excel: the file has no records\n");
    return 1;
  }
  // The number of fields in the first record sets how many column types are detected.
  const auto turler_ = sutun_turleri(*d, static_cast<std::int64_t>(d->ilk_kayitlar(1).at(0).size()));
  // File size in MiB, used for the throughput figures.
  const double mb = static_cast<double>(d->boyut()) / (1024.0 * 1024.0);

  // kayit - 1 data records in file order, starting after the header.
  disari::KayitKaynagi kaynak(d, disari::dosya_sirasi(d, 1), kayit - 1, 0);
  // Timing covers only the export, not the indexing or the type detection.
  const auto bas = Saat::now();
  const disari::Sonuc s =
      disari::excel_aktar(kaynak, konum[1], std::filesystem::path(konum[0]).stem().string(), turler_);
  const double sn = gecen(bas);
  std::string dosyalar = "[";
  // Builds a JSON array of the written file names, separated by commas.
  for (std::size_t i = 0; i < s.dosyalar.size(); ++i) dosyalar += (i ? "," : "") + json_metin(s.dosyalar[i]);
  dosyalar += "]";
  std::printf(
      "{\"komut\":\"excel\",\"yazici\":\"orvantis\",\"dosyalar\":%s,\"kayit\":%lld,\"kesilen_hucre\":%lld,"
      "\"degistirilen_karakter\":%lld,\"ham\":%s,\"saniye\":%s,\"satir_s\":%s,\"mb_s\":%s,\"tepe_bellek_mb\":%s}\n",
      dosyalar.c_str(), static_cast<long long>(s.kayit), static_cast<long long>(s.kesilen_hucre),
      static_cast<long long>(s.degistirilen_karakter), s.ham ? "true" : "false", ondalik(sn).c_str(),
      ondalik(static_cast<double>(s.kayit) / sn).c_str(), ondalik(mb / sn).c_str(), ondalik(tepe_bellek_mb()).c_str());
  // Flushed so the first line is out before the comparison run starts.
  std::fflush(stdout);

  if (karsilastir) {
#ifdef ORVANTIS_XLSXWRITER
    const auto bas2 = Saat::now();
    // The comparison run uses the same index, record count and column types as the first export.
    const std::int64_t n = xlsxwriter_ile(*d, kayit, turler_, konum[1]);
    const double sn2 = gecen(bas2);
    std::printf(
        "{\"komut\":\"excel\",\"yazici\":\"libxlsxwriter\",\"kayit\":%lld,\"saniye\":%s,\"satir_s\":%s,\"mb_s\":%s,"
        "\"tepe_bellek_mb\":%s}\n",
        static_cast<long long>(n), ondalik(sn2).c_str(), ondalik(static_cast<double>(n) / sn2).c_str(),
        ondalik(mb / sn2).c_str(), ondalik(tepe_bellek_mb()).c_str());
#else
    // A missing comparison still ends with exit code 0.
    std::fprintf(stderr, "orvantis-bench excel: built without libxlsxwriter (libxlsxwriter-dev); no comparison\n");
#endif
  }
  return 0;
}

}  // namespace

// Registers the excel subcommand, its usage text and its handler.
ALT_KOMUT("excel", "FILE TARGET [--karsilastir]", excel);

}  // namespace orvantis::bench
