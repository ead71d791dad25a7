#pragma once
// Runs a test once per kernel variant (generic, popcnt, AVX2), each forced for the test's
// duration; a variant this processor cannot run is skipped.
#include <gtest/gtest.h>

#include <string>

#include "orvantis/cekirdek/dizin.h"

namespace orvantis::test {

class CekirdekSecimi : public ::testing::TestWithParam<dizin::ic::Cekirdek> {
 protected:
  void SetUp() override {
    if (!dizin::ic::cekirdegi_zorla(GetParam())) GTEST_SKIP() << "bu islemci bu cekirdegi calistiramaz";
  }
  void TearDown() override { dizin::ic::cekirdegi_zorla(std::nullopt); }
};

inline std::string cekirdek_adi(const ::testing::TestParamInfo<dizin::ic::Cekirdek>& bilgi) {
  switch (bilgi.param) {
    case dizin::ic::Cekirdek::genel:
      return "genel";
    case dizin::ic::Cekirdek::popcnt:
      return "popcnt";
    case dizin::ic::Cekirdek::avx2:
      return "avx2";
  }
  return "bilinmeyen";
}

}  // namespace orvantis::test

// Instantiates the parameterized suite `takim` over every kernel variant.
#define ORVANTIS_HER_CEKIRDEKTE(takim)                                                                   \
  INSTANTIATE_TEST_SUITE_P(                                                                              \
      Cekirdekler, takim,                                                                                \
      ::testing::Values(::orvantis::dizin::ic::Cekirdek::genel, ::orvantis::dizin::ic::Cekirdek::popcnt, \
                        ::orvantis::dizin::ic::Cekirdek::avx2),                                          \
      ::orvantis::test::cekirdek_adi)
