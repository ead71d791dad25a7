// Encodings: strict UTF-8 (RFC 3629), the Windows code pages 1250..1258 from our own tables,
// encoding detection, record text and field splitting.
#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/utf8.h"
#include "orvantis/platform/platform.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#include <immintrin.h>
#define ORVANTIS_X86 1
#endif

namespace orvantis::dizin {

namespace {

// Byte -> character of cp1250..cp1258 as the Unicode consortium publishes them (bestfit files
// are not used); U+FFFD marks the bytes each code page leaves undefined.
// clang-format off
constexpr char32_t KOD_SAYFALARI[9][256] = {
    // cp1250, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
        0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
        0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
        0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
        0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
        0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
        0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
    },
    // cp1251, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
        0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
        0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
        0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
        0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    },
    // cp1252, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
        0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
        0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
        0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
        0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
        0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
        0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
    },
    // cp1253, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0xFFFD, 0x2039, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0xFFFD, 0x203A, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
        0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0xFFFD, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,
        0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, 0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F,
        0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F,
        0x03A0, 0x03A1, 0xFFFD, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
        0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF,
        0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0xFFFD,
    },
    // cp1254, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178,
        0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
        0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
        0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
        0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
        0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
        0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
    },
    // cp1255, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0xFFFD, 0x2039, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0xFFFD, 0x203A, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
        0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
        0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
        0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7, 0x05B8, 0x05B9, 0xFFFD, 0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF,
        0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3, 0x05F4, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
        0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, 0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF,
        0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7, 0x05E8, 0x05E9, 0x05EA, 0xFFFD, 0xFFFD, 0x200E, 0x200F, 0xFFFD,
    },
    // cp1256, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0679, 0x2039, 0x0152, 0x0686, 0x0698, 0x0688,
        0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA,
        0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
        0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F,
        0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627, 0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F,
        0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7, 0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
        0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF,
        0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7, 0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
    },
    // cp1257, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0xFFFD, 0x2039, 0xFFFD, 0x00A8, 0x02C7, 0x00B8,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0xFFFD, 0x203A, 0xFFFD, 0x00AF, 0x02DB, 0xFFFD,
        0x00A0, 0xFFFD, 0x00A2, 0x00A3, 0x00A4, 0xFFFD, 0x00A6, 0x00A7, 0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6,
        0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6,
        0x0104, 0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112, 0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B,
        0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7, 0x0172, 0x0141, 0x015A, 0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF,
        0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113, 0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C,
        0x0161, 0x0144, 0x0146, 0x00F3, 0x014D, 0x00F5, 0x00F6, 0x00F7, 0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9,
    },
    // cp1258, one row per high nibble
    {
        0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
        0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
        0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
        0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
        0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
        0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0xFFFD, 0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0xFFFD, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178,
        0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
        0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
        0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x0300, 0x00CD, 0x00CE, 0x00CF,
        0x0110, 0x00D1, 0x0309, 0x00D3, 0x00D4, 0x01A0, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x01AF, 0x0303, 0x00DF,
        0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0301, 0x00ED, 0x00EE, 0x00EF,
        0x0111, 0x00F1, 0x0323, 0x00F3, 0x00F4, 0x01A1, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x01B0, 0x20AB, 0x00FF,
    },
};
// clang-format on

constexpr char32_t YERINE = 0xFFFD;

// Length of the well-formed sequence at p[i] (a non-ASCII byte), else -(bytes of its maximal
// ill-formed subpart); `c` receives the character.
int dizi_uzunlugu(const unsigned char* p, size_t n, size_t i, char32_t& c) {
  size_t uz;
  // utf8::oku reports through `uz` how many bytes it looked at, whether the sequence was well
  // formed or not, so the sign alone carries the verdict and callers step forward by the absolute
  // value either way.
  const bool iyi = utf8::oku(std::string_view(reinterpret_cast<const char*>(p), n), i, c, uz);
  return iyi ? static_cast<int>(uz) : -static_cast<int>(uz);
}
// Same as above with the decoded character thrown away, for callers that only validate or skip.
int dizi_uzunlugu(const unsigned char* p, size_t n, size_t i) {
  char32_t c;
  return dizi_uzunlugu(p, n, i, c);
}

// Walks the bytes once, skipping ASCII in eight-byte words and handing each non-ASCII byte to
// dizi_uzunlugu; the first ill-formed subpart ends the walk with false. Example: "\xC3\xA9" gives
// length 2 and is accepted, while an overlong "\xC0\xAF" gives a negative length and fails at
// once.
bool utf8_gecerli_skaler(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // Any byte with its top bit set stops the word loop; the byte loop below then finds which
      // byte it was.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    // A non-ASCII byte must start a complete, well-formed sequence, which is consumed whole so
    // that its continuation bytes are never seen as lead bytes.
    int u = dizi_uzunlugu(p, n, i);
    if (u < 0) return false;
    i += static_cast<size_t>(u);
  }
  return true;
}

#ifdef ORVANTIS_X86
// Keiser and Lemire's lookup validation: three nibble lookups classify every pair of adjacent
// bytes, and a length check finds the missing or extra continuation bytes.
template <int N>
__attribute__((target("avx2"))) inline __m256i geri_kaydir(__m256i giris, __m256i onceki_giris) {
  // For each byte position, yields the byte N places earlier in the stream: the permute builds the
  // 32 bytes that straddle the previous block's upper half and this block's lower half, and the
  // per-lane alignr takes from it. With N = 1, result byte 0 is the previous block's byte 31 and
  // result byte 16 is this block's byte 15.
  return _mm256_alignr_epi8(giris, _mm256_permute2x128_si256(onceki_giris, giris, 0x21), 16 - N);
}

// `hata` collects error bits across all blocks and is only tested, never cleared; `onceki_giris`
// is the previous block, read by geri_kaydir; `onceki_eksik` marks lead bytes near the end of the
// previous block whose continuation bytes must come in the next one.
struct Utf8Durum {
  __m256i hata, onceki_giris, onceki_eksik;
};
// The three nibble tables and the end-of-block limits, built once per call of utf8_gecerli_avx2
// and shared by every block.
struct Utf8Tablolar {
  __m256i t1, t2, t3, eksik_sinir;
};

