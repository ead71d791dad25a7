#pragma once
// The filter and sort in force over the open document, and how a view request that fails puts
// them back.
//
// The pair in force always describes the table on screen: file order (neither), or the view the
// document delivered last. A request replaces the pair at once (the menus and the sort indicator
// follow it while the job runs) and keeps the one it replaced; the job's failure or cancel brings
// that one back, its success makes the new one the one to fall back to. Removing the last of
// filter and sort needs no job: the table goes back to file order at once.
#include <optional>
#include <vector>

#include "orvantis/sistem/sorgu.h"

namespace orvantis::gorunum_durumu {

// A filter in force: conditions and their joiner.
struct Filtre {
  std::vector<sorgu::Kosul> kosullar;
  sorgu::Baglac baglac = sorgu::Baglac::ve;
};

class GorunumDurumu {
 public:
  const std::optional<Filtre>& filtre() const { return filtre_; }
  const std::optional<sorgu::Siralama>& siralama() const { return siralama_; }
  // A view is needed to show the pair in force (else the table shows file order).
  bool gorunum_gerekli() const { return filtre_.has_value() || siralama_.has_value(); }

  // A new pair is requested; the one in force is kept for geri_al().
  void iste(std::optional<Filtre> filtre, std::optional<sorgu::Siralama> siralama);
  void filtre_iste(std::optional<Filtre> filtre) { iste(std::move(filtre), siralama_); }
  void siralama_iste(std::optional<sorgu::Siralama> siralama) { iste(filtre_, std::move(siralama)); }
  // The requested view arrived, or file order was shown at once: nothing to fall back to.
  void kabul_et();
  // The requested view failed or was cancelled: the pair in force before the request.
  void geri_al();
  // The document closed: neither filter nor sort.
  void sifirla();

  // The status bar's key for a view of `satir` rows that just arrived.
  const char* hazir_anahtari(std::int64_t satir) const;
  // The first condition of the filter in force whose value the engine compares as text although
  // its column is a number or date column: the value does not read in the column's notation.
  std::optional<sorgu::Kosul> metin_olarak_karsilastirilan() const;

 private:
  std::optional<Filtre> filtre_;
  std::optional<sorgu::Siralama> siralama_;
  std::optional<Filtre> onceki_filtre_;
  std::optional<sorgu::Siralama> onceki_siralama_;
};

}  // namespace orvantis::gorunum_durumu
