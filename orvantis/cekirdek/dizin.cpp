// The record index: construction, the indexing pass, the block table and record access.
#include "orvantis/cekirdek/dizin.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace orvantis::dizin {

namespace {

// Wraps an errno value in std::system_error under the generic category; the index uses it with
// EBADF once its handle has been closed.
[[noreturn]] void sistem_hatasi(int e, const char* ne) { throw std::system_error(e, std::generic_category(), ne); }

using Tanitici = platform::OkumaDosyasi;

platform::DosyaDurumu dosya_durumu(const std::filesystem::path& yol) {
  std::error_code e;
  (void)std::filesystem::file_size(yol, e);  // refuses what is not a regular file, with its errno
  if (e) throw std::system_error(e, "dosya olculemedi");
  // std::filesystem::file_size has already rejected a missing path or one that is not a regular
  // file, with that failure's own error code; if the platform status still comes back empty, this
  // is reported as "no such file".
  if (auto d = platform::dosya_durumu(yol)) return *d;
  throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), "dosya olculemedi");
}

// Allocates n zero bytes, reads from the absolute position konum and shrinks the string to the
// count tam_oku returns, so a read that runs past the end gives a shorter string with no trailing
// NULs; n must not be negative.
std::string oku_aralik(Tanitici& f, std::int64_t konum, std::int64_t n) {
  std::string s(static_cast<size_t>(n), '\0');
  s.resize(static_cast<size_t>(f.tam_oku(s.data(), n, konum)));
  return s;
}

}  // namespace

// Append-only list of 64-bit integers in segments that never move: segment i holds 2^(i+8)
// entries. Only the pass writes; the length is published with release after the entry.
struct Dizin::Liste {
  // Segment 0 holds 2^8 entries and each later segment doubles, so 48 segments hold 2^56 - 2^8
  // entries in all.
  static constexpr int ILK = 8;
  static constexpr int SEGMENT = 48;
  // Segment pointers are atomic so a reader in al sees a segment only after its allocation was
  // published with release in ekle.
  std::atomic<std::atomic<std::int64_t>*> segmentler[SEGMENT] = {};
  std::atomic<std::int64_t> uzunluk{0};

  // Each segment is freed here; delete[] on a still-null segment does nothing.
  ~Liste() {
    for (auto& s : segmentler) delete[] s.load();
  }
  // Maps index k to a segment and a slot by offsetting k by 2^8 and taking the top bit: k=0 gives
  // x=256, s=0, i=0; k=255 gives s=0, i=255; k=256 gives x=512, s=1, i=0.
  static void yer(std::int64_t k, int& s, std::int64_t& i) {
    std::uint64_t x = static_cast<std::uint64_t>(k) + (1ULL << ILK);
    s = 63 - std::countl_zero(x) - ILK;
    i = static_cast<std::int64_t>(x - (1ULL << (s + ILK)));
  }
  // The acquire load pairs with the release store in ekle, so every entry below the returned
  // length is visible to the caller.
  std::int64_t boy() const { return uzunluk.load(std::memory_order_acquire); }
  // No bounds check: callers must pass 0 <= k < boy().
  std::int64_t al(std::int64_t k) const {
    int s;
    std::int64_t i;
    yer(k, s, i);
    return segmentler[s].load(std::memory_order_acquire)[i].load(std::memory_order_relaxed);
  }
  // Single writer only: the length is read relaxed because nothing else changes it while
  // appending; a segment is allocated lazily when k first reaches it.
  void ekle(std::int64_t v) {
    std::int64_t k = uzunluk.load(std::memory_order_relaxed);
    int s;
    std::int64_t i;
    yer(k, s, i);
    auto* seg = segmentler[s].load(std::memory_order_relaxed);
    if (!seg) {
      seg = new std::atomic<std::int64_t>[static_cast<size_t>(1ULL << (s + ILK))];
      segmentler[s].store(seg, std::memory_order_release);
    }
    seg[i].store(v, std::memory_order_relaxed);
    // The length is raised only after the value is stored, so a reader never sees a length that
    // covers an unwritten slot.
    uzunluk.store(k + 1, std::memory_order_release);
  }
  // Truncates by lowering the length alone; segments stay allocated and their slots are
  // overwritten by later appends.
  void kes(std::int64_t n) { uzunluk.store(n, std::memory_order_release); }
  // Expects at least one entry.
  std::int64_t son() const { return al(boy() - 1); }
  // Takes the length once, so entries appended during the copy are left out.
  std::vector<std::int64_t> kopya() const {
    std::int64_t n = boy();
    std::vector<std::int64_t> v(static_cast<size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) v[static_cast<size_t>(k)] = al(k);
    return v;
  }
};