__attribute__((target("avx2"))) inline void utf8_blok(Utf8Durum& st, const Utf8Tablolar& tb, __m256i giris) {
  // An all-ASCII block holds no continuation byte, so any sequence the previous block left open is
  // an error; it is moved into `hata` here because the lookups below are skipped.
  if (_mm256_movemask_epi8(giris) == 0) {
    st.hata = _mm256_or_si256(st.hata, st.onceki_eksik);
    st.onceki_giris = giris;
    st.onceki_eksik = _mm256_setzero_si256();
    return;
  }
  const __m256i dort_bit = _mm256_set1_epi8(0x0F);
  __m256i p1 = geri_kaydir<1>(giris, st.onceki_giris);
  // b1h and b1l classify the previous byte by its high and low nibble, b2h the current byte by its
  // high nibble; a bit survives the AND only if all three agree the pair shows that error.
  // Example: ED A0 keeps SURROGATE (t1[E], t2[D] and t3[A] all hold it), while ED 9F loses it
  // because t3[9] lacks it.
  __m256i b1h = _mm256_shuffle_epi8(tb.t1, _mm256_and_si256(_mm256_srli_epi16(p1, 4), dort_bit));
  __m256i b1l = _mm256_shuffle_epi8(tb.t2, _mm256_and_si256(p1, dort_bit));
  __m256i b2h = _mm256_shuffle_epi8(tb.t3, _mm256_and_si256(_mm256_srli_epi16(giris, 4), dort_bit));
  __m256i ozel = _mm256_and_si256(_mm256_and_si256(b1h, b1l), b2h);
  __m256i p2 = geri_kaydir<2>(giris, st.onceki_giris);
  __m256i p3 = geri_kaydir<3>(giris, st.onceki_giris);
  // Saturating subtraction leaves the top bit set only where the byte two back is at least 0xE0 (a
  // three- or four-byte lead) or the byte three back is at least 0xF0, i.e. where this byte must
  // be a continuation.
  __m256i ucuncu = _mm256_subs_epu8(p2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  __m256i dorduncu = _mm256_subs_epu8(p3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  __m256i gerek = _mm256_and_si256(_mm256_or_si256(ucuncu, dorduncu), _mm256_set1_epi8(static_cast<char>(0x80)));
  // The lookups flag every continuation after a continuation with TWO_CONTS (0x80); XOR with
  // `gerek` cancels exactly the ones a three- or four-byte lead needs, so the bit stays only for a
  // continuation that is missing or extra, while every other error bit passes through.
  st.hata = _mm256_or_si256(st.hata, _mm256_xor_si256(gerek, ozel));
  // With the limits, only bytes 29, 30 and 31 can come out non-zero: a byte of 0xF0 or more at 29,
  // 0xE0 or more at 30, 0xC0 or more at 31, i.e. a lead whose sequence cannot end inside this
  // block.
  st.onceki_eksik = _mm256_subs_epu8(giris, tb.eksik_sinir);
  st.onceki_giris = giris;
}

__attribute__((target("avx2"))) bool utf8_gecerli_avx2(const unsigned char* p, size_t n) {
  // One bit per error kind; a table entry holds every kind its nibble can take part in. CARRY
  // groups the kinds decided by the first byte's high nibble and the second byte alone, which is
  // why every t2 entry includes it. TOO_LARGE_1000 and OVERLONG_4 share bit 6, so both are told
  // apart only by their table entries.
  constexpr uint8_t TOO_SHORT = 1 << 0, TOO_LONG = 1 << 1, OVERLONG_3 = 1 << 2, TOO_LARGE = 1 << 3, SURROGATE = 1 << 4,
                    OVERLONG_2 = 1 << 5, TOO_LARGE_1000 = 1 << 6, OVERLONG_4 = 1 << 6, TWO_CONTS = 1 << 7,
                    CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;
  // Indexed by the high nibble of the earlier byte: 0-7 (ASCII) may not be followed by a
  // continuation, 8-B (a continuation) flags TWO_CONTS, C-F are leads that must be followed by
  // one. The sixteen entries are repeated because the byte shuffle looks up within each 128-bit
  // lane.
  const __m256i t1 = _mm256_setr_epi8(
      TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TWO_CONTS, TWO_CONTS, TWO_CONTS,
      TWO_CONTS, TOO_SHORT | OVERLONG_2, TOO_SHORT, TOO_SHORT | OVERLONG_3 | SURROGATE,
      TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG,
      TOO_LONG, TOO_LONG, TWO_CONTS, TWO_CONTS, TWO_CONTS, TWO_CONTS, TOO_SHORT | OVERLONG_2, TOO_SHORT,
      TOO_SHORT | OVERLONG_3 | SURROGATE, TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4);
  constexpr uint8_t L0 = CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4, L1 = CARRY | OVERLONG_2, L2 = CARRY,
                    L4 = CARRY | TOO_LARGE, LB = CARRY | TOO_LARGE | TOO_LARGE_1000,
                    LD = CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE;
  // Indexed by the low nibble of the earlier byte: nibble 0 is where C0, E0 and F0 can be
  // overlong, 1 is C1, 4 is F4 (too large from a second byte of 0x90), 5 and up are F5 and above,
  // and D is ED (surrogates).
  const __m256i t2 = _mm256_setr_epi8(L0, L1, L2, L2, L4, LB, LB, LB, LB, LB, LB, LB, LB, LD, LB, LB, L0, L1, L2, L2,
                                      L4, LB, LB, LB, LB, LB, LB, LB, LB, LD, LB, LB);
  constexpr uint8_t H8 = TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4,
                    H9 = TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE,
                    HA = TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE, S = TOO_SHORT;
  // Indexed by the high nibble of the later byte: only 8-B are continuations, so every other
  // nibble marks TOO_SHORT after a lead. Example: C3 A9 gives TOO_SHORT|OVERLONG_2 from t1, CARRY
  // from t2 and HA from t3, whose AND is zero.
  const __m256i t3 = _mm256_setr_epi8(S, S, S, S, S, S, S, S, H8, H9, HA, HA, S, S, S, S, S, S, S, S, S, S, S, S, H8,
                                      H9, HA, HA, S, S, S, S);
  // Bytes that leave a sequence open at the end of a 32-byte block.
  const __m256i eksik_sinir = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                               static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  // All three start as zero, so the first block sees a zero (ASCII) byte before it and no open
  // sequence.
  Utf8Durum st{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  const Utf8Tablolar tb{t1, t2, t3, eksik_sinir};
  __m256i& hata = st.hata;
  __m256i& onceki_eksik = st.onceki_eksik;

  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    utf8_blok(st, tb, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    // The accumulated error is tested only once every 4096 bytes (the first block included), so
    // long invalid inputs stop early without a test in every block; anything found later is caught
    // by the final test.
    if ((i & 4095) == 0 && !_mm256_testz_si256(hata, hata)) return false;
  }
  // The tail, padded with zeros; zeros after an open sequence show it as too short.
  alignas(32) unsigned char son[32] = {};
  // At most 31 bytes remain, possibly none; the zero padding is ASCII, so it completes no sequence
  // and a lead cut by the end shows up as TOO_SHORT.
  std::memcpy(son, p + i, n - i);
  utf8_blok(st, tb, _mm256_load_si256(reinterpret_cast<const __m256i*>(son)));
  // A sequence still open after the last real block is an error; the all-ASCII path may already
  // have moved it into `hata`, in which case `onceki_eksik` is zero here.
  hata = _mm256_or_si256(hata, onceki_eksik);
  return _mm256_testz_si256(hata, hata);
}

#endif

// One code page's tables, built once from its decode table: the UTF-8 of every byte, and the
// byte of every BMP character (0: none; every character of these code pages lies in the BMP).
struct KodSayfasi {
  // A UTF-8 encoding of a BMP character takes at most three bytes, so length plus bytes fit in
  // four chars; U+FFFD for undefined bytes takes three.
  std::array<std::array<char, 4>, 256> utf8{};  // [0] = length
  // Indexed by code point; 0 cannot be a real entry because only bytes from 0x80 are stored, ASCII
  // being copied without a lookup.
  std::vector<unsigned char> bayt = std::vector<unsigned char>(65536, 0);
};

// Tables are built lazily per code page on first use; std::call_once fills each of the nine
// entries exactly once even when threads ask together. The caller must pass 1250..1258, otherwise
// the index leaves both arrays, which is why every caller goes through gecerli_kod_sayfasi first.
const KodSayfasi& kod_sayfasi_tablolari(int kod_sayfasi) {
  static KodSayfasi tablolar[9];
  static std::once_flag bayraklar[9];
  const int i = kod_sayfasi - 1250;
  std::call_once(bayraklar[i], [i] {
    KodSayfasi& ks = tablolar[i];
    for (int b = 0; b < 256; ++b) {
      const char32_t c = KOD_SAYFALARI[i][b];
      std::string u;
      utf8::ekle(u, c);
      auto& h = ks.utf8[static_cast<std::size_t>(b)];
      h[0] = static_cast<char>(u.size());
      std::memcpy(h.data() + 1, u.data(), u.size());
      // Undefined bytes (U+FFFD) never become an encoding target, and if two bytes ever shared a
      // character the higher byte would win since it is written last.
      if (b >= 0x80 && c != YERINE && c < 0x10000) ks.bayt[c] = static_cast<unsigned char>(b);
    }
  });
  return tablolar[i];
}

constexpr std::uint64_t YUKSEK_BITLER = 0x8080808080808080ULL;

// Throws std::invalid_argument for anything outside 1250..1258, which also guards the table index
// in kod_sayfasi_tablolari.
int gecerli_kod_sayfasi(int kod_sayfasi) {
  if (kod_sayfasi < 1250 || kod_sayfasi > 1258) throw std::invalid_argument("bilinmeyen kodlama");
  return kod_sayfasi;
}

std::string kod_sayfasi_coz(std::string_view veri, int kod_sayfasi) {
  std::string o;
  kod_sayfasindan_ekle(veri, kod_sayfasi, o);
  return o;
}

// Accepts only the exact lowercase names "cp1250" to "cp1258"; any other name throws
// std::invalid_argument.
int kod_sayfasi_zorunlu(std::string_view kodlama) {
  auto no = kod_sayfasi_no(kodlama);
  if (!no) throw std::invalid_argument("bilinmeyen kodlama");
  return *no;
}

}  // namespace

// Appends the UTF-8 text of `bayt` read in the given code page to `o`; undefined bytes become
// U+FFFD, so decoding never fails once the code page is valid.
void kod_sayfasindan_ekle(std::string_view bayt, int kod_sayfasi, std::string& o) {
  const KodSayfasi& ks = kod_sayfasi_tablolari(gecerli_kod_sayfasi(kod_sayfasi));
  const std::size_t eski = o.size();
  // Each input byte yields at most three UTF-8 bytes, so the buffer grows once up front and is
  // trimmed to the bytes actually written at the end.
  o.resize(eski + 3 * bayt.size());
  char* w = o.data() + eski;
  const char* p = bayt.data();
  const char* e = p + bayt.size();
  while (p < e) {
    while (e - p >= 8) {  // eight ASCII bytes at a time
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      if (x & YUKSEK_BITLER) break;
      std::memcpy(w, p, 8);
      p += 8;
      w += 8;
    }
    if (p == e) break;
    const auto& h = ks.utf8[static_cast<unsigned char>(*p++)];
    // Three bytes are always copied and `w` moves by the real length; the spare copied bytes are
    // overwritten by the next character or cut by the final resize, and the three-per-byte reserve
    // leaves room for them. Example: cp1252 byte 0x80 is U+20AC, written as E2 82 AC (length 3);
    // 0xE9 is C3 A9 (length 2).
    std::memcpy(w, h.data() + 1, 3);
    w += h[0];
  }
  o.resize(static_cast<std::size_t>(w - o.data()));
}

// Appends the bytes of `utf8` in the given code page to `o`, writing '?' for each character the
// page lacks and, unless `kati`, for each ill-formed subpart; the number of '?' written is added
// to `degistirilen`.
bool kod_sayfasina_ekle(std::string_view utf8, int kod_sayfasi, std::string& o, std::int64_t& degistirilen, bool kati) {
  const KodSayfasi& ks = kod_sayfasi_tablolari(gecerli_kod_sayfasi(kod_sayfasi));
  const std::size_t eski = o.size();
  // Every UTF-8 sequence is at least one byte and becomes exactly one output byte, so the output
  // is never longer than the input.
  o.resize(eski + utf8.size());  // never more bytes than the text has
  char* w = o.data() + eski;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  std::int64_t sayi = 0;
  while (i < n) {
    while (n - i >= 8) {  // eight ASCII bytes at a time
      std::uint64_t x;
      std::memcpy(&x, p + i, 8);
      if (x & YUKSEK_BITLER) break;
      std::memcpy(w, p + i, 8);
      i += 8;
      w += 8;
    }
    if (i == n) break;
    if (p[i] < 0x80) {
      *w++ = static_cast<char>(p[i++]);
      continue;
    }
    char32_t c;
    const int u = dizi_uzunlugu(p, n, i, c);
    unsigned char b = 0;
    if (u > 0) {
      // A zero from the table means the page has no byte for this character, which falls through
      // to the '?' branch below.
      if (c < 0x10000) b = ks.bayt[c];  // no code page has a character above the BMP
      i += static_cast<std::size_t>(u);
    } else {
      // In strict mode ill-formed input fails the whole call: `o` is cut back to its size on entry
      // and `degistirilen` is left unchanged. Well-formed characters the page lacks still become
      // '?' here.
      if (kati) {
        o.resize(eski);
        return false;
      }
      // The whole ill-formed subpart is skipped and replaced by a single '?', so a cut multi-byte
      // sequence counts as one replacement.
      i += static_cast<std::size_t>(-u);
    }
    if (b != 0) {
      *w++ = static_cast<char>(b);
    } else {
      *w++ = '?';
      ++sayi;
    }
  }
  o.resize(static_cast<std::size_t>(w - o.data()));
  // The count is added, not assigned, so one counter can gather replacements across several calls.
  degistirilen += sayi;
  return true;
}

// Returns the raw decode table of a code page as a std::array; the copy of all nine tables is
// built on the first call, before the range check, and the check then throws std::invalid_argument
// for a page outside 1250..1258.
const std::array<char32_t, 256>& kod_sayfasi_tablosu(int kod_sayfasi) {
  static const auto tablolar = [] {
    std::array<std::array<char32_t, 256>, 9> t{};
    for (int i = 0; i < 9; ++i) std::copy(std::begin(KOD_SAYFALARI[i]), std::end(KOD_SAYFALARI[i]), t[i].begin());
    return t;
  }();
  if (kod_sayfasi < 1250 || kod_sayfasi > 1258) throw std::invalid_argument("bilinmeyen kod sayfasi");
  return tablolar[kod_sayfasi - 1250];
}

// Matches exact lowercase six-character names only. Example: "cp1254" gives 1254, while "CP1254",
// "cp1259" and "cp125" give nullopt.
std::optional<int> kod_sayfasi_no(std::string_view kodlama) {
  if (kodlama.size() != 6 || kodlama.substr(0, 4) != "cp12" || kodlama[4] != '5') return std::nullopt;
  char c = kodlama[5];
  if (c < '0' || c > '8') return std::nullopt;
  return 1250 + (c - '0');
}

// "utf-8" must be written exactly so, in lowercase with the hyphen; every other name goes through
// kod_sayfasi_no.
bool bilinen_kodlama(std::string_view kodlama) { return kodlama == "utf-8" || kod_sayfasi_no(kodlama).has_value(); }

bool utf8_gecerli(std::string_view veri) {
  auto p = reinterpret_cast<const unsigned char*>(veri.data());
#ifdef ORVANTIS_X86
  // Inputs under 64 bytes go to the scalar loop; both paths give the same verdict, the AVX2 one
  // being used only when ic::cekirdek() reports AVX2.
  if (veri.size() >= 64 && ic::cekirdek() == ic::Cekirdek::avx2) return utf8_gecerli_avx2(p, veri.size());
#endif
  return utf8_gecerli_skaler(p, veri.size());
}

// Judges one sample of a stream: `gecerli` stays true while every sequence is well formed and
// `utf8_var` turns true at the first well-formed multi-byte sequence, so both can be true, and a
// sample can hold UTF-8 and still be invalid.
Utf8Durumu utf8_durumu(std::string_view parca) {
  auto p = reinterpret_cast<const unsigned char*>(parca.data());
  size_t n = parca.size();
  Utf8Durumu d{true, false};
  size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int u = dizi_uzunlugu(p, n, i);
    if (u > 0) {
      d.utf8_var = true;
      i += static_cast<size_t>(u);
      continue;
    }
    // An ill-formed subpart that runs to the very end is a sequence cut by the sample's end.
    if (d.gecerli && i + static_cast<size_t>(-u) == n && utf8::uzunluk(p[i]) > 1) {
      break;
    }
    d.gecerli = false;
    i += static_cast<size_t>(-u);
  }
  return d;
}

// Any platform code page whose name starts with "cp125" is kept as is; every other one falls back
// to "cp1252".
std::string sistem_ansi() {
  std::string ad = "cp" + std::to_string(platform::ansi_kod_sayfasi());
  if (ad.rfind("cp125", 0) == 0) return ad;
  return "cp1252";
}

// True if any byte of TR_1254 occurs anywhere in `parca`; each byte is searched for separately
// over the whole text.
bool tr_bayti_var(std::string_view parca) {
  for (unsigned char b : TR_1254) {
    if (std::memchr(parca.data(), b, parca.size())) return true;
  }
  return false;
}

// A single-byte text holding any of those bytes is taken as cp1254, otherwise as the system's ANSI
// code page.
std::string tek_bayt_kodlama(std::string_view parca) { return tr_bayti_var(parca) ? "cp1254" : sistem_ansi(); }

// Picks the encoding of a stream from its samples; the number returned beside the name is the
// length of a UTF-8 byte order mark found at the start of the first sample, otherwise 0.
KodlamaSonucu kodlama_bul(const std::vector<std::string>& parcalar) {
  std::string_view bas = parcalar.empty() ? std::string_view() : std::string_view(parcalar[0]);
  if (bas.substr(0, 3) == "\xEF\xBB\xBF") return {"utf-8", 3};
  // UTF-16 little and big endian and UTF-32 big endian marks are refused with
  // DesteklenmeyenKodlama; UTF-32 little endian also starts with FF FE and is refused by the same
  // test.
  if (bas.substr(0, 2) == "\xFF\xFE" || bas.substr(0, 2) == "\xFE\xFF" ||
      bas.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
    throw DesteklenmeyenKodlama();
  }
  // Each sample is judged on its own, so each may end in a cut sequence. UTF-8 wins if every
  // sample is valid (plain ASCII or no samples at all included) or if any sample holds a
  // well-formed multi-byte sequence, even when others hold errors.
  bool hepsi_gecerli = true, utf8_var = false;
  for (const auto& p : parcalar) {
    Utf8Durumu d = utf8_durumu(p);
    hepsi_gecerli = hepsi_gecerli && d.gecerli;
    utf8_var = utf8_var || d.utf8_var;
  }
  if (hepsi_gecerli || utf8_var) return {"utf-8", 0};
  // Only when no sample looks like UTF-8 are all samples joined and searched once for the bytes
  // that pick cp1254.
  std::string hepsi;
  for (const auto& p : parcalar) hepsi += p;
  return {tek_bayt_kodlama(hepsi), 0};
}

// A record in a stream taken as UTF-8 that is not valid UTF-8 on its own is decoded as single-byte
// text, the code page being guessed from that record's bytes alone.
std::string kayit_metni(std::string_view kayit, std::string_view kodlama) {
  if (kodlama == "utf-8") {
    if (utf8_gecerli(kayit)) return std::string(kayit);
    return kod_sayfasi_coz(kayit, *kod_sayfasi_no(tek_bayt_kodlama(kayit)));
  }
  return kod_sayfasi_coz(kayit, kod_sayfasi_zorunlu(kodlama));
}

std::string metin(std::string_view kayit, std::string_view kodlama) {
  // One trailing CR is dropped, so a record ending in CR LF loses its CR before decoding.
  if (!kayit.empty() && kayit.back() == '\r') kayit.remove_suffix(1);
  return kayit_metni(kayit, kodlama);
}

// For a code page this decodes as kod_sayfasi_coz does; for UTF-8 a valid text is returned
// unchanged, and otherwise every character is rebuilt from what utf8::sonraki returns, ill-formed
// parts included.
std::string degistirerek_coz(std::string_view veri, std::string_view kodlama) {
  if (kodlama != "utf-8") return kod_sayfasi_coz(veri, kod_sayfasi_zorunlu(kodlama));
  if (utf8_gecerli(veri)) return std::string(veri);
  std::string o;
  o.reserve(veri.size() + 8);
  size_t i = 0;
  while (i < veri.size()) utf8::ekle(o, utf8::sonraki(veri, i));
  return o;
}

// Re-encodes UTF-8 text into `kodlama`, adding to `*degistirilen` (when given) the number of
// replaced parts: for UTF-8, the ill-formed parts utf8::sonraki flags; for a code page, ill-formed
// parts and characters the page lacks.
std::string kodla(std::string_view utf8, std::string_view kodlama, std::int64_t* degistirilen) {
  size_t n = utf8.size();
  std::int64_t sayac = 0;
  std::string o;
  o.reserve(n);
  if (kodlama == "utf-8") {
    size_t i = 0;
    while (i < n) {
      bool gecersiz = false;
      char32_t c = utf8::sonraki(utf8, i, &gecersiz);
      if (gecersiz) ++sayac;
      utf8::ekle(o, c);
    }
  } else {
    kod_sayfasina_ekle(utf8, kod_sayfasi_zorunlu(kodlama), o, sayac);
  }
  if (degistirilen) *degistirilen += sayac;
  return o;
}

// Gives nullopt as soon as one replacement was made, so for a code page a single character outside
// it rejects the whole text.
std::optional<std::string> kodla_kesin(std::string_view utf8, std::string_view kodlama) {
  std::int64_t d = 0;
  std::string s = kodla(utf8, kodlama, &d);
  if (d) return std::nullopt;
  return s;
}

namespace {

using Durum = ic::TirnakDurumu;

// Position of the first delimiter, CR or LF in t[i, end) (only the delimiter with `cr_bosluk`,
// where CR is a space and LF text), or t.size(); eight bytes at a time, so that splitting costs
// the same per byte whatever the field holds.
size_t alan_sonu(std::string_view t, size_t i, char ayrac, bool cr_bosluk) {
#if defined(ORVANTIS_X86)
  // SSE2 is part of every x86-64 processor: sixteen bytes per step.
  const __m128i va = _mm_set1_epi8(ayrac), vr = _mm_set1_epi8('\r'), vn = _mm_set1_epi8('\n');
  for (; i + 16 <= t.size(); i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
    __m128i m = _mm_cmpeq_epi8(x, va);
    // With `cr_bosluk` only the delimiter ends a run; CR and LF are then ordinary bytes here.
    if (!cr_bosluk) m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(x, vr), _mm_cmpeq_epi8(x, vn)));
    const int bit = _mm_movemask_epi8(m);
    // The lowest set mask bit is the first matching byte of the sixteen.
    if (bit) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(bit)));
  }
