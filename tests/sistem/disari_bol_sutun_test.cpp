// Split by value over many batches: the parts hold exactly the records of their value in file
// order, byte for byte, however the values fall (quoted delimiters and line ends in the value,
// multi-line records, a value changing at every record across more files than stay open, empty
// and missing values, CRLF), compared with parts built here from the exact decoder; a cancel or
// a source that changed under the job leaves nothing behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"

namespace {

using namespace orvantis::disari;
namespace dizin = orvantis::dizin;
namespace fs = std::filesystem;
using orvantis::test::GeciciKlasor;

std::map<std::string, std::string> klasordekiler(const fs::path& klasor) {
  std::map<std::string, std::string> o;
  for (const auto& g : fs::directory_iterator(klasor)) o[yol_metni(g.path().filename())] = GeciciKlasor::oku(g.path());
  return o;
}

// The parts a split of column `sutun` writes, built from the decoded rows: the header and then
// each record with one LF, in the file named after the first value of its case-folded name.
std::map<std::string, std::string> beklenen_parcalar(const dizin::Dizin& d, std::size_t sutun) {
  const auto kayitlar = d.kayitlar(0, *d.kayit());
  const auto satirlar = dizin::coz(kayitlar, d.kodlama(), d.ayrac());
  std::map<std::string, std::string> ad_of, parcalar;
  for (std::size_t r = 1; r < kayitlar.size(); ++r) {
    const std::string deger = satirlar[r].size() > sutun ? satirlar[r][sutun] : "";
    const std::string ad = "p_" + guvenli_ad(deger, "bos") + ".csv";
    const std::string anahtar = kucuk_yol(ad);
    if (!ad_of.count(anahtar)) ad_of[anahtar] = ad, parcalar[ad] = kayitlar[0] + "\n";
    parcalar[ad_of[anahtar]] += kayitlar[r] + "\n";
  }
  return parcalar;
}

struct Ornek {
  const char* ad;
  std::size_t sutun;
  std::string metin;
};

std::vector<Ornek> ornekler() {
  std::vector<Ornek> o;
  std::string s = "no;il;not\n";
  for (int i = 0; i < 9000; ++i)
    s += std::to_string(i) + (i % 3 ? ";\"a;b\";x\n" : i % 5 ? ";a;b;x\n" : ";\"a;\"\"b\";x\n");
  o.push_back({"tirnakli_ayrac", 1, s});

  s = "no;il;not\n";
  for (int i = 0; i < 9000; ++i)
    s += std::to_string(i) + (i % 4 == 0 ? ";\"ic\nsatir\";\"bir\r\niki\"\n" : i % 4 == 1 ? ";x;\"u\nv\"\n" : ";y;z\n");
  o.push_back({"cok_satirli", 1, s});

  // 70 values in turn: more files than stay open, each written in every batch.
  s = "no;il\n";
  for (int i = 0; i < 30000; ++i)
    s += std::to_string(i) + ";d" + std::to_string(i % 70) + (i % 70 == 7 ? "X" : "") + "\n";
  o.push_back({"her_kayitta_baska", 1, s});

  s = "no;il;not\n";
  for (int i = 0; i < 9000; ++i) s += std::to_string(i) + (i % 3 == 0 ? ";;x\n" : i % 3 == 1 ? "\n" : ";\"\";x\n");
  o.push_back({"bos_deger", 1, s});

  s = "no;not;il\r\n";
  for (int i = 0; i < 9000; ++i) s += std::to_string(i) + ";x;" + (i % 2 ? "Ankara" : "ANKARA") + "\r\n";
  s += "son;x;izmir";
  o.push_back({"crlf_ve_buyuk_harf", 2, s});
  return o;
}

}  // namespace

TEST(BolSutunHiz, ParcalarKesinCozumleAyni) {
  for (const auto& o : ornekler()) {
    GeciciKlasor k;
    fs::create_directory(k / "c");
    auto d = std::make_shared<dizin::Dizin>(k.yaz("kaynak.csv", o.metin), 4096, std::nullopt, ';');
    ASSERT_TRUE(d->olustur());
    std::vector<std::int64_t> ilerleme;
    const Sonuc s = bol_sutun(*d, yol_metni(k / "c"), "p", CsvBicimi{"utf-8", ";", std::nullopt},
                              static_cast<std::int64_t>(o.sutun), 1, "bos", {},
                              [&](std::int64_t y, std::int64_t) { ilerleme.push_back(y); });
    EXPECT_TRUE(s.ham) << o.ad;
    EXPECT_EQ(s.kayit, *d->kayit() - 1) << o.ad;
    EXPECT_EQ(ilerleme.back(), *d->kayit() - 1) << o.ad;
    const auto beklenen = beklenen_parcalar(*d, o.sutun);
    const auto bulunan = klasordekiler(k / "c");
    EXPECT_EQ(bulunan.size(), beklenen.size()) << o.ad;
    EXPECT_TRUE(bulunan == beklenen) << o.ad;
  }
}

// A cancel while the reader is batches ahead, and a source cut short under the job (met by the
// reader), end the job with their error and no file.
TEST(BolSutunHiz, IptalVeDegisenKaynakDosyaBirakmaz) {
  std::string metin = "no;il\n";
  for (int i = 0; i < 40000; ++i) metin += std::to_string(i) + ";d" + std::to_string(i % 9) + "\n";
  for (bool iptal : {true, false}) {
    GeciciKlasor k;
    fs::create_directory(k / "c");
    const fs::path yol = k.yaz("kaynak.csv", metin);
    auto d = std::make_shared<dizin::Dizin>(yol, 4096, std::nullopt, ';');
    ASSERT_TRUE(d->olustur());
    if (!iptal) fs::resize_file(yol, metin.size() / 3);
    int soru = 0;
    try {
      bol_sutun(*d, yol_metni(k / "c"), "p", CsvBicimi{"utf-8", ";", std::nullopt}, 1, 1, "bos", {}, {},
                [&] { return iptal && ++soru == 3; });
      ADD_FAILURE() << iptal;
    } catch (const DisariHatasi& e) {
      EXPECT_EQ(e.kod(), iptal ? HataKodu::iptal : HataKodu::kaynak_degisti);
    }
    EXPECT_TRUE(fs::is_empty(k / "c")) << iptal;
  }
}
