#include "orvantis/sistem/sorgu_arama.h"

#include <vector>

namespace orvantis::sorgu {

namespace {

// The records of a view as a set; none when cancelled while it is read.
std::optional<arama::KayitKumesi> kume_oku(const Sorgu& s, Imlec& imlec, std::optional<std::int64_t> gorunum,
                                           const iptal::Iptal& iptal) {
  arama::KayitKumesi kume(s.kayit_sayisi());
  std::int64_t parca = 0;
  const bool tamam = s.kayitlari_gez(imlec, gorunum, [&](const std::vector<std::int64_t>& kayitlar) {
    for (std::int64_t k : kayitlar) kume.ekle(k);
    // Chunks are small: the cancel test (which also paces) is asked every 32 of them.
    return !(iptal && ++parca % 32 == 0 && iptal());
  });
  if (!tamam) return std::nullopt;
  return kume;
}

}  // namespace

std::optional<GorunumdeBulunan> gorunumde_ara(const arama::Arama& a, const Sorgu& s, Imlec& imlec,
                                              std::optional<std::int64_t> gorunum, std::int64_t kayit,
                                              std::int64_t sutun, bool ileri, std::int64_t alt,
                                              const iptal::Iptal& iptal) {
  std::optional<arama::KayitKumesi> kume;
  int disarida = 0;
  for (;;) {
    const auto m = a.ara(kayit, sutun, ileri, alt, iptal, {}, kume ? &*kume : nullptr);
    if (!m) return std::nullopt;
    if (const auto p = s.konum(m->kayit, imlec, gorunum)) return GorunumdeBulunan{*p, m->kayit, m->sutun};
    // The rest of that record is passed over: the view does not hold it.
    kayit = m->kayit;
    sutun = ileri ? arama::SUTUN_SONU : arama::SUTUN_BASI;
    if (!kume && ++disarida == DISARIDA_DENEME) {
      kume = kume_oku(s, imlec, gorunum, iptal);
      if (!kume) return std::nullopt;
    }
  }
}

}  // namespace orvantis::sorgu