#endif
  constexpr std::uint64_t BIRLER = 0x0101010101010101ULL, YUKSEK = 0x8080808080808080ULL;
  // Classic zero-byte test: XOR turns any byte equal to the pattern into zero, and subtracting one
  // from each byte sets the top bit of such a zero byte while ~v clears it for bytes that already
  // had it. Example: ',' in byte 3 of x makes v's byte 3 zero and the result non-zero; the loop
  // only breaks, so which byte the test flags never matters.
  auto var = [](std::uint64_t x, std::uint64_t desen) {
    const std::uint64_t v = x ^ desen;
    return ((v - BIRLER) & ~v & YUKSEK) != 0;
  };
  const std::uint64_t da = BIRLER * static_cast<unsigned char>(ayrac), dr = BIRLER * '\r', dn = BIRLER * '\n';
  for (; i + 8 <= t.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, t.data() + i, 8);
    if (var(x, da) || (!cr_bosluk && (var(x, dr) || var(x, dn)))) break;
  }
  // The remaining bytes, and the eight-byte word that matched, are checked one by one to get the
  // exact position.
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == ayrac || (!cr_bosluk && (c == '\r' || c == '\n'))) return i;
  }
  return t.size();
}

// Number of `ayrac` bytes in `t` (quoted ones too): an upper bound of the fields they end.
size_t ayrac_say(std::string_view t, char ayrac) {
  size_t n = 0, i = 0;
#if defined(ORVANTIS_X86)
  const __m128i va = _mm_set1_epi8(ayrac);
  for (; i + 16 <= t.size(); i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
    const auto bit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, va)));
    // Each set bit of the mask is one delimiter among the sixteen bytes.
    if (bit) n += static_cast<size_t>(std::popcount(bit));
  }
