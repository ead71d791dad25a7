/*
 * Builds the privacy and licence page links as site address, optional "/tr", product segment and
 * page name, and builds the support mail link from the address and product name.
 */
#include "orvantis/urun.h"

namespace orvantis::urun {

namespace {

std::string kok(const std::optional<std::string>& dil) {
  std::string s(SITE_ADRESI);
  // Only an exact match counts, so "TR" or "tr-TR" keeps the default site.
  if (dil && *dil == "tr") s += "/tr";
  return s;
}

}  // namespace

std::string gizlilik_url(const std::optional<std::string>& dil) {
  return kok(dil) + "/" + std::string(SITE_KODU) + "/gizlilik";
}

std::string lisanslar_url(const std::optional<std::string>& dil) {
  return kok(dil) + "/" + std::string(SITE_KODU) + "/lisanslar";
}

std::string destek_mailto() { return "mailto:" + std::string(DESTEK_EPOSTA) + "?subject=" + std::string(URUN_ADI); }

}  // namespace orvantis::urun
