#include "platform/database/BeginsWithRange.h"

#include "base/CaseFold.h"
#include "base/SqlText.h"
#include "platform/database/SqlTranslator.h"

#include <QSet>
#include <QStringView>

namespace {

// UTF-8 of one character (not a surrogate) into out; its length.
int EncodeUtf8(char32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

constexpr char32_t kLastCharacter = 0x10FFFF;

}  // namespace

bool CaseBlindPrefixBounds(const QString& prefix, QString& low, QString& high)
{
    if (prefix.isEmpty() || prefix.contains(QChar(u'\0')) || !QStringView(prefix).isValidUtf16())
        return false;
    low = prefix;
    high.clear();
    // The texts that begin with the prefix fold to its folded characters. The
    // first character after the prefix's first k that folds above the k-th one
    // of the prefix bounds them all: the one right after the k-th, searched
    // upwards, since folding does not keep the order of the characters (a
    // Cherokee small letter folds far below itself, "@" + 1 is "A", which folds
    // to "a"). Not a blank: the collation ignores trailing blanks, so a bound
    // ending in one would be a shorter one. A prefix that ends in the last
    // character bounds by the characters before it.
    const QList<uint> characters = prefix.toUcs4();
    unsigned char here[4];
    unsigned char next[4];
    for (qsizetype k = characters.size() - 1; k >= 0; --k) {
        const char32_t c = characters[k];
        const int hereLength = EncodeUtf8(c, here);
        for (char32_t d = c + 1; d <= kLastCharacter; ++d) {
            if (d == U' ' || (d >= 0xD800 && d <= 0xDFFF))
                continue;
            const int nextLength = EncodeUtf8(d, next);
            if (CompareFoldedUtf8(here, hereLength, next, nextLength) < 0) {
                std::vector<char32_t> bound(characters.begin(), characters.begin() + k);
                bound.push_back(d);
                high = QString::fromUcs4(bound.data(), static_cast<qsizetype>(bound.size()));
                return true;
            }
        }
    }
    return true;
}

namespace sqltr {

namespace {

bool isName(const Token& t) { return t.kind == Tk::Word || t.kind == Tk::Ident; }

// Words that end a table's name in a FROM clause rather than alias it.
const QSet<QString>& notAnAlias()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"WHERE",  "JOIN",  "INNER", "LEFT",   "RIGHT",     "FULL",    "OUTER",  "CROSS",
                              "NATURAL", "ON",   "USING", "GROUP",  "ORDER",     "HAVING",  "LIMIT",  "UNION",
                              "EXCEPT", "INTERSECT", "WINDOW", "SET", "VALUES",  "DEFAULT", "SELECT", "AS",
                              "WITH",   "INDEXED", "NOT", "RETURNING", "OFFSET", "FROM",    "AND",    "OR"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

// The pattern's text before its trailing "%"s, as the LIKE reads it with that
// escape (0: none); false when the pattern has another wildcard, no trailing "%",
// nothing before it, or ends in the escape.
bool literalPrefix(const QString& pattern, char32_t escape, QString& prefix)
{
    const QList<uint> cs = pattern.toUcs4();
    std::vector<char32_t> out;
    qsizetype i = 0;
    for (; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        if (escape != 0 && c == escape) {
            if (i + 1 >= cs.size())
                return false;
            out.push_back(cs[++i]);
            continue;
        }
        if (c == U'%')
            break;
        if (c == U'_')
            return false;
        out.push_back(c);
    }
    if (i >= cs.size() || out.empty())
        return false;
    for (; i < cs.size(); ++i) {
        if (cs[i] != U'%' || (escape != 0 && cs[i] == escape))
            return false;
    }
    prefix = QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
    return true;
}

QString literal(const QString& text)
{
    // SQLite's form: the text as it is, whatever the database's code page
    QString quoted = QuoteSQLString(Variant(text));
    if (quoted.startsWith(QLatin1Char('N')))
        quoted.remove(0, 1);
    return quoted;
}

class Statement {
public:
    Statement(std::vector<Token>& tokens, const Range& r, CaseBlindColumns& columns)
        : t(tokens), m_range(r), m_columns(columns)
    {
    }

