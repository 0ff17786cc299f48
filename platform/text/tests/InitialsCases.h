#pragma once

#include <ostream>

// Mixed texts and their pinyin initials: TextInitials is tested on them, and
// the database function f_GetPy must give the same on both backends.
struct InitialsCase {
    const char* text;
    const char* initials;
};

inline constexpr InitialsCase kInitialsCases[] = {
    {"仓库管理", "ckgl"},
    {"一号仓库", "yhck"},
    {"安全帽", "安qm"},                    // a reading without an initial keeps the hanzi
    {"中华人民共和国", "zhrmghg"},          // zh and sh give z and s
    {"鳌亓彳夂氵犭鼹", "鳌qczsqy"},         // second level of GB2312, ordered by radical
    {"嗯", "n"},                            // a reading that starts with a marked consonant
    {"AB12", "AB12"},
    {"ab-12/x", "ab-12/x"},
    {"ＡＢ１２ａｂ", "AB12ab"},             // full-width letters and digits come back half-width
    {"Ａ型钢管 DN50", "Axgg DN50"},
    {"  办公 用品　", "bg yp"},             // blanks at the ends go, a blank inside stays
    {"办公　用品", "bg yp"},                // a full-width blank inside becomes ASCII
    {"　 ", ""},
    {"", ""},
    {"，。、（１）", ",。、(1)"},
    {"們αあ😀", "們αあ😀"},                // outside the GB2312 hanzi: unchanged
    {"\t甲\t", "\tj\t"},                    // only spaces count as blanks
};

inline void PrintTo(const InitialsCase& c, std::ostream* os)
{
    *os << c.text;
}
