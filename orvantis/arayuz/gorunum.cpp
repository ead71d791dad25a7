#include "orvantis/arayuz/gorunum.h"

#include <QApplication>
#include <array>
#include <string_view>
#include <utility>

#include "orvantis/arayuz/tessarwind_tema/tema.h"

namespace orvantis::gorunum {

namespace {

using tessarwind_tema::tema::Sema;

constexpr std::array<std::pair<std::string_view, Sema>, 2> _SEMA = {{{"acik", Sema::Acik}, {"koyu", Sema::Koyu}}};

}  // namespace

void renk_semasi_uygula(QApplication& app, const std::optional<std::string>& secim) {
  // The theme stands in for QStyleHints::setColorScheme / unsetColorScheme (Qt 6.8) of `app`'s
  // style hints, and calls them itself where they exist.
  (void)app;
  for (const auto& [ad, sema] : _SEMA)
    if (secim && *secim == ad) {
      tessarwind_tema::tema::renk_semasi_iste(sema);
      return;
    }
  tessarwind_tema::tema::renk_semasi_birak();
}

}  // namespace orvantis::gorunum
