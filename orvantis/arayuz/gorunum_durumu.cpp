#include "orvantis/arayuz/gorunum_durumu.h"

#include <utility>
#include <variant>

namespace orvantis::gorunum_durumu {

void GorunumDurumu::iste(std::optional<Filtre> filtre, std::optional<sorgu::Siralama> siralama) {
  onceki_filtre_ = std::exchange(filtre_, std::move(filtre));
  onceki_siralama_ = std::exchange(siralama_, std::move(siralama));
}

void GorunumDurumu::kabul_et() {
  onceki_filtre_ = filtre_;
  onceki_siralama_ = siralama_;
}

void GorunumDurumu::geri_al() {
  filtre_ = onceki_filtre_;
  siralama_ = onceki_siralama_;
}

void GorunumDurumu::sifirla() { *this = GorunumDurumu{}; }

const char* GorunumDurumu::hazir_anahtari(std::int64_t satir) const {
  if (satir == 0) return "durum.gorunum_bos";
  if (filtre_ && siralama_) return "durum.gorunum_hazir";
  return filtre_ ? "durum.filtrelendi" : "durum.siralandi";
}

std::optional<sorgu::Kosul> GorunumDurumu::metin_olarak_karsilastirilan() const {
  if (!filtre_) return std::nullopt;
  for (const sorgu::Kosul& k : filtre_->kosullar) {
    // Only these operations read the value in the column's notation; the others take it as text.
    const bool karsilastirir = k.islem == sorgu::Islem::esit || k.islem == sorgu::Islem::esit_degil ||
                               k.islem == sorgu::Islem::buyuk || k.islem == sorgu::Islem::kucuk;
    const bool turlu = turler::sayi_turu_mu(k.tur) || turler::tarih_turu_mu(k.tur);
    if (karsilastirir && turlu && std::holds_alternative<std::monostate>(sorgu::Sorgu::deger(k.deger, k.tur)))
      return k;
  }
  return std::nullopt;
}

}  // namespace orvantis::gorunum_durumu