#endif
  // Counts the bytes left after the sixteen-byte steps, or all of them where those steps are not
  // compiled.
  for (; i < t.size(); ++i) n += t[i] == ayrac;
  return n;
}

// What one pass over a record's bytes finds. `duz`: it holds no quote, CR or LF, so the
// delimiters alone cut it, and `ayrac` is then their number; the pass stops at the first such
// byte, and `ascii` (every byte below 0x80, which makes the bytes valid UTF-8) is only known
// when it ran to the end.
struct Bakis {
  // Set false at the first quote, CR or LF; the pass then stops and the other fields no longer
  // describe the whole record.
  bool duz = true;
  bool ascii = true;
  size_t ayrac = 0;
};

#if defined(ORVANTIS_X86)
// Quote, CR and LF bytes of x: a table on the low four bits holds each of them at its own
// place and 0x80 (no ASCII byte) elsewhere; bytes from 0x80 look up 0 and never match.
__attribute__((target("avx2"))) inline __m256i ozel_avx2(__m256i x) {
  const __m256i tablo = _mm256_setr_epi8(
      -128, -128, '"', -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128, '\r', -128, -128,  //
      -128, -128, '"', -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128, '\r', -128, -128);
  // The shuffle looks up the low nibble, or yields 0 for a byte from 0x80, and a lane matches only
  // if the table holds that very byte. Example: '"' (0x22) meets '"' at nibble 2, while 'R' (0x52)
  // also meets '"' there and does not match.
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(tablo, x), x);
}

