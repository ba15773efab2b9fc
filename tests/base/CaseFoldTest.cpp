// Case ignored in every alphabet: the comparison of the program's collation and
// the LIKE its connections (and the SQLite extension) use, with SQLite's
// wildcards and ESCAPE.

#include "base/CaseFold.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <gtest/gtest.h>

namespace {

int Compare(const char* a, const char* b)
{
    const QByteArray x(a), y(b);
    const int r = CompareFoldedUtf8(reinterpret_cast<const unsigned char*>(x.constData()), int(x.size()),
                                    reinterpret_cast<const unsigned char*>(y.constData()), int(y.size()));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool Like(const char* pattern, const char* text, char32_t escape = 0)
{
    const QByteArray p(pattern), t(text);
    return LikeFoldedUtf8(reinterpret_cast<const unsigned char*>(p.constData()), int(p.size()),
                          reinterpret_cast<const unsigned char*>(t.constData()), int(t.size()), escape);
}

TEST(CaseFold, TextsThatDifferInCaseOnlyAreEqualInEveryAlphabetAndOthersKeepTheirOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"MÜNCHEN", "München", 0},
        {"ÄRGER", "ärger", 0},
        {"МОСКВА", "москва", 0},
        {"ΑΘΉΝΑ", "αθήνα", 0},
        {"JOSÉ", "josé", 0},
        {"EUR", "eur", 0},
        {"Munchen", "München", -1},  // another letter, not another case
        {"abc", "abcd", -1},
        {"b", "A", 1},
        {"z", "é", -1},  // ASCII before what is beyond it, as in bytes
        {"ä", "ö", -1},
        {"Ö", "é", 1},  // by the folded letters
        {"a\xff", "A\xff", 0},  // a byte that starts no character stands for itself
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compare(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(Compare(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
}

// The fold's own table (it is built without Qt) is Unicode's simple case
// folding as Qt has it, character for character.
TEST(CaseFold, EveryCharacterFoldsAsQtFoldsIt)
{
    int differences = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (FoldCase(c) != QChar::toCaseFolded(c) && ++differences <= 5)
            ADD_FAILURE() << std::hex << "U+" << unsigned(c) << " folds to U+" << unsigned(FoldCase(c)) << ", not U+"
                          << unsigned(QChar::toCaseFolded(c));
    }
    EXPECT_EQ(differences, 0);
}

TEST(CaseFold, LikeIgnoresCaseInEveryAlphabetWithSqlitesWildcardsAndEscape)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
        char32_t escape;
    };
    const Case cases[] = {
        {"%ÜNCH%", "München", true, 0},
        {"mün%", "MÜNCHEN", true, 0},
        {"%КВА", "Москва", true, 0},
        {"αθήνα", "Αθήνα", true, 0},
        {"%steel%", "Heavy STEEL bolt", true, 0},
        {"%steel%", "Heavy STEL bolt", false, 0},
        {"M_nchen", "München", true, 0},  // "_" is one character, not one byte
        {"M__nchen", "München", false, 0},
        {"%", "", true, 0},
        {"_", "", false, 0},
        {"a%b%c", "AxxBxxC", true, 0},
        {"a%b%c", "AxxBxx", false, 0},
        {"100\\%", "100%", true, U'\\'},
        {"100\\%", "1000", false, U'\\'},
        {"a\\_b", "a_b", true, U'\\'},
        {"a\\_b", "axb", false, U'\\'},
        {"ä\\", "ä", false, U'\\'},  // a pattern that ends in the escape
    };
    for (const Case& c : cases)
        EXPECT_EQ(Like(c.pattern, c.text, c.escape), c.matches) << c.pattern << " " << c.text;
}

}  // namespace
