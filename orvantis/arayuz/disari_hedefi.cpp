/*
 * Runs the target choice that every export shares and phrases the result of a finished one. sec
 * chains the save dialog, the protected-file check and the replace question. It stops with an
 * empty text at the first refusal or cancel, or as soon as the caller says it may not go on.
 */
#include "orvantis/arayuz/disari_hedefi.h"

#include "orvantis/arayuz/metinler.h"

namespace orvantis::disari_hedefi {

using metinler::D;

QString sec(QWidget* ebeveyn, const Istek& istek) {
  // A missing surebilir counts as true; it is asked only after a modal dialog has returned.
  const auto surebilir = [&] { return !istek.surebilir || istek.surebilir(); };
  const QString hedef = disari_penceresi::hedef_sec(ebeveyn, istek.tur, istek.oneri);
  if (hedef.isEmpty() || !surebilir()) return {};
  const std::string yol = hedef.toStdString();
  // Without `adlar` the chosen path is the only file that will be written.
  const std::vector<std::string> adlar = istek.adlar ? istek.adlar(yol) : std::vector<std::string>{yol};
  // A protected target is refused before the user is asked whether to replace it.
  try {
    // korunanlar is called only now, after the save dialog, so it sees the state at that moment.
    disari::hedef_denetle(adlar, istek.korunanlar ? istek.korunanlar() : std::vector<std::string>{});
  } catch (const disari::DisariHatasi& e) {
    if (istek.reddedildi)
      istek.reddedildi(
          metinler::hata_metni(metinler::HataAlani::disari, {is_sonucu::Hata::Tur::disari, e.kod(), e.ayrinti()}));
    return {};
  }
  if (!disari_penceresi::ustune_onayi(ebeveyn, adlar) || !surebilir()) return {};
  return hedef;
}

Tamamlanma tamamlanma(const disari::Sonuc& sonuc) {
  Tamamlanma t{disari_penceresi::tamam_metni(sonuc), {}};
  // The two warnings are added in this order, each only when its count is non-zero.
  if (sonuc.degistirilen_karakter != 0)
    t.uyarilar << metinler::sayili_metin("disari.uyari.karakter", sonuc.degistirilen_karakter);
  if (sonuc.kesilen_hucre != 0) t.uyarilar << metinler::sayili_metin("disari.uyari.hucre", sonuc.kesilen_hucre);
  return t;
}

}  // namespace orvantis::disari_hedefi
