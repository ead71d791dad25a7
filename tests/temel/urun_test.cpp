/*
 * Checks the product's links: localized pages for Turkish, default pages otherwise, an https site
 * without a trailing slash, the support mailto address and the version string.
 */
#include "orvantis/urun.h"

#include <gtest/gtest.h>

namespace orvantis::urun {
namespace {

TEST(Urun, Baglantilar) {
  const std::string site(SITE_ADRESI);
  EXPECT_EQ(gizlilik_url("tr"), site + "/tr/orvantis/gizlilik");
  EXPECT_EQ(lisanslar_url("tr"), site + "/tr/orvantis/lisanslar");
  // Only exactly "tr" selects the localized path; other languages, upper-case TR and no language
  // all use the default path.
  for (std::optional<std::string> dil : {std::optional<std::string>("en"), std::optional<std::string>("de"),
                                         std::optional<std::string>("TR"), std::optional<std::string>()}) {
    EXPECT_EQ(gizlilik_url(dil), site + "/orvantis/gizlilik");
    EXPECT_EQ(lisanslar_url(dil), site + "/orvantis/lisanslar");
  }
  EXPECT_EQ(site.rfind("https://", 0), 0u);
  EXPECT_NE(site.back(), '/');
  EXPECT_EQ(destek_mailto(), "mailto:" + std::string(DESTEK_EPOSTA) + "?subject=Orvantis");
  EXPECT_EQ(SURUM, "1.0.0");
}

}  // namespace
}  // namespace orvantis::urun
