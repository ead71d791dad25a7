// Files without records, with blank records only, or without columns go through every export
// job with a clean outcome: the job's result or the engine's own code, never a library's error.
#include <gtest/gtest.h>

#include <functional>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::dizin::Dizin;
using orvantis::test::GeciciKlasor;

TEST(DisariBos, BosVeSutunsuzDosyalarHerIste) {
  const CsvBicimi ayni{"utf-8", ";", std::nullopt};
  const CsvBicimi baska{"utf-8", ",", std::string("\r\n")};
  struct Dosya {
    std::string ad, icerik;
  } const dosyalar[] = {
      {"bos", ""},
      {"lf", "\n"},
      {"crlf", "\r\n"},
      {"bos satirlar", "\n\n\r\n\n"},
      {"bom", "\xEF\xBB\xBF"},
      {"bom lf", "\xEF\xBB\xBF\n"},
      {"yalniz cr", "\r"},
      {"yalniz ayrac", ";\n;\n"},
  };
  // Each job with and without a header record; returns the files it wrote.
  using Islev = std::function<Sonuc(std::shared_ptr<Dizin>, const fs::path& klasor, bool baslik)>;
  auto kaynak = [](std::shared_ptr<Dizin> d, bool baslik) {
    const std::int64_t kayit = *d->kayit();
    const std::int64_t ilk = baslik && kayit > 0 ? 1 : 0;
    return KayitKaynagi(d, dosya_sirasi(d, ilk), kayit - ilk, ilk ? std::optional<std::int64_t>(0) : std::nullopt);
  };
  const std::vector<std::pair<std::string, Islev>> isler = {
      {"csv ham",
       [&](auto d, const fs::path& k, bool b) {
         auto kk = kaynak(d, b);
         return csv_aktar(kk, yol_metni(k / "h.csv"), ayni);
       }},
      {"csv coz",
       [&](auto d, const fs::path& k, bool b) {
         auto kk = kaynak(d, b);
         return csv_aktar(kk, yol_metni(k / "h.csv"), baska);
       }},
      {"xlsx",
       [&](auto d, const fs::path& k, bool b) {
         auto kk = kaynak(d, b);
         return excel_aktar(kk, yol_metni(k / "h.xlsx"), "Veri", {});
       }},
      {"bol satir", [&](auto d, const fs::path& k, bool b) { return bol_satir(*d, yol_metni(k), "p", ayni, 2, b); }},
      {"bol sutun",
       [&](auto d, const fs::path& k, bool b) { return bol_sutun(*d, yol_metni(k), "p", ayni, 0, b, "bos"); }},
      {"bol sutun coz",
       [&](auto d, const fs::path& k, bool b) { return bol_sutun(*d, yol_metni(k), "p", baska, 3, b, "bos"); }},
      {"birlestir",
       [&](auto d, const fs::path& k, bool b) {
         return birlestir({d, d}, yol_metni(k / "h.csv"), ayni, b);
       }},
  };
  for (const auto& dosya : dosyalar) {
    for (const auto& [ad, is] : isler) {
      for (bool baslik : {true, false}) {
        GeciciKlasor k;
        auto d = std::make_shared<Dizin>(k.yaz("kaynak.csv", dosya.icerik), 64, std::nullopt, ';');
        ASSERT_TRUE(d->olustur());
        const std::string durum = dosya.ad + " / " + ad + (baslik ? " / baslikli" : "");
        fs::create_directories(k / "cikti");
        try {
          const Sonuc r = is(d, k / "cikti", baslik);
          const std::int64_t kayit = *d->kayit();
          const std::int64_t veri = baslik ? std::max<std::int64_t>(0, kayit - 1) : kayit;
          // A split by value makes one file per value met, so none without data records; every
          // other job writes its target, empty or with the header alone.
          EXPECT_EQ(r.dosyalar.empty(), ad.starts_with("bol sutun") && veri == 0) << durum;
          for (const auto& f : r.dosyalar) EXPECT_TRUE(fs::exists(yol_yap(f))) << durum << " " << f;
          EXPECT_EQ(r.kayit, ad == "birlestir" ? 2 * veri : veri) << durum;
        } catch (const DisariHatasi& h) {
          ADD_FAILURE() << durum << ": " << metin(h.kod());
        } catch (const std::exception& e) {
          ADD_FAILURE() << durum << ": " << e.what();
        }
        EXPECT_EQ(GeciciKlasor::oku(k / "kaynak.csv"), dosya.icerik) << durum;
      }
    }
  }
}
