// XLSX export: a source written into workbooks of at most EXCEL_SATIR rows each.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "orvantis/cekirdek/xlsx.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace orvantis::disari {

namespace {

std::int64_t parca_satiri(bool baslik_var) { return baslik_var ? xlsx::EXCEL_SATIR - 1 : xlsx::EXCEL_SATIR; }

}  // namespace

std::vector<std::string> excel_parca_adlari(const std::string& hedef, std::int64_t toplam, bool baslik_var) {
  const std::int64_t satir = parca_satiri(baslik_var);
  const std::int64_t parca = std::max<std::int64_t>(1, (std::max<std::int64_t>(toplam, 0) + satir - 1) / satir);
  if (parca == 1) return {hedef};
  const std::filesystem::path p = yol_yap(hedef);
  const std::string kok = yol_metni(p.stem());
  const std::string uzanti = yol_metni(p.extension());
  std::vector<std::string> adlar;
  adlar.reserve(static_cast<std::size_t>(parca));
  for (std::int64_t k = 1; k <= parca; ++k) {
    adlar.push_back(yol_metni(p.parent_path() / yol_yap(kok + "_" + std::to_string(k) + uzanti)));
  }
  return adlar;
}

Sonuc excel_aktar(Kaynak& kaynak, const std::string& hedef, const std::string& sayfa_adi,
                  const std::vector<turler::Tur>& sutun_turleri, const std::vector<std::string>& korunanlar,
                  const Ilerleme& ilerleme, const Iptal& iptal, const std::optional<std::vector<double>>& genislikler) {
  const std::optional<std::vector<std::string>> baslik = kaynak.basliklar();
  const std::vector<std::string> adlar = excel_parca_adlari(hedef, kaynak.toplam, baslik.has_value());
  std::vector<std::string> korunan = korunanlar;
  for (auto& k : kaynak.korunanlar()) korunan.push_back(std::move(k));
  hedef_denetle(adlar, korunan);
  // The sheets are compressed, so the source's own size is need enough (the CSV job asks 1.2x).
  std::filesystem::path klasor = yol_yap(hedef).parent_path();
  if (klasor.empty()) klasor = ".";
  yer_denetle(klasor, kaynak.tahmini_boyut());
  const std::int64_t parca_basina = parca_satiri(baslik.has_value());

  // Declared before the writer, so that on an error the writer is abandoned (its file closed)
  // before the set deletes every temporary workbook of the job.
  GeciciDosyalar geciciler;
  std::optional<xlsx::XlsxYazici> yazici;
  std::size_t parca = 0;  // parts opened so far
  std::int64_t yazilan = 0;
  std::int64_t kesilen = 0;
  std::int64_t parcadaki = 0;

  auto yeni_parca = [&] {
    if (yazici) {
      yazici->kapat();
      kesilen += yazici->kesilen_hucre();
      yazici.reset();
    }
    // The names were fixed from the source's count; a source that delivers more rows than it
    // announced cannot be given a name the user was asked about.
    if (parca >= adlar.size()) throw std::length_error("kaynak bildirdiginden fazla satir verdi");
    yazici.emplace(yol_yap(geciciler.yol(adlar[parca])), sayfa_adi, baslik, sutun_turleri, genislikler);
    ++parca;
    parcadaki = 0;
  };

  try {
    if (auto partiler = kaynak.partiler()) {
      while (auto parti = partiler()) {
        adim(iptal, {}, yazilan, kaynak.toplam);
        for (const Satir& satir : *parti) {
          if (!yazici || parcadaki >= parca_basina) yeni_parca();
          yazici->satir(satir);
          ++parcadaki;
          ++yazilan;
        }
        adim({}, ilerleme, yazilan, kaynak.toplam);
      }
    }
    if (!yazici) yeni_parca();  // an empty source still gives one workbook
    yazici->kapat();
    kesilen += yazici->kesilen_hucre();
    yazici.reset();
    kaynak.degismedi();
    Sonuc sonuc;
    sonuc.dosyalar = geciciler.tamamla();
    sonuc.kayit = yazilan;
    sonuc.kesilen_hucre = kesilen;
    return sonuc;
  } catch (...) {
    if (yazici) {
      try {
        yazici->iptal();
      } catch (...) {
        // The job's own error is the one to report; the file goes with the set.
      }
      yazici.reset();
    }
    throw;
  }
}

}  // namespace orvantis::disari
