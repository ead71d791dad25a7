/*
 * Holds the pair in force and the pair to fall back to. `iste` puts the request in force and saves
 * the pair it replaced, `kabul_et` copies the pair in force into the fallback, and `geri_al`
 * copies the fallback back.
 */
#include "orvantis/arayuz/gorunum_durumu.h"

#include <utility>
#include <variant>

namespace orvantis::gorunum_durumu {

void GorunumDurumu::iste(std::optional<Filtre> filtre, std::optional<sorgu::Siralama> siralama) {
  // `exchange` returns the old value, so the replaced pair becomes the fallback in the same step
  // as the new pair is set.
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

// Assigning a default object clears the fallback pair as well.
void GorunumDurumu::sifirla() { *this = GorunumDurumu{}; }

const char* GorunumDurumu::hazir_anahtari(std::int64_t satir) const {
  if (satir == 0) return "durum.gorunum_bos";
  if (filtre_ && siralama_) return "durum.gorunum_hazir";
  // When rows are present: both set gives "hazir", a filter alone gives "filtrelendi", and
  // anything else gives "siralandi".
  return filtre_ ? "durum.filtrelendi" : "durum.siralandi";
}

std::optional<sorgu::Kosul> GorunumDurumu::metin_olarak_karsilastirilan() const {
  if (!filtre_) return std::nullopt;
  for (const sorgu::Kosul& k : filtre_->kosullar)
    if (sorgu::metin_olarak_karsilastirilir(k)) return k;
  return std::nullopt;
}

}  // namespace orvantis::gorunum_durumu