// Holds the read handle behind a shared_ptr, so a reader that took a copy keeps the file open even
// after kapat drops the index's own pointer.
struct Dizin::Dosya {
  explicit Dosya(const std::filesystem::path& yol) : f(yol) {}
  Tanitici f;
};

// kayitlar are views into veri, valid only while this Blok lives; this is why KayitDilimi keeps
// the blocks whose views it holds.
struct Dizin::Blok {
  std::string veri;
  std::vector<std::string_view> kayitlar;
};

// ---------------------------------------------------------------------------------------------
// Samples and delimiter detection

std::vector<std::string> ornekler(const std::filesystem::path& yol, std::int64_t boyut) {
  // Always samples the head (up to ORNEK bytes); files larger than 3*ORNEK add windows of ORNEK/4
  // bytes at the middle and at the end, each trimmed to the lines it holds whole.
  Tanitici f(yol);
  std::vector<std::string> parcalar;
  parcalar.push_back(oku_aralik(f, 0, std::min(ORNEK, boyut)));
  if (boyut > 3 * ORNEK) {
    const std::int64_t pencere = ORNEK / 4;
    for (std::int64_t konum : {boyut / 2, boyut - pencere}) {
      std::string s = oku_aralik(f, konum, pencere);
      size_t ilk = s.find('\n');
      size_t son = s.rfind('\n');
      // Keeps the bytes from after the first LF through the last LF: the window "ab\ncd\nef" gives
      // "cd\n". A window with fewer than two LFs is dropped.
      if (ilk != std::string::npos && son > ilk) parcalar.push_back(s.substr(ilk + 1, son - ilk));
    }
  }
  return parcalar;
}

char ayrac_bul(std::string_view govde, std::string_view kodlama) {
  // A long body is cut back to its last LF inside the first AYRAC_ORNEK bytes, so no candidate
  // sees a partial record.
  if (static_cast<std::int64_t>(govde.size()) > AYRAC_ORNEK) {
    size_t k = govde.substr(0, static_cast<size_t>(AYRAC_ORNEK)).rfind('\n');
    if (k != std::string_view::npos) govde = govde.substr(0, k + 1);
  }
  char en_iyi = ',';
  // Starts below any real share, so the first candidate whose mode is at least 2 always wins over
  // the ',' default.
  double en_pay = -1.0;
  std::int64_t en_mod = 0;
  for (char aday : ADAYLAR) {
    auto kayitlar = kayitlara_bol(govde, aday);
    // At most 200 records per candidate are decoded.
    if (kayitlar.size() > 200) kayitlar.resize(200);
    if (kayitlar.empty()) continue;
    auto satirlar = coz(kayitlar, kodlama, aday);
    std::map<std::int64_t, std::int64_t> sayim;  // field count -> rows; ascending, so ties go to the smallest
    for (const auto& s : satirlar) ++sayim[static_cast<std::int64_t>(s.size())];
    std::int64_t mod = 0, adet = 0;
    for (auto [alan, n] : sayim) {
      if (n > adet) {
        mod = alan;
        adet = n;
      }
    }
    // A mode under 2 fields means the candidate split no row, so it is skipped.
    if (mod < 2) continue;
    double pay = static_cast<double>(adet) / static_cast<double>(satirlar.size());
    // A higher share wins; an equal share goes to the larger field count; a full tie keeps the
    // earlier candidate in ADAYLAR. For example, 9 of 10 rows with 3 fields gives pay 0.9.
    if (pay > en_pay || (pay == en_pay && mod > en_mod)) {
      en_iyi = aday;
      en_pay = pay;
      en_mod = mod;
    }
  }
  return en_iyi;
}

// ---------------------------------------------------------------------------------------------
// Construction

