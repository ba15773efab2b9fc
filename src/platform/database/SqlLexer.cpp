/*
 * Turns a T-SQL batch into the translator's tokens and cuts it into statements. tokenize maps each
 * token of the shared SqlLex reader to a Tk kind and fails, as the server would, on an unclosed
 * comment, text or name. splitBatch first pairs every "(" with its ")" through match, then walks
 * the significant tokens of the top level and cuts at ";" and before a keyword that starts a new
 * statement. levelTokens jumps over groups by the match that splitBatch sets.
 */
#include "platform/database/SqlLexer.h"

#include "base/AppError.h"
#include "platform/database/BrandleDatabase.h"

#include "base/SqlLex.h"

#include <QSet>

namespace sqltr {

// A batch that is not valid T-SQL, with the message SQL Server gives.
[[noreturn]] void syntaxError(const QString& message)
{
    throw AppError(kDatabaseErrorNumber, message, QStringLiteral("BrandleDatabase"));
}

[[noreturn]] void notUnderstood(const QString& what)
{
    throw AppError(kDatabaseErrorNumber, QStringLiteral("Unsupported SQL: %1.").arg(what),
                   QStringLiteral("BrandleDatabase"));
}

std::vector<Token> tokenize(const QString& s)
{
    // The program's one SQL reader decides where every token ends, so that the
    // translator reads statements exactly as the server will.
    std::vector<Token> tokens;
    const std::vector<SqlLexToken> lexed = SqlLex(s);
    tokens.reserve(lexed.size());
    for (const SqlLexToken& l : lexed) {
        Token t;
        // A national literal is kept without its N: N'abc' gives text "'abc'", and its out gets
        // the N back.
        const qsizetype from = l.national ? l.begin + 1 : l.begin;
        t.text = s.mid(from, l.end() - from);
        switch (l.kind) {
        case SqlLexKind::Space:
            t.kind = Tk::Space;
            break;
        case SqlLexKind::Comment:
            if (!l.closed)
                syntaxError(QStringLiteral("Missing end comment mark '*/'."));
            t.kind = Tk::Comment;
            break;
        case SqlLexKind::String:
        case SqlLexKind::Name:
            if (!l.closed)
                syntaxError(QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                                .arg(s.mid(from + 1)));
            t.kind = l.kind == SqlLexKind::String ? Tk::String : Tk::Ident;
            t.national = l.national;
            break;
        case SqlLexKind::Word:
            t.kind = Tk::Word;
            break;
        case SqlLexKind::Number:
            t.kind = Tk::Number;
            break;
        case SqlLexKind::Parameter:
            t.kind = Tk::Variable;
            break;
        // ColumnToken is taken as punctuation, like Punct.
        case SqlLexKind::ColumnToken:
        case SqlLexKind::Punct:
            t.kind = Tk::Punct;
            break;
        }
        // out starts as the token as written; the translator may change it later.
        t.out = t.national ? QLatin1Char('N') + t.text : t.text;
        tokens.push_back(std::move(t));
    }
    return tokens;
}

int nextSig(const std::vector<Token>& t, int i, int end)
{
    while (i < end && !t[i].significant())
        ++i;
    return i;
}

int prevSig(const std::vector<Token>& t, int i, int begin)
{
    while (i >= begin && !t[i].significant())
        --i;
    return i;
}

QString describeToken(const Token& t)
{
    // The token in quotes, cut to its first 40 characters so a long text keeps the message short.
    return QStringLiteral("'%1'").arg(t.text.left(40));
}

std::vector<int> levelTokens(const std::vector<Token>& t, int b, int e)
{
    std::vector<int> out;
    for (int i = b; i < e; ++i) {
        if (!t[i].significant())
            continue;
        out.push_back(i);
        // Jumps to the matching ")", so "a (b, c) d" gives the indices of a, "(" and d.
        if (t[i].isPunct('('))
            i = t[i].match;
    }
    return out;
}

QString unquoteName(const Token& t)
{
    if (t.kind == Tk::Ident) {
        // The closing mark is "]" for a bracketed name, else the opening quote; doubled closers
        // become single: "[a]]b]" gives a]b.
        const QChar close = t.text.startsWith(QLatin1Char('[')) ? QLatin1Char(']') : t.text[0];
        QString inner = t.text.mid(1, t.text.size() - 2);
        return inner.replace(QString(2, close), QString(close));
    }
    return t.text;
}

QString stringValue(const Token& t)
{
    // 'it''s' gives it's; a national literal's text already lacks its N, so its quotes are the
    // first and last characters.
    QString inner = t.text.mid(1, t.text.size() - 2);
    return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
}

// first is the keyword that opened the current statement (after WITH, its main verb);
// insertHasSource records that an INSERT has seen SELECT, VALUES or DEFAULT; block counts open
// BEGIN/CASE inside a CREATE; prev is the last significant top-level token, a group counting by
// its ")".
std::vector<Range> splitBatch(std::vector<Token>& t)
{
    std::vector<Range> out;
    const int n = static_cast<int>(t.size());
    std::vector<int> open;
    for (int i = 0; i < n; ++i) {
        if (t[i].isPunct('(')) {
            open.push_back(i);
        } else if (t[i].isPunct(')')) {
            // A ")" without an open "(", or a "(" left open below, fails the whole batch before
            // any statement is cut.
            if (open.empty())
                syntaxError(QStringLiteral("Incorrect syntax near ')'."));
            t[i].match = open.back();
            t[open.back()].match = i;
            open.pop_back();
        }
    }
    if (!open.empty())
        syntaxError(QStringLiteral("Incorrect syntax near '('."));

    int start = 0;
    QString first;
    bool insertHasSource = false;
    bool withHasMain = false;
    int block = 0;
    int prev = -1;
    auto finish = [&](int end) {
        // A range with only blanks and comments, as between ";;", yields no statement; the state
        // is reset for the next one.
        if (nextSig(t, start, end) < end)
            out.push_back({start, end});
        first.clear();
        insertHasSource = false;
        withHasMain = false;
        block = 0;
        prev = -1;
    };
    for (int i = 0; i < n; ++i) {
        Token& tok = t[i];
        if (!tok.significant())
            continue;
        // A whole group is skipped, so a SELECT in a subquery or a WITH part never cuts the
        // statement.
        if (tok.isPunct('(')) {
            // a group belongs to the statement it is in; jump over it
            if (first.isEmpty())
                notUnderstood(QStringLiteral("a statement that begins with \"(\""));
            prev = tok.match;
            i = tok.match;
            continue;
        }
        // A ";" inside a CREATE body whose BEGIN or CASE is still open stays in that statement.
        if (tok.isPunct(';') && block == 0) {
            finish(i);
            start = i + 1;
            continue;
        }
        if (tok.kind == Tk::Word) {
            const QString up = tok.upper();
            if (first.isEmpty()) {
                first = up;
            } else if (first == QLatin1String("CREATE")) {
                // CASE also ends with END, so it is counted too, or its END would close a BEGIN
                // too early.
                if (up == QLatin1String("BEGIN") || up == QLatin1String("CASE"))
                    ++block;
                else if (up == QLatin1String("END") && block > 0)
                    --block;
            } else {
                static const QSet<QString> starters = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                                       QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                                       QStringLiteral("EXEC"), QStringLiteral("EXECUTE")};
                static const QSet<QString> beforeSelect = {QStringLiteral("UNION"), QStringLiteral("ALL"),
                                                           QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
                                                           QStringLiteral("AS")};
                static const QSet<QString> beforeWrite = {QStringLiteral("ON"), QStringLiteral("OF"),
                                                          QStringLiteral("AFTER"), QStringLiteral("BEFORE"),
                                                          QStringLiteral("FOR"), QStringLiteral("OR")};
                const QString prevUp = prev >= 0 && t[prev].kind == Tk::Word ? t[prev].upper() : QString();
                bool split = false;
                if (starters.contains(up)) {
                    // "WITH c AS (SELECT 1) SELECT * FROM c" stays one statement: the first
                    // top-level SELECT becomes the main verb.
                    if (first == QLatin1String("WITH") && !withHasMain && up != QLatin1String("EXEC") &&
                        up != QLatin1String("EXECUTE")) {
                        // the statement the common table expressions belong to
                        withHasMain = true;
                        first = up;
                        if (up == QLatin1String("INSERT"))
                            insertHasSource = false;
                    } else if (first == QLatin1String("INSERT") && !insertHasSource) {
                        if (up == QLatin1String("SELECT"))
                            insertHasSource = true;
                        else if (up == QLatin1String("EXEC") || up == QLatin1String("EXECUTE"))
                            notUnderstood(QStringLiteral("INSERT ... EXEC"));
                        else
                            split = true;
                    } else if (up == QLatin1String("SELECT")) {
                        // "SELECT a UNION SELECT b" stays whole; in "SELECT 1 SELECT 2" the word
                        // before is a number, so prevUp is "" and the batch is cut.
                        split = !beforeSelect.contains(prevUp);
                    } else if (up == QLatin1String("EXEC") || up == QLatin1String("EXECUTE")) {
                        split = true;
                    } else {
                        // A write keyword after one of these words stays in the statement: "SELECT
                        // * FROM t FOR UPDATE" is not cut.
                        split = !beforeWrite.contains(prevUp);
                    }
                } else if (up == QLatin1String("VALUES") || up == QLatin1String("DEFAULT")) {
                    // After "INSERT INTO t VALUES (1)" a following SELECT is no longer its source:
                    // prev is the group's ")", a punctuation token, so the SELECT starts a new
                    // statement.
                    if (first == QLatin1String("INSERT"))
                        insertHasSource = true;
                }
                if (split) {
                    finish(i);
                    start = i;
                    first = up;
                }
            }
        } else if (first.isEmpty()) {
            // A statement must begin with a word; a leading number, variable or text is refused.
            notUnderstood(QStringLiteral("a statement that begins with %1").arg(describeToken(tok)));
        }
        prev = i;
    }
    // The last statement needs no ";".
    finish(n);
    return out;
}


}  // namespace sqltr
