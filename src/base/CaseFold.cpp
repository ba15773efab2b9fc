#include "base/CaseFold.h"

#include <QChar>

namespace {

inline char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

}  // namespace

char32_t NextUtf8Character(const unsigned char*& at, const unsigned char* end)
{
    const unsigned char lead = *at++;
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
    } else {
        return 0xDC00 + lead;
    }
    if (end - at < more)
        return 0xDC00 + lead;
    for (int k = 0; k < more; ++k)
        if ((at[k] & 0xC0) != 0x80)
            return 0xDC00 + lead;
    for (int k = 0; k < more; ++k)
        c = (c << 6) | (at[k] & 0x3F);
    at += more;
    return c;
}

int CompareFoldedUtf8(const unsigned char* a, int lengthA, const unsigned char* b, int lengthB)
{
    const unsigned char* endA = a + lengthA;
    const unsigned char* endB = b + lengthB;
    while (a < endA && b < endB) {
        unsigned x = *a;
        unsigned y = *b;
        if ((x | y) < 0x80) {
            if (x >= 'A' && x <= 'Z')
                x += 'a' - 'A';
            if (y >= 'A' && y <= 'Z')
                y += 'a' - 'A';
            if (x != y)
                return x < y ? -1 : 1;
            ++a;
            ++b;
            continue;
        }
        const char32_t cx = Fold(NextUtf8Character(a, endA));
        const char32_t cy = Fold(NextUtf8Character(b, endB));
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return a < endA ? 1 : (b < endB ? -1 : 0);
}

bool LikeFoldedUtf8(const unsigned char* p, int patternLength, const unsigned char* t, int textLength,
                    char32_t escape)
{
    const unsigned char* pe = p + patternLength;
    const unsigned char* te = t + textLength;
    // Where the last "%" left the pattern and the text: a mismatch later takes
    // one more character of the text into that "%" and tries again.
    const unsigned char* starP = nullptr;
    const unsigned char* starT = nullptr;
    // After a "%" whose next pattern character is a plain ASCII one, the ASCII
    // text before that character's next occurrence cannot match: skipped in one
    // pass, as SQLite's own LIKE does. A byte beyond ASCII stops the skip, since
    // some such characters fold to ASCII letters.
    const auto skipToNextLiteral = [&] {
        if (starP >= pe)
            return;
        const unsigned char lc = *starP;
        if (lc >= 0x80 || lc == '%' || lc == '_' || char32_t(lc) == escape)
            return;
        const unsigned char want = static_cast<unsigned char>(Fold(lc));
        while (starT < te && *starT < 0x80 && static_cast<unsigned char>(Fold(*starT)) != want)
            ++starT;
    };
    for (;;) {
        if (p < pe) {
            const unsigned char* pn = p;
            char32_t c = NextUtf8Character(pn, pe);
            bool literal = false;
            if (escape != 0 && c == escape) {
                if (pn >= pe)
                    return false;
                c = NextUtf8Character(pn, pe);
                literal = true;
            }
            if (!literal && c == '%') {
                p = pn;
                starP = p;
                starT = t;
                skipToNextLiteral();
                t = starT;
                continue;
            }
            if (t < te) {
                const unsigned char* tn = t;
                const char32_t tc = NextUtf8Character(tn, te);
                if ((!literal && c == '_') || Fold(c) == Fold(tc)) {
                    p = pn;
                    t = tn;
                    continue;
                }
            }
        } else if (t >= te) {
            return true;
        }
        if (!starP || starT >= te)
            return false;
        NextUtf8Character(starT, te);
        skipToNextLiteral();
        t = starT;
        p = starP;
    }
}
