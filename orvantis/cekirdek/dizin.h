#pragma once
// Record index of one delimited text file: encoding and delimiter detection, record ends under
// the quote rule, the block table that gives random access to any record (also while the
// indexing pass still runs), and the one way raw records become text and fields.
//
// Raw records are bytes in std::string / std::string_view; decoded text is UTF-8 std::string.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvantis/cekirdek/iptal.h"
#include "orvantis/platform/adli_hata.h"
#include "orvantis/platform/platform.h"

namespace orvantis::dizin {

// Default chunk size of the indexing pass.
inline constexpr std::int64_t BLOK = 65'536;
// Bytes of the head sample and of the first-records read.
inline constexpr std::int64_t ORNEK = 1'048'576;
// Carried bytes beyond which the pass searches record ends exactly and then cuts by force.
inline constexpr std::int64_t AZAMI_TASIMA = 67'108'864;
// Quotes from which the placement check works in bulk instead of quote by quote.
inline constexpr std::int64_t TEK_TEK_SINIRI = 256;
// Bytes of text tried for delimiter detection.
inline constexpr std::int64_t AYRAC_ORNEK = 65'536;
// Windows-1254 bytes of the Turkish letters Ğ İ Ş ğ ı ş.
inline constexpr std::array<unsigned char, 6> TR_1254 = {0xD0, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE};
// Candidate delimiters in order of preference; an earlier one wins every tie.
inline constexpr std::array<char, 4> ADAYLAR = {',', ';', '\t', '|'};

// The file starts with a UTF-16 or UTF-32 byte-order mark. what() is "utf-16/32".
class DesteklenmeyenKodlama : public std::runtime_error, public platform::AdliHata {
 public:
  DesteklenmeyenKodlama() : std::runtime_error("utf-16/32") {}
  const char* ad() const noexcept override { return "DesteklenmeyenKodlama"; }
};

// The file changed under the index: it shrank, grew, was rewritten or replaced since the index
// was made. what() is "kaynak_degisti".
class KaynakDegisti : public std::runtime_error, public platform::AdliHata {
 public:
  KaynakDegisti() : std::runtime_error("kaynak_degisti") {}
  const char* ad() const noexcept override { return "KaynakDegisti"; }
};

// Decoded row: the field texts (UTF-8) of one record.
using Satir = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Record boundaries (quote rule). `veri` begins at a record boundary.

// Record ends found in a chunk and the byte position just after the last one; (0, 0) when none.
struct Sinir {
  std::int64_t biten = 0;
  std::int64_t son = 0;
  bool operator==(const Sinir&) const = default;
};

// Record ends of one chunk: parity scan, trusted when the chunk has no quote or its quotes pass
// the placement check, else the exact reader.
Sinir sinirlar(std::string_view veri, char ayrac);
// Record ends by the exact reader of the quote rule alone.
Sinir kesin_sinirlar(std::string_view veri, char ayrac);
// Record ends by quote parity alone (an LF ends a record after an even number of quotes).
Sinir parite(std::string_view veri);
// Placement check of the quotes in veri[0, son): true when parity gives the quote rule's ends.
// Below TEK_TEK_SINIRI quotes it runs quote by quote, otherwise in bulk.
bool rfc_uygun(std::string_view veri, std::int64_t son, char ayrac);
bool rfc_tek_tek(std::string_view veri, std::int64_t son, char ayrac);
bool rfc_toplu(std::string_view veri, std::int64_t son, char ayrac);
// Number of records in the bytes left at the end of the file (a final record without a line
// end, or with a quote that never closes, included).
std::int64_t kalan_kayit_sayisi(std::string_view tasima, char ayrac);

// ---------------------------------------------------------------------------------------------
// Splitting bytes into raw records. The views point into `buf`, which must outlive them.
// Joined with LF they give `buf` back, less its final LF when that LF ends a record.
std::vector<std::string_view> kayitlara_bol(std::string_view buf, char ayrac);

// ---------------------------------------------------------------------------------------------
// Encodings. An encoding name is "utf-8" or "cp1250" .. "cp1258" (lower case).

struct KodlamaSonucu {
  std::string kodlama;   // "utf-8" or "cpNNNN"
  std::int64_t bom = 0;  // 3 for the UTF-8 byte-order mark, else 0
  bool operator==(const KodlamaSonucu&) const = default;
};

// Encoding of a file from its samples (head sample first). Throws DesteklenmeyenKodlama for a
// UTF-16/32 byte-order mark.
KodlamaSonucu kodlama_bul(const std::vector<std::string>& parcalar);

// The system's ANSI code page as an encoding name when it is 1250..1258, else "cp1252".
std::string sistem_ansi();
// "cp1254" when `parca` holds a byte of TR_1254, else sistem_ansi().
std::string tek_bayt_kodlama(std::string_view parca);
bool tr_bayti_var(std::string_view parca);

// Sample state: valid UTF-8 (an incomplete final sequence allowed), and holds at least one
// complete multi-byte sequence.
struct Utf8Durumu {
  bool gecerli = false;
  bool utf8_var = false;
  bool operator==(const Utf8Durumu&) const = default;
};
Utf8Durumu utf8_durumu(std::string_view parca);
// Strict RFC 3629 validity of the whole byte string (no allowance for a cut end).
bool utf8_gecerli(std::string_view veri);

// Text of one raw record (trailing CR kept). Under "utf-8" a record that is not valid UTF-8 is
// decoded whole with tek_bayt_kodlama(record) instead. Never fails for a known encoding name;
// throws std::invalid_argument for an encoding name it does not know.
std::string kayit_metni(std::string_view kayit, std::string_view kodlama);
// As kayit_metni, after removing one trailing CR byte.
std::string metin(std::string_view kayit, std::string_view kodlama);
// Decoded rows, exactly one per raw record, in order.
std::vector<Satir> coz(const std::vector<std::string>& kayitlar, std::string_view kodlama, char ayrac);
std::vector<Satir> coz(const std::vector<std::string_view>& kayitlar, std::string_view kodlama, char ayrac);
// Field split of one decoded record text under the quote rule (CR/LF handling included). With
// `en_az`, the split may stop once it holds that many fields: they, and every field it gives,
// are exactly those of the whole split (which it gives when the record has fewer).
Satir alanlara_bol(std::string_view metin, char ayrac, std::size_t en_az = SIZE_MAX);
// The first `n` fields of a record as views into it (fields past its last one empty) when they
// hold no quote, CR or LF, whatever follows them: a split never looks back, so they are the
// first fields alanlara_bol gives, without a copy. False, with `alanlar` unspecified, when one of
// them holds such a byte (or the delimiter is one). Scans only those fields.
bool ilk_duz_alanlar(std::string_view kayit, char ayrac, std::size_t n, std::string_view* alanlar);

// Decodes bytes with replacement, no fallback: under "utf-8" one U+FFFD per maximal ill-formed
// subpart; under a code page one U+FFFD per undefined byte. (The search's exact path uses it.)
std::string degistirerek_coz(std::string_view veri, std::string_view kodlama);

// Code-page number of an encoding name ("cp1254" -> 1254); none for "utf-8" or an unknown name.
std::optional<int> kod_sayfasi_no(std::string_view kodlama);
// True for "utf-8" and "cp1250".."cp1258".
bool bilinen_kodlama(std::string_view kodlama);

// Decode table of a Windows code page 1250..1258: the character of every byte, U+FFFD where the
// code page leaves the byte undefined. Throws std::invalid_argument for another number.
const std::array<char32_t, 256>& kod_sayfasi_tablosu(int kod_sayfasi);

// Encodes UTF-8 text into `kodlama` ("utf-8" or "cp1250".."cp1258") with our own tables. Every
// character without a byte in the code page (and every ill-formed UTF-8 subpart of the input)
// becomes "?" and is counted in *degistirilen when that is not null (the count is added to).
// Under "utf-8" the text is returned as is, ill-formed subparts becoming U+FFFD (counted).
// Throws std::invalid_argument for an unknown encoding name.
std::string kodla(std::string_view utf8, std::string_view kodlama, std::int64_t* degistirilen = nullptr);
// Decoding and encoding for one code page 1250..1258 (std::invalid_argument for another
// number), appending to `o`; the kernels behind degistirerek_coz and kodla. Decoding: each undefined byte becomes
// U+FFFD. Encoding: each character without a byte becomes "?" and is counted in `degistirilen`; so is each ill-formed
// subpart of the input, unless `kati`, which then returns false and leaves `o` as it was.
void kod_sayfasindan_ekle(std::string_view bayt, int kod_sayfasi, std::string& o);
bool kod_sayfasina_ekle(std::string_view utf8, int kod_sayfasi, std::string& o, std::int64_t& degistirilen,
                        bool kati = false);
// Encoding without replacement: none when any character cannot be encoded.
std::optional<std::string> kodla_kesin(std::string_view utf8, std::string_view kodlama);

// ---------------------------------------------------------------------------------------------
// Samples and delimiter detection.

// Head sample (ORNEK bytes from 0), then the middle and end samples of whole lines when the file
// is larger than 3 * ORNEK. Reads through a read-only descriptor with positioned reads.
std::vector<std::string> ornekler(const std::filesystem::path& yol, std::int64_t boyut);
// The delimiter of a body that begins at a record boundary: one of ADAYLAR (comma by default).
char ayrac_bul(std::string_view govde, std::string_view kodlama);

// ---------------------------------------------------------------------------------------------
// The record index.

// Raw records of a batch as views into block buffers that the batch itself holds, so that a
// batch costs no allocation per record and its views stay valid however the index's block
// cache moves on. Reused from batch to batch: Dizin::kayitlar appends, temizle() empties (the
// storage is kept). The views live until temizle() or the destruction of the batch.
struct KayitDilimi {
  std::vector<std::string_view> kayitlar;            // each without its line feed, as Dizin::kayitlar gives it
  std::vector<std::shared_ptr<const void>> tutulan;  // the block buffers the views point into
  void temizle() {
    kayitlar.clear();
    tutulan.clear();
  }
};

// A piece of a byte copy (Dizin::ham_parcalar).
struct HamParca {
  std::int64_t ofset;  // where in the file, or -1 for bytes handed beside the pieces
  std::int64_t boy;
  friend bool operator==(const HamParca&, const HamParca&) = default;
};

//
// Block table: block k begins at byte ofset(k) with record ilk(k); every block but the last ends
// where the next begins; the last runs to boyut(). ofset(0) == bom(), ilk(0) == 0, both strictly
// increasing. The pass only appends (the ofset entry before the ilk entry) into storage whose
// elements never move; lengths are published with release and read with acquire, so readers
// bounded by blok_sayisi() or bilinen() never meet a missing entry. The one removal at the end of
// the pass (an empty final block), setting kayit and emptying the cache happen under kilit() as
// one step, and bilinen() is read under the same lock.
class Dizin {
 public:
  // Reads samples, detects encoding (a non-empty `kodlama` replaces it; the byte-order mark
  // stays as detected) and delimiter (a given `ayrac` skips detection), then opens the index's
  // own read handle. Throws std::system_error (errno kept) when the file cannot be measured,
  // opened or read, DesteklenmeyenKodlama for UTF-16/32, std::invalid_argument for an unknown
  // forced encoding or a `blok` below 1.
  explicit Dizin(const std::filesystem::path& yol, std::int64_t blok = BLOK,
                 std::optional<std::string> kodlama = std::nullopt, std::optional<char> ayrac = std::nullopt);
  ~Dizin();
  Dizin(const Dizin&) = delete;
  Dizin& operator=(const Dizin&) = delete;

