// The record set that limits a walk to a view's records, against a literal list of members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "orvantis/cekirdek/arama.h"

using orvantis::arama::KayitKumesi;

namespace {

TEST(KayitKumesi, AraliktaUyeVarMi) {
  const std::int64_t n = 300;
  const std::vector<std::int64_t> uyeler = {0, 63, 64, 127, 128, 200, 299};
  KayitKumesi k(n);
  for (std::int64_t u : uyeler) k.ekle(u);
  k.ekle(-1);  // outside: left out
  k.ekle(n);
  auto literal = [&](std::int64_t bas, std::int64_t son) {
    return std::any_of(uyeler.begin(), uyeler.end(), [&](std::int64_t u) { return u >= bas && u < son; });
  };
  for (std::int64_t i = -2; i <= n + 1; ++i) EXPECT_EQ(k.icerir(i), literal(i, i + 1)) << i;
  // Every range over the word boundaries and the ends.
  const std::int64_t sinirlar[] = {-5, 0, 1, 62, 63, 64, 65, 100, 127, 128, 129, 199, 200, 201, 256, 298, 299, 300, 310};
  for (std::int64_t bas : sinirlar)
    for (std::int64_t son : sinirlar) EXPECT_EQ(k.var(bas, son), literal(bas, son)) << bas << " " << son;
  EXPECT_FALSE(KayitKumesi(0).var(0, 10));
  EXPECT_FALSE(KayitKumesi(n).var(0, n));
}

}  // namespace
