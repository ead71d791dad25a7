#pragma once
// The user's colour-scheme choice (settings key `tema`) as the application's scheme override:
// "acik" light, "koyu" dark, anything else (normally "sistem") follows the system again. Only
// the scheme is chosen here; the theme rebuilds its palette when the effective scheme changes.
#include <optional>
#include <string>

class QApplication;

namespace orvantis::gorunum {

// Exact, case-sensitive match of "acik" or "koyu" sets the override; any other value or none
// removes it. Nothing is reported.
void renk_semasi_uygula(QApplication& app, const std::optional<std::string>& secim);

}  // namespace orvantis::gorunum
