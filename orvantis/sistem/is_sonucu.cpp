/*
 * Turns the exception being handled into one Hata: esle rethrows it, catches each engine's error
 * type, writes one warning line opened by a Gunluk from belge_isi or ayri_is, and returns the
 * engine's code with a Tur chosen by the type caught. Only an exception of no listed type reaches
 * the error line or the thread handler.
 */
#include "orvantis/sistem/is_sonucu.h"

#include <exception>
#include <string>
#include <system_error>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/sorgu.h"
#include "orvantis/sistem/sql.h"

namespace orvantis::is_sonucu {

Gunluk belge_isi(std::string_view ad) {
  return {"is yapilamadi is=" + std::string(ad), "is beklenmeyen ad=" + std::string(ad)};
}

Gunluk ayri_is(std::string_view ad) { return {std::string(ad) + " yapilamadi", std::string(ad) + " beklenmeyen"}; }

Hata esle(const Gunluk& g) {
  using Tur = Hata::Tur;
  // Appends the format to the opening: with belge_isi("ac") a query error logs "is yapilamadi
  // is=ac kod=... tur=...".
  auto uyar = [&](const char* bicim, const auto&... a) { gunluk::get().warning((g.yapilamadi + bicim).c_str(), a...); };
  try {
    throw;
  } catch (const sorgu::SorguHatasi& e) {
    uyar(" kod=%s tur=%s", e.kod_metni(), e.tur);
    const bool iptal = e.kod == hata::Kod::iptal;
    // A read of the index inside DuckDB found the file changed: the same case as below.
    if (e.tur == "kaynak_degisti") return {Tur::kaynak_degisti, hata::Kod::kaynak_degisti, ""};
    return {iptal ? Tur::iptal : Tur::sorgu, e.kod, ""};
  } catch (const sql::SqlHatasi& e) {
    uyar(" kod=%s tur=%s", e.kod_metni(), e.tur);
    const bool iptal = e.kod == hata::Kod::iptal;
    Hata::Neden neden = Hata::Neden::yok;
    // A reason is set only for a "sorgu" code with no DuckDB text, so the interface has its own
    // words to show in place of an empty message.
    if (e.kod == hata::Kod::sorgu && e.metin.empty()) {
      if (e.tur == sql::YASAK)
        neden = Hata::Neden::yasak;
      else if (e.tur == "kaynak_degisti")
        neden = Hata::Neden::kaynak_degisti;
      else if (e.tur == "okunamadi")
        neden = Hata::Neden::okunamadi;
    }
    return {iptal ? Tur::iptal : Tur::sql, e.kod, e.metin, neden};
  } catch (const disari::DisariHatasi& e) {
    uyar(" kod=%s", disari::metin(e.kod()));
    return {e.kod() == hata::Kod::iptal ? Tur::iptal : Tur::disari, e.kod(), e.ayrinti()};
  } catch (const dizin::KaynakDegisti&) {
    // The file is no longer the one indexed.
    uyar(" kod=%s", "kaynak_degisti");
    return {Tur::kaynak_degisti, hata::Kod::kaynak_degisti, ""};
  } catch (const std::system_error& e) {
    // Logs the numeric code only; the returned detail stays empty.
    uyar(" errno=%s", e.code().value());
    return {Tur::yazilamadi, hata::Kod::yazilamadi, ""};
  } catch (...) {
    if (g.beklenmeyen.empty())
      gunluk::thread_istisnasi();
    else
      gunluk::get().error((g.beklenmeyen + " tur=%s").c_str(), gunluk::tur_adi(std::current_exception()));
    return {Tur::diger, hata::Kod::diger, ""};
  }
}

}  // namespace orvantis::is_sonucu
