// The program's text order and matching, in one file without Qt: the embedded
// server, the SQLite back end and the SQLite extension the project installs for
// other SQLite tools (built from this file with QUILLON_SQLITE_EXTENSION) all
// register the same collation and LIKE from here, so that every tool orders
// and finds a company file's keys alike.

#include "base/CaseFold.h"

#ifdef QUILLON_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#else
#include <sqlite3.h>
#endif

namespace {

// Unicode's simple case folding of every character beyond ASCII that has one
// (the one Qt's QChar::toCaseFolded gives; a test holds the two equal): the
// characters first to last, every one or every second, fold to themselves plus
// delta.
struct FoldRange {
    char32_t first;
    char32_t last;
    int delta;
    int step;
};

constexpr FoldRange kFoldRanges[] = {
    {0x000B5, 0x000B5, 775, 1}, {0x000C0, 0x000D6, 32, 1}, {0x000D8, 0x000DE, 32, 1}, {0x00100, 0x0012E, 1, 2},
    {0x00132, 0x00136, 1, 2}, {0x00139, 0x00147, 1, 2}, {0x0014A, 0x00176, 1, 2}, {0x00178, 0x00178, -121, 1},
    {0x00179, 0x0017D, 1, 2}, {0x0017F, 0x0017F, -268, 1}, {0x00181, 0x00181, 210, 1}, {0x00182, 0x00184, 1, 2},
    {0x00186, 0x00186, 206, 1}, {0x00187, 0x00187, 1, 1}, {0x00189, 0x0018A, 205, 1}, {0x0018B, 0x0018B, 1, 1},
    {0x0018E, 0x0018E, 79, 1}, {0x0018F, 0x0018F, 202, 1}, {0x00190, 0x00190, 203, 1}, {0x00191, 0x00191, 1, 1},
    {0x00193, 0x00193, 205, 1}, {0x00194, 0x00194, 207, 1}, {0x00196, 0x00196, 211, 1}, {0x00197, 0x00197, 209, 1},
    {0x00198, 0x00198, 1, 1}, {0x0019C, 0x0019C, 211, 1}, {0x0019D, 0x0019D, 213, 1}, {0x0019F, 0x0019F, 214, 1},
    {0x001A0, 0x001A4, 1, 2}, {0x001A6, 0x001A6, 218, 1}, {0x001A7, 0x001A7, 1, 1}, {0x001A9, 0x001A9, 218, 1},
    {0x001AC, 0x001AC, 1, 1}, {0x001AE, 0x001AE, 218, 1}, {0x001AF, 0x001AF, 1, 1}, {0x001B1, 0x001B2, 217, 1},
    {0x001B3, 0x001B5, 1, 2}, {0x001B7, 0x001B7, 219, 1}, {0x001B8, 0x001B8, 1, 1}, {0x001BC, 0x001BC, 1, 1},
    {0x001C4, 0x001C4, 2, 1}, {0x001C5, 0x001C5, 1, 1}, {0x001C7, 0x001C7, 2, 1}, {0x001C8, 0x001C8, 1, 1},
    {0x001CA, 0x001CA, 2, 1}, {0x001CB, 0x001DB, 1, 2}, {0x001DE, 0x001EE, 1, 2}, {0x001F1, 0x001F1, 2, 1},
    {0x001F2, 0x001F4, 1, 2}, {0x001F6, 0x001F6, -97, 1}, {0x001F7, 0x001F7, -56, 1}, {0x001F8, 0x0021E, 1, 2},
    {0x00220, 0x00220, -130, 1}, {0x00222, 0x00232, 1, 2}, {0x0023A, 0x0023A, 10795, 1}, {0x0023B, 0x0023B, 1, 1},
    {0x0023D, 0x0023D, -163, 1}, {0x0023E, 0x0023E, 10792, 1}, {0x00241, 0x00241, 1, 1}, {0x00243, 0x00243, -195, 1},
    {0x00244, 0x00244, 69, 1}, {0x00245, 0x00245, 71, 1}, {0x00246, 0x0024E, 1, 2}, {0x00345, 0x00345, 116, 1},
    {0x00370, 0x00372, 1, 2}, {0x00376, 0x00376, 1, 1}, {0x0037F, 0x0037F, 116, 1}, {0x00386, 0x00386, 38, 1},
    {0x00388, 0x0038A, 37, 1}, {0x0038C, 0x0038C, 64, 1}, {0x0038E, 0x0038F, 63, 1}, {0x00391, 0x003A1, 32, 1},
    {0x003A3, 0x003AB, 32, 1}, {0x003C2, 0x003C2, 1, 1}, {0x003CF, 0x003CF, 8, 1}, {0x003D0, 0x003D0, -30, 1},
    {0x003D1, 0x003D1, -25, 1}, {0x003D5, 0x003D5, -15, 1}, {0x003D6, 0x003D6, -22, 1}, {0x003D8, 0x003EE, 1, 2},
    {0x003F0, 0x003F0, -54, 1}, {0x003F1, 0x003F1, -48, 1}, {0x003F4, 0x003F4, -60, 1}, {0x003F5, 0x003F5, -64, 1},
    {0x003F7, 0x003F7, 1, 1}, {0x003F9, 0x003F9, -7, 1}, {0x003FA, 0x003FA, 1, 1}, {0x003FD, 0x003FF, -130, 1},
    {0x00400, 0x0040F, 80, 1}, {0x00410, 0x0042F, 32, 1}, {0x00460, 0x00480, 1, 2}, {0x0048A, 0x004BE, 1, 2},
    {0x004C0, 0x004C0, 15, 1}, {0x004C1, 0x004CD, 1, 2}, {0x004D0, 0x0052E, 1, 2}, {0x00531, 0x00556, 48, 1},
    {0x010A0, 0x010C5, 7264, 1}, {0x010C7, 0x010C7, 7264, 1}, {0x010CD, 0x010CD, 7264, 1}, {0x013F8, 0x013FD, -8, 1},
    {0x01C80, 0x01C80, -6222, 1}, {0x01C81, 0x01C81, -6221, 1}, {0x01C82, 0x01C82, -6212, 1}, {0x01C83, 0x01C84, -6210, 1},
    {0x01C85, 0x01C85, -6211, 1}, {0x01C86, 0x01C86, -6204, 1}, {0x01C87, 0x01C87, -6180, 1}, {0x01C88, 0x01C88, 35267, 1},
    {0x01C90, 0x01CBA, -3008, 1}, {0x01CBD, 0x01CBF, -3008, 1}, {0x01E00, 0x01E94, 1, 2}, {0x01E9B, 0x01E9B, -58, 1},
    {0x01E9E, 0x01E9E, -7615, 1}, {0x01EA0, 0x01EFE, 1, 2}, {0x01F08, 0x01F0F, -8, 1}, {0x01F18, 0x01F1D, -8, 1},
    {0x01F28, 0x01F2F, -8, 1}, {0x01F38, 0x01F3F, -8, 1}, {0x01F48, 0x01F4D, -8, 1}, {0x01F59, 0x01F5F, -8, 2},
    {0x01F68, 0x01F6F, -8, 1}, {0x01F88, 0x01F8F, -8, 1}, {0x01F98, 0x01F9F, -8, 1}, {0x01FA8, 0x01FAF, -8, 1},
    {0x01FB8, 0x01FB9, -8, 1}, {0x01FBA, 0x01FBB, -74, 1}, {0x01FBC, 0x01FBC, -9, 1}, {0x01FBE, 0x01FBE, -7173, 1},
    {0x01FC8, 0x01FCB, -86, 1}, {0x01FCC, 0x01FCC, -9, 1}, {0x01FD8, 0x01FD9, -8, 1}, {0x01FDA, 0x01FDB, -100, 1},
    {0x01FE8, 0x01FE9, -8, 1}, {0x01FEA, 0x01FEB, -112, 1}, {0x01FEC, 0x01FEC, -7, 1}, {0x01FF8, 0x01FF9, -128, 1},
    {0x01FFA, 0x01FFB, -126, 1}, {0x01FFC, 0x01FFC, -9, 1}, {0x02126, 0x02126, -7517, 1}, {0x0212A, 0x0212A, -8383, 1},
    {0x0212B, 0x0212B, -8262, 1}, {0x02132, 0x02132, 28, 1}, {0x02160, 0x0216F, 16, 1}, {0x02183, 0x02183, 1, 1},
    {0x024B6, 0x024CF, 26, 1}, {0x02C00, 0x02C2F, 48, 1}, {0x02C60, 0x02C60, 1, 1}, {0x02C62, 0x02C62, -10743, 1},
    {0x02C63, 0x02C63, -3814, 1}, {0x02C64, 0x02C64, -10727, 1}, {0x02C67, 0x02C6B, 1, 2}, {0x02C6D, 0x02C6D, -10780, 1},
    {0x02C6E, 0x02C6E, -10749, 1}, {0x02C6F, 0x02C6F, -10783, 1}, {0x02C70, 0x02C70, -10782, 1}, {0x02C72, 0x02C72, 1, 1},
    {0x02C75, 0x02C75, 1, 1}, {0x02C7E, 0x02C7F, -10815, 1}, {0x02C80, 0x02CE2, 1, 2}, {0x02CEB, 0x02CED, 1, 2},
    {0x02CF2, 0x02CF2, 1, 1}, {0x0A640, 0x0A66C, 1, 2}, {0x0A680, 0x0A69A, 1, 2}, {0x0A722, 0x0A72E, 1, 2},
    {0x0A732, 0x0A76E, 1, 2}, {0x0A779, 0x0A77B, 1, 2}, {0x0A77D, 0x0A77D, -35332, 1}, {0x0A77E, 0x0A786, 1, 2},
    {0x0A78B, 0x0A78B, 1, 1}, {0x0A78D, 0x0A78D, -42280, 1}, {0x0A790, 0x0A792, 1, 2}, {0x0A796, 0x0A7A8, 1, 2},
    {0x0A7AA, 0x0A7AA, -42308, 1}, {0x0A7AB, 0x0A7AB, -42319, 1}, {0x0A7AC, 0x0A7AC, -42315, 1}, {0x0A7AD, 0x0A7AD, -42305, 1},
    {0x0A7AE, 0x0A7AE, -42308, 1}, {0x0A7B0, 0x0A7B0, -42258, 1}, {0x0A7B1, 0x0A7B1, -42282, 1}, {0x0A7B2, 0x0A7B2, -42261, 1},
    {0x0A7B3, 0x0A7B3, 928, 1}, {0x0A7B4, 0x0A7C2, 1, 2}, {0x0A7C4, 0x0A7C4, -48, 1}, {0x0A7C5, 0x0A7C5, -42307, 1},
    {0x0A7C6, 0x0A7C6, -35384, 1}, {0x0A7C7, 0x0A7C9, 1, 2}, {0x0A7D0, 0x0A7D0, 1, 1}, {0x0A7D6, 0x0A7D8, 1, 2},
    {0x0A7F5, 0x0A7F5, 1, 1}, {0x0AB70, 0x0ABBF, -38864, 1}, {0x0FF21, 0x0FF3A, 32, 1}, {0x10400, 0x10427, 40, 1},
    {0x104B0, 0x104D3, 40, 1}, {0x10570, 0x1057A, 39, 1}, {0x1057C, 0x1058A, 39, 1}, {0x1058C, 0x10592, 39, 1},
    {0x10594, 0x10595, 39, 1}, {0x10C80, 0x10CB2, 64, 1}, {0x118A0, 0x118BF, 32, 1}, {0x16E40, 0x16E5F, 32, 1},
    {0x1E900, 0x1E921, 34, 1},
};

inline char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    // The last range that starts at or before c.
    int low = 0;
    int high = int(sizeof kFoldRanges / sizeof kFoldRanges[0]) - 1;
    if (c < kFoldRanges[0].first)
        return c;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (kFoldRanges[mid].first <= c)
            low = mid;
        else
            high = mid - 1;
    }
    const FoldRange& r = kFoldRanges[low];
    if (c > r.last || (c - r.first) % r.step != 0)
        return c;
    return char32_t(int(c) + r.delta);
}

