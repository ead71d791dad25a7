#pragma once
// A statement that returns every value kind the CSV table of a result's export names, and the
// bytes its CSV export holds (UTF-8 with a byte-order mark, ";" and CRLF).

namespace orvantis::test {

inline const char* const SQL_TURLERI =
    "SELECT * FROM (VALUES "
    "(1, 'a;b', TRUE, 1e16::DOUBLE, 12.50::DECIMAL(6,2), DATE '2024-03-05', TIMESTAMP '2024-03-05 06:07:08', "
    "'say \"hi\"'), "
    "(2, 'iki' || chr(10) || 'satır', FALSE, 0.1::DOUBLE, -0.05::DECIMAL(6,2), DATE '1899-12-31', "
    "TIMESTAMP '2024-03-05 06:07:08.5', NULL)) t(n, metin, b, d, o, g, z, q) ORDER BY n";
inline const char* const SQL_TURLERI_CSV =
    "\xEF\xBB\xBFn;metin;b;d;o;g;z;q\r\n"
    "1;\"a;b\";True;1e+16;12.50;2024-03-05;2024-03-05 06:07:08;\"say \"\"hi\"\"\"\r\n"
    "2;\"iki\nsatır\";False;0.1;-0.05;1899-12-31;2024-03-05 06:07:08.500000;\r\n";

}  // namespace orvantis::test
