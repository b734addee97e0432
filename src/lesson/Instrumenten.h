#pragma once

#include <array>

// The instruments of the orchestra screen. A click on a picture writes the row's code into
// txtGeluid and its caption into lblInstrument; the sample under the current directory then
// plays `plays` times in a row. The conductor's row plays the whole orchestra.
struct Instrument {
    const char* code;
    const char* picture;
    const char* caption;
    const char* sample;
    int plays;
};

inline constexpr std::array<Instrument, 18> Instrumenten{{
    {"1", "picpiccolo", "de piccolo", "\\Geluid\\Piccolo2.mp3", 1},
    {"2", "picaltviool", "de altviool", "\\Geluid\\Altviool2.mp3", 1},
    {"3", "piccello", "de cello", "\\Geluid\\Cello2.mp3", 1},
    {"4", "pictrompet", "de trompet", "\\Geluid\\Trompet2.mp3", 1},
    {"5", "picTuba", "de tuba", "\\Geluid\\Tuba2.mp3", 1},
    {"6", "picfagot", "de fagot", "\\Geluid\\Fagot2.mp3", 1},
    {"7", "pichobo", "de hobo", "\\Geluid\\Hobo2.mp3", 1},
    {"8", "picklarinet", "de klarinet", "\\Geluid\\Klarinet2.mp3", 1},
    {"9", "pichoorn", "de hoorn", "\\Geluid\\Hoorn2.mp3", 1},
    {"10", "piccontra", "de contrabas", "\\Geluid\\Contrabas2.mp3", 1},
    {"11", "pic1viool", "de 1e viool", "\\Geluid\\Viool2.mp3", 1},
    {"12", "pictrombone", "de trombone", "\\Geluid\\Trombone2.mp3", 1},
    {"13", "picSaxofoon", "de saxofoon", "\\Geluid\\Saxofoon2.mp3", 1},
    {"14", "picfluit", "de fluit (dwarsfluit)", "\\Geluid\\Dwarsfluit2.mp3", 1},
    {"15", "picharp", "de harp", "\\Geluid\\Harp.wav", 2},
    {"16", "picslag", "de pauk", "\\Geluid\\Pauk2.mp3", 1},
    {"17", "pic2viool", "2e viool", "\\Geluid\\2Viool.mp3", 1},
    {"18", "picdirigent", "het gehele orkest", "\\Geluid\\OuvFigaro.mid", 1},
}};

// The conductor's row: the whole orchestra.
inline constexpr const Instrument& Dirigent = Instrumenten.back();
