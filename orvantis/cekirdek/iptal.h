#pragma once
// Cancel and progress, the two things every long piece of work is given, whatever the layer:
// the index pass, the search, exports, conversions, the query object's jobs and the interface's
// jobs take these same types.
//
// Iptal is asked by the work between its steps (a chunk, a block, a batch of rows); it must stay
// cheap, because it is asked in the hot loops: the usual one reads a Bayrak (one acquire load).
// Ilerleme is told the work done so far against the whole, in the work's own units (bytes, rows,
// blocks); the receiver turns it into a percentage or a bar.
//
// A DuckDB statement under way needs more than a test between steps to stop at once: see
// duckdb_arac::Kesici, which interrupts the connection and reads the same Iptal.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvantis::iptal {

// True once the caller wants the work to stop. An empty one never cancels.
using Iptal = std::function<bool()>;

// `yapilan` of `toplam` units done; `toplam` may be 0 when the whole is not known.
using Ilerleme = std::function<void(std::int64_t yapilan, std::int64_t toplam)>;

inline bool istendi(const Iptal& iptal) { return iptal && iptal(); }

inline void bildir(const Ilerleme& ilerleme, std::int64_t yapilan, std::int64_t toplam) {
  if (ilerleme) ilerleme(yapilan, toplam);
}

// The cancel flag of one piece of work (one job, one search, one pass), the side that raises it.
// A new piece of work takes a new flag, so a cancel meant for an earlier one never reaches it,
// and nothing ever lowers a flag. Copies share the flag; iptal() is the Iptal that reads it and
// may outlive this object.
class Bayrak {
 public:
  Bayrak() : b_(std::make_shared<std::atomic<bool>>(false)) {}
  // From any thread, any number of times.
  void kaldir() const { b_->store(true, std::memory_order_release); }
  bool kalkti() const { return b_->load(std::memory_order_acquire); }
  Iptal iptal() const {
    return [b = b_] { return b->load(std::memory_order_acquire); };
  }

 private:
  std::shared_ptr<std::atomic<bool>> b_;
};

}  // namespace orvantis::iptal