__attribute__((target("avx2"))) inline size_t sad_toplami(__m256i sayac) {
  // Summing absolute differences against zero adds each group of eight byte counters into one
  // 64-bit lane; the four lanes are then added.
  const __m256i toplam = _mm256_sad_epu8(sayac, _mm256_setzero_si256());
  return static_cast<size_t>(_mm256_extract_epi64(toplam, 0) + _mm256_extract_epi64(toplam, 1) +
                             _mm256_extract_epi64(toplam, 2) + _mm256_extract_epi64(toplam, 3));
}

// The 64-byte steps of bak with AVX2 over p[0, n): the position where they stopped, with
// b.duz cleared when they met a quote, CR or LF; `yuksek` is set by a byte from 0x80.
__attribute__((target("avx2"))) size_t bak_avx2(const char* p, size_t n, char ayrac, Bakis& b, bool& yuksek) {
  const __m256i va = _mm256_set1_epi8(ayrac);
  __m256i ust = _mm256_setzero_si256(), sayac = _mm256_setzero_si256();
  int adim = 0;
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    const __m256i o = _mm256_or_si256(ozel_avx2(x0), ozel_avx2(x1));
    if (!_mm256_testz_si256(o, o)) {
      b.duz = false;
      // The position is the start of the 64 bytes that held the special byte; the delimiters of
      // earlier steps stay uncounted, which does not matter since the record is then not split by
      // count.
      return i;
    }
    ust = _mm256_or_si256(ust, _mm256_or_si256(x0, x1));
    // Two matches a step per lane at most: summed before a lane can pass 255.
    sayac = _mm256_sub_epi8(sayac, _mm256_add_epi8(_mm256_cmpeq_epi8(x0, va), _mm256_cmpeq_epi8(x1, va)));
    if (++adim == 127) {
      b.ayrac += sad_toplami(sayac);
      sayac = _mm256_setzero_si256();
      adim = 0;
    }
  }
  b.ayrac += sad_toplami(sayac);
  // Any byte from 0x80 sets a sign bit in `ust`, which movemask finds with one test for the whole
  // run.
  yuksek = yuksek || _mm256_movemask_epi8(ust) != 0;
  return i;
}
#endif