    void rewrite()
    {
        names(m_range.begin, m_range.end);
        sources(m_range.begin, m_range.end);
        likes(m_range.begin, m_range.end);
    }

private:
    struct Source {
        QString schema;
        QString table;  // empty: a derived table, a function or a common table expression
        QString alias;
    };

    std::vector<Token>& t;
    Range m_range;
    CaseBlindColumns& m_columns;
    QSet<QString> m_commonTables;  // lower case
    QSet<QString> m_resultNames;   // lower case: names a select list gives its items
    std::vector<Source> m_sources;
    bool m_unknownSource = false;

    std::vector<int> level(int b, int e) const { return levelTokens(t, b, e); }

    template <typename F>
    void eachGroup(const std::vector<int>& lv, F f)
    {
        for (int i : lv) {
            if (t[i].isPunct('('))
                f(i + 1, t[i].match);
        }
    }

    // The common tables' names and the names select items are given (AS name, or T-SQL's name = expr).
    void names(int b, int e)
    {
        const std::vector<int> lv = level(b, e);
        eachGroup(lv, [this](int gb, int ge) { names(gb, ge); });
        const int n = static_cast<int>(lv.size());
        for (int k = 0; k < n; ++k) {
            const Token& tok = t[lv[k]];
            if (tok.isWord("AS") && k + 1 < n && isName(t[lv[k + 1]]))
                m_resultNames.insert(unquoteName(t[lv[k + 1]]).toLower());
            if (isName(tok) && k + 1 < n && t[lv[k + 1]].isPunct('=') && k > 0) {
                const Token& before = t[lv[k - 1]];
                if (before.isWord("SELECT") || before.isWord("DISTINCT") || before.isWord("ALL") ||
                    before.isPunct(',') || before.kind == Tk::Number || before.isPunct('('))
                    m_resultNames.insert(unquoteName(tok).toLower());
            }
            // WITH [RECURSIVE] name [(columns)] AS (...), name ...
            if (tok.isWord("WITH")) {
                int m = k + 1;
                if (m < n && t[lv[m]].isWord("RECURSIVE"))
                    ++m;
                while (m < n && isName(t[lv[m]])) {
                    m_commonTables.insert(unquoteName(t[lv[m]]).toLower());
                    ++m;
                    while (m < n && !t[lv[m]].isPunct(',') && !t[lv[m]].isWord("SELECT") &&
                           !t[lv[m]].isWord("INSERT") && !t[lv[m]].isWord("UPDATE") && !t[lv[m]].isWord("DELETE"))
                        ++m;
                    if (m < n && t[lv[m]].isPunct(','))
                        ++m;
                    else
                        break;
                }
            }
        }
    }

    // Every table the statement reads, with its alias, at every level.
    void sources(int b, int e)
    {
        const std::vector<int> lv = level(b, e);
        eachGroup(lv, [this](int gb, int ge) { sources(gb, ge); });
        const int n = static_cast<int>(lv.size());
        static const QSet<QString> fromEnds = {
            QStringLiteral("WHERE"),  QStringLiteral("GROUP"),     QStringLiteral("ORDER"),
            QStringLiteral("HAVING"), QStringLiteral("LIMIT"),     QStringLiteral("UNION"),
            QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("WINDOW"),
            QStringLiteral("SELECT"), QStringLiteral("VALUES"),    QStringLiteral("SET"),
            QStringLiteral("RETURNING")};
        bool inFrom = false;
        int k = 0;
        while (k < n) {
            const Token& tok = t[lv[k]];
            if (tok.isWord("FROM") || tok.isWord("JOIN")) {
                inFrom = true;
                k = source(lv, k + 1);
            } else if (tok.isWord("UPDATE") || tok.isWord("INTO")) {
                k = source(lv, k + 1);
            } else if (inFrom && tok.isPunct(',')) {
                k = source(lv, k + 1);
            } else {
                if (tok.kind == Tk::Word && fromEnds.contains(tok.upper()))
                    inFrom = false;
                ++k;
            }
        }
    }

