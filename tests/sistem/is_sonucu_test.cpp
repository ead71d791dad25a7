// Every engine error becomes one typed job error with one log line, whichever job raised it.
#include "orvantis/sistem/is_sonucu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ortak/gecici_gunluk.h"
#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/sorgu.h"
#include "orvantis/sistem/sql.h"

namespace {

using namespace orvantis;
using is_sonucu::Hata;
using Tur = Hata::Tur;

// The log object is a function-local static, so it is built on the first call and kept for the
// rest of the run; each later call reads the text of that same object, which holds every line
// logged so far.
std::string gunluk_metni() {
  static test::GeciciGunluk gunluk;
  return gunluk.metin();
}

TEST(IsSonucu, HataTuruKodAyrintiVeGunlukSatiri) {
  // This first call only builds the log object, before any case runs a job, so the lines of the
  // very first case are already in the text read after it.
  gunluk_metni();
  // Each case pairs an exception to throw with the job context it runs under, the typed error that
  // must come back, and a substring that must appear in the log.
  struct Durum {
    std::function<void()> firlat;
    is_sonucu::Gunluk gunluk;
    Hata beklenen;
    std::string satir;
  };
  // The two contexts log differently, as the expected lines show: a document job writes "is
  // yapilamadi is=gorunum", a separate job writes its own name first, as in "birlestirme
  // yapilamadi".
  const auto belge = is_sonucu::belge_isi("gorunum");
  const auto ayri = is_sonucu::ayri_is("birlestirme");
  // Engine details such as file names stay in the returned error only for some kinds (disari,
  // sql); log lines carry codes, exception type names or errno values and never the message text,
  // which is why every secret word here starts with "gizli".
  const std::vector<Durum> durumlar = {
      {[] { throw sorgu::SorguHatasi("yer", "OutOfMemoryException"); },
       belge,
       {Tur::sorgu, hata::Kod::yer, ""},
       "WARNING orvantis: is yapilamadi is=gorunum kod=yer tur=OutOfMemoryException"},
      {[] { throw sorgu::SorguHatasi("iptal", "kopya"); },
       belge,
       {Tur::iptal, hata::Kod::iptal, ""},
       "WARNING orvantis: is yapilamadi is=gorunum kod=iptal tur=kopya"},
      {[] { throw disari::DisariHatasi(disari::HataKodu::kaynak_hedef, "gizli_ad.csv"); },
       belge,
       {Tur::disari, hata::Kod::kaynak_hedef, "gizli_ad.csv"},
       "WARNING orvantis: is yapilamadi is=gorunum kod=kaynak_hedef"},
      {[] { throw sorgu::SorguHatasi("okunamadi", "kaynak_degisti"); },
       belge,
       {Tur::kaynak_degisti, hata::Kod::kaynak_degisti, ""},
       "WARNING orvantis: is yapilamadi is=gorunum kod=okunamadi tur=kaynak_degisti"},
      {[] { throw dizin::KaynakDegisti(); },
       belge,
       {Tur::kaynak_degisti, hata::Kod::kaynak_degisti, ""},
       "WARNING orvantis: is yapilamadi is=gorunum kod=kaynak_degisti"},
      {[] { throw std::system_error(ENOSPC, std::generic_category(), "gizli_yol"); },
       belge,
       {Tur::yazilamadi, hata::Kod::yazilamadi, ""},
       "WARNING orvantis: is yapilamadi is=gorunum errno=28"},
      {[] { throw std::out_of_range("gizli"); },
       belge,
       {Tur::diger, hata::Kod::diger, ""},
       "ERROR orvantis: is beklenmeyen ad=gorunum tur=out_of_range"},
      {[] { throw disari::DisariHatasi(disari::HataKodu::iptal, "ayrinti"); },
       ayri,
       {Tur::iptal, hata::Kod::iptal, "ayrinti"},
       "WARNING orvantis: birlestirme yapilamadi kod=iptal"},
      {[] { throw std::system_error(EACCES, std::generic_category(), "gizli_yol"); },
       ayri,
       {Tur::yazilamadi, hata::Kod::yazilamadi, ""},
       "WARNING orvantis: birlestirme yapilamadi errno=13"},
      {[] { throw std::logic_error("gizli"); },
       ayri,
       {Tur::diger, hata::Kod::diger, ""},
       "ERROR orvantis: birlestirme beklenmeyen tur=logic_error"},
      {[] { throw sql::SqlHatasi(sql::SqlHatasi::Kod::sorgu, "Binder: gizli_sutun", "BinderException"); },
       is_sonucu::ayri_is("sql"),
       {Tur::sql, hata::Kod::sorgu, "Binder: gizli_sutun"},
       "WARNING orvantis: sql yapilamadi kod=sorgu tur=BinderException"},
      {[] { throw sql::SqlHatasi(sql::SqlHatasi::Kod::iptal, "", "InterruptException"); },
       is_sonucu::ayri_is("sql"),
       {Tur::iptal, hata::Kod::iptal, ""},
       "WARNING orvantis: sql yapilamadi kod=iptal tur=InterruptException"},
      // The session's own reasons carry no text: the interface words them.
      {[] { throw sql::SqlHatasi(sql::SqlHatasi::Kod::sorgu, "", std::string(sql::YASAK)); },
       is_sonucu::ayri_is("sql"),
       {Tur::sql, hata::Kod::sorgu, "", Hata::Neden::yasak},
       "WARNING orvantis: sql yapilamadi kod=sorgu tur=yasak"},
      {[] { throw sql::SqlHatasi(sql::SqlHatasi::Kod::sorgu, "", "kaynak_degisti"); },
       is_sonucu::ayri_is("sql"),
       {Tur::sql, hata::Kod::sorgu, "", Hata::Neden::kaynak_degisti},
       "WARNING orvantis: sql yapilamadi kod=sorgu tur=kaynak_degisti"},
      {[] { throw sql::SqlHatasi(sql::SqlHatasi::Kod::sorgu, "", "okunamadi"); },
       is_sonucu::ayri_is("sql"),
       {Tur::sql, hata::Kod::sorgu, "", Hata::Neden::okunamadi},
       "WARNING orvantis: sql yapilamadi kod=sorgu tur=okunamadi"},
  };
  // The callable returns int only to give the result a value alternative; it always throws, so
  // every case must end holding a Hata.
  for (const auto& d : durumlar) {
    const auto sonuc = is_sonucu::calistir(d.gunluk, [&]() -> int {
      d.firlat();
      return 0;
    });
    ASSERT_TRUE(std::holds_alternative<Hata>(sonuc)) << d.satir;
    EXPECT_EQ(std::get<Hata>(sonuc), d.beklenen) << d.satir;
    // iptal() must be true for exactly the cases whose expected type is Tur::iptal, whichever
    // exception kind produced them.
    EXPECT_EQ(std::get<Hata>(sonuc).iptal(), d.beklenen.tur == Tur::iptal) << d.satir;
    // Because the log text accumulates, a line logged by an earlier case would also pass here; the
    // expected lines all differ from one another, so each match belongs to its own case.
    EXPECT_NE(gunluk_metni().find(d.satir), std::string::npos) << d.satir;
  }
  // Details may hold paths and names: they reach the user, never the log.
  EXPECT_EQ(gunluk_metni().find("gizli"), std::string::npos);
}

// On success the variant holds the callable's own return type, here std::string, with its value
// unchanged.
TEST(IsSonucu, BasariliIsSonucunuDegistirmedenVerir) {
  const auto sonuc = is_sonucu::calistir(is_sonucu::ayri_is("x"), [] { return std::string("tamam"); });
  ASSERT_TRUE(std::holds_alternative<std::string>(sonuc));
  EXPECT_EQ(std::get<std::string>(sonuc), "tamam");
}

}  // namespace
