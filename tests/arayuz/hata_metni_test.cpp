// The user's sentence of a failed job, from the one function every window calls: each kind of
// error in each window's words, in the language the interface runs in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "orvantis/arayuz/metinler.h"
#include "orvantis/diller.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/is_sonucu.h"
#include "orvantis/sistem/sql.h"

namespace {

using namespace orvantis;
using is_sonucu::Hata;
using metinler::HataAlani;
using Neden = Hata::Neden;
using Tur = Hata::Tur;

// The language file's own text of a key, with the fields filled.
std::string dosyadaki(const char* anahtar, const diller::Alanlar& alanlar = {}) { return diller::D(anahtar, alanlar); }

class HataMetni : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    diller::klasor_ayarla(std::filesystem::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    diller::ayarla_dil(GetParam());
  }
  void TearDown() override {
    diller::ayarla_dil("en");
    diller::klasor_ayarla(std::nullopt);
  }
};

TEST_P(HataMetni, HerAlanHerHataIcinDosyadakiCumle) {
  struct Durum {
    HataAlani alan;
    Hata hata;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {HataAlani::sorgu, {Tur::sorgu, hata::Kod::okunamadi, ""}, dosyadaki("sorgu.hata.okunamadi")},
      {HataAlani::sorgu, {Tur::sorgu, hata::Kod::yer, ""}, dosyadaki("sorgu.hata.yer")},
      {HataAlani::sorgu, {Tur::yazilamadi, hata::Kod::yazilamadi, ""}, dosyadaki("sorgu.hata.yazilamadi")},
      {HataAlani::sorgu, {Tur::diger, hata::Kod::diger, ""}, dosyadaki("sorgu.hata.diger")},
      // A changed file is told as the index pass tells it.
      {HataAlani::sorgu, {Tur::kaynak_degisti, hata::Kod::kaynak_degisti, ""}, dosyadaki("dizin.hata.kaynak_degisti")},
      {HataAlani::sorgu, {Tur::iptal, hata::Kod::iptal, ""}, dosyadaki("is.iptal_edildi")},
      {HataAlani::disari,
       {Tur::disari, hata::Kod::yer, "hedef.csv"},
       dosyadaki("disari.hata.yer", {{"ayrinti", "hedef.csv"}})},
      {HataAlani::disari,
       {Tur::kaynak_degisti, hata::Kod::kaynak_degisti, "veri.csv"},
       dosyadaki("disari.hata.kaynak_degisti", {{"ayrinti", "veri.csv"}})},
      {HataAlani::disari, {Tur::iptal, hata::Kod::iptal, "x"}, dosyadaki("is.iptal_edildi")},
      {HataAlani::sql, {Tur::sql, hata::Kod::tek_ifade, ""}, dosyadaki("sql.hata.tek_ifade")},
      {HataAlani::sql, {Tur::sql, hata::Kod::yer, ""}, dosyadaki("sql.hata.yer")},
      {HataAlani::sql, {Tur::diger, hata::Kod::diger, ""}, dosyadaki("sql.hata.diger")},
      {HataAlani::sql, {Tur::iptal, hata::Kod::iptal, ""}, dosyadaki("sql.hata.iptal")},
      {HataAlani::sql,
       {Tur::sql, hata::Kod::sorgu, "Parser Error: syntax error"},
       dosyadaki("sql.hata.sorgu", {{"metin", "Parser Error: syntax error"}})},
      // The session's own reasons, which the engine hands over without words.
      {HataAlani::sql,
       {Tur::sql, hata::Kod::sorgu, "", Neden::yasak},
       dosyadaki("sql.hata.sorgu", {{"metin", dosyadaki("sql.yasak")}})},
      {HataAlani::sql,
       {Tur::sql, hata::Kod::sorgu, "", Neden::kaynak_degisti},
       dosyadaki("sql.hata.sorgu", {{"metin", dosyadaki("dizin.hata.kaynak_degisti")}})},
      {HataAlani::sql,
       {Tur::sql, hata::Kod::sorgu, "", Neden::okunamadi},
       dosyadaki("sql.hata.sorgu", {{"metin", dosyadaki("sorgu.hata.okunamadi")}})},
      // A window whose own sentences lack the code tells it in the words of the engine it came
      // from, never as a bare key: a view export that fails in the query engine, an SQL
      // statement whose file changed or could not be written.
      {HataAlani::disari, {Tur::sorgu, hata::Kod::okunamadi, ""}, dosyadaki("sorgu.hata.okunamadi")},
      {HataAlani::disari, {Tur::sorgu, hata::Kod::tutarsiz, ""}, dosyadaki("sorgu.hata.tutarsiz")},
      {HataAlani::sql, {Tur::kaynak_degisti, hata::Kod::kaynak_degisti, ""}, dosyadaki("dizin.hata.kaynak_degisti")},
      {HataAlani::sql, {Tur::yazilamadi, hata::Kod::yazilamadi, ""}, dosyadaki("sorgu.hata.yazilamadi")},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(static_cast<int>(d.alan));
    SCOPED_TRACE(std::string(hata::kod_metni(d.hata.kod)));
    EXPECT_EQ(metinler::hata_metni(d.alan, d.hata).toStdString(), d.beklenen);
  }
  // Every text above is in the language files, not a key shown as it is.
  for (const char* anahtar : {"sql.yasak", "dizin.hata.kaynak_degisti", "sorgu.hata.okunamadi", "sql.hata.iptal",
                              "is.iptal_edildi", "disari.hata.yer", "sorgu.hata.yazilamadi"})
    EXPECT_NE(dosyadaki(anahtar), anahtar);
}

