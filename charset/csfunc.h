#pragma once
// The one-character translation functions: cs_<from>_<to>, one byte in,
// one byte out. A function that spells a character with two letters returns
// the first and hands the second to cs2sink (charset/xlat.h). Spellings and
// a few characters follow the language in force (SET LANGUAGE).
// cs_lat1_asc_r is the receiving form of cs_lat1_asc.

// Latin-1, Latin-2 and ASCII
int cs_lat1_asc(int c);
int cs_lat1_asc_r(int c);
int cs_lat2_asc(int c);
int cs_lat1_lat2(int c);
int cs_lat2_lat1(int c);

// British and the national ISO-646 sets
int cs_lat1_brit(int c);
int cs_brit_lat1(int c);
int cs_lat1_dutch(int c);
int cs_lat1_finn(int c);
int cs_lat1_fren(int c);
int cs_lat1_cafr(int c);
int cs_lat1_germ(int c);
int cs_lat1_hung(int c);
int cs_lat1_ital(int c);
int cs_lat1_nord(int c);
int cs_lat1_port(int c);
int cs_lat1_span(int c);
int cs_lat1_swed(int c);
int cs_lat1_swis(int c);
int cs_dutch_lat1(int c);
int cs_finn_lat1(int c);
int cs_fren_lat1(int c);
int cs_cafr_lat1(int c);
int cs_germ_lat1(int c);
int cs_hung_lat1(int c);
int cs_ital_lat1(int c);
int cs_nord_lat1(int c);
int cs_port_lat1(int c);
int cs_span_lat1(int c);
int cs_swed_lat1(int c);
int cs_swis_lat1(int c);
int cs_dutch_asc(int c);
int cs_finn_asc(int c);
int cs_fren_asc(int c);
int cs_cafr_asc(int c);
int cs_germ_asc(int c);
int cs_hung_asc(int c);
int cs_ital_asc(int c);
int cs_nord_asc(int c);
int cs_port_asc(int c);
int cs_span_asc(int c);
int cs_swed_asc(int c);
int cs_swis_asc(int c);
int cs_germ_lat2(int c);
int cs_hung_lat2(int c);
int cs_lat2_germ(int c);
int cs_lat2_hung(int c);

// DEC and NeXT Multinational
int cs_lat1_dmcs(int c);
int cs_dmcs_lat1(int c);
int cs_dmcs_asc(int c);
int cs_lat1_next(int c);
int cs_next_lat1(int c);
int cs_next_asc(int c);
int cs_next_lat2(int c);
int cs_lat2_next(int c);

// IBM code pages 437, 850 and 852
int cs_lat1_cp437(int c);
int cs_cp437_lat1(int c);
int cs_cp437_asc(int c);
int cs_cp437_lat2(int c);
int cs_lat2_cp437(int c);
int cs_lat1_cp850(int c);
int cs_cp850_lat1(int c);
int cs_cp850_asc(int c);
int cs_cp850_lat2(int c);
int cs_lat2_cp850(int c);
int cs_lat2_cp852(int c);
int cs_cp852_lat2(int c);
int cs_lat1_cp852(int c);
int cs_cp852_lat1(int c);
int cs_cp852_asc(int c);

// Macintosh, Data General and Roman8
int cs_lat1_mac(int c);
int cs_mac_lat1(int c);
int cs_mac_asc(int c);
int cs_mac_lat2(int c);
int cs_lat2_mac(int c);
int cs_lat1_dgi(int c);
int cs_dgi_lat1(int c);
int cs_dgi_asc(int c);
int cs_dgi_lat2(int c);
int cs_lat2_dgi(int c);
int cs_lat1_rom8(int c);
int cs_rom8_lat1(int c);
int cs_rom8_asc(int c);
int cs_rom8_lat2(int c);
int cs_lat2_rom8(int c);

// Cyrillic
int cs_asc_cyr(int c);
int cs_asc_koi8(int c);
int cs_asc_cp866(int c);
int cs_asc_skoi(int c);
int cs_cyr_asc(int c);
int cs_koi8_asc(int c);
int cs_cp866_asc(int c);
int cs_skoi_asc(int c);
int cs_cyr_skoi(int c);
int cs_cyr_koi8(int c);
int cs_cyr_cp866(int c);
int cs_koi8_cyr(int c);
int cs_cp866_cyr(int c);
int cs_skoi_cyr(int c);
int cs_skoi_cyr_r(int c);
int cs_lat1_skoi(int c);
int cs_lat2_skoi(int c);

// Hebrew
int cs_heb_asc(int c);
int cs_cp862_asc(int c);
int cs_heb7_asc(int c);
int cs_asc_heb7(int c);
int cs_cyr_heb7(int c);
int cs_lat1_heb7(int c);
int cs_lat2_heb7(int c);
int cs_heb7_heb(int c);
int cs_heb_heb7(int c);
int cs_cp862_heb(int c);
int cs_heb_cp862(int c);
int cs_heb_lat1(int c);
int cs_lat1_heb(int c);
int cs_cp862_lat1(int c);
int cs_lat1_cp862(int c);

// Neither
int cs_toupper(int c);
int cs_nop(int c);
