// Vocabulary of the export engine (error type, job step, replaced-character counter) and output
// safety: same-file and free-space tests, temporary files replaced together at the end.
#include "orvantis/sistem/disari.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "orvantis/cekirdek/utf8.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"

namespace fs = std::filesystem;

namespace orvantis::disari {

namespace {

thread_local std::int64_t degistirilen_sayisi = 0;

std::mutex yer_kilidi;
std::function<std::int64_t(const fs::path&)> yer_sorgusu;  // guarded by yer_kilidi

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vocabulary

DisariHatasi::DisariHatasi(std::string kod, std::string ayrinti)
    : std::runtime_error(kod), kod_(std::move(kod)), ayrinti_(std::move(ayrinti)) {}

void adim(const Iptal& iptal, const Ilerleme& ilerleme, std::int64_t yapilan, std::int64_t toplam) {
  if (iptal && iptal()) throw DisariHatasi("iptal");
  if (ilerleme) ilerleme(yapilan, toplam);
}

void sayaci_sifirla() noexcept { degistirilen_sayisi = 0; }
std::int64_t sayac() noexcept { return degistirilen_sayisi; }
void sayaca_ekle(std::int64_t n) noexcept { degistirilen_sayisi += n; }

// ---------------------------------------------------------------------------------------------
// Same-file test

fs::path yol_yap(std::string_view utf8) {
  return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string yol_metni(const fs::path& yol) {
  std::u8string s = yol.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string kucuk_yol(std::string_view yol) {
  std::string o;
  o.reserve(yol.size());
  std::size_t i = 0;
  while (i < yol.size()) {
    char32_t c = utf8::sonraki(yol, i);
    if (c == U'/') c = U'\\';
    // ICU's simple lower-case mapping is the same for every locale: I becomes i, never ı.
    utf8::ekle(o, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return o;
}

bool ayni_yol(const std::string& a, const std::string& b) {
  fs::path pa = yol_yap(a), pb = yol_yap(b);
#ifdef _WIN32
  std::error_code e1, e2, e;
  if (fs::exists(pa, e1) && fs::exists(pb, e2)) {
    bool r = fs::equivalent(pa, pb, e);
    if (!e) return r;
  }
#else
  struct stat sa {
  }, sb{};
  if (::stat(pa.c_str(), &sa) == 0 && ::stat(pb.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
  auto bicim = [](const fs::path& p) {
    std::error_code e;
    fs::path m = fs::absolute(p, e);
    if (e) m = p;
    return kucuk_yol(yol_metni(m.lexically_normal()));
  };
  return bicim(pa) == bicim(pb);
}

void hedef_denetle(const std::vector<std::string>& hedefler, const std::vector<std::string>& korunanlar) {
  for (const auto& hedef : hedefler) {
    for (const auto& korunan : korunanlar) {
      if (korunan.empty()) continue;
      if (ayni_yol(hedef, korunan)) throw DisariHatasi("kaynak_hedef", yol_metni(yol_yap(hedef).filename()));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Free space

void bos_yer_sorgusunu_sabitle(std::function<std::int64_t(const fs::path&)> sorgu) {
  std::lock_guard<std::mutex> k(yer_kilidi);
  yer_sorgusu = std::move(sorgu);
}

void yer_denetle(const fs::path& klasor, std::int64_t gereken) {
  std::function<std::int64_t(const fs::path&)> sorgu;
  {
    std::lock_guard<std::mutex> k(yer_kilidi);
    sorgu = yer_sorgusu;
  }
  std::int64_t bos;
  if (sorgu) {
    bos = sorgu(klasor);
  } else {
    auto bilgi = fs::space(klasor);  // throws filesystem_error (a system_error) with the errno
    bos = static_cast<std::int64_t>(std::min<std::uintmax_t>(bilgi.available, INT64_MAX));
  }
  if (bos < gereken || bos - gereken < YER_PAYI) throw DisariHatasi("yer");
}

// ---------------------------------------------------------------------------------------------
// Temporary files

std::string gecici_ad(const std::string& hedef) {
  fs::path p = yol_yap(hedef);
  std::string ad = "." + yol_metni(p.filename()) + "." + platform::uuid_hex().substr(0, 8) + ".yaziliyor";
  return yol_metni(p.parent_path() / yol_yap(ad));
}

GeciciDosyalar::~GeciciDosyalar() {
  if (!tamam_) birak();
}

std::string GeciciDosyalar::yol(const std::string& hedef) {
  esler_.push_back({gecici_ad(hedef), hedef});
  return esler_.back().gecici;
}

std::vector<std::string> GeciciDosyalar::tamamla() {
  std::vector<std::string> hedefler;
  hedefler.reserve(esler_.size());
  for (const auto& es : esler_) {
    fs::path g = yol_yap(es.gecici);
    platform::diske_yaz(g);
    platform::yerine_koy(g, yol_yap(es.hedef));
    hedefler.push_back(es.hedef);
  }
  tamam_ = true;
  return hedefler;
}

bool GeciciDosyalar::birak() noexcept {
  bool hepsi = true;
  for (const auto& es : esler_) {
    std::error_code e;
    fs::remove(yol_yap(es.gecici), e);  // a missing file is no error
    if (e) {
      hepsi = false;
      gunluk::get().warning("gecici dosya silinemedi errno=%s", e.value());
    }
  }
  tamam_ = true;
  return hepsi;
}

// ---------------------------------------------------------------------------------------------
// Output file

namespace {
int dosya_ac(const fs::path& yol, CikisDosyasi::Kip kip) {
  int bayrak = kip == CikisDosyasi::Kip::yeni ? O_TRUNC : O_APPEND;
#ifdef _WIN32
  int fd = ::_wopen(yol.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | bayrak, _S_IREAD | _S_IWRITE);
#else
  int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | bayrak, 0666);
#endif
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
  return fd;
}

void hepsini_yaz(int fd, std::string_view veri) {
  while (!veri.empty()) {
#ifdef _WIN32
    unsigned parca = static_cast<unsigned>(std::min<std::size_t>(veri.size(), 1u << 30));
    int n = ::_write(fd, veri.data(), parca);
#else
    ssize_t n = ::write(fd, veri.data(), veri.size());
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "write");
    }
    veri.remove_prefix(static_cast<std::size_t>(n));
  }
}

int kapat_fd(int fd) {
#ifdef _WIN32
  return ::_close(fd);
#else
  return ::close(fd);
#endif
}
}  // namespace

CikisDosyasi::CikisDosyasi(const fs::path& yol, Kip kip, std::size_t toplama)
    : fd_(dosya_ac(yol, kip)), toplama_(toplama) {}

CikisDosyasi::~CikisDosyasi() {
  if (fd_ < 0) return;
  try {
    bosalt();
  } catch (...) {
    // A destructor reports nothing; whoever needs the outcome calls kapat().
  }
  kapat_fd(fd_);
}

void CikisDosyasi::bosalt() {
  if (tampon_.empty()) return;
  hepsini_yaz(fd_, tampon_);
  tampon_.clear();
}

void CikisDosyasi::yaz(std::string_view baytlar) {
  if (fd_ < 0) throw std::system_error(EBADF, std::generic_category(), "write");
  if (tampon_.size() + baytlar.size() <= toplama_) {
    tampon_.append(baytlar);
    return;
  }
  bosalt();
  if (baytlar.size() >= toplama_) {
    hepsini_yaz(fd_, baytlar);
  } else {
    tampon_.append(baytlar);
  }
}

void CikisDosyasi::kapat() {
  if (fd_ < 0) return;
  int fd = fd_;
  try {
    bosalt();
  } catch (...) {
    fd_ = -1;
    kapat_fd(fd);
    throw;
  }
  fd_ = -1;
  if (kapat_fd(fd) != 0) throw std::system_error(errno, std::generic_category(), "close");
}

}  // namespace orvantis::disari
