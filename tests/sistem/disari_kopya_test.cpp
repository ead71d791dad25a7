// The byte copy through the kernel: every job that copies records byte for byte writes exactly
// the bytes of the records each followed by one LF, whether the kernel copies the file's pieces
// or they are read and written, over any block size and any range of records.
#include <gtest/gtest.h>

#include <algorithm>

#include "ortak/gecici_klasor.h"
#include "ortak/kopya_cagrisi.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::dizin::Dizin;
using orvantis::dizin::HamParca;
using orvantis::test::GeciciKlasor;
using orvantis::test::KopyaCagrisi;

namespace {

struct Ornek {
  const char* ad;
  std::string metin;
};

std::vector<Ornek> ornekler() {
  std::string uzun = "\xEF\xBB\xBFno;ad;not\r\n";
  for (int i = 0; i < 700; ++i) {
    uzun += std::to_string(i) + ";ad" + std::to_string(i % 13);
    uzun += i % 9 == 0 ? ";\"iki\r\nsatir\"" : ";x";
    uzun += i % 4 == 0 ? "\r\n" : "\n";
    if (i % 50 == 0) uzun += "\n";
  }
  uzun += "son;kayit;sonu yok";
  return {
      {"crlf_lf", "a;b\r\n1;x\n2;y\r\n\r\n\n3;\"q\r\nw\"\n4;z"},
      {"bom",
       "\xEF\xBB\xBF"
       "ad;no\r\n1;\xC5\x9F\r\n2;\xC3\xA7\r\n"},
      {"bos_sonda", "ad;no\n1;a\n\n\n"},
      {"tek", "ad;no"},
      {"uzun", uzun},
  };
}

// What a byte copy of records bas .. son-1 writes.
std::string beklenen(const Dizin& d, std::int64_t bas, std::int64_t son) {
  std::string o;
  for (const auto& k : d.kayitlar(bas, son - bas)) o += k + "\n";
  return o;
}

std::string bom(const Dizin& d) { return d.bom() ? "\xEF\xBB\xBF" : ""; }

CsvBicimi ayni_bicim(const Dizin& d) {
  return {d.bom() ? "utf-8-sig" : "utf-8", std::string(1, d.ayrac()), std::nullopt};
}

Dizi<Numaralar> listeler(std::vector<Numaralar> l) {
  return [l = std::move(l), i = std::size_t{0}]() mutable -> std::optional<Numaralar> {
    if (i >= l.size()) return std::nullopt;
    return l[i++];
  };
}

}  // namespace

// The pieces of every range describe exactly the bytes ham_baytlar reads, with the file's own
// LF wherever it has one, so only added line ends travel as bytes.
TEST(DisariKopya, ParcalarHamBaytlarlaAyni) {
  for (const auto& o : ornekler()) {
    for (std::int64_t blok : {16, 64, 4096}) {
      GeciciKlasor k;
      const fs::path yol = k.yaz("a.csv", o.metin);
      Dizin d(yol, blok, std::nullopt, ';');
      ASSERT_TRUE(d.olustur());
      orvantis::platform::OkumaDosyasi f(yol);
      const std::int64_t kayit = *d.kayit();
      const std::int64_t adim = std::max<std::int64_t>(1, kayit / 40);
      for (std::int64_t bas = 0; bas <= kayit; bas += adim) {
        for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{7}, kayit + 3}) {
          std::vector<HamParca> parcalar;
          std::string baytlar, okunan;
          const std::int64_t alinan = d.ham_parcalar(bas, n, parcalar, baytlar);
          EXPECT_EQ(alinan, d.ham_baytlar(bas, n, okunan)) << o.ad << " " << blok << " " << bas << " " << n;
          std::string gelen;
          std::size_t metin = 0, metinden = 0;
          for (const auto& p : parcalar) {
            ASSERT_GT(p.boy, 0);
            if (p.ofset < 0) {
              gelen.append(baytlar, metin, static_cast<std::size_t>(p.boy));
              metin += static_cast<std::size_t>(p.boy);
              metinden += static_cast<std::size_t>(p.boy);
            } else {
              std::string b(static_cast<std::size_t>(p.boy), '\0');
              ASSERT_EQ(f.tam_oku(b.data(), p.boy, p.ofset), p.boy);
              gelen += b;
            }
          }
          EXPECT_EQ(metin, baytlar.size());
          EXPECT_EQ(gelen, okunan) << o.ad << " " << blok << " " << bas << " " << n;
          // Only the LF after a final record without one comes as bytes.
          EXPECT_LE(metinden, 1u) << o.ad << " " << blok << " " << bas << " " << n;
        }
      }
    }
  }
}