Dizin::Dizin(const std::filesystem::path& yol, std::int64_t blok, std::optional<std::string> kodlama,
             std::optional<char> ayrac)
    : yol_(yol),
      blok_(blok),
      ofset_(std::make_unique<Liste>()),
      ilk_(std::make_unique<Liste>()),
      bos_(std::make_unique<Liste>()) {
  // A block size of at least one byte is required, or the pass could never advance.
  if (blok < 1) throw std::invalid_argument("blok en az 1 bayt");
  // An empty explicit encoding counts as not given, both here and at the override below.
  if (kodlama && !kodlama->empty() && !bilinen_kodlama(*kodlama)) throw std::invalid_argument("bilinmeyen kodlama");
  auto u8 = yol_.u8string();
  yol_metin_.assign(u8.begin(), u8.end());
  // The status saved here is what degismedi compares against later.
  durum_ = dosya_durumu(yol_);
  boyut_ = durum_.boyut;
  std::vector<std::string> parcalar = ornekler(yol_, boyut_);
  const std::string& bas = parcalar[0];
  // Encoding and BOM length are judged from all samples; the delimiter is judged from the head
  // alone.
  KodlamaSonucu k = kodlama_bul(parcalar);
  kodlama_ = k.kodlama;
  bom_ = k.bom;
  if (kodlama && !kodlama->empty()) kodlama_ = *kodlama;
  // The body skips the BOM and is trimmed to its last LF, so the delimiter search sees only whole
  // records.
  std::string_view govde = std::string_view(bas).substr(std::min<size_t>(static_cast<size_t>(bom_), bas.size()));
  size_t son_lf = govde.rfind('\n');
  if (son_lf != std::string_view::npos) govde = govde.substr(0, son_lf + 1);
  ayrac_ = ayrac ? *ayrac : ayrac_bul(govde, kodlama_);
  // Seeds the table with block 0, starting after the BOM at record 0; olustur truncates back to
  // exactly these first entries.
  ofset_->ekle(bom_);
  ilk_->ekle(0);
  // The shared handle is opened last, once every check has passed.
  f_ = std::make_shared<Dosya>(yol_);
}

Dizin::~Dizin() = default;

// Throws KaynakDegisti if the file can no longer be statted or if its status differs in any way
// from the one taken at construction.
void Dizin::degismedi() const {
  const auto simdi = platform::dosya_durumu(yol_);
  if (!simdi || !(*simdi == durum_)) throw KaynakDegisti();
}

// ---------------------------------------------------------------------------------------------
// Block table

std::int64_t Dizin::bilinen() const {
  // Takes the lock because olustur trims the table and publishes the total under the same lock.
  // While the pass runs (kayit_ < 0), this returns the number of records in the blocks cut so far.
  std::lock_guard<std::mutex> k(kilit_);
  std::int64_t n = kayit_.load(std::memory_order_acquire);
  return n >= 0 ? n : ilk_->son();
}

// Empty until a pass has finished.
std::optional<std::int64_t> Dizin::kayit() const {
  std::int64_t n = kayit_.load(std::memory_order_acquire);
  if (n < 0) return std::nullopt;
  return n;
}

// Counts the blocks cut so far, including the one the pass is still filling.
std::int64_t Dizin::blok_sayisi() const { return ilk_->boy(); }
std::int64_t Dizin::ofset_sayisi() const { return ofset_->boy(); }

std::int64_t Dizin::ofset(std::int64_t k) const {
  if (k < 0 || k >= ofset_->boy()) throw std::out_of_range("blok disi");
  return ofset_->al(k);
}

std::int64_t Dizin::ilk(std::int64_t k) const {
  if (k < 0 || k >= ilk_->boy()) throw std::out_of_range("blok disi");
  return ilk_->al(k);
}

std::vector<std::int64_t> Dizin::ofsetler() const { return ofset_->kopya(); }
std::vector<std::int64_t> Dizin::ilkler() const { return ilk_->kopya(); }
std::vector<std::int64_t> Dizin::bos_kayitlar() const { return bos_->kopya(); }
std::int64_t Dizin::bos_kayit_sayisi() const { return bos_->boy(); }