    // The table reference at lv[k]; the level index after it.
    int source(const std::vector<int>& lv, int k)
    {
        const int n = static_cast<int>(lv.size());
        Source s;
        if (k >= n)
            return k;
        if (isName(t[lv[k]])) {
            s.table = unquoteName(t[lv[k]]);
            ++k;
            if (k + 1 < n && t[lv[k]].isPunct('.') && isName(t[lv[k + 1]])) {
                s.schema = s.table;
                s.table = unquoteName(t[lv[k + 1]]);
                k += 2;
            }
            if (k < n && t[lv[k]].isPunct('(')) {  // a table-valued function
                s.table.clear();
                ++k;
            } else if (s.schema.isEmpty() && m_commonTables.contains(s.table.toLower())) {
                s.table.clear();
            }
        } else if (t[lv[k]].isPunct('(')) {
            ++k;  // a derived table, or joins in parentheses: its tables are read on its own level
        } else {
            m_unknownSource = true;
            return k;
        }
        if (k < n && t[lv[k]].isWord("AS"))
            ++k;
        if (k < n && (t[lv[k]].kind == Tk::Ident ||
                      (t[lv[k]].kind == Tk::Word && !notAnAlias().contains(t[lv[k]].upper())))) {
            s.alias = unquoteName(t[lv[k]]);
            ++k;
        }
        if (s.table.isEmpty())
            m_unknownSource = true;
        m_sources.push_back(s);
        return k;
    }

    // Whether the operand that starts after lv[i] stands alone: what comes before
    // it binds less tightly than LIKE.
    bool opensOperand(const std::vector<int>& lv, int i) const
    {
        if (i < 0)
            return true;  // the start of a group
        const Token& tok = t[lv[i]];
        if (tok.isPunct(','))
            return true;
        if (tok.kind != Tk::Word)
            return false;
        static const QSet<QString> opening = {QStringLiteral("WHERE"), QStringLiteral("ON"),
                                              QStringLiteral("HAVING"), QStringLiteral("WHEN"),
                                              QStringLiteral("THEN"),  QStringLiteral("ELSE"),
                                              QStringLiteral("OR"),    QStringLiteral("SELECT")};
        const QString up = tok.upper();
        if (opening.contains(up))
            return true;
        if (up == QLatin1String("NOT"))
            return opensOperand(lv, i - 1);  // not "IS NOT"
        if (up != QLatin1String("AND"))
            return false;
        // not the AND of a BETWEEN
        for (int m = i - 1; m >= 0; --m) {
            const Token& w = t[lv[m]];
            if (w.isWord("BETWEEN"))
                return false;
            if (w.isPunct(',') || (w.kind == Tk::Word && (opening.contains(w.upper()) || w.isWord("AND") ||
                                                          w.isWord("CASE"))))
                return true;
        }
        return true;
    }

    // Whether the operand that ends before lv[i] stands alone.
    bool closesOperand(const std::vector<int>& lv, int i) const
    {
        if (i >= static_cast<int>(lv.size()))
            return true;  // the end of a group or of the statement
        const Token& tok = t[lv[i]];
        if (tok.isPunct(','))
            return true;
        static const QSet<QString> closing = {
            QStringLiteral("AND"),    QStringLiteral("OR"),    QStringLiteral("THEN"),   QStringLiteral("WHEN"),
            QStringLiteral("ELSE"),   QStringLiteral("END"),   QStringLiteral("FROM"),   QStringLiteral("AS"),
            QStringLiteral("ORDER"),  QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("LIMIT"),
            QStringLiteral("UNION"),  QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("WINDOW")};
        return tok.kind == Tk::Word && closing.contains(tok.upper());
    }

    bool caseBlind(const Source& s, const QString& column)
    {
        return !s.table.isEmpty() && m_columns.Lookup(s.schema, s.table, column) == CaseBlindColumns::Column::CaseBlind;
    }

