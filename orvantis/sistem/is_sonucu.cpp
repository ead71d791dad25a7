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
  auto uyar = [&](const char* bicim, const auto&... a) { gunluk::get().warning((g.yapilamadi + bicim).c_str(), a...); };
  try {
    throw;
  } catch (const sorgu::SorguHatasi& e) {
    uyar(" kod=%s tur=%s", e.kod_metni(), e.tur);
    const bool iptal = e.kod == sorgu::SorguHatasi::Kod::iptal;
    // A read of the index inside DuckDB found the file changed: the same case as below.
    if (e.tur == "kaynak_degisti") return {Tur::kaynak_degisti, "kaynak_degisti", ""};
    return {iptal ? Tur::iptal : Tur::sorgu, std::string(e.kod_metni()), ""};
  } catch (const sql::SqlHatasi& e) {
    uyar(" kod=%s tur=%s", e.kod_metni(), e.tur);
    const bool iptal = e.kod == sql::SqlHatasi::Kod::iptal;
    return {iptal ? Tur::iptal : Tur::sql, std::string(e.kod_metni()), e.metin};
  } catch (const disari::DisariHatasi& e) {
    const std::string kod(disari::metin(e.kod()));
    uyar(" kod=%s", kod);
    return {e.kod() == disari::HataKodu::iptal ? Tur::iptal : Tur::disari, kod, e.ayrinti()};
  } catch (const dizin::KaynakDegisti&) {
    // The file is no longer the one indexed.
    uyar(" kod=%s", "kaynak_degisti");
    return {Tur::kaynak_degisti, "kaynak_degisti", ""};
  } catch (const std::system_error& e) {
    uyar(" errno=%s", e.code().value());
    return {Tur::yazilamadi, "yazilamadi", ""};
  } catch (...) {
    if (g.beklenmeyen.empty())
      gunluk::thread_istisnasi();
    else
      gunluk::get().error((g.beklenmeyen + " tur=%s").c_str(), gunluk::tur_adi(std::current_exception()));
    return {Tur::diger, "diger", ""};
  }
}

}  // namespace orvantis::is_sonucu
