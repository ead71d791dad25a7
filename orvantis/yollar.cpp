#include "orvantis/yollar.h"

#include <cerrno>
#include <string>

#include "orvantis/platform/platform.h"
#include "orvantis/urun.h"

namespace orvantis::yollar {

namespace fs = std::filesystem;

namespace {

fs::path yerel() { return platform::yerel_uygulama_verisi(); }

bool yok_hatasi(const std::error_code& e) { return e == std::errc::no_such_file_or_directory; }

// Removes a real folder and everything in it without following any link; an entry that
// vanished meanwhile is no failure. Stops at the first failure and reports it.
std::error_code agaci_sil(const fs::path& klasor) {
  std::error_code e;
  fs::directory_iterator it(klasor, e);
  if (e) return yok_hatasi(e) ? std::error_code{} : e;
  for (const fs::directory_iterator son; it != son; it.increment(e)) {
    if (e) break;
    std::error_code d;
    fs::file_status durum = it->symlink_status(d);
    if (d) {
      if (yok_hatasi(d)) continue;
      return d;
    }
    if (fs::is_directory(durum)) {
      d = agaci_sil(it->path());
    } else {
      fs::remove(it->path(), d);
    }
    if (d && !yok_hatasi(d)) return d;
  }
  if (e && !yok_hatasi(e)) return e;
  fs::remove(klasor, e);
  if (e && !yok_hatasi(e)) return e;
  return {};
}

}  // namespace

fs::path veri_klasoru() { return yerel() / fs::path(std::string(urun::VERI_KLASOR_ADI)); }

fs::path gunluk_klasoru() { return veri_klasoru() / "gunluk"; }

fs::path ayarlar_dosyasi() { return veri_klasoru() / "ayarlar.json"; }

fs::path gecici_klasoru() { return veri_klasoru() / "gecici"; }

fs::path hazirla(const fs::path& klasor) {
  std::error_code e;
  fs::create_directories(klasor, e);
  // Two threads preparing the same folder at once: the loser sees it existing, which is fine.
  if (e && !fs::is_directory(klasor)) throw std::system_error(e, "hazirla");
  if (!e && !fs::is_directory(klasor))
    throw std::system_error(std::make_error_code(std::errc::not_a_directory), "hazirla");
  return klasor;
}

int gecici_temizle(std::error_code* listeleme_hatasi) {
  if (listeleme_hatasi) listeleme_hatasi->clear();
  const fs::path klasor = gecici_klasoru();
  std::error_code e;
  fs::file_status durum = fs::symlink_status(klasor, e);
  if (e || !fs::exists(durum)) return 0;

  fs::directory_iterator it(klasor, e);
  if (e) {
    if (yok_hatasi(e)) return 0;
    if (listeleme_hatasi) *listeleme_hatasi = e;
    return 1;
  }
  int kalan = 0;
  for (const fs::directory_iterator son; it != son; it.increment(e)) {
    if (e) break;
    const fs::path yol = it->path();
    std::error_code d;
    fs::file_status s = it->symlink_status(d);
    if (d) {
      if (!yok_hatasi(d)) ++kalan;
      continue;
    }
    if (fs::is_symlink(s)) {
      // A link is never followed: a link to a folder stays (and counts), any other goes alone.
      std::error_code h;
      if (fs::is_directory(fs::status(yol, h))) {
        ++kalan;
        continue;
      }
      fs::remove(yol, d);
    } else if (fs::is_directory(s)) {
      d = agaci_sil(yol);
    } else {
      fs::remove(yol, d);
    }
    if (d && !yok_hatasi(d)) ++kalan;
  }
  if (e && !yok_hatasi(e)) {
    // Listing broke off half way: what was not reached stays and counts once.
    if (listeleme_hatasi) *listeleme_hatasi = e;
    ++kalan;
  }
  return kalan;
}

}  // namespace orvantis::yollar