Bakis bak(std::string_view t, char ayrac) {
  Bakis b;
  const char* p = t.data();
  const size_t n = t.size();
  size_t i = 0;
  bool yuksek = false;
#if defined(ORVANTIS_X86)
  if (n >= 64 && ic::cekirdek() == ic::Cekirdek::avx2) {
    i = bak_avx2(p, n, ayrac, b, yuksek);
    // Once a special byte is seen the record goes to the full splitter, so `ascii` is reported
    // false rather than left unknown.
    if (!b.duz) {
      b.ascii = false;
      return b;
    }
  }
  const __m128i va = _mm_set1_epi8(ayrac), vt = _mm_set1_epi8('"'), vr = _mm_set1_epi8('\r'), vn = _mm_set1_epi8('\n');
  auto ozel = [&](__m128i x) {
    return _mm_or_si128(_mm_cmpeq_epi8(x, vt), _mm_or_si128(_mm_cmpeq_epi8(x, vr), _mm_cmpeq_epi8(x, vn)));
  };
  // Delimiters are counted per byte lane (a match is -1) and the lanes summed before any can
  // pass 255, so no step pays a population count.
  __m128i ust = _mm_setzero_si128(), sayac = _mm_setzero_si128();
  int adim = 0;
  auto topla = [&] {
    const __m128i toplam = _mm_sad_epu8(sayac, _mm_setzero_si128());
    b.ayrac += static_cast<size_t>(_mm_cvtsi128_si64(toplam) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(toplam, toplam)));
    sayac = _mm_setzero_si128();
    adim = 0;
  };
  // Sixty-four bytes a step, one test for the quote rule's bytes.
  for (; i + 64 <= n; i += 64) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
    const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48));
    const __m128i o = _mm_or_si128(_mm_or_si128(ozel(x0), ozel(x1)), _mm_or_si128(ozel(x2), ozel(x3)));
    if (_mm_movemask_epi8(o)) {
      b.duz = b.ascii = false;
      return b;
    }
    ust = _mm_or_si128(ust, _mm_or_si128(_mm_or_si128(x0, x1), _mm_or_si128(x2, x3)));
    // Four matches per lane per step at most: 63 steps add at most 252 before topla empties the
    // counters.
    sayac = _mm_sub_epi8(sayac, _mm_add_epi8(_mm_add_epi8(_mm_cmpeq_epi8(x0, va), _mm_cmpeq_epi8(x1, va)),
                                             _mm_add_epi8(_mm_cmpeq_epi8(x2, va), _mm_cmpeq_epi8(x3, va))));
    if (++adim == 63) topla();
  }
  // Sixteen-byte steps add at most one per lane; few enough remain after the 64-byte loop that no
  // lane can wrap before the final topla.
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(ozel(x))) {
      b.duz = b.ascii = false;
      return b;
    }
    ust = _mm_or_si128(ust, x);
    sayac = _mm_sub_epi8(sayac, _mm_cmpeq_epi8(x, va));
  }
  topla();
  yuksek = yuksek || _mm_movemask_epi8(ust) != 0;
