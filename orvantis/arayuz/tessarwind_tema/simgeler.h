#pragma once
// Single-colour icons: SVG files from Microsoft's Fluent UI System Icons in the folder
// `simgeler`, each drawing its shapes in "#212121", tinted with the active `metin` colour at
// every call (nothing is cached, so colour and size are always those of the call). A missing or
// malformed icon is an error for the caller, never an empty icon. Interface thread only.
#include <QIcon>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessarwind_tema::simgeler {

// The colour in which every icon file draws its visible shapes.
inline constexpr char _KAYNAK_FILL[] = "#212121";

// No file at the icon's path. The message has three lines: the path, where icons come from,
// and the sorted list of the folder's .svg files ("(yok)" when there are none).
class SimgeBulunamadi : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The file lacks "#212121", or the renderer refuses the tinted SVG.
class SimgeGecersiz : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// The file exists but cannot be read, or is not valid UTF-8.
class SimgeOkunamadi : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SIMGELER_KLASORU: arayuz/tessarwind_tema/simgeler beside the executable, as the build and the
// distribution lay it (absolute, links resolved), unless set here; none returns to that.
QString simgeler_klasoru();
void simgeler_klasoru_ayarla(const std::optional<QString>& klasor);

// The icon "ic_fluent_<ad>_20_<regular|filled>.svg" as one pixmap of exactly boyut x boyut
// pixels (device pixel ratio 1). Throws SimgeBulunamadi, SimgeGecersiz or SimgeOkunamadi.
QIcon simge(const QString& ad, int boyut = 20, bool dolu = false);

}  // namespace tessarwind_tema::simgeler
