// Every export of every scope holds exactly the scope's rows in its order, and counts the rows it
// wrote: CSV in each write mode and XLSX, over one batch, several batches and a sorted view read
// in several parts at once, each output decoded by Python's csv module or openpyxl and compared
// with the source decoded the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ortak/gecici_klasor.h"
#include "ortak/python.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/sorgu.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::dizin::Dizin;
using orvantis::test::GeciciKlasor;
namespace sorgu = orvantis::sorgu;
namespace turler = orvantis::turler;

namespace {

// A ";"-delimited UTF-8 file with LF line ends: a header, then n records "no;ad;grup;not" with
// no = 1..n, every seventh "not" a quoted cell over two lines, every eleventh one holding the
// delimiter and quotes. With `tr1254` one record in the middle is in Windows-1254, so that the
// records must be re-encoded one by one.
std::string kaynak(int n, bool tr1254) {
  static const char* gruplar[] = {"alfa", "beta", "gama"};
  std::string o = "no;ad;grup;not\n";
  for (int i = 1; i <= n; ++i) {
    const std::string no = std::to_string(i);
    if (tr1254 && i == n / 2) {
      o += no + ";\xDE\xE7\xF0\xFC" + no + ";" + gruplar[i % 3] + ";\xFD\xFE\n";  // Şçğü, ış
      continue;
    }
    o += no + ";Çağ" + no + ";" + gruplar[i % 3] + ";";
    if (i % 7 == 0)
      o += "\"iki\nsatır " + no + "\"";
    else if (i % 11 == 0)
      o += "\"a;b \"\"c\"\" " + no + "\"";
    else
      o += "not " + no;
    o += "\n";
  }
  return o;
}

}  // namespace

TEST(DisariGorunum, HerKipHerKapsamTumSatirlari) {
  const std::string python = orvantis::test::python_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3-openpyxl is not installed";

  struct Dosya {
    const char* ad;
    int kayit;
    bool tr1254;
  } dosyalar[] = {
      {"bir_parti", 100, false},
      {"coklu_parti", 10000, false},
      {"parcali_sira", 50000, false},  // the sorted view is read in several parts, many buckets
      {"tek_tek_kod", 10000, true},
  };
  struct Kapsam {
    const char* ad;
    std::vector<sorgu::Kosul> kosullar;
    std::optional<sorgu::Siralama> siralama;
  } kapsamlar[] = {
      {"dosya", {}, std::nullopt},
      {"suz", {{2, sorgu::Islem::esit, "beta", turler::Tur::metin}}, std::nullopt},
      {"sirali",
       {{2, sorgu::Islem::esit_degil, "gama", turler::Tur::metin}},
       sorgu::Siralama{0, false, turler::Tur::sayi_en}},
  };
  struct Bicim {
    const char* ad;
    std::optional<CsvBicimi> csv;  // none: a workbook
    const char* satir_sonu;        // every record's end in the output
    bool ham;                      // the records go byte for byte (a file of valid UTF-8)
  } bicimler[] = {
      {"kopya", CsvBicimi{"utf-8", ";", std::nullopt}, "lf", true},
      {"kod", CsvBicimi{"cp1254", ";", std::nullopt}, "lf", false},
      {"ayrac", CsvBicimi{"utf-8-sig", ",", std::nullopt}, "crlf", false},
      {"satir_sonu", CsvBicimi{"utf-8", ";", "\r\n"}, "crlf", false},
      {"sekme_kod", CsvBicimi{"cp1254", "\t", "\n"}, "lf", false},
      {"excel", std::nullopt, "", false},
  };

  GeciciKlasor k;
  std::ofstream liste(k / "liste.txt", std::ios::binary);
  std::string beklenen;
  for (const auto& dosya : dosyalar) {
    const fs::path yol = k.yaz(std::string(dosya.ad) + ".csv", kaynak(dosya.kayit, dosya.tr1254));
    auto d = std::make_shared<Dizin>(yol, 4096, std::nullopt, ';');
    ASSERT_TRUE(d->olustur());
    ASSERT_EQ(d->kodlama(), "utf-8");
    ASSERT_EQ(d->utf8_gecersiz(), dosya.tr1254);
    const bool parcali = dosya.kayit > 20000;
    const KovaAyari kova{.bayt = parcali ? 262144 : KOVA_BAYT, .isci = 3};
    sorgu::Sorgu s(d, true, 4, k / "duckdb", {.is_sayisi = 2});
    for (const auto& kapsam : kapsamlar) {
      const bool dosya_kapsami = kapsam.kosullar.empty() && !kapsam.siralama;
      if (!dosya_kapsami) s.gorunum(kapsam.kosullar, kapsam.siralama);
      for (const auto& bicim : bicimler) {
        const std::string ad = std::string(dosya.ad) + "_" + kapsam.ad + "_" + bicim.ad;
        const fs::path hedef = k / (ad + (bicim.csv ? ".csv" : ".xlsx"));
        auto kaynak = dosya_kapsami ? dosya_kaynagi(d, 1)
                                    : gorunum_kaynagi(d, &s, 1, kapsam.siralama.has_value(), k / "kova", {}, {}, {}, kova);
        if (parcali && kapsam.siralama) {
          EXPECT_GE(dynamic_cast<SiraliKayitKaynagi&>(*kaynak).ek_parcalar.size(), 1u);
        }
        Sonuc r;
        try {
          if (bicim.csv)
            r = csv_aktar(*kaynak, yol_metni(hedef), *bicim.csv);
          else
            r = excel_aktar(*kaynak, yol_metni(hedef), "Veri", std::vector<turler::Tur>(4, turler::Tur::metin));
        } catch (const std::exception& e) {
          ADD_FAILURE() << ad << ": " << e.what();
          continue;
        }
        if (bicim.csv) {
          EXPECT_EQ(r.ham, bicim.ham && !dosya.tr1254) << ad;
        }
        EXPECT_EQ(r.dosyalar, std::vector<std::string>{yol_metni(hedef)}) << ad;
        liste << ad << '\t' << yol_metni(yol) << '\t' << kapsam.ad << '\t' << (bicim.csv ? "csv" : "xlsx") << '\t'
              << yol_metni(hedef) << '\t' << (bicim.csv ? bicim.csv->kodlama : "") << '\t'
              << (!bicim.csv                 ? ""
                  : bicim.csv->ayrac == "\t" ? "tab"
                                             : bicim.csv->ayrac)
              << '\t' << bicim.satir_sonu << '\n';
        beklenen += ad + " OK " + std::to_string(r.kayit) + "\n";
      }
    }
    s.kapat();
  }
  liste.close();

  const fs::path cikti = k / "cikti.txt";
  const std::string komut = python + " " + std::string(ORVANTIS_KAYNAK) + "/tests/ortak/cikti_denetle.py " +
                            yol_metni(k / "liste.txt") + " > " + yol_metni(cikti);
  ASSERT_EQ(std::system(komut.c_str()), 0);
  EXPECT_EQ(GeciciKlasor::oku(cikti), beklenen);
}
