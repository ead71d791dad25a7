#pragma once
// Design tokens of the Tessarwind theme: two fixed sets of twelve colours (light and dark) and
// the scale of spacing, corner radius, text size and animation length. Colours reach a window
// only through these sets: through the palette that `tema` builds from the active set, or, for
// the special widgets' style sheets, by reading the active set (tema::etkin_belirtecler()).
// Each colour is "#RRGGBB" with upper-case digits and goes into style sheets exactly so.
#include <QColor>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace tessarwind_tema::belirtecler {

// The package's own version, apart from the program's.
inline constexpr std::string_view SURUM = "1.2.1";

// One token set. Only ACIK and KOYU exist; a window never mixes fields of the two.
struct Belirtecler {
  std::string_view vurgu;              // accent (palette Accent)
  std::string_view vurgu_dolgu;        // accent fill: Link, LinkVisited, primary button
  std::string_view vurgu_dolgu_metin;  // text on the accent fill
  std::string_view vurgu_acik;         // light accent (too close to the cells for the selection)
  std::string_view metin;              // text; colour of the single-colour icons
  std::string_view metin_soluk;        // muted text: placeholders, disabled text, indicator frames
  std::string_view zemin;              // background
  std::string_view zemin_alt;          // secondary background: cards, buttons, dark Base
  std::string_view cizgi;              // line: card and disabled-button borders
  std::string_view olumlu;             // positive state
  std::string_view uyari;              // warning state
  std::string_view olumsuz;            // negative state (BrightText)

  // Field by field: two sets are equal only when all twelve texts are.
  constexpr bool operator==(const Belirtecler&) const = default;
};

inline constexpr Belirtecler ACIK{"#3A7BFD", "#2B62D9", "#FFFFFF", "#EAF1FF", "#0F141B", "#566171",
                                  "#FFFFFF", "#F5F7FA", "#E2E7EE", "#1A7F4B", "#9A5B00", "#B4232A"};
inline constexpr Belirtecler KOYU{"#8AB4FF", "#8AB4FF", "#0B1017", "#16233A", "#EEF2F7", "#9AA7B6",
                                  "#0B1017", "#121923", "#253041", "#4CC38A", "#F0B34A", "#FF7B80"};

// Spacing steps (device-independent pixels).
inline constexpr int BOSLUK_4 = 4;
inline constexpr int BOSLUK_8 = 8;
inline constexpr int BOSLUK_12 = 12;
inline constexpr int BOSLUK_16 = 16;
inline constexpr int BOSLUK_24 = 24;
inline constexpr int BOSLUK_32 = 32;
inline constexpr std::array<int, 6> BOSLUKLAR = {BOSLUK_4, BOSLUK_8, BOSLUK_12, BOSLUK_16, BOSLUK_24, BOSLUK_32};

// Corner radii: controls (the primary button) and panels (cards).
inline constexpr int YARICAP_KONTROL = 4;
inline constexpr int YARICAP_PANEL = 8;

// Text sizes in points: body keeps the system's default size (none), subtitle and title bold.
inline constexpr std::optional<int> PUNTO_GOVDE = std::nullopt;
inline constexpr int PUNTO_ALT_BASLIK = 11;
inline constexpr bool KALIN_ALT_BASLIK = true;
inline constexpr int PUNTO_BASLIK = 14;
inline constexpr bool KALIN_BASLIK = true;

inline constexpr int ANIMASYON_SURE_MAKS_MS = 200;

// A token as text for a style sheet, and as an opaque colour for a palette role or a painter.
inline QString metin(std::string_view belirtec) {
  return QString::fromLatin1(belirtec.data(), static_cast<qsizetype>(belirtec.size()));
}
inline QColor renk(std::string_view belirtec) { return QColor(metin(belirtec)); }

}  // namespace tessarwind_tema::belirtecler
