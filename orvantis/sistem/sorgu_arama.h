#pragma once
// The cell search inside a filtered or sorted view. The match is the whole-file search's, in
// file order, among the records that the view holds, and it is reported with its record's
// position in the view: the first such match after the start cell forwards, the last before it
// backwards.
#include <cstdint>
#include <optional>

#include "orvantis/cekirdek/arama.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::sorgu {

struct GorunumdeBulunan {
  std::int64_t satir = 0;  // 0-based position of the record in the view
  std::int64_t kayit = 0;  // record number in the file
  std::int64_t sutun = 0;
  bool operator==(const GorunumdeBulunan&) const = default;
};

// Matches whose record lies outside the view before the search reads the view's records once and
// passes over the others itself. A match inside the view near the start (the common case in a
// view of most of the file) costs one lookup; when matches keep falling outside (a view of a few
// records deep in the file, or one that leaves out the matches) one scan of the view's table
// replaces a lookup and a new walk per match.
inline constexpr int DISARIDA_DENEME = 4;

// Searches `a`'s text from (kayit, sutun) as Arama::ara does over records from `alt` on, reporting
// only records of the view `gorunum` (none: the latest view), read through `imlec`. None when
// there is no such match or `iptal` returned true (it is asked before every block and while the
// view's records are read). Throws what Arama::ara and the query object throw.
std::optional<GorunumdeBulunan> gorunumde_ara(const arama::Arama& a, const Sorgu& s, Imlec& imlec,
                                              std::optional<std::int64_t> gorunum, std::int64_t kayit,
                                              std::int64_t sutun, bool ileri, std::int64_t alt,
                                              const iptal::Iptal& iptal = {});

}  // namespace orvantis::sorgu
