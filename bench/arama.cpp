// orvantis-bench ara FILE TEXT [--duyarli] [--geri]: index FILE, then search it once from the start
// (or backwards from the end) and print where the first match lies and how fast the search ran.
#include "orvantis/cekirdek/arama.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "alt_komut.h"
#include "orvantis/cekirdek/dizin.h"

namespace {

using namespace orvantis::bench;

int ara(const std::vector<std::string>& argumanlar) {
  std::string dosya;
  std::string metin;
  bool duyarli = false;
  bool geri = false;
  int konumsal = 0;
  for (const std::string& a : argumanlar) {
    if (a == "--duyarli") {
      duyarli = true;
    } else if (a == "--geri") {
      geri = true;
    } else if (konumsal == 0) {
      dosya = a, ++konumsal;
    } else if (konumsal == 1) {
      metin = a, ++konumsal;
    } else {
      throw std::invalid_argument("fazla arguman: " + a);
    }
  }
  if (konumsal != 2) throw std::invalid_argument("kullanim: ara FILE TEXT [--duyarli] [--geri]");

  auto d = std::make_shared<orvantis::dizin::Dizin>(dosya);
  const auto t0 = Saat::now();
  d->olustur();
  const double dizin_saniye = std::chrono::duration<double>(Saat::now() - t0).count();

  const orvantis::arama::Arama s(d, metin, duyarli);
  const auto t1 = Saat::now();
  const auto r = geri ? s.ara(d->bilinen(), 0, false) : s.ara(-1, 0);
  const double saniye = std::chrono::duration<double>(Saat::now() - t1).count();
  const double mb = static_cast<double>(d->boyut()) / (1024.0 * 1024.0);

  std::printf(
      "{\"komut\": \"ara\", \"kayit\": %s, \"sutun\": %s, \"saniye\": %s, \"mb_s\": %s, \"hizli\": %s, "
      "\"dizin_saniye\": %s, \"tepe_mb\": %s}\n",
      r ? std::to_string(r->kayit).c_str() : "null", r ? std::to_string(r->sutun).c_str() : "null",
      ondalik(saniye, 4).c_str(), ondalik(saniye > 0 ? mb / saniye : 0, 4).c_str(), s.hizli() ? "true" : "false",
      ondalik(dizin_saniye, 4).c_str(), ondalik(orvantis::bench::tepe_bellek_mb(), 4).c_str());
  return 0;
}

}  // namespace

ALT_KOMUT("ara", "FILE TEXT [--duyarli] [--geri]", ara);