// Whole file, a view with gaps, a split by rows and a merge, with the kernel's copy, without it,
// and with a copy that the kernel refuses or stops midway: the same bytes, the bytes of the
// records. Lists that continue one another go to the kernel as one run.
TEST(DisariKopya, CekirdekVeOkuYazAyniBaytlar) {
  for (const auto& o : ornekler()) {
    for (std::int64_t blok : {16, 64, 65536}) {
      std::vector<std::string> ilk_cikti;
      for (auto kopya_kipi : orvantis::test::KOPYA_KIPLERI) {
        const std::string ne = std::string(o.ad) + " " + std::to_string(blok) + " " + KopyaCagrisi::ad(kopya_kipi);
        std::vector<std::string> cikti;
        GeciciKlasor k;
        auto d = std::make_shared<Dizin>(k.yaz("a.csv", o.metin), blok, std::nullopt, ';');
        ASSERT_TRUE(d->olustur());
        const std::int64_t kayit = *d->kayit();
        const CsvBicimi bicim = ayni_bicim(*d);

        {
          KopyaCagrisi cagri(kopya_kipi, 7);
          // Lists of ten records each, one after another, as a view's pages come.
          std::vector<Numaralar> sayfalar;
          for (std::int64_t i = 1; i < kayit; i += 10) {
            Numaralar n;
            for (std::int64_t j = i; j < std::min(i + 10, kayit); ++j) n.push_back(j);
            sayfalar.push_back(n);
          }
          KayitKaynagi dosya(d, listeler(sayfalar), kayit - 1, 0);
          const Sonuc r = csv_aktar(dosya, yol_metni(k / "dosya.csv"), bicim);
          EXPECT_TRUE(r.ham);
          EXPECT_EQ(r.kayit, kayit - 1);
          cikti.push_back(GeciciKlasor::oku(k / "dosya.csv"));
          EXPECT_EQ(cikti.back(), bom(*d) + beklenen(*d, 0, kayit)) << ne;
          // The whole body is one run: one call when the kernel copies it.
          if (kopya_kipi == KopyaCagrisi::Kip::gercek && kayit > 2 && o.metin.back() == '\n') {
            EXPECT_EQ(cagri.sayi(), 1) << ne;
          }
        }

        if (kayit > 4) {
          KopyaCagrisi cagri(kopya_kipi, 7);
          std::vector<Numaralar> l{{1, 2}, {4}, {}};
          Numaralar kalan;
          for (std::int64_t i = 5; i < kayit; ++i) kalan.push_back(i);
          l.push_back(kalan);
          KayitKaynagi gorunum(d, listeler(l), kayit - 2, 0);
          csv_aktar(gorunum, yol_metni(k / "gorunum.csv"), bicim);
          cikti.push_back(GeciciKlasor::oku(k / "gorunum.csv"));
          EXPECT_EQ(cikti.back(), bom(*d) + beklenen(*d, 0, 3) + beklenen(*d, 4, kayit)) << ne;
        }

        // Parts of a few records on the small files, of many blocks on the long one (fewer files).
        const std::vector<std::int64_t> boylar =
            kayit < 50 ? std::vector<std::int64_t>{1, 3} : std::vector<std::int64_t>{97, 250};
        for (std::int64_t parca : boylar) {
          KopyaCagrisi cagri(kopya_kipi, 7);
          const fs::path klasor = k / ("p" + std::to_string(parca));
          fs::create_directories(klasor);
          const Sonuc b = bol_satir(*d, yol_metni(klasor), "parca", bicim, parca, 1);
          EXPECT_TRUE(b.ham);
          std::int64_t bas = 1;
          for (const auto& dosya_adi : b.dosyalar) {
            const std::int64_t son = std::min(bas + parca, kayit);
            cikti.push_back(GeciciKlasor::oku(yol_yap(dosya_adi)));
            EXPECT_EQ(cikti.back(), bom(*d) + beklenen(*d, 0, 1) + beklenen(*d, bas, son)) << ne << " " << parca;
            bas = son;
          }
        }

        {
          KopyaCagrisi cagri(kopya_kipi, 7);
          auto ikinci = std::make_shared<Dizin>(k.yaz("b.csv", o.metin), blok, std::nullopt, ';');
          ASSERT_TRUE(ikinci->olustur());
          birlestir({d, ikinci}, yol_metni(k / "birlesik.csv"), bicim, true);
          cikti.push_back(GeciciKlasor::oku(k / "birlesik.csv"));
          EXPECT_EQ(cikti.back(), bom(*d) + beklenen(*d, 0, kayit) + beklenen(*d, 1, kayit)) << ne;
        }
        if (ilk_cikti.empty())
          ilk_cikti = cikti;
        else
          EXPECT_EQ(cikti, ilk_cikti) << ne;
      }
    }
  }
}

// A source that changed under a byte copy fails the job and leaves no file behind, whether the
// kernel or reading and writing meets the shorter file.
TEST(DisariKopya, KisalanKaynakKaynakDegisti) {
  for (auto kopya_kipi : {KopyaCagrisi::Kip::gercek, KopyaCagrisi::Kip::yok}) {
    KopyaCagrisi cagri(kopya_kipi);
    GeciciKlasor k;
    std::string metin = "no;ad\n";
    for (int i = 0; i < 5000; ++i) metin += std::to_string(i) + ";ad" + std::to_string(i) + "\n";
    const fs::path yol = k.yaz("a.csv", metin);
    auto d = std::make_shared<Dizin>(yol, 4096, std::nullopt, ';');
    ASSERT_TRUE(d->olustur());
    fs::resize_file(yol, metin.size() / 2);
    KayitKaynagi dosya(d, dosya_sirasi(d, 1), *d->kayit() - 1, 0);
    try {
      csv_aktar(dosya, yol_metni(k / "cikti.csv"), ayni_bicim(*d));
      ADD_FAILURE() << KopyaCagrisi::ad(kopya_kipi);
    } catch (const DisariHatasi& e) {
      EXPECT_EQ(e.kod(), HataKodu::kaynak_degisti) << KopyaCagrisi::ad(kopya_kipi);
    }
    std::vector<fs::path> kalan;
    for (const auto& g : fs::directory_iterator(k.yol())) kalan.push_back(g.path().filename());
    EXPECT_EQ(kalan, std::vector<fs::path>{"a.csv"}) << KopyaCagrisi::ad(kopya_kipi);
  }
}