  const std::string& yol() const { return yol_metin_; }  // path as UTF-8 text
  const std::filesystem::path& yol_yolu() const { return yol_; }
  std::int64_t blok() const { return blok_; }
  std::int64_t boyut() const { return boyut_; }
  const std::string& kodlama() const { return kodlama_; }
  std::int64_t bom() const { return bom_; }
  char ayrac() const { return ayrac_; }

  // The indexing pass; true when the whole file was indexed, false when cancelled. `iptal` is
  // asked before every chunk; `ilerleme` is told after every chunk the bytes consumed (byte-order
  // mark counted) of boyut(). A read error
  // ends it with std::system_error, a file that changed since construction (shorter than
  // measured, or its size, time or identity different at the end) with KaynakDegisti. Must not
  // run on two threads at once.
  bool olustur(const iptal::Ilerleme& ilerleme = {}, const iptal::Iptal& iptal = {});

  // Throws KaynakDegisti when the file at yol() is no longer the one measured at construction
  // (size, modification time, device and file number), or is gone. The one test of the source
  // that every job reading it makes: before its reads and again after them, so that a file that
  // changed before or while the job ran fails the job instead of giving it other bytes than the
  // index describes. It costs one query of the file's attributes (stat; on Windows a handle
  // opened without access and asked), never a read. A file renamed or deleted counts as changed:
  // the index's own handle could go on reading it, but the program names the file by its path,
  // and a copy by path would read another one. A short read tells a job earlier.
  void degismedi() const;

