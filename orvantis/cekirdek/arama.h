#pragma once
// Whole-file cell search over a record index, forwards or backwards from a cell, case-sensitive
// or with Turkish folding, also while the index is still being built. Blocks and records are
// first tested as raw bytes against needles (for a case-insensitive search: against byte
// skeletons in which the cases of a letter fall together); only candidates are decoded.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/iptal.h"

namespace orvantis::arama {

// Starting columns: before the first column of a record, and after its last one.
inline constexpr std::int64_t SUTUN_BASI = -1;
inline constexpr std::int64_t SUTUN_SONU = 1'073'741'824;

// Search folding: İ, I and ı become i, then full Unicode lower case (root locale, final sigma).
std::string katla(std::string_view metin);

// Skeleton table of an encoding ("utf-8" or a Windows code page): entry b is what byte b becomes.
// Built once per encoding per process; safe to call from any thread.
const std::array<unsigned char, 256>& tablo(std::string_view kodlama);

// Skeleton of raw bytes: under "utf-8" İ (C4 B0) and ı (C4 B1) become "i" first, then every byte
// goes through the table. Only for finding candidates: lengths and positions are not kept.
std::string iskelet(std::string_view veri, std::string_view kodlama);

// True when every character of `ifade` keeps one skeleton over its one-character forms (itself,
// upper case, lower case, folded) in `kodlama`, all of them encodable there.
bool iskelet_guvenli(std::string_view ifade, std::string_view kodlama);

// A matching cell: record number (0 = the file's first record, header included) and column.
struct Konum {
  std::int64_t kayit = 0;
  std::int64_t sutun = 0;
  bool operator==(const Konum&) const = default;
};

// A set of record numbers 0 .. n-1, one bit each: the records a filtered or sorted view holds,
// for a walk that reports no other record and reads no block that holds none of them.
class KayitKumesi {
 public:
  explicit KayitKumesi(std::int64_t n = 0);
  // Numbers outside 0 .. n-1 are left out.
  void ekle(std::int64_t kayit);
  bool icerir(std::int64_t kayit) const;
  // Whether a member lies in [bas, son).
  bool var(std::int64_t bas, std::int64_t son) const;

 private:
  std::int64_t n_;
  std::vector<std::uint64_t> bitler_;
};

// A byte string looked for in raw bytes of one encoding (a skeleton when case is ignored).
struct Igne {
  std::string kodlama;
  std::string baytlar;
  bool operator==(const Igne&) const = default;
};

// For the module's own sources.
namespace ic {
// iskelet(veri, kodlama) into `o`, reusing its storage.
void iskelet_yaz(std::string_view veri, std::string_view kodlama, std::string& o);
// The exact path's view of raw bytes: katla of the bytes decoded in `kodlama` with replacement.
void katli_coz(std::string_view parca, std::string_view kodlama, std::string& o);
// Necessary conditions for katla(degistirerek_coz(bytes, kodlama)) to contain the folded text
// `katli`: for a few of its characters, the byte strings (in `kodlama`) of every character that
// folds to it; the bytes must hold one string of each list. An empty list: never possible.
std::vector<std::vector<std::string>> kesin_sartlar(std::string_view katli, std::string_view kodlama);
}  // namespace ic

// One search text over one index, read-only after construction; `ara` may run any number of
// times, on any thread, and opens a file handle of its own each time (never the index's).
class Arama {
 public:
  // Throws std::invalid_argument("bos arama") for an empty text.
  Arama(std::shared_ptr<const dizin::Dizin> d, std::string ifade, bool duyarli = false);

  // The first cell after (ileri) or the last cell before (kayit, sutun) whose text contains the
  // search text, among records alt .. bilinen()-1 as known when the call starts; none when there
  // is none or when `iptal` returned true. `ilerleme` is told the blocks stepped so far of the
  // blocks in the walk, at steps 0, 64, 128, ... Never wraps around. Throws std::system_error
  // when the file cannot be opened or read, dizin::KaynakDegisti when it is no longer the file
  // indexed (tested before the walk and again before an outcome is reported). With `kume`,
  // records outside it are passed over as if they held no match, and blocks holding none of its
  // members are not read.
  std::optional<Konum> ara(std::int64_t kayit, std::int64_t sutun, bool ileri = true, std::int64_t alt = 0,
                           const iptal::Iptal& iptal = {}, const iptal::Ilerleme& ilerleme = {},
                           const KayitKumesi* kume = nullptr) const;

  // Candidate test on raw bytes (a whole block or one raw record).
  bool aday_mi(std::string_view parca) const;
  // Exact test of one decoded row over the columns of `sira`, in that order; the first column
  // whose text contains the search text, or none. Columns outside the row are skipped.
  std::optional<std::int64_t> hucre(const dizin::Satir& alanlar, const std::vector<std::int64_t>& sira) const;

  const std::string& ifade() const { return ifade_; }
  bool duyarli() const { return duyarli_; }
  // The text that cells are compared with: ifade, or katla(ifade) when case is ignored.
  const std::string& karsilastir() const { return karsilastir_; }
  // Encodings the text is looked for in: the index's, and for non-ASCII text in a UTF-8 file
  // also the code pages of the per-record fallback.
  const std::vector<std::string>& kodlamalar() const { return kodlamalar_; }
  const std::vector<Igne>& igneler() const { return igneler_; }
  // True when the byte prefilter is used; false for the exact path, which decodes every block.
  bool hizli() const { return hizli_; }

 private:
  bool hucre_uyar(const std::string& alan) const;
  std::optional<std::int64_t> satirda_ara(const dizin::Satir& alanlar, std::int64_t bas, std::int64_t son,
                                          bool ileri) const;

  std::shared_ptr<const dizin::Dizin> d_;
  std::string ifade_;
  bool duyarli_ = false;
  std::string karsilastir_;
  std::vector<std::string> kodlamalar_;
  std::vector<std::string> bicimler_;        // the text, and with doubled quotes when it holds one
  std::vector<std::string> katli_bicimler_;  // the exact path's folded forms
  // Per encoding of the exact path, a few characters of the folded text, each as the byte
  // strings of the characters that fold to it: a block holding none of one of them cannot match
  // in that encoding and is not decoded (no string at all: the encoding can never match).
  std::vector<std::vector<std::vector<std::string>>> kesin_sartlar_;
  std::vector<Igne> igneler_;
  bool hizli_ = true;
};

}  // namespace orvantis::arama