// Example: with ilk {0, 100, 250}, record 100 maps to block 1 and record 99 to block 0; any record
// past 250 maps to the last block. The clamp to 0 covers negative input.
std::int64_t Dizin::blok_bul(std::int64_t kayit_no) const {
  // First entry of ilk greater than kayit_no, minus one.
  std::int64_t alt = 0, ust = ilk_->boy();
  while (alt < ust) {
    std::int64_t orta = alt + (ust - alt) / 2;
    if (ilk_->al(orta) <= kayit_no) {
      alt = orta + 1;
    } else {
      ust = orta;
    }
  }
  return std::max<std::int64_t>(alt - 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Indexing pass

void Dizin::ek_bilgi(std::string_view veri, std::int64_t son, std::int64_t biten, std::int64_t ilk_no, bool sondaki,
                     const Ipucu* ipucu) {
  // The range holds only the first son bytes: the records that end in this chunk, biten of them,
  // numbered from ilk_no.
  std::string_view aralik = veri.substr(0, static_cast<size_t>(son));
  // The invalid-UTF-8 flag is sticky: once it is set, later chunks are not checked.
  if (kodlama_ == "utf-8" && !utf8_gecersiz_.load(std::memory_order_relaxed) && !utf8_gecerli(aralik)) {
    utf8_gecersiz_.store(true, std::memory_order_release);
  }
  // More LFs than ending records means some record spans lines. In the final chunk, whose last
  // record may lack its LF, equal counts together with any quote byte also set the flag.
  if (!cok_satirli_.load(std::memory_order_relaxed)) {
    std::int64_t lf = ipucu ? ipucu->lf : ic::lf_say(aralik);
    bool tirnakli = sondaki && std::memchr(veri.data(), '"', veri.size()) != nullptr;
    if (lf > biten || (sondaki && lf >= biten && tirnakli)) cok_satirli_.store(true, std::memory_order_release);
  }
  // Blank records: a split only where a blank-line pattern shows. A final record that is a
  // lone CR (no line end after it) is blank too.
  bool desen = aralik.substr(0, 1) == "\n" || aralik.substr(0, 2) == "\r\n";
  // When the parity scan's boundary was used, its blank flag stands in for a search over the
  // bytes.
  if (!desen && ipucu) {
    desen = ipucu->bos_deseni;
  } else if (!desen) {
    desen = aralik.find("\n\n") != std::string_view::npos || aralik.find("\n\r\n") != std::string_view::npos ||
            (sondaki && (aralik == "\r" || (aralik.size() >= 2 && aralik.substr(aralik.size() - 2) == "\n\r")));
  }
  // The range is split again only when a blank pattern showed; each empty or lone-CR record is
  // stored by its absolute number, e.g. ilk_no 500 with i=3 stores 503.
  if (desen) {
    auto kayitlar = kayitlara_bol(aralik, ayrac_);
    for (size_t i = 0; i < kayitlar.size(); ++i) {
      if (kayitlar[i].empty() || kayitlar[i] == "\r") bos_->ekle(ilk_no + static_cast<std::int64_t>(i));
    }
  }
}

// Resets every table to its seed and marks the pass as running (kayit_ = -1); it returns false as
// soon as iptal asks for a stop.
bool Dizin::olustur(const iptal::Ilerleme& ilerleme, const iptal::Iptal& iptal) {
  ofset_->kes(1);
  ilk_->kes(1);
  bos_->kes(0);
  kayit_.store(-1, std::memory_order_release);
  cok_satirli_.store(false, std::memory_order_release);
  utf8_gecersiz_.store(false, std::memory_order_release);

  // Uses its own handle, separate from f_, so readers keep using f_ while the pass runs.
  Tanitici f(yol_);
  std::int64_t sayi = 0;      // records counted so far
  std::int64_t konum = bom_;  // file position of the carry's first byte
  std::int64_t okunan = bom_;
  // The buffer starts at one block (capped by the file size) plus 64 bytes of slack.
  std::vector<char> tampon(static_cast<size_t>(std::min<std::int64_t>(blok_, boyut_) + 64));
  std::int64_t tasima = 0;  // bytes carried at the front of tampon
  // Parity scan state of the carry when it holds no record end, so it is not scanned again.
  ic::TaramaDurumu durum;
  ic::Tarama tarama;
  // taranan counts the bytes of veri already scanned, so each read scans only its new bytes.
  std::int64_t taranan = 0;

  while (okunan < boyut_) {
    if (iptal && iptal()) return false;
    std::int64_t istek = std::min(blok_, boyut_ - okunan);
    // Growth is at least twofold, so a carry that keeps growing costs amortized linear copying.
    if (static_cast<std::int64_t>(tampon.size()) < tasima + istek) {
      tampon.resize(
          static_cast<size_t>(std::max<std::int64_t>(tasima + istek, 2 * static_cast<std::int64_t>(tampon.size()))));
    }
    // Reads at the absolute position okunan into the space right after the carry.
    std::int64_t r = f.oku(tampon.data() + tasima, istek, okunan);
    if (r == 0) throw KaynakDegisti();  // shorter than measured
    okunan += r;
    std::string_view veri(tampon.data(), static_cast<size_t>(tasima + r));
    ic::tara(veri.substr(static_cast<size_t>(taranan)), taranan, ayrac_, durum, tarama);
    taranan = static_cast<std::int64_t>(veri.size());

    Sinir s;
    bool parite_dogru = false, kesin_bakildi = false;
    if (tarama.dis_lf > 0) {
      // rfc_karar decides whether the scan's parity-based boundary can be taken as is; if not,
      // kesin_sinirlar recomputes the boundaries over the whole buffer.
      if (ic::rfc_karar(veri, tarama.son, ayrac_, tarama.tirnak_son, tarama.ilk_ihlal)) {
        s = {tarama.dis_lf, tarama.son};
        parite_dogru = true;
      } else {
        s = kesin_sinirlar(veri, ayrac_);
        kesin_bakildi = true;
      }
    }
    // When no record ends and the carry exceeds AZAMI_TASIMA, the exact check runs once (unless
    // already done), then a forced cut counted as one record.
    if (s.biten == 0 && static_cast<std::int64_t>(veri.size()) > AZAMI_TASIMA) {
      if (!kesin_bakildi) s = kesin_sinirlar(veri, ayrac_);
      if (s.biten == 0) {
        // Cut by force, never inside a UTF-8 character.
        std::int64_t n = static_cast<std::int64_t>(veri.size());
        s = {1, kodlama_ == "utf-8" ? ic::karakter_siniri(veri, n) : n};
      }
    }
    if (s.biten > 0) {
      // The hint is passed only when the parity boundary was used, and its blank flag holds only
      // if the first blank lies before the cut.
      Ipucu ipucu{tarama.lf_son, tarama.ilk_bos >= 0 && tarama.ilk_bos < s.son};
      ek_bilgi(veri, s.son, s.biten, sayi, false, parite_dogru ? &ipucu : nullptr);
      sayi += s.biten;
      konum += s.son;
      // The offset is appended before the first record number, so a reader that sees ilk_ of
      // length L can always read ofset_ at L-1.
      ofset_->ekle(konum);
      ilk_->ekle(sayi);
      tasima = static_cast<std::int64_t>(veri.size()) - s.son;
      // The unfinished tail moves to the front of the buffer; the scan state resets because the
      // tail starts a fresh record.
      std::memmove(tampon.data(), tampon.data() + s.son, static_cast<size_t>(tasima));
      durum = {};
      tarama = {};
      taranan = 0;
    } else {
      // With no cut, the whole buffer is carried and taranan is kept, so the next scan resumes
      // where this one stopped.
      tasima = static_cast<std::int64_t>(veri.size());
    }
    if (ilerleme) ilerleme(okunan, boyut_);
  }
  f.kapat();
  // The file is checked for changes after all of it has been read.
  degismedi();

  // Leftover bytes are the last records; they get no table entry, because the last block runs to
  // boyut_ in blok_oku.
  if (tasima > 0) {
    std::string_view veri(tampon.data(), static_cast<size_t>(tasima));
    std::int64_t n = kalan_kayit_sayisi(veri, ayrac_);
    ek_bilgi(veri, tasima, n, sayi, true);
    sayi += n;
  }
  std::lock_guard<std::mutex> k(kilit_);
  // If the file ended exactly at a cut, the last entry starts at end of file with no records and
  // is dropped. For example, ilk {0, 100, 250} becomes {0, 100}, and block 1 then runs to boyut_.
  if (tasima == 0 && ilk_->boy() > 1) {
    ilk_->kes(ilk_->boy() - 1);
    ofset_->kes(ofset_->boy() - 1);
  }
  kayit_.store(sayi, std::memory_order_release);
  // The cache and its order list are emptied, so no block read before this point is served
  // afterwards.
  onbellek_.clear();
  sira_.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Record access

std::vector<Satir> Dizin::ilk_kayitlar(std::int64_t n) const {
  if (n < 0) throw std::invalid_argument("negatif kayit no ya da sayi");
  // Bounded by the size at construction so a small file costs a small buffer; a file that grew
  // since is read no further than the pass reads it.
  std::string veri = oku_aralik(dosya()->f, bom_, std::min(ORNEK, std::max<std::int64_t>(boyut_ - bom_, 0)));
  // A full sample may end mid-record, so it is cut back to its last LF.
  if (static_cast<std::int64_t>(veri.size()) == ORNEK) {
    size_t son = veri.rfind('\n');
    if (son != std::string::npos) veri.resize(son + 1);
  }
  auto kayitlar = kayitlara_bol(veri, ayrac_);
  if (static_cast<std::int64_t>(kayitlar.size()) > n) kayitlar.resize(static_cast<size_t>(n));
  return coz(kayitlar, kodlama_, ayrac_);
}

// Returns a shared copy under the lock, so the caller keeps the handle even if kapat runs; throws
// EBADF once the index is closed.
std::shared_ptr<Dizin::Dosya> Dizin::dosya() const {
  std::lock_guard<std::mutex> kl(kilit_);
  if (!f_) sistem_hatasi(EBADF, "dizin kapali");
  return f_;
}

// k must be below blok_sayisi(), since the offsets are read without checks. A cached block is
// returned before the closed check, so cached blocks stay readable after kapat.
std::shared_ptr<const Dizin::Blok> Dizin::blok_oku(std::int64_t k) const {
  std::shared_ptr<Dosya> f;
  std::int64_t bas = 0, son = 0;
  bool sakla = false;
  {
    std::lock_guard<std::mutex> kl(kilit_);
    auto it = onbellek_.find(k);
    if (it != onbellek_.end()) return it->second;
    if (!f_) sistem_hatasi(EBADF, "dizin kapali");
    f = f_;
    const std::int64_t uzunluk = ilk_->boy();
    bas = ofset_->al(k);
    son = k + 1 < uzunluk ? ofset_->al(k + 1) : boyut_;
    // A block the pass may still extend (the last one while it runs) is never kept.
    sakla = kayit_.load(std::memory_order_acquire) >= 0 || k + 1 < uzunluk;
  }
  // Read and split outside the lock, so that readers on several threads proceed at once.
  auto b = std::make_shared<Blok>();
  b->veri = oku_aralik(f->f, bas, son - bas);
  b->kayitlar = kayitlara_bol(b->veri, ayrac_);
  if (!sakla) return b;
  std::lock_guard<std::mutex> kl(kilit_);
  // try_emplace keeps whichever copy was stored first.
  auto [it, yeni] = onbellek_.try_emplace(k, b);
  if (!yeni) return it->second;  // another reader kept it meanwhile
  sira_.push_back(k);
  // First-in-first-out eviction: the 33rd stored block pushes out the earliest stored key,
  // whatever was read since.
  if (sira_.size() > 32) {
    onbellek_.erase(sira_.front());
    sira_.erase(sira_.begin());
  }
  return b;
}

// Copies records into owned strings, never past the records known at entry.
std::vector<std::string> Dizin::kayitlar(std::int64_t bas, std::int64_t n) const {
  if (bas < 0 || n < 0) throw std::invalid_argument("negatif kayit no ya da sayi");
  std::vector<std::string> sonuc;
  std::int64_t sinir = bilinen();
  if (n > 0 && bas < sinir) sonuc.reserve(static_cast<size_t>(std::min(n, sinir - bas)));
  while (n > 0 && bas < sinir) {
    std::int64_t k = blok_bul(bas);
    auto b = blok_oku(k);
    std::int64_t i = bas - ilk_->al(k);
    std::int64_t var = static_cast<std::int64_t>(b->kayitlar.size()) - i;
    std::int64_t al = std::min({n, sinir - bas, var});
    // Stops when the block holds no record at that position, so the loop cannot spin.
    if (al <= 0) break;
    for (std::int64_t j = 0; j < al; ++j) sonuc.emplace_back(b->kayitlar[static_cast<size_t>(i + j)]);
    bas += al;
    n -= al;
  }
  return sonuc;
}

// Appends views instead of copies; tutulan keeps each source block alive while dilim lives. Only a
// block equal to the last kept one is skipped. Returns the number of records appended.
std::int64_t Dizin::kayitlar(std::int64_t bas, std::int64_t n, KayitDilimi& dilim) const {
  if (bas < 0 || n < 0) throw std::invalid_argument("negatif kayit no ya da sayi");
  std::int64_t eklenen = 0;
  const std::int64_t sinir = bilinen();
  while (n > 0 && bas < sinir) {
    const std::int64_t k = blok_bul(bas);
    auto b = blok_oku(k);
    const std::int64_t i = bas - ilk_->al(k);
    const std::int64_t var = static_cast<std::int64_t>(b->kayitlar.size()) - i;
    const std::int64_t al = std::min({n, sinir - bas, var});
    if (al <= 0) break;
    const auto ilk_gorunum = b->kayitlar.begin() + static_cast<std::ptrdiff_t>(i);
    dilim.kayitlar.insert(dilim.kayitlar.end(), ilk_gorunum, ilk_gorunum + static_cast<std::ptrdiff_t>(al));
    if (dilim.tutulan.empty() || dilim.tutulan.back().get() != b.get()) dilim.tutulan.push_back(b);
    bas += al;
    n -= al;
    eklenen += al;
  }
  return eklenen;
}

// Steps e forward while block e+1 starts at or before ust and block e is under DUZ_BLOK bytes;
// blocks k..e-1 are then one contiguous file range. Example: ust=300 and ilk {0, 100, 250, 400}
// give e=2, covering records 0..249.
std::int64_t Dizin::tam_bloklar_sonu(std::int64_t k, std::int64_t ust) const {
  // A block below this size was never cut by force, so unless it is the last block it ends
  // just after the LF of its last record.
  constexpr std::int64_t DUZ_BLOK = AZAMI_TASIMA - 4;
  const std::int64_t uzunluk = ilk_->boy();
  std::int64_t e = k;
  while (e + 1 < uzunluk && ilk_->al(e + 1) <= ust && ofset_->al(e + 1) - ofset_->al(e) < DUZ_BLOK) ++e;
  return e;
}

// When bas opens its block, bloklar gets a run of whole blocks as one file range; if there is no
// run or bloklar returns false, blokta gets the needed records of a single block. Returns the
// count covered.
template <class Bloklar, class Blokta>
std::int64_t Dizin::bayt_kosusu(std::int64_t bas, std::int64_t n, Bloklar&& bloklar, Blokta&& blokta) const {
  if (bas < 0 || n < 0) throw std::invalid_argument("negatif kayit no ya da sayi");
  std::int64_t eklenen = 0;
  const std::int64_t sinir = bilinen();
  while (n > 0 && bas < sinir) {
    const std::int64_t k = blok_bul(bas);
    std::int64_t al = 0;
    if (ilk_->al(k) == bas) {
      const std::int64_t ust = n > sinir - bas ? sinir : bas + n;  // bas + n may overflow
      const std::int64_t e = tam_bloklar_sonu(k, ust);
      // al becomes the count of records in blocks k..e-1.
      if (e > k && bloklar(k, e)) al = ilk_->al(e) - bas;
    }
    if (al == 0) {
      auto b = blok_oku(k);
      const std::int64_t i = bas - ilk_->al(k);
      al = std::min({n, sinir - bas, static_cast<std::int64_t>(b->kayitlar.size()) - i});
      if (al <= 0) break;
      blokta(*b, k, i, al);
    }
    bas += al;
    n -= al;
    eklenen += al;
  }
  return eklenen;
}

std::int64_t Dizin::ham_baytlar(std::int64_t bas, std::int64_t n, std::string& hedef) const {
  return bayt_kosusu(
      bas, n,
      [&](std::int64_t k, std::int64_t e) {
        const std::int64_t bas_ofset = ofset_->al(k), boy = ofset_->al(e) - bas_ofset;
        const std::size_t eski = hedef.size();
        // The target grows before the read and is shrunk back on an exception or a short read, so
        // hedef never keeps partial bytes.
        hedef.resize(eski + static_cast<std::size_t>(boy));
        std::int64_t okunan;
        try {
          okunan = dosya()->f.tam_oku(hedef.data() + eski, boy, bas_ofset);
        } catch (...) {
          hedef.resize(eski);
          throw;
        }
        if (okunan == boy) return true;
        // The file shrank: the block path gives exactly what the records still hold.
        hedef.resize(eski);
        return false;
      },
      [&](const Blok& b, std::int64_t, std::int64_t i, std::int64_t al) {
        // Inside a block the records are separated by exactly one LF each.
        const std::string_view ilk_kayit = b.kayitlar[static_cast<std::size_t>(i)];
        const std::string_view son_kayit = b.kayitlar[static_cast<std::size_t>(i + al - 1)];
        hedef.append(ilk_kayit.data(),
                     static_cast<std::size_t>(son_kayit.data() + son_kayit.size() - ilk_kayit.data()));
        hedef += '\n';
      });
}

// Builds pieces as file ranges (ofset >= 0) and text stored in baytlar (ofset -1); adjacent file
// ranges merge, and so do consecutive text pieces.
std::int64_t Dizin::ham_parcalar(std::int64_t bas, std::int64_t n, std::vector<HamParca>& parcalar,
                                 std::string& baytlar) const {
  const auto dosyadan = [&](std::int64_t ofset, std::int64_t boy) {
    if (!parcalar.empty() && parcalar.back().ofset >= 0 && parcalar.back().ofset + parcalar.back().boy == ofset)
      parcalar.back().boy += boy;
    else
      parcalar.push_back({ofset, boy});
  };
  const auto metinden = [&](std::string_view b) {
    baytlar.append(b);
    if (!parcalar.empty() && parcalar.back().ofset < 0)
      parcalar.back().boy += static_cast<std::int64_t>(b.size());
    else
      parcalar.push_back({-1, static_cast<std::int64_t>(b.size())});
  };
  return bayt_kosusu(
      bas, n,
      [&](std::int64_t k, std::int64_t e) {
        dosyadan(ofset_->al(k), ofset_->al(e) - ofset_->al(k));
        return true;
      },
      [&](const Blok& b, std::int64_t k, std::int64_t i, std::int64_t al) {
        // Inside a block the records are separated by exactly one LF each; the last one taken is
        // followed by its LF in the file unless the block ends without one.
        const char* veri = b.veri.data();
        const std::string_view ilk_kayit = b.kayitlar[static_cast<std::size_t>(i)];
        const std::string_view son_kayit = b.kayitlar[static_cast<std::size_t>(i + al - 1)];
        const auto bas_yeri = static_cast<std::size_t>(ilk_kayit.data() - veri);
        const auto son_yeri = static_cast<std::size_t>(son_kayit.data() + son_kayit.size() - veri);
        const std::int64_t yer = ofset_->al(k) + static_cast<std::int64_t>(bas_yeri);
        // If the LF after the last record is in the block, it is taken from the file; otherwise
        // the records come from the file and a separate "\n" is added as text.
        if (son_yeri < b.veri.size() && b.veri[son_yeri] == '\n') {
          dosyadan(yer, static_cast<std::int64_t>(son_yeri + 1 - bas_yeri));
        } else {
          // Empty records give an empty range, which is skipped.
          if (son_yeri > bas_yeri) dosyadan(yer, static_cast<std::int64_t>(son_yeri - bas_yeri));
          metinden("\n");
        }
      });
}

std::vector<Satir> Dizin::satirlar(std::int64_t bas, std::int64_t n) const {
  KayitDilimi dilim;
  kayitlar(bas, n, dilim);
  // After the read: a change before it or during it shows then.
  degismedi();
  // The views are still valid here because dilim holds their blocks.
  return coz(dilim.kayitlar, kodlama_, ayrac_);
}

// Later calls to dosya and to uncached block reads throw EBADF; readers already holding a copy of
// the handle finish their reads.
void Dizin::kapat() {
  std::lock_guard<std::mutex> k(kilit_);
  f_.reset();
}

bool Dizin::kapali() const {
  std::lock_guard<std::mutex> k(kilit_);
  return !f_;
}

// At most 32, the cache's limit.
std::int64_t Dizin::onbellekteki_blok() const {
  std::lock_guard<std::mutex> k(kilit_);
  return static_cast<std::int64_t>(onbellek_.size());
}

}  // namespace orvantis::dizin