  // Records readable now: kayit when set, else the last entry of ilk. Taken under kilit().
  std::int64_t bilinen() const;
  // Record count once a pass has completed.
  std::optional<std::int64_t> kayit() const;
  bool cok_satirli() const { return cok_satirli_.load(std::memory_order_acquire); }
  bool utf8_gecersiz() const { return utf8_gecersiz_.load(std::memory_order_acquire); }

  // Block table, readable without the lock under the publication rules above.
  std::int64_t blok_sayisi() const;            // published length of ilk
  std::int64_t ofset_sayisi() const;           // published length of ofset (may be one more than ilk)
  std::int64_t ofset(std::int64_t k) const;    // k < ofset_sayisi(), else std::out_of_range
  std::int64_t ilk(std::int64_t k) const;      // k < blok_sayisi(), else std::out_of_range
  std::vector<std::int64_t> ofsetler() const;  // copies of the published lists
  std::vector<std::int64_t> ilkler() const;
  // Block holding record `kayit_no` (binary search over the published ilk); 0 for record 0.
  std::int64_t blok_bul(std::int64_t kayit_no) const;

  // Blank records (raw record empty or a lone CR), ascending; published before the ilk entry of
  // their block.
  std::vector<std::int64_t> bos_kayitlar() const;
  std::int64_t bos_kayit_sayisi() const;

