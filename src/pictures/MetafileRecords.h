#pragma once

// The numbers of a Windows metafile: the file's keys and the function number of every record
// kind. Kept apart from the reader so that the writers of metafiles share them: the picture
// maker (assets/beeld) and the tests' fixtures.

#include <cstdint>

namespace pictures::wmf {

// The placeable header in front of the standard one: key, handle, frame, units per inch,
// reserved, checksum (the XOR of the ten words before it).
inline constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
inline constexpr int PlaceableHeaderBytes = 22;
inline constexpr int PlaceableChecksumWords = 10;

// The standard header: type (1 in memory, 2 on disk), header size in words (always 9),
// version, file size in words, number of objects, largest record in words, a zero.
inline constexpr int StandardHeaderBytes = 18;
inline constexpr int StandardHeaderWords = 9;

// A record: its size in words (32 bits, the size and function included), its function number
// (16 bits), then its parameters as 16-bit words, many of them in reverse order (y before x,
// bottom-right before top-left).
inline constexpr int RecordHeaderWords = 3;

enum Record : std::uint16_t {
    META_EOF = 0x0000,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETRELABS = 0x0105,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_RESIZEPALETTE = 0x0139,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_SETLAYOUT = 0x0149,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETTEXTJUSTIFICATION = 0x020A,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_SETMAPPERFLAGS = 0x0231,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_FLOODFILL = 0x0419,
    META_FRAMEREGION = 0x0429,
    META_ANIMATEPALETTE = 0x0436,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_EXTFLOODFILL = 0x0548,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_ESCAPE = 0x0626,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
    META_CREATEPALETTE = 0x00F7,
    META_SAVEDC = 0x001E,
};

// Values that records carry.
enum BackgroundMode : std::uint16_t { TRANSPARENT = 1, OPAQUE = 2 };
enum PolyFillMode : std::uint16_t { ALTERNATE = 1, WINDING = 2 };
enum BinaryRasterOperation : std::uint16_t {
    R2_BLACK = 1, R2_NOTMERGEPEN, R2_MASKNOTPEN, R2_NOTCOPYPEN, R2_MASKPENNOT, R2_NOT, R2_XORPEN,
    R2_NOTMASKPEN, R2_MASKPEN, R2_NOTXORPEN, R2_NOP, R2_MERGENOTPEN, R2_COPYPEN, R2_MERGEPENNOT,
    R2_MERGEPEN, R2_WHITE
};
enum PenStyle : std::uint16_t {
    PS_SOLID = 0, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME,
    PS_STYLE_MASK = 0x000F,
    PS_ENDCAP_ROUND = 0x0000, PS_ENDCAP_SQUARE = 0x0100, PS_ENDCAP_FLAT = 0x0200, PS_ENDCAP_MASK = 0x0F00,
    PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
};
enum BrushStyle : std::uint16_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
enum HatchStyle : std::uint16_t {
    HS_HORIZONTAL = 0, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS
};
enum MapMode : std::uint16_t {
    MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC,
    MM_ANISOTROPIC
};

// The record's name as a metafile's documentation writes it, or nullptr for an unknown number.
constexpr const char* recordName(std::uint16_t function)
{
    switch (function) {
    case META_EOF: return "META_EOF";
    case META_REALIZEPALETTE: return "META_REALIZEPALETTE";
    case META_SETPALENTRIES: return "META_SETPALENTRIES";
    case META_SETBKMODE: return "META_SETBKMODE";
    case META_SETMAPMODE: return "META_SETMAPMODE";
    case META_SETROP2: return "META_SETROP2";
    case META_SETRELABS: return "META_SETRELABS";
    case META_SETPOLYFILLMODE: return "META_SETPOLYFILLMODE";
    case META_SETSTRETCHBLTMODE: return "META_SETSTRETCHBLTMODE";
    case META_SETTEXTCHAREXTRA: return "META_SETTEXTCHAREXTRA";
    case META_RESTOREDC: return "META_RESTOREDC";
    case META_INVERTREGION: return "META_INVERTREGION";
    case META_PAINTREGION: return "META_PAINTREGION";
    case META_SELECTCLIPREGION: return "META_SELECTCLIPREGION";
    case META_SELECTOBJECT: return "META_SELECTOBJECT";
    case META_SETTEXTALIGN: return "META_SETTEXTALIGN";
    case META_RESIZEPALETTE: return "META_RESIZEPALETTE";
    case META_DIBCREATEPATTERNBRUSH: return "META_DIBCREATEPATTERNBRUSH";
    case META_SETLAYOUT: return "META_SETLAYOUT";
    case META_DELETEOBJECT: return "META_DELETEOBJECT";
    case META_CREATEPATTERNBRUSH: return "META_CREATEPATTERNBRUSH";
    case META_SETBKCOLOR: return "META_SETBKCOLOR";
    case META_SETTEXTCOLOR: return "META_SETTEXTCOLOR";
    case META_SETTEXTJUSTIFICATION: return "META_SETTEXTJUSTIFICATION";
    case META_SETWINDOWORG: return "META_SETWINDOWORG";
    case META_SETWINDOWEXT: return "META_SETWINDOWEXT";
    case META_SETVIEWPORTORG: return "META_SETVIEWPORTORG";
    case META_SETVIEWPORTEXT: return "META_SETVIEWPORTEXT";
    case META_OFFSETWINDOWORG: return "META_OFFSETWINDOWORG";
    case META_OFFSETVIEWPORTORG: return "META_OFFSETVIEWPORTORG";
    case META_LINETO: return "META_LINETO";
    case META_MOVETO: return "META_MOVETO";
    case META_OFFSETCLIPRGN: return "META_OFFSETCLIPRGN";
    case META_FILLREGION: return "META_FILLREGION";
    case META_SETMAPPERFLAGS: return "META_SETMAPPERFLAGS";
    case META_SELECTPALETTE: return "META_SELECTPALETTE";
    case META_CREATEPENINDIRECT: return "META_CREATEPENINDIRECT";
    case META_CREATEFONTINDIRECT: return "META_CREATEFONTINDIRECT";
    case META_CREATEBRUSHINDIRECT: return "META_CREATEBRUSHINDIRECT";
    case META_POLYGON: return "META_POLYGON";
    case META_POLYLINE: return "META_POLYLINE";
    case META_SCALEWINDOWEXT: return "META_SCALEWINDOWEXT";
    case META_SCALEVIEWPORTEXT: return "META_SCALEVIEWPORTEXT";
    case META_EXCLUDECLIPRECT: return "META_EXCLUDECLIPRECT";
    case META_INTERSECTCLIPRECT: return "META_INTERSECTCLIPRECT";
    case META_ELLIPSE: return "META_ELLIPSE";
    case META_FLOODFILL: return "META_FLOODFILL";
    case META_FRAMEREGION: return "META_FRAMEREGION";
    case META_ANIMATEPALETTE: return "META_ANIMATEPALETTE";
    case META_RECTANGLE: return "META_RECTANGLE";
    case META_SETPIXEL: return "META_SETPIXEL";
    case META_TEXTOUT: return "META_TEXTOUT";
    case META_POLYPOLYGON: return "META_POLYPOLYGON";
    case META_EXTFLOODFILL: return "META_EXTFLOODFILL";
    case META_ROUNDRECT: return "META_ROUNDRECT";
    case META_PATBLT: return "META_PATBLT";
    case META_ESCAPE: return "META_ESCAPE";
    case META_CREATEREGION: return "META_CREATEREGION";
    case META_ARC: return "META_ARC";
    case META_PIE: return "META_PIE";
    case META_CHORD: return "META_CHORD";
    case META_BITBLT: return "META_BITBLT";
    case META_DIBBITBLT: return "META_DIBBITBLT";
    case META_EXTTEXTOUT: return "META_EXTTEXTOUT";
    case META_STRETCHBLT: return "META_STRETCHBLT";
    case META_DIBSTRETCHBLT: return "META_DIBSTRETCHBLT";
    case META_SETDIBTODEV: return "META_SETDIBTODEV";
    case META_STRETCHDIB: return "META_STRETCHDIB";
    case META_CREATEPALETTE: return "META_CREATEPALETTE";
    case META_SAVEDC: return "META_SAVEDC";
    }
    return nullptr;
}

} // namespace pictures::wmf
