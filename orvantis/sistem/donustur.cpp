/*
 * Makes UTF-8 copies of a user's file. utf8_kopya streams a file with a UTF-16/32 byte-order mark
 * through the incremental decoder in PARCA-byte reads. sorgu_kopyasi reads the byte ranges between
 * the index's record offsets, 32 ranges per step, and writes each range re-encoded. Valid UTF-8 is
 * copied as is, and invalid UTF-8 goes record by record through karisik_blok. On cancel, both
 * delete the target with yarim_sil; on any exception, they delete it and then rethrow.
 */
#include "orvantis/sistem/donustur.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/utf8.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"

namespace orvantis::donustur {

namespace {

// Replacement character U+FFFD, written for every undecodable unit.
constexpr char32_t YEDEK = 0xFFFD;

// Incremental UTF-16/32 decoder with replacement. A unit, or a surrogate pair, cut by the end
// of one input stays until the next; the final call flushes what is left as U+FFFD.
class Cozucu {
 public:
  // The byte-order mark at the start of the input is consumed, never written.
  Cozucu(int birim, bool buyuk_sonlu) : birim_(birim), buyuk_(buyuk_sonlu), atla_(static_cast<std::size_t>(birim)) {}

  // `atla_` starts at the unit width, so the byte-order mark is dropped even when it is split
  // across calls. For example, a first UTF-16 call of one byte leaves `atla_` at 1 for the next
  // call.
  void coz(std::string_view veri, bool son, std::string& cikti) {
    const std::size_t atlanan = std::min(atla_, veri.size());
    atla_ -= atlanan;
    artik_.append(veri.substr(atlanan));
    std::size_t i = 0;
    const std::size_t b = static_cast<std::size_t>(birim_);
    // Only whole units are decoded; a partial unit stays in `artik_`. Five UTF-16 bytes give two
    // units and one byte kept.
    for (; i + b <= artik_.size(); i += b) {
      const char32_t u = birim_al(i);
      if (birim_ == 4) {
        // UTF-32 values above U+10FFFF or in the surrogate range become U+FFFD.
        cikti_ekle(cikti, (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) ? YEDEK : u);
        continue;
      }
      if (yuksek_) {
        if (u >= 0xDC00 && u <= 0xDFFF) {
          // A high surrogate D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
          cikti_ekle(cikti, 0x10000 + ((*yuksek_ - 0xD800) << 10) + (u - 0xDC00));
          yuksek_.reset();
          continue;
        }
        // The unit that broke the pair is not lost: it is still handled by the checks below.
        cikti_ekle(cikti, YEDEK);  // a high surrogate without its low half
        yuksek_.reset();
      }
      if (u >= 0xD800 && u <= 0xDBFF) {
        yuksek_ = u;
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        cikti_ekle(cikti, YEDEK);
      } else {
        cikti_ekle(cikti, u);
      }
    }
    artik_.erase(0, i);
    // On the final call, a pending high surrogate and a trailing partial unit each give one
    // U+FFFD.
    if (son) {
      if (yuksek_) cikti_ekle(cikti, YEDEK);
      yuksek_.reset();
      if (!artik_.empty()) cikti_ekle(cikti, YEDEK);
      artik_.clear();
    }
  }

 private:
  char32_t birim_al(std::size_t i) const {
    char32_t u = 0;
    for (int k = 0; k < birim_; ++k) {
      // Big-endian takes the bytes in order, and little-endian takes them reversed. So the
      // UTF-16LE bytes 41 00 give 0x0041.
      const auto bayt = static_cast<unsigned char>(artik_[i + static_cast<std::size_t>(buyuk_ ? k : birim_ - 1 - k)]);
      u = (u << 8) | bayt;
    }
    return u;
  }
  static void cikti_ekle(std::string& o, char32_t c) { utf8::ekle(o, c); }

  int birim_;
  bool buyuk_;
  std::size_t atla_;
  std::string artik_;
  std::optional<char32_t> yuksek_;
};

}  // namespace

namespace detay {

void yarim_sil(const std::filesystem::path& hedef) noexcept {
  std::error_code e;
  std::filesystem::remove(hedef, e);
  if (e && e != std::errc::no_such_file_or_directory)
    gunluk::get().warning("yarim kopya silinemedi errno=%s", e.value());
}

// First checks that the records rebuild `ham` exactly, with one '\n' between each pair, so that
// decoding record by record keeps the block's byte layout. It throws before anything is written if
// they do not.
std::string karisik_blok(std::string_view ham, char ayrac) {
  const std::vector<std::string_view> kayitlar = dizin::kayitlara_bol(ham, ayrac);
  std::size_t uzunluk = 0;
  for (std::size_t i = 0; i < kayitlar.size(); ++i) {
    if (i) {
      if (uzunluk >= ham.size() || ham[uzunluk] != '\n') throw std::runtime_error("kayit sinirlari blokla uyusmuyor");
      ++uzunluk;
    }
    if (ham.substr(uzunluk, kayitlar[i].size()) != kayitlar[i])
      throw std::runtime_error("kayit sinirlari blokla uyusmuyor");
    uzunluk += kayitlar[i].size();
  }
  std::string o;
  // Reserves a quarter more than the raw size as headroom for decoded text that grows.
  o.reserve(ham.size() + ham.size() / 4);
  for (std::size_t i = 0; i < kayitlar.size(); ++i) {
    if (i) o += '\n';
    o += dizin::kayit_metni(kayitlar[i], "utf-8");
  }
  // What follows the last record is its line end, or nothing at the end of the file.
  for (char c : ham.substr(uzunluk)) {
    // Bytes after the last record are copied without decoding, so only ASCII is allowed there.
    if (static_cast<unsigned char>(c) >= 0x80) throw std::runtime_error("kayit sinirlari blokla uyusmuyor");
    o += c;
  }
  return o;
}

}  // namespace detay

// The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark, so UTF-32 is tested first. A file
// of two or three bytes can still be reported as UTF-16.
std::optional<std::string> kodlama_bom(const std::filesystem::path& yol) {
  platform::OkumaDosyasi f(yol);
  unsigned char b[4] = {};
  const std::int64_t n = f.tam_oku(reinterpret_cast<char*>(b), 4, 0);
  if (n >= 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                 (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)))
    return "utf-32";
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) return "utf-16";
  return std::nullopt;
}

