#pragma once
// Kernel copy calls for tests of the byte copy: the real one, one that refuses from the start,
// one that copies a share and then fails, each counting its calls; restored when it ends.
#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "orvantis/platform/platform.h"

#ifdef __linux__
#include <unistd.h>
#endif

namespace orvantis::test {

class KopyaCagrisi {
 public:
  enum class Kip {
    gercek,    // the kernel's own call
    yok,       // ENOSYS at once
    yarida,    // the first call copies at most `ilk` bytes, later calls answer EXDEV
    gecersiz,  // EINVAL at once
  };
  explicit KopyaCagrisi(Kip kip, std::int64_t ilk = 1000) : cagri_(std::make_shared<std::int64_t>(0)) {
    auto sayi = cagri_;
    platform::kopya_cagrisini_sabitle(
        [kip, ilk, sayi](int kaynak, std::int64_t konum, int hedef, std::int64_t n) -> std::int64_t {
          ++*sayi;
          if (kip == Kip::yok) return -ENOSYS;
          if (kip == Kip::gecersiz) return -EINVAL;
          if (kip == Kip::yarida) {
            if (*sayi > 1) return -EXDEV;
            n = std::min(n, ilk);
          }
#ifdef __linux__
          loff_t giris = konum;
          const ssize_t r = ::copy_file_range(kaynak, &giris, hedef, nullptr, static_cast<std::size_t>(n), 0);
          return r >= 0 ? r : -errno;
#else
          (void)kaynak, (void)konum, (void)hedef, (void)n;
          return -ENOSYS;
#endif
        });
  }
  ~KopyaCagrisi() { platform::kopya_cagrisini_sabitle({}); }
  KopyaCagrisi(const KopyaCagrisi&) = delete;
  KopyaCagrisi& operator=(const KopyaCagrisi&) = delete;

  std::int64_t sayi() const { return *cagri_; }
  static std::string ad(Kip kip) {
    switch (kip) {
      case Kip::gercek:
        return "gercek";
      case Kip::yok:
        return "yok";
      case Kip::yarida:
        return "yarida";
      case Kip::gecersiz:
        return "gecersiz";
    }
    return "";
  }

 private:
  std::shared_ptr<std::int64_t> cagri_;
};

inline constexpr KopyaCagrisi::Kip KOPYA_KIPLERI[] = {KopyaCagrisi::Kip::gercek, KopyaCagrisi::Kip::yok,
                                                      KopyaCagrisi::Kip::yarida, KopyaCagrisi::Kip::gecersiz};

}  // namespace orvantis::test
