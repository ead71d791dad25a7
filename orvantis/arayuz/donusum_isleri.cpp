/*
 * Runs each source-to-target copy as a job in `isler_`, keyed by a number that rises with each
 * start. A single cancel flag is held for the latest job only, and `baslat` raises the old flag
 * before it makes the new one. When a job ends, its entry is removed and its outcome goes to
 * `bitti_` under its own number, whether or not that number still counts.
 */
#include "orvantis/arayuz/donusum_isleri.h"

#include <exception>
#include <utility>

#include "orvantis/gunluk.h"
#include "orvantis/sistem/donustur.h"

namespace orvantis::donusum_isleri {

Donusumler::Donusumler(Bitti bitti, QObject* ebeveyn) : QObject(ebeveyn), bitti_(std::move(bitti)) {}

Donusumler::~Donusumler() { iptal_.kaldir(); }

int Donusumler::baslat(const std::filesystem::path& kaynak, const std::filesystem::path& hedef) {
  // Raising the old flag before replacing it cancels the job started before this one; that job
  // still reports later under its own number.
  iptal_.kaldir();
  const int no = ++son_;
  iptal_ = iptal::Bayrak();
  auto islev = [iptal = iptal_.iptal(), kaynak, hedef](const is::Ilerleme& ilerle, const is::Iptal&) {
    DonusumSonucu sonuc;
    try {
      const bool tamam = donustur::utf8_kopya(
          kaynak, hedef,
          [&](std::int64_t o, std::int64_t t) {
            // Progress reported with a total of zero is dropped, so no percentage is ever taken
            // over zero.
            if (t != 0) ilerle(o, t);
          },
          iptal);
      // When `utf8_kopya` returns false, `hedef` stays empty and `basarisiz` stays false: that is
      // the cancelled outcome.
      if (tamam) sonuc.hedef = hedef;
    } catch (const std::exception& e) {
      gunluk::get().warning("utf16 donusturulemedi tur=%s", gunluk::tur_adi(e));
      sonuc.basarisiz = true;
    }
    return sonuc;
  };
  auto& is = isler_[no];
  is = std::make_unique<is::Is<DonusumSonucu>>("donusum", std::move(islev), this,
                                               [this, no](is_sonucu::Sonuc<DonusumSonucu> s) {
                                                 isler_.erase(no);
                                                 DonusumSonucu d;
                                                 // Any result that does not hold a `DonusumSonucu`
                                                 // value is reported as a failure.
                                                 if (auto* r = std::get_if<DonusumSonucu>(&s))
                                                   d = std::move(*r);
                                                 else
                                                   d.basarisiz = true;
                                                 bitti_(no, d);
                                               });
  is->baslat();
  return no;
}

void Donusumler::iptal_et() { iptal_.kaldir(); }

void Donusumler::vazgec() {
  iptal_.kaldir();
  // Moving `son_` past every number already handed out makes `son_mu` and `gecerli` false for all
  // of them, and makes `yuzde` return -1.
  ++son_;
}

double Donusumler::yuzde() const {
  const auto bu = isler_.find(son_);
  // Gives -1 once the last job's entry has been erased on reporting, or after `vazgec`, since then
  // no entry carries `son_`.
  return bu != isler_.end() ? bu->second->yuzde() : -1.0;
}

}  // namespace orvantis::donusum_isleri