  // First n records (decoded) from the first ORNEK bytes after the mark, without the pass.
  std::vector<Satir> ilk_kayitlar(std::int64_t n = 100) const;
  // Raw records bas .. bas+n-1, cut at bilinen() taken once at the start. std::invalid_argument
  // "negatif kayit no ya da sayi" for a negative argument; std::system_error for a read error
  // or a closed index (errno EBADF) when a block is not cached.
  std::vector<std::string> kayitlar(std::int64_t bas, std::int64_t n) const;
  // The same records as views appended to `dilim` (see KayitDilimi); returns how many were
  // appended. Same bounds, cut and errors as the call above.
  std::int64_t kayitlar(std::int64_t bas, std::int64_t n, KayitDilimi& dilim) const;
  // The bytes a byte copy of records bas .. bas+n-1 writes, appended to `hedef`: each record
  // followed by one LF, exactly the records of kayitlar(bas, n) joined that way. In file order
  // records lie adjacent in the file, so the blocks the range covers whole are read straight
  // into `hedef` without splitting them (one positioned read); only the blocks
  // at its ends, a final block and a block cut by force go through the block cache. Returns the
  // number of records appended (fewer than n past bilinen() or when the file shrank). Same
  // errors as kayitlar.
  std::int64_t ham_baytlar(std::int64_t bas, std::int64_t n, std::string& hedef) const;
  // The same bytes described rather than read, appended to `parcalar` in order: a piece with an
  // `ofset` of 0 or more is `boy` bytes of the file from there, one with -1 the next `boy` bytes
  // of `baytlar` (an added LF after a record the file does not end with one, a block cut by
  // force). Adjacent pieces of the file are joined. Only the blocks at the range's ends are read
  // (through the block cache), to find where its records begin and end; that the file still
  // holds the pieces is for whoever copies them to learn. Returns the number of records
  // described; same bounds, cut and errors as kayitlar.
  std::int64_t ham_parcalar(std::int64_t bas, std::int64_t n, std::vector<HamParca>& parcalar,
                            std::string& baytlar) const;
  // kayitlar decoded by coz with kodlama() and ayrac(): the page that the table shows. Tests the
  // file once the records are read (degismedi): KaynakDegisti rather than rows of another file.
  std::vector<Satir> satirlar(std::int64_t bas, std::int64_t n) const;