#endif
  // The last bytes, or every byte where no vector path is compiled, are checked one at a time with
  // the same rules.
  for (; i < n; ++i) {
    const char c = p[i];
    if (c == '"' || c == '\r' || c == '\n') {
      b.duz = b.ascii = false;
      return b;
    }
    yuksek = yuksek || static_cast<unsigned char>(c) >= 0x80;
    b.ayrac += c == ayrac;
  }
  // Reached only when the pass saw every byte, so `ascii` is exact here.
  b.ascii = !yuksek;
  return b;
}

// Fields of a record that holds no quote, CR or LF (see Bakis): every delimiter ends one. The row
// is sized once from the count, and each field is built straight from the record's bytes.
Satir duz_bol(std::string_view t, char ayrac, size_t ayrac_sayisi) {
  Satir alanlar;
  // An empty record yields no field at all, not one empty field, matching what bol gives for empty
  // text.
  if (t.empty()) return alanlar;
  alanlar.reserve(ayrac_sayisi + 1);
  const char* p = t.data();
  const size_t n = t.size();
  size_t bas = 0, i = 0;
#if defined(ORVANTIS_X86)
  const __m128i va = _mm_set1_epi8(ayrac);
  // The count from bak is exact, so once that many fields are made no delimiter is left, and the
  // vector loop stops without scanning the rest of the record.
  for (; alanlar.size() < ayrac_sayisi && i + 16 <= n; i += 16) {
    auto bit = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), va)));
    while (bit) {
      const size_t k = i + static_cast<size_t>(std::countr_zero(bit));
      alanlar.emplace_back(p + bas, k - bas);
      bas = k + 1;
      bit &= bit - 1;
    }
  }
#endif
  // Handles the delimiters in the last bytes that the sixteen-byte steps did not cover.
  for (; alanlar.size() < ayrac_sayisi && i < n; ++i) {
    if (p[i] == ayrac) {
      alanlar.emplace_back(p + bas, i - bas);
      bas = i + 1;
    }
  }
  // The text after the last delimiter is always one more field, possibly empty. Example: "a,,b"
  // with two delimiters gives "a", "" and "b".
  alanlar.emplace_back(p + bas, n - bas);
  return alanlar;
}

// One record's text split into fields. With `cr_bosluk` every CR counts as a space, and an LF
// outside quotes (which a raw record never holds) counts as text, so that pass always succeeds.
// Text runs are copied whole, so the split is linear in the record's bytes. Past `sinir` fields
// the split may stop, where nothing ahead can change the fields it has (see alanlara_bol).
std::optional<Satir> bol(std::string_view t, char ayrac, bool cr_bosluk, size_t sinir) {
  // The count-based shortcut is tried only in the first pass; it returns every field of the
  // record, whatever `sinir` is.
  if (!cr_bosluk) {
    const Bakis b = bak(t, ayrac);
    if (b.duz) return duz_bol(t, ayrac, b.ayrac);
  }
  Satir alanlar;
  std::string alan;
  Durum d = Durum::KAYIT_BASI;
  size_t n = t.size();
  // A line-end byte outside quotes ends the record only if nothing but CRs and LFs follow it;
  // otherwise the first pass gives up. Example: "a\rb" fails here, and the second pass turns the
  // CR into a space and gives the single field "a b".
  auto satir_sonu = [&](size_t i) -> bool {
    // Only CRs and LFs may follow a line end outside quotes.
    for (size_t j = i + 1; j < n; ++j) {
      if (t[j] != '\r' && t[j] != '\n') return false;
    }
    return true;
  };
  // A record of many fields gets its row sized once, from the delimiters still ahead, so that
  // it is not moved over and over as it grows; a record of few fields never pays the count.
  auto buyut = [&](size_t i) {
    // The row is grown once, when it reaches 256 fields; the delimiters still ahead, quoted ones
    // included, bound the fields still to come.
    if (alanlar.size() == 256) alanlar.reserve(alanlar.size() + ayrac_say(t.substr(i), ayrac) + 1);
  };
  // Appends the unquoted text from `i` up to the next delimiter or line end; returns the
  // position of its last byte.
  // Enough fields once `sinir` are made: a CR or LF still ahead could be a line end outside
  // quotes, which makes the whole record split again with CRs as spaces, earlier fields too.
  auto yeter = [&](size_t i) {
    // The caller may receive as few as `sinir` fields even when the record holds more.
    if (alanlar.size() < sinir) return false;
    if (cr_bosluk) return true;
    const char* p = t.data() + i + 1;
    const size_t kalan = n - i - 1;
    return !std::memchr(p, '\r', kalan) && !std::memchr(p, '\n', kalan);
  };
  auto metin_kosusu = [&](size_t i) -> size_t {
    const size_t j = alan_sonu(t, i, ayrac, cr_bosluk);
    const size_t bas = alan.size();
    alan.append(t.substr(i, j - i));
    if (cr_bosluk) std::replace(alan.begin() + static_cast<std::ptrdiff_t>(bas), alan.end(), '\r', ' ');
    // Returning j - 1 lets the loop's ++i land on the delimiter or line end, which the next step
    // then handles; at the record's end the loop simply stops. Example: at "ab,c" from 0, "ab" is
    // appended and 1 is returned.
    return j - 1;
  };
  for (size_t i = 0; i < n; ++i) {
    char c = t[i];
    if (cr_bosluk && c == '\r') c = ' ';
    // In the second pass CR is already a space and LF counts as text, so no byte is a line end and
    // that pass never gives up.
    bool satir_sonu_karakteri = (c == '\r' || c == '\n') && !(cr_bosluk && c == '\n');
    switch (d) {
      case Durum::KAYIT_BASI:
      case Durum::ALAN_BASI:
        // A quote opens a quoted field only as its first byte; a quote inside unquoted text is
        // copied by metin_kosusu like any other byte.
        if (c == '"') {
          d = Durum::TIRNAKLI;
        } else if (c == ayrac) {
          buyut(i);
          alanlar.emplace_back();
          if (yeter(i)) return alanlar;
          d = Durum::ALAN_BASI;
        } else if (satir_sonu_karakteri) {
          // A line end right after a delimiter closes an empty last field; at the very start of
          // the record no field is added, so "\r\n" gives no fields.
          if (d == Durum::ALAN_BASI) alanlar.emplace_back();
          if (!satir_sonu(i)) return std::nullopt;
          return alanlar;
        } else {
          i = metin_kosusu(i);
          d = Durum::TIRNAKSIZ;
        }
        break;
      case Durum::TIRNAKSIZ:
      case Durum::TIRNAKTA_TIRNAK:
        // A quote right after a closing quote is an escaped quote: one '"' is kept and the field
        // stays quoted, so "a""b" gives a"b. Any other byte after a closing quote is appended as
        // unquoted text, so "ab"c gives abc.
        if (d == Durum::TIRNAKTA_TIRNAK && c == '"') {
          alan.push_back('"');
          d = Durum::TIRNAKLI;
        } else if (c == ayrac) {
          buyut(i);
          alanlar.push_back(std::move(alan));
          alan.clear();
          if (yeter(i)) return alanlar;
          d = Durum::ALAN_BASI;
        } else if (satir_sonu_karakteri) {
          alanlar.push_back(std::move(alan));
          if (!satir_sonu(i)) return std::nullopt;
          return alanlar;
        } else {
          i = metin_kosusu(i);
          d = Durum::TIRNAKSIZ;
        }
        break;
      case Durum::TIRNAKLI: {
        if (c == '"') {
          d = Durum::TIRNAKTA_TIRNAK;
        } else {
          // Copy the run up to the next quote at once.
          size_t j = t.find('"', i);
          if (j == std::string_view::npos) j = n;
          size_t bas = alan.size();
          alan.append(t.substr(i, j - i));
          if (cr_bosluk) std::replace(alan.begin() + static_cast<std::ptrdiff_t>(bas), alan.end(), '\r', ' ');
          i = j - 1;
        }
        break;
      }
    }
  }
  // The field still open at the end is kept, empty or not. Example: "a," ends at a field start and
  // gives "a" and ""; text that never reached a byte gives no field.
  if (d != Durum::KAYIT_BASI) alanlar.push_back(std::move(alan));
  return alanlar;
}

}  // namespace

