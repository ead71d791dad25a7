#pragma once
// The raw batches of a record source as copies of its records, for tests that compare them.
#include <optional>

#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace orvantis::test {

inline disari::Dizi<disari::KayitPartisi> ham_partiler(disari::KayitKaynagi& kaynak) {
  disari::PartiDizisi dilimler = kaynak.kayit_partileri(false);
  if (!dilimler) return {};
  return [dilimler = std::move(dilimler)]() -> std::optional<disari::KayitPartisi> {
    const disari::Parti* parti = dilimler();
    if (!parti) return std::nullopt;
    return disari::KayitPartisi(parti->dilim.kayitlar.begin(), parti->dilim.kayitlar.end());
  };
}

}  // namespace orvantis::test