// The collation: the folded comparison, trailing blanks ignored as SQL
// Server's "=" ignores them.
int CompareCaseBlind(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    while (n1 > 0 && a[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && b[n2 - 1] == ' ')
        --n2;
    return CompareFoldedUtf8(a, n1, b, n2);
}

// like(pattern, text[, escape]) without regard to case in every alphabet, as a
// SQL Server's case-insensitive collation matches: SQLite's own folds ASCII
// letters only. Its wildcards, ESCAPE and limits are SQLite's.
void CaseBlindLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const unsigned char* pattern = sqlite3_value_text(argv[0]);
    const int patternLength = sqlite3_value_bytes(argv[0]);
    const unsigned char* text = sqlite3_value_text(argv[1]);
    const int textLength = sqlite3_value_bytes(argv[1]);
    if (!pattern || !text)
        return;  // NULL
    if (patternLength > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const unsigned char* e = sqlite3_value_text(argv[2]);
        const int length = sqlite3_value_bytes(argv[2]);
        if (!e)
            return;
        const unsigned char* at = e;
        if (length > 0)
            escape = NextUtf8Character(at, e + length);
        if (length == 0 || at != e + length) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    sqlite3_result_int(ctx, LikeFoldedUtf8(pattern, patternLength, text, textLength, escape) ? 1 : 0);
}

}  // namespace

char32_t FoldCase(char32_t c) { return Fold(c); }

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

int RegisterCaseBlindText(sqlite3* db)
{
    int rc = sqlite3_create_collation_v2(db, kCaseBlindCollation, SQLITE_UTF8, nullptr, &CompareCaseBlind, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (int args = 2; rc == SQLITE_OK && args <= 3; ++args)
        rc = sqlite3_create_function_v2(db, "like", args, flags, nullptr, &CaseBlindLike, nullptr, nullptr, nullptr);
    return rc;
}

#ifdef QUILLON_SQLITE_EXTENSION
// What the sqlite3 shell's ".load" and other SQLite tools call on a connection.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** error,
                                                                             const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    const int rc = RegisterCaseBlindText(db);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqlite3_mprintf("The collation %s could not be set up: %s", kCaseBlindCollation, sqlite3_errmsg(db));
        return rc;
    }
    // The connections the tool opens later get it too: the shell's .clone and
    // .recover write into connections of their own. Loaded once for the process;
    // as an automatic extension it is then called with every new connection.
    static bool automatic = false;
    if (automatic)
        return SQLITE_OK;
    automatic = true;
    sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&sqlite3_extension_init));
    return SQLITE_OK_LOAD_PERMANENTLY;
}
#endif