    // Whether the column the name parts give is a case-blind text column, whichever
    // of the statement's tables it may be found in.
    bool caseBlindColumn(const QStringList& parts)
    {
        if (parts.size() == 3)
            return m_columns.Lookup(parts[0], parts[1], parts[2]) == CaseBlindColumns::Column::CaseBlind;
        if (parts.size() == 2) {
            bool any = false;
            for (const Source& s : m_sources) {
                const QString& name = s.alias.isEmpty() ? s.table : s.alias;
                if (name.compare(parts[0], Qt::CaseInsensitive) != 0)
                    continue;
                if (!caseBlind(s, parts[1]))
                    return false;
                any = true;
            }
            return any;
        }
        if (m_unknownSource || m_resultNames.contains(parts[0].toLower()))
            return false;
        bool any = false;
        for (const Source& s : m_sources) {
            switch (m_columns.Lookup(s.schema, s.table, parts[0])) {
            case CaseBlindColumns::Column::Missing:
                break;
            case CaseBlindColumns::Column::CaseBlind:
                any = true;
                break;
            case CaseBlindColumns::Column::Other:
                return false;
            }
        }
        return any;
    }

    void likes(int b, int e)
    {
        const std::vector<int> lv = level(b, e);
        eachGroup(lv, [this](int gb, int ge) { likes(gb, ge); });
        const int n = static_cast<int>(lv.size());
        for (int k = 1; k + 1 < n; ++k) {
            if (t[lv[k]].isWord("LIKE"))
                like(lv, k);
        }
    }

    void like(const std::vector<int>& lv, int k)
    {
        const int n = static_cast<int>(lv.size());
        // the column: name, table.name or schema.table.name
        int first = k - 1;
        if (!isName(t[lv[first]]) || t[lv[first]].isWord("NOT"))
            return;
        QStringList parts{unquoteName(t[lv[first]])};
        while (first >= 2 && t[lv[first - 1]].isPunct('.') && isName(t[lv[first - 2]])) {
            first -= 2;
            parts.prepend(unquoteName(t[lv[first]]));
        }
        if (parts.size() > 3 || (first >= 1 && t[lv[first - 1]].isPunct('.')) || !opensOperand(lv, first - 1))
            return;
        // the pattern, and an escape of one character
        const int pattern = k + 1;
        if (t[lv[pattern]].kind != Tk::String)
            return;
        int last = pattern;
        char32_t escape = 0;
        if (pattern + 2 < n && t[lv[pattern + 1]].isWord("ESCAPE")) {
            const Token& e = t[lv[pattern + 2]];
            const QList<uint> escapeText = e.kind == Tk::String ? stringValue(e).toUcs4() : QList<uint>();
            if (escapeText.size() != 1 || escapeText[0] == 0)
                return;
            escape = escapeText[0];
            last = pattern + 2;
        }
        if (!closesOperand(lv, last + 1))
            return;
        QString prefix;
        QString low;
        QString high;
        if (!literalPrefix(stringValue(t[lv[pattern]]), escape, prefix) || !CaseBlindPrefixBounds(prefix, low, high) ||
            !caseBlindColumn(parts))
            return;
        QString column;
        for (int i = lv[first]; i < lv[k]; ++i) {
            if (t[i].significant())
                column += t[i].out;
        }
        QString range = QLatin1Char('(') + column + QStringLiteral(" >= ") + literal(low) + QStringLiteral(" AND ");
        if (!high.isEmpty())
            range += column + QStringLiteral(" < ") + literal(high) + QStringLiteral(" AND ");
        t[lv[first]].pre = range + t[lv[first]].pre;
        t[lv[last]].post += QLatin1Char(')');
    }
};

}  // namespace

void RewriteBeginsWith(std::vector<Token>& t, const Range& r, CaseBlindColumns& columns)
{
    Statement(t, r, columns).rewrite();
}

}  // namespace sqltr