Satir alanlara_bol(std::string_view metin, char ayrac, std::size_t en_az) {
  // The first pass fails only when a CR or LF outside quotes is followed by other text; the second
  // pass always gives a row, so the dereference below has a value.
  if (auto s = bol(metin, ayrac, false, en_az)) return std::move(*s);
  return std::move(*bol(metin, ayrac, true, en_az));
}

// Fills exactly `n` views into `kayit` with its first `n` fields and returns false if one of them
// holds a quote, CR or LF; bytes after the `n`th field are not examined. Example: "a,b,c" with n =
// 4 gives "a", "b", "c" and an empty view, which looks the same as an empty field.
bool ilk_duz_alanlar(std::string_view kayit, char ayrac, std::size_t n, std::string_view* alanlar) {
  // A delimiter that is itself a quote, CR or LF could not be told apart from the bytes that make
  // a field not plain.
  if (ayrac == '"' || ayrac == '\r' || ayrac == '\n') return false;
  std::size_t verilen = 0;
  std::size_t bas = 0;
  while (verilen < n) {
    std::size_t i = bas;
    for (; i < kayit.size(); ++i) {
      const char c = kayit[i];
      if (c == ayrac) break;
      if (c == '"' || c == '\r' || c == '\n') return false;
    }
    alanlar[verilen++] = kayit.substr(bas, i - bas);
    if (i >= kayit.size()) break;
    bas = i + 1;
  }
  for (; verilen < n; ++verilen) alanlar[verilen] = std::string_view();
  return true;
}

std::vector<Satir> coz(const std::vector<std::string_view>& kayitlar, std::string_view kodlama, char ayrac) {
  if (!bilinen_kodlama(kodlama)) throw std::invalid_argument("bilinmeyen kodlama");
  std::vector<Satir> sonuc;
  sonuc.reserve(kayitlar.size());
  const bool utf8 = kodlama == "utf-8";
  for (auto k : kayitlar) {
    // Valid UTF-8 is its own text: split straight from the record, without a copy. One pass
    // finds a record that is ASCII (valid without the validator) and one the delimiters alone cut.
    std::string_view govde = k;
    // The trailing CR is removed for the direct paths; the decoding path passes the whole record,
    // and metin drops the same CR.
    if (!govde.empty() && govde.back() == '\r') govde.remove_suffix(1);
    // For a code page the pass is skipped and an all-false result forces the decoding path below.
    const Bakis b = utf8 ? bak(govde, ayrac) : Bakis{false, false, 0};
    // An ASCII record is valid UTF-8 without running the validator; only records with a byte from
    // 0x80 pay for utf8_gecerli.
    if (utf8 && (b.ascii || utf8_gecerli(govde))) {
      sonuc.push_back(b.duz ? duz_bol(govde, ayrac, b.ayrac) : alanlara_bol(govde, ayrac));
    } else {
      // A record in a code page, or one that fails UTF-8 validation in a UTF-8 stream, is decoded
      // first (the latter as single-byte text guessed from its own bytes) and then split.
      sonuc.push_back(alanlara_bol(metin(k, kodlama), ayrac));
    }
  }
  return sonuc;
}

std::vector<Satir> coz(const std::vector<std::string>& kayitlar, std::string_view kodlama, char ayrac) {
  // The views refer to the strings of `kayitlar`, which live until this call returns.
  std::vector<std::string_view> g(kayitlar.begin(), kayitlar.end());
  return coz(g, kodlama, ayrac);
}

}  // namespace orvantis::dizin
