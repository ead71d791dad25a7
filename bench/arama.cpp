// orvantis-bench ara FILE TEXT [--duyarli] [--geri]: index FILE, then search it once from the start
// (or backwards from the end) and print where the first match lies and how fast the search ran,
// beside the time of `LC_ALL=C grep -c -F TEXT FILE` on the same file (where grep exists).
#include "orvantis/cekirdek/arama.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "alt_komut.h"
#include "orvantis/cekirdek/dizin.h"

namespace {

using namespace orvantis::bench;

// Seconds of a byte-exact grep count over the file; negative when it cannot be run.
double grep_saniye(const std::string& dosya, const std::string& metin) {
#ifdef _WIN32
  (void)dosya;
  (void)metin;
  return -1;
#else
  // Everything the child needs is made before the fork: it only redirects and executes.
  const char* argv[] = {"env", "LC_ALL=C", "grep", "-c", "-F", "-e", metin.c_str(), dosya.c_str(), nullptr};
  const auto t0 = Saat::now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int bos = open("/dev/null", O_WRONLY);
    if (bos < 0 || dup2(bos, 1) < 0) _exit(127);
    execvp("env", const_cast<char* const*>(argv));
    _exit(127);
  }
  int durum = 0;
  if (waitpid(pid, &durum, 0) != pid || !WIFEXITED(durum) || WEXITSTATUS(durum) > 1) return -1;
  return gecen(t0);
#endif
}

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
  const double grep = grep_saniye(dosya, metin);

  std::printf(
      "{\"komut\": \"ara\", \"kayit\": %s, \"sutun\": %s, \"saniye\": %s, \"mb_s\": %s, \"hizli\": %s, "
      "\"dizin_saniye\": %s, \"tepe_mb\": %s, \"grep_saniye\": %s, \"grep_orani\": %s}\n",
      r ? std::to_string(r->kayit).c_str() : "null", r ? std::to_string(r->sutun).c_str() : "null",
      ondalik(saniye, 4).c_str(), ondalik(saniye > 0 ? mb / saniye : 0, 4).c_str(), s.hizli() ? "true" : "false",
      ondalik(dizin_saniye, 4).c_str(), ondalik(orvantis::bench::tepe_bellek_mb(), 4).c_str(),
      grep >= 0 ? ondalik(grep, 4).c_str() : "null", grep > 0 ? ondalik(saniye / grep, 3).c_str() : "null");
  return 0;
}

}  // namespace

ALT_KOMUT("ara", "FILE TEXT [--duyarli] [--geri]", ara);
