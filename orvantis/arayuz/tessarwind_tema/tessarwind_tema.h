#pragma once
// The theme package's public names in one place (its export list); the scale constants stay in
// belirtecler and the text styles in bilesenler.
#include "orvantis/arayuz/tessarwind_tema/belirtecler.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"

namespace tessarwind_tema {

using belirtecler::ACIK;
using belirtecler::Belirtecler;
using belirtecler::KOYU;
using belirtecler::SURUM;
using bilesenler::BirincilDugme;
using bilesenler::IstatistikKutusu;
using bilesenler::Kart;
using simgeler::simge;
using tema::etkin_belirtecler;
using tema::secilecek_stil;
using tema::tema_degisti_sinyali;
using tema::uygula;

}  // namespace tessarwind_tema