// An export error the engine gives no detail for (too little free space, a write the system
// refused, a file changed under the index) is a whole sentence, not one that hangs on the colon
// that would have introduced the detail; a detail, where there is one, still ends the sentence.
TEST_P(HataMetni, AyrintisizDisariHatasiTamCumle) {
  const bool tr = std::string(GetParam()) == "tr";
  struct Durum {
    Hata hata;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {{Tur::disari, hata::Kod::yer, ""}, tr ? "Diskte yeterli boş yer yok." : "There is not enough free disk space."},
      {{Tur::yazilamadi, hata::Kod::yazilamadi, ""}, tr ? "Dosya yazılamadı." : "The file could not be written."},
      {{Tur::disari, hata::Kod::yer, "hedef.csv"},
       tr ? "Diskte yeterli boş yer yok: hedef.csv" : "There is not enough free disk space: hedef.csv"},
  };
  for (const Durum& d : durumlar)
    EXPECT_EQ(metinler::hata_metni(HataAlani::disari, d.hata).toStdString(), d.beklenen);
  // Every export code, told by the main, merge and SQL windows alike.
  for (hata::Kod kod : disari::HATA_KODLARI) {
    if (kod == hata::Kod::iptal) continue;
    for (Tur tur : {Tur::disari, Tur::kaynak_degisti, Tur::yazilamadi}) {
      const std::string m = metinler::hata_metni(HataAlani::disari, {tur, kod, ""}).toStdString();
      SCOPED_TRACE(std::string(hata::kod_metni(kod)));
      ASSERT_FALSE(m.empty());
      EXPECT_NE(m.back(), ':');
      EXPECT_NE(m.back(), ' ');
      EXPECT_EQ(m.find("disari.hata"), std::string::npos);
    }
  }
}

// The engine's refusal reaches the user as the refusal text, through the job's one error.
TEST_P(HataMetni, OturumunReddiReddinMetniyle) {
  const auto sonuc = is_sonucu::calistir(is_sonucu::ayri_is("sql"), []() -> int {
    throw sql::SqlHatasi(sql::SqlHatasi::Kod::sorgu, "", std::string(sql::YASAK));
  });
  ASSERT_TRUE(std::holds_alternative<Hata>(sonuc));
  EXPECT_EQ(metinler::hata_metni(HataAlani::sql, std::get<Hata>(sonuc)).toStdString(),
            dosyadaki("sql.hata.sorgu", {{"metin", dosyadaki("sql.yasak")}}));
}

INSTANTIATE_TEST_SUITE_P(Diller, HataMetni, ::testing::Values("tr", "en"));

}  // namespace