  // Closes the index's own read handle (a read already under way finishes on it first); twice is
  // harmless. Table and attributes stay readable.
  void kapat();
  bool kapali() const;

  // The index's lock: guards the read handle's ownership and the cache, the end of the pass and
  // bilinen(). Reads of the file run outside it: a reader takes a share of the handle under it.
  // A search takes it for its short reads of the block table. Never held across a callback.
  std::mutex& kilit() const { return kilit_; }

  // Number of blocks in the cache (for tests).
  std::int64_t onbellekteki_blok() const;

 private:
  struct Liste;  // append-only segmented list of int64 (defined in dizin.cpp)
  struct Dosya;  // read handle

  struct Blok;  // one block's bytes and the views of its raw records
  std::shared_ptr<const Blok> blok_oku(std::int64_t k) const;
  // With block k starting at a range's first record: the first block from k on that does not lie
  // whole inside the range of records ending before `ust`, or is the last, or may have been cut
  // by force (k itself when no block lies whole inside). The blocks before it hold exactly the
  // file's bytes of their records, LFs included.
  std::int64_t tam_bloklar_sonu(std::int64_t k, std::int64_t ust) const;
  // The byte copy's walk over records bas .. bas+n-1 (cut at bilinen(), errors as kayitlar), in
  // runs: `bloklar(k, e)` is offered the records of the whole blocks k .. e-1 (see
  // tam_bloklar_sonu) and takes them by returning true, or leaves them to go block by block;
  // `blokta(b, k, i, al)` gets `al` records of block k from its i-th. Returns the records walked.
  template <class Bloklar, class Blokta>
  std::int64_t bayt_kosusu(std::int64_t bas, std::int64_t n, Bloklar&& bloklar, Blokta&& blokta) const;
  // A share of the read handle; std::system_error (EBADF) once closed.
  std::shared_ptr<Dosya> dosya() const;
  // What the pass's parity scan already knows of a block: its LF count and whether a blank-line
  // pattern lies in it.
  struct Ipucu {
    std::int64_t lf;
    bool bos_deseni;
  };
  void ek_bilgi(std::string_view veri, std::int64_t son, std::int64_t biten, std::int64_t ilk_no, bool sondaki,
                const Ipucu* ipucu = nullptr);

  std::filesystem::path yol_;
  std::string yol_metin_;
  std::int64_t blok_ = BLOK;
  std::int64_t boyut_ = 0;
  platform::DosyaDurumu durum_;  // the file as measured at construction
  std::string kodlama_;
  std::int64_t bom_ = 0;
  char ayrac_ = ',';

  std::unique_ptr<Liste> ofset_;
  std::unique_ptr<Liste> ilk_;
  std::unique_ptr<Liste> bos_;
  std::atomic<std::int64_t> kayit_{-1};
  std::atomic<bool> cok_satirli_{false};
  std::atomic<bool> utf8_gecersiz_{false};