bool utf8_kopya(const std::filesystem::path& kaynak, const std::filesystem::path& hedef, const Ilerleme& ilerleme,
                const Iptal& iptal) {
  const auto tur = kodlama_bom(kaynak);
  if (!tur) throw std::invalid_argument("BOM yok");
  // The size is used only as the progress total.
  const auto boyut = static_cast<std::int64_t>(std::filesystem::file_size(kaynak));
  try {
    platform::OkumaDosyasi giris(kaynak);
    platform::YazmaDosyasi cikis(hedef);
    // The mark tells the byte order (00 00 FE FF and FE FF are big-endian); the decoder
    // consumes it, and a later U+FEFF is an ordinary character.
    unsigned char ilk = 0;
    giris.tam_oku(reinterpret_cast<char*>(&ilk), 1, 0);
    // A first byte of 00 (UTF-32BE) or FE (UTF-16BE) means big-endian; FF means little-endian.
    Cozucu cozucu(*tur == "utf-32" ? 4 : 2, ilk == 0x00 || ilk == 0xFE);
    std::vector<char> tampon(static_cast<std::size_t>(PARCA));
    std::int64_t okunan = 0;
    std::string metin;
    for (;;) {
      // Cancel is checked before each read, so at most one chunk is written after it is requested.
      if (iptal && iptal()) {
        cikis.kapat();
        detay::yarim_sil(hedef);
        return false;
      }
      const auto n =
          static_cast<std::size_t>(giris.tam_oku(tampon.data(), static_cast<std::int64_t>(tampon.size()), okunan));
      metin.clear();
      // A read of zero bytes marks the end and makes the decoder flush its leftovers. That flushed
      // text is written before the loop breaks, so the loop always makes one last empty read.
      cozucu.coz(std::string_view(tampon.data(), n), n == 0, metin);
      cikis.yaz(metin);
      okunan += static_cast<std::int64_t>(n);
      if (ilerleme) ilerleme(okunan, boyut);
      if (n == 0) break;
    }
    // The copy is synced before closing, and true is returned only after that.
    cikis.diske_yaz();
    cikis.kapat();
    return true;
  } catch (...) {
    detay::yarim_sil(hedef);
    throw;
  }
}

bool sorgu_kopyasi(const dizin::Dizin& d, const std::filesystem::path& hedef, const Ilerleme& ilerleme,
                   const Iptal& iptal) {
  // The file size is appended as the end of the last record, so there are n−1 ranges. With 70
  // offsets, n is 71, the steps start at k = 0, 32 and 64, and the last step spans sinirlar[64] to
  // sinirlar[70].
  std::vector<std::int64_t> sinirlar = d.ofsetler();
  sinirlar.push_back(d.boyut());
  const std::int64_t n = static_cast<std::int64_t>(sinirlar.size());
  const std::string kodlama = d.kodlama();
  const bool utf8 = kodlama == "utf-8";
  try {
    platform::OkumaDosyasi giris(d.yol_yolu());
    platform::YazmaDosyasi cikis(hedef);
    std::string ham;
    for (std::int64_t k = 0; k < n - 1; k += 32) {
      if (iptal && iptal()) {
        cikis.kapat();
        detay::yarim_sil(hedef);
        return false;
      }
      const std::int64_t bas = sinirlar[static_cast<std::size_t>(k)];
      const std::int64_t son = sinirlar[static_cast<std::size_t>(std::min(k + 32, n - 1))];
      ham.resize(static_cast<std::size_t>(son - bas));
      // A short read means the file shrank since the index was made.
      if (giris.tam_oku(ham.data(), son - bas, bas) != son - bas) throw dizin::KaynakDegisti();  // it shrank
      // A non-UTF-8 encoding decodes the whole step at once. UTF-8 is copied byte for byte when
      // valid, and decoded record by record when not.
      if (!utf8) {
        cikis.yaz(dizin::degistirerek_coz(ham, kodlama));
      } else if (dizin::utf8_gecerli(ham)) {
        cikis.yaz(ham);
      } else {
        cikis.yaz(detay::karisik_blok(ham, d.ayrac()));
      }
      if (ilerleme) ilerleme(son, d.boyut());
    }
    // Runs after every step has been written, before the copy is synced and reported complete.
    d.degismedi();
    cikis.diske_yaz();
    cikis.kapat();
    return true;
  } catch (...) {
    detay::yarim_sil(hedef);
    throw;
  }
}

}  // namespace orvantis::donustur