  mutable std::mutex kilit_;
  std::shared_ptr<Dosya> f_;                                        // guarded by kilit_
  mutable std::map<std::int64_t, std::shared_ptr<Blok>> onbellek_;  // guarded by kilit_
  mutable std::vector<std::int64_t> sira_;                          // guarded by kilit_
};

// ---------------------------------------------------------------------------------------------
// Scan kernels shared by the indexing pass and the tests. Not for other modules.
namespace ic {

// States of the quote rule read byte by byte, shared by the exact record-end reader and the
// field splitter:
//   KAYIT_BASI       at the start of a record (nothing of it read yet)
//   ALAN_BASI        just after a delimiter: a quote here opens a quoted field
//   TIRNAKSIZ        inside an unquoted field: a quote is text
//   TIRNAKLI         inside a quoted field: delimiters, CR and LF are text
//   TIRNAKTA_TIRNAK  a quote inside a quoted field: a second quote is one quote of text,
//                    anything else closes the quotes and the field goes on unquoted
enum class TirnakDurumu : unsigned char { KAYIT_BASI, ALAN_BASI, TIRNAKSIZ, TIRNAKLI, TIRNAKTA_TIRNAK };

// Kernel variants of the scans and of UTF-8 validation: the processor's choice is the fastest it
// runs; tests force each one in turn, so every variant is tested on any machine that runs it.
enum class Cekirdek { genel, popcnt, avx2 };
// The variant in force: the forced one, else the processor's choice.
Cekirdek cekirdek() noexcept;
// True when this build and processor can run `c`.
bool cekirdek_var(Cekirdek c) noexcept;
// Forces a variant (none: back to the processor's choice). False, and nothing changes, when the
// processor cannot run it. For tests; not while a scan runs on another thread.
bool cekirdegi_zorla(std::optional<Cekirdek> c) noexcept;

// State of a parity scan at the end of the bytes scanned so far, so that a carry that found no
// record end is never scanned again.
struct TaramaDurumu {
  bool icerde = false;         // an odd number of quotes seen
  bool lf = false;             // the last byte was LF
  bool lf_cr = false;          // the last two bytes were LF CR
  bool sol_uygun = true;       // the last byte may stand left of an opening quote (or nothing yet)
  std::int64_t bekleyen = -1;  // a closing quote at the last byte, judged by the next byte
};
// Results of a parity scan, accumulated over successive calls; positions count from the start
// of the first call's bytes.
struct Tarama {
  std::int64_t dis_lf = 0;      // LFs after an even number of quotes (record ends by parity)
  std::int64_t son = 0;         // position just after the last of them (0: none)
  std::int64_t tirnak = 0;      // quote bytes seen
  std::int64_t ic_lf = 0;       // LFs after an odd number of quotes
  std::int64_t tirnak_son = 0;  // quote bytes before `son`
  std::int64_t lf_son = 0;      // LF bytes before `son`
  std::int64_t ilk_bos = -1;    // position of the first LF that ends LF LF or LF CR LF
  std::int64_t ilk_ihlal = -1;  // position of the first quote the per-quote placement check rejects
};
// Scans `parca`, which continues the bytes already scanned (its first byte has position `konum`):
// quote parity, record ends by parity, blank-line patterns and the per-quote placement check.
void tara(std::string_view parca, std::int64_t konum, char ayrac, TaramaDurumu& durum, Tarama& sonuc);
// Placement check of veri[0, son) (son just after an LF outside quotes) from what the scan found:
// the quotes before son and the first quote the per-quote check rejects.
bool rfc_karar(std::string_view veri, std::int64_t son, char ayrac, std::int64_t tirnak, std::int64_t ilk_ihlal);
// Record ends of the exact reader over the complete lines of `veri`: positions just after them.
std::vector<std::int64_t> kesin_sonlar(std::string_view veri, char ayrac);
// Number of LF bytes.
std::int64_t lf_say(std::string_view veri);
// End of a block cut by force: `n`, moved back before a UTF-8 sequence that the cut would split.
std::int64_t karakter_siniri(std::string_view veri, std::int64_t n);

}  // namespace ic

}  // namespace orvantis::dizin
