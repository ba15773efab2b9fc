/*
 * Turns a T-SQL batch into statements that SQLite can run. TranslateBatch tokenizes the text,
 * splits it into statement ranges and handles each range by its first significant word. EXEC
 * ranges become a procedure name with literal positional arguments. CREATE, DROP and ALTER text is
 * copied almost unchanged. Every other statement gets the begins-with rewrite when columns are
 * given, and then goes through Rewriter. Rewriter never edits a token's text; it writes
 * replacement text into each token's pre, out and post fields, works from the innermost
 * parentheses outward, and joins those fields back into the statement. Anything not understood
 * goes to notUnderstood.
 */
#include "platform/database/SqlTranslator.h"

#include "platform/database/SqlLexer.h"
#include "platform/database/BeginsWithRange.h"

#include "base/AppError.h"
#include "platform/database/BrandleDatabase.h"

#include <QSet>

using namespace sqltr;

namespace {

// ---------------------------------------------------------------- EXEC

TranslatedStatement translateExec(const std::vector<Token>& t, const Range& r)
{
    // Reads "EXEC [schema.]name [arg {, arg}]". Each argument must be a literal: a number with an
    // optional sign, a string or NULL.
    TranslatedStatement st;
    st.kind = TranslatedStatement::Kind::Exec;
    st.keyword = QStringLiteral("EXEC");
    int i = nextSig(t, r.begin, r.end);  // the EXEC keyword
    // Steps past the EXEC or EXECUTE word to the first token of the procedure name.
    i = nextSig(t, i + 1, r.end);
    if (i >= r.end)
        notUnderstood(QStringLiteral("EXEC without a procedure name"));
    if (t[i].kind == Tk::Variable)
        notUnderstood(QStringLiteral("EXEC with the variable %1").arg(t[i].text));
    if (t[i].isPunct('('))
        notUnderstood(QStringLiteral("EXEC of a statement text"));
    // a name, possibly qualified (dbo.Name): the last part names the procedure
    for (;;) {
        if (t[i].kind != Tk::Word && t[i].kind != Tk::Ident)
            notUnderstood(QStringLiteral("EXEC with the procedure name %1").arg(describeToken(t[i])));
        st.procedure = unquoteName(t[i]);
        // For "dbo.Proc" the loop runs twice. After "dbo" it finds ".", moves on to "Proc" and
        // overwrites procedure, so only the last part remains.
        const int dot = nextSig(t, i + 1, r.end);
        if (dot < r.end && t[dot].isPunct('.')) {
            i = nextSig(t, dot + 1, r.end);
            if (i >= r.end)
                notUnderstood(QStringLiteral("EXEC with an incomplete procedure name"));
            continue;
        }
        // From here i is the first significant token after the name, or r.end when the name ends
        // the statement.
        i = dot;
        break;
    }
    // A plain "EXEC name" has no arguments.
    if (i >= r.end)
        return st;
    for (;;) {
        // Catches a leading comma, a doubled comma as in "EXEC p 1,,2", and a trailing one: in
        // "EXEC p 1," the step after the comma reaches r.end.
        if (i >= r.end || t[i].isPunct(','))
            syntaxError(QStringLiteral("Incorrect syntax near ','."));
        const Token& a = t[i];
        bool negative = false;
        int v = i;
        // A sign is accepted only directly before a number. "-5" is handled as the text "-5"
        // before conversion.
        if ((a.isPunct('-') || a.isPunct('+'))) {
            negative = a.isPunct('-');
            v = nextSig(t, i + 1, r.end);
            if (v >= r.end || t[v].kind != Tk::Number)
                notUnderstood(QStringLiteral("EXEC %1 with the argument %2").arg(st.procedure, describeToken(a)));
        }
        const Token& val = t[v];
        if (val.kind == Tk::Number) {
            QString text = val.text;
            if (negative)
                text.prepend(QLatin1Char('-'));
            bool ok = false;
            // The whole-number reading comes first, so "12" becomes an integer. "1.5", "1e3", or
            // digits too large for qlonglong fail it and fall through to a double.
            const qlonglong whole = text.toLongLong(&ok);
            if (ok) {
                st.args.push_back(Variant::fromInt64Checked(whole));
            } else {
                const double d = text.toDouble(&ok);
                if (!ok)
                    notUnderstood(QStringLiteral("EXEC %1 with the argument %2").arg(st.procedure, describeToken(val)));
                st.args.push_back(Variant(d));
            }
        } else if (val.kind == Tk::String) {
            st.args.push_back(Variant(stringValue(val)));
        } else if (val.isWord("NULL")) {
            st.args.push_back(Variant(Null));
        } else if (val.kind == Tk::Variable) {
            notUnderstood(QStringLiteral("EXEC %1 with the named or variable argument %2").arg(st.procedure, val.text));
        } else {
            notUnderstood(QStringLiteral("EXEC %1 with the argument %2").arg(st.procedure, describeToken(val)));
        }
        // Only a comma or the end of the statement may follow an argument. OUTPUT and OUT get
        // their own message.
        const int sep = nextSig(t, v + 1, r.end);
        if (sep >= r.end)
            break;
        if (t[sep].isWord("OUTPUT") || t[sep].isWord("OUT"))
            notUnderstood(QStringLiteral("EXEC %1 with an OUTPUT argument").arg(st.procedure));
        if (!t[sep].isPunct(','))
            notUnderstood(QStringLiteral("EXEC %1 with %2 after an argument").arg(st.procedure, describeToken(t[sep])));
        i = nextSig(t, sep + 1, r.end);
    }
    return st;
}

// ---------------------------------------------------------------- rewriting

const QSet<QString>& boundaryKeywords()
{
    // These words end a "+" chain in chains(), and aliasItem() refuses them as alias names. The
    // set is built once, on first use.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"SELECT", "FROM",   "WHERE",  "AND",    "OR",        "NOT",    "ON",      "AS",
                              "WHEN",   "THEN",   "ELSE",   "END",    "CASE",      "LIKE",   "IN",      "IS",
                              "BETWEEN", "ORDER", "BY",     "GROUP",  "HAVING",    "SET",    "VALUES",  "INTO",
                              "DISTINCT", "TOP",  "UNION",  "ALL",    "EXCEPT",    "INTERSECT", "JOIN", "INNER",
                              "LEFT",   "RIGHT",  "OUTER",  "CROSS",  "FULL",      "ESCAPE", "COLLATE", "ASC",
                              "DESC",   "LIMIT",  "OFFSET", "EXISTS", "INSERT",    "UPDATE", "DELETE",  "WITH",
                              "GLOB",   "REGEXP", "MATCH",  "USING",  "NATURAL"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

// Holds a reference to the batch's token vector, which TranslateBatch owns and reuses across
// statements. Only the pre, out and post fields are changed, and statement() joins them in that
// order for each token.
class Rewriter {
public:
    explicit Rewriter(std::vector<Token>& tokens) : t(tokens) {}

    QString statement(const Range& r)
    {
        // The whole statement counts as one level with no closing ")". This makes a TOP at
        // statement level put its LIMIT after the last token.
        range(r.begin, r.end, -1);
        QString out;
        for (int i = r.begin; i < r.end; ++i)
            out += t[i].pre + t[i].out + t[i].post;
        // Blanked tokens leave their pre and post, so the joined text is trimmed at both ends.
        return out.trimmed();
    }

private:
    std::vector<Token>& t;

    // In the code below, a level list holds token indices at one nesting depth, and a "(" in it
    // stands for its whole group up to its match.
    std::vector<int> level(int b, int e) const { return levelTokens(t, b, e); }

    // Gives the last token of a level item, so each item spans [index, lastTokenOf(index)].
    int lastTokenOf(int index) const { return t[index].isPunct('(') ? t[index].match : index; }

    // True when the item after position k is a group, that is, when the word at k is called like a
    // function, as in "ISNULL(".
    bool isGroupAfter(const std::vector<int>& lv, size_t k) const
    {
        return k + 1 < lv.size() && t[lv[k + 1]].isPunct('(');
    }

    // Rewrites [b, e); close is the ")" that ends it, or -1 at the end of a statement.
    void range(int b, int e, int close)
    {
        const std::vector<int> lv = level(b, e);
        // Inner groups are rewritten first, each with its own ")" as close. A subquery's TOP
        // therefore lands before that ")".
        for (int i : lv) {
            if (t[i].isPunct('('))
                range(i + 1, t[i].match, t[i].match);
        }
        // Order matters here. chains() runs before selects(), so for "x = 'c' + a * b" the ")"
        // lands on b before aliasItem appends " AS x", which gives "(a * b) AS x" rather than "(a
        // * b AS x)".
        for (size_t k = 0; k < lv.size(); ++k)
            word(lv, k);
        chains(lv, 0, lv.size());
        selects(lv, e, close);
    }

    void word(const std::vector<int>& lv, size_t k)
    {
        Token& tok = t[lv[k]];
        // The only variable understood is @@IDENTITY. Any other variable fails the batch.
        if (tok.kind == Tk::Variable) {
            if (tok.text.compare(QLatin1String("@@IDENTITY"), Qt::CaseInsensitive) == 0)
                tok.out = QStringLiteral("SCOPE_IDENTITY()");
            else
                notUnderstood(QStringLiteral("the variable %1").arg(tok.text));
            return;
        }
        if (tok.kind == Tk::String) {
            if (tok.national)
                tok.out = tok.text;
            return;
        }
        // "!<" (not less than) means ">=", and "!>" means "<=".
        if (tok.isPunct("!<")) {
            tok.out = QStringLiteral(">=");
            return;
        }
        if (tok.isPunct("!>")) {
            tok.out = QStringLiteral("<=");
            return;
        }
        if (tok.kind != Tk::Word)
            return;
        const QString up = tok.upper();
        // A word counts as a call only when a group follows it at this level. "LEFT(" is therefore
        // renamed, while "LEFT JOIN" is left alone.
        const bool call = isGroupAfter(lv, k);
        // These words fail even when they are not called, because they are checked before the call
        // test.
        if (up == QLatin1String("GO") || up == QLatin1String("DECLARE") || up == QLatin1String("PRINT") ||
            up == QLatin1String("RAISERROR") || up == QLatin1String("TRAN") || up == QLatin1String("TRANSACTION"))
            notUnderstood(QStringLiteral("%1 inside a statement").arg(up));
        if (!call)
            return;
        Token& open = t[lv[k + 1]];
        if (up == QLatin1String("ISNULL")) {
            tok.out = QStringLiteral("IFNULL");
        } else if (up == QLatin1String("LEFT")) {
            tok.out = QStringLiteral("tsql_left");
        } else if (up == QLatin1String("RIGHT")) {
            tok.out = QStringLiteral("tsql_right");
        } else if (up == QLatin1String("DATEADD") || up == QLatin1String("DATEDIFF")) {
            // When the first thing inside the parentheses is a bare word followed by a comma, it
            // is quoted and lower-cased: DATEADD(Day, 1, d) becomes DATEADD('day', 1, d), which is
            // the text part name that fnDateAdd reads. A part already written as a string is left
            // as it is.
            const int p = nextSig(t, lv[k + 1] + 1, open.match);
            if (p < open.match && t[p].kind == Tk::Word) {
                const int comma = nextSig(t, p + 1, open.match);
                if (comma < open.match && t[comma].isPunct(','))
                    t[p].out = QLatin1Char('\'') + t[p].text.toLower() + QLatin1Char('\'');
            }
        } else if (up == QLatin1String("CONVERT")) {
            convert(lv[k], lv[k + 1]);
        } else if (up == QLatin1String("CAST")) {
            cast(lv[k + 1]);
        }
    }

    // The parts of a group's content separated by "," at its own level.
    std::vector<std::vector<int>> parts(int open) const
    {
        // Starts with one empty part. "()" yields one empty part and "(a,)" yields two with the
        // second empty, which lets convert() detect missing pieces.
        std::vector<std::vector<int>> out(1);
        for (int i : level(open + 1, t[open].match)) {
            if (t[i].isPunct(','))
                out.emplace_back();
            else
                out.back().push_back(i);
        }
        return out;
    }

    // Joins the significant text of the items, with whole groups included and no blanks between
    // tokens: "varchar (50)" becomes "varchar(50)".
    QString typeText(const std::vector<int>& items) const
    {
        QString s;
        for (int i : items) {
            const int last = lastTokenOf(i);
            for (int j = i; j <= last; ++j) {
                if (t[j].significant())
                    s += t[j].text;
            }
        }
        return s;
    }

    // Fails when SqliteTypeFor knows no mapping, naming both the type and the function it came
    // from.
    QString mappedType(const QString& type, const char* where) const
    {
        const QString mapped = SqliteTypeFor(type);
        if (mapped.isEmpty())
            notUnderstood(QStringLiteral("the type '%1' in %2").arg(type, QLatin1String(where)));
        return mapped;
    }

    // Clears the output of every token from "from" to "to", inclusive of both ends, blanks and
    // comments included. Their pre and post texts stay.
    void blank(int from, int to)
    {
        for (int j = from; j <= to; ++j)
            t[j].out.clear();
    }

    // Example: CONVERT(varchar(10), x) splits into the parts [varchar, (10)] and [x]. The name
    // becomes CAST, everything from after "(" through the comma is blanked, and x gets " AS TEXT",
    // giving "CAST( x AS TEXT)".
    void convert(int name, int open)
    {
        const auto p = parts(open);
        // A third part is the style argument.
        if (p.size() == 3)
            notUnderstood(QStringLiteral("CONVERT with a style"));
        if (p.size() != 2 || p[0].empty() || p[1].empty())
            notUnderstood(QStringLiteral("CONVERT without a type and a value"));
        const QString type = mappedType(typeText(p[0]), "CONVERT");
        t[name].out = QStringLiteral("CAST");
        // the type and the comma after it go; the value gets " AS type"
        int comma = lastTokenOf(p[0].back()) + 1;
        while (!t[comma].isPunct(','))
            ++comma;
        blank(open + 1, comma);
        t[lastTokenOf(p[1].back())].post += QStringLiteral(" AS ") + type;
    }

    // Uses the last AS at this level inside the parentheses; an AS inside a nested group is not
    // seen. The items after it are the type, and the mapped name is written on the type's first
    // token: CAST(x AS nvarchar(20)) becomes CAST(x AS TEXT).
    void cast(int open)
    {
        const std::vector<int> lv = level(open + 1, t[open].match);
        int as = -1;
        for (size_t k = 0; k < lv.size(); ++k) {
            if (t[lv[k]].isWord("AS"))
                as = static_cast<int>(k);
        }
        if (as < 0 || as + 1 >= static_cast<int>(lv.size()))
            return;  // SQLite reports the malformed CAST itself
        const std::vector<int> type(lv.begin() + as + 1, lv.end());
        const QString mapped = mappedType(typeText(type), "CAST");
        blank(type.front(), lastTokenOf(type.back()));
        t[type.front()].out = mapped;
    }

    // A call of a function that gives text (so that "+" next to it concatenates).
    bool returnsText(int name, int open) const
    {
        static const QSet<QString> textFunctions = {
            QStringLiteral("LEFT"),  QStringLiteral("RIGHT"), QStringLiteral("SUBSTRING"), QStringLiteral("LTRIM"),
            QStringLiteral("RTRIM"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),     QStringLiteral("REPLACE")};
        const QString up = t[name].upper();
        if (textFunctions.contains(up))
            return true;
        if (up == QLatin1String("CONVERT")) {
            const auto p = parts(open);
            // CONVERT gives text only when its first part maps to TEXT. CONVERT(varchar(5), n)
            // qualifies, and so does CONVERT(datetime, s), since date types map to TEXT.
            // CONVERT(int, s) does not.
            return !p.empty() && !p[0].empty() && SqliteTypeFor(typeText(p[0])) == QLatin1String("TEXT");
        }
        if (up == QLatin1String("CAST")) {
            const std::vector<int> lv = level(open + 1, t[open].match);
            for (size_t k = 0; k + 1 < lv.size(); ++k) {
                if (t[lv[k]].isWord("AS"))
                    return SqliteTypeFor(typeText({lv.begin() + k + 1, lv.end()})) == QLatin1String("TEXT");
            }
        }
        return false;
    }

    // "+" in a chain of terms that holds a text literal (or a call that gives text:
    // LEFT, RIGHT, SUBSTRING, LTRIM, RTRIM, UPPER, LOWER, REPLACE, a CONVERT or CAST
    // to a text type) concatenates: it becomes "||". Other operands have no type here.
    // SQLite's "||" binds tighter than "*", "/" and "%", so a term holding those is
    // put in parentheses. A chain that also holds a number literal or a "-" is left
    // as it is (its type cannot be known here).
    void chains(const std::vector<int>& lv, size_t from, size_t to)
    {
        // first and last bound the term's tokens. parts counts each token or operand in it, so a
        // literal marks the chain only when it forms the whole term: "-'x'" or "t.col" count 2 and
        // 3 parts.
        struct Term {
            int first = -1;
            int last = -1;
            bool textLiteral = false;
            bool numberLiteral = false;
            bool multiplies = false;
            int parts = 0;
        };
        std::vector<Term> terms;
        std::vector<int> ops;  // the binary +/- between the terms
        Term cur;
        bool haveOperand = false;  // the current term has an operand (so a +/- now is binary)

        // Decides for the finished chain and resets every state, so each chain is judged on its
        // own.
        auto endChain = [&]() {
            if (cur.first >= 0)
                terms.push_back(cur);
            bool text = false;
            bool number = false;
            bool minus = false;
            for (const Term& term : terms) {
                text = text || (term.textLiteral && term.parts == 1);
                number = number || (term.numberLiteral && term.parts == 1);
            }
            for (int op : ops)
                minus = minus || t[op].isPunct('-');
            // Requires at least one operator and exactly one more term than operators. A dangling
            // "'a' +" has one term and one operator, so it stays unchanged. Example: "'Id: ' +
            // name + x*2" becomes "'Id: ' || name || (x*2)"; the 2 does not count as a number
            // literal because its term has three parts.
            if (text && !number && !minus && !ops.empty() && terms.size() == ops.size() + 1) {
                for (int op : ops)
                    t[op].out = QStringLiteral("||");
                for (const Term& term : terms) {
                    if (term.multiplies) {
                        t[term.first].pre = QLatin1Char('(') + t[term.first].pre;
                        t[term.last].post += QLatin1Char(')');
                    }
                }
            }
            terms.clear();
            ops.clear();
            cur = Term();
            haveOperand = false;
        };
        // A term can take several operands, as in t.col or x*y. The literal flags keep only the
        // latest operand's, and parts counts each one.
        auto operand = [&](int first, int last, bool textLit, bool numberLit) {
            if (cur.first < 0)
                cur.first = first;
            cur.last = last;
            cur.textLiteral = textLit;
            cur.numberLiteral = numberLit;
            ++cur.parts;
            haveOperand = true;
        };

        for (size_t k = from; k < to; ++k) {
            const int i = lv[k];
            const Token& tok = t[i];
            if (tok.kind == Tk::Word && tok.isWord("CASE")) {
                // CASE ... END is one operand; its inside has chains of its own
                int depth = 1;
                size_t m = k + 1;
                for (; m < to; ++m) {
                    if (t[lv[m]].isWord("CASE"))
                        ++depth;
                    else if (t[lv[m]].isWord("END") && --depth == 0)
                        break;
                }
                // A CASE with no END at this level ends the chain, and the tokens after it are
                // scanned as usual.
                if (m >= to) {
                    endChain();
                    continue;
                }
                chains(lv, k + 1, m);
                operand(i, lv[m], false, false);
                k = m;
                continue;
            }
            // LEFT and RIGHT are boundary words because of joins. As calls they are operands that
            // give text.
            const bool leftRightCall = (tok.isWord("LEFT") || tok.isWord("RIGHT")) && isGroupAfter(lv, k);
            if (tok.kind == Tk::Word && boundaryKeywords().contains(tok.upper()) && !leftRightCall) {
                endChain();
                continue;
            }
            // A name, quoted identifier or variable. When a group follows, the operand is the call
            // through its ")", and k skips the group.
            if (tok.kind == Tk::Word || tok.kind == Tk::Ident || tok.kind == Tk::Variable) {
                int last = i;
                bool text = false;
                if (isGroupAfter(lv, k)) {
                    text = returnsText(i, lv[k + 1]);
                    last = t[lv[k + 1]].match;
                    ++k;
                }
                operand(i, last, text, false);
                continue;
            }
            if (tok.isPunct('(')) {
                operand(i, tok.match, false, false);
                continue;
            }
            if (tok.kind == Tk::String || tok.kind == Tk::Number) {
                operand(i, i, tok.kind == Tk::String, tok.kind == Tk::Number);
                continue;
            }
            // "+" or "-" is binary when the current term already has an operand, and a sign
            // otherwise. In "a + -1" the "+" is binary and the "-" starts the next term.
            if (tok.isPunct('+') || tok.isPunct('-')) {
                if (haveOperand) {
                    terms.push_back(cur);
                    cur = Term();
                    ops.push_back(i);
                    haveOperand = false;
                } else {
                    // a sign: part of the term that follows
                    if (cur.first < 0)
                        cur.first = i;
                    ++cur.parts;
                }
                continue;
            }
            // These operators keep the term going but mark it for parentheses. The next token must
            // again be an operand.
            if (tok.isPunct('*') || tok.isPunct('/') || tok.isPunct('%')) {
                cur.multiplies = true;
                ++cur.parts;
                haveOperand = false;
                continue;
            }
            // "." joins a qualified name into one term and expects another operand. "~" is a unary
            // sign and leaves haveOperand as it was.
            if (tok.isPunct('.') || tok.isPunct('~')) {
                ++cur.parts;
                haveOperand = tok.isPunct('.') ? false : haveOperand;
                continue;
            }
            // Any other token, such as ",", "=" or "<", ends the chain.
            endChain();
        }
        endChain();
    }

    // Select lists: "name = expr" items become "expr AS name"; TOP n becomes LIMIT n.
    void selects(const std::vector<int>& lv, int e, int close)
    {
        // The words that end a select list.
        static const QSet<QString> clauseEnd = {QStringLiteral("FROM"),   QStringLiteral("WHERE"),
                                                QStringLiteral("GROUP"),  QStringLiteral("ORDER"),
                                                QStringLiteral("HAVING"), QStringLiteral("UNION"),
                                                QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
                                                QStringLiteral("INTO"),   QStringLiteral("LIMIT")};
        QString limit;
        // Counts the SELECTs at this level, because a LIMIT cannot be placed for a TOP in a query
        // of several SELECTs.
        int selectCount = 0;
        bool hasLimit = false;
        for (size_t k = 0; k < lv.size(); ++k) {
            const Token& tok = t[lv[k]];
            if (tok.isWord("LIMIT"))
                hasLimit = true;
            // Items handled after a SELECT are skipped by the jump of k, so any TOP reached here
            // is not directly after SELECT [DISTINCT|ALL].
            if (tok.isWord("TOP"))
                notUnderstood(QStringLiteral("TOP outside a select list"));
            if (!tok.isWord("SELECT"))
                continue;
            ++selectCount;
            size_t p = k + 1;
            if (p < lv.size() && (t[lv[p]].isWord("DISTINCT") || t[lv[p]].isWord("ALL")))
                ++p;
            if (p < lv.size() && t[lv[p]].isWord("TOP")) {
                limit = topLimit(lv, p);
                // The count is a single level item, either a number or one group.
                p += 1 + 1;  // TOP and its count
            }
            // the items
            std::vector<int> item;
            // p runs up to lv.size() inclusive, so the last item is aliased when the list reaches
            // the end of the level.
            for (; p <= lv.size(); ++p) {
                const bool atEnd = p == lv.size() || (t[lv[p]].kind == Tk::Word && clauseEnd.contains(t[lv[p]].upper()));
                if (atEnd || t[lv[p]].isPunct(',')) {
                    aliasItem(item);
                    item.clear();
                    if (atEnd)
                        break;
                    continue;
                }
                item.push_back(lv[p]);
            }
            k = p - 1;  // the clause word (UNION ...) is looked at next
        }
        // Only the last TOP's count is kept; with more than one SELECT the code fails just below
        // anyway.
        if (limit.isEmpty())
            return;
        if (selectCount > 1)
            notUnderstood(QStringLiteral("TOP in a query of several SELECTs"));
        if (hasLimit)
            notUnderstood(QStringLiteral("TOP together with LIMIT"));
        // In a subquery the LIMIT goes just before its ")": "(SELECT TOP 1 a FROM t)" becomes
        // "(SELECT a FROM t LIMIT 1)". At statement level it follows the last significant token.
        if (close >= 0) {
            t[close].pre = QStringLiteral(" LIMIT ") + limit + t[close].pre;
        } else {
            const int last = prevSig(t, e - 1, 0);
            t[last].post += QStringLiteral(" LIMIT ") + limit;
        }
    }

    // Accepts TOP 5 or TOP (5). TOP (@n), TOP (5+1) or TOP 1.5 leave no whole number and fail.
    // TOP, its count and the blanks after them are cleared, so "SELECT TOP 5 a" becomes "SELECT
    // a".
    QString topLimit(const std::vector<int>& lv, size_t p)
    {
        if (p + 1 >= lv.size())
            notUnderstood(QStringLiteral("TOP without a count"));
        Token& top = t[lv[p]];
        const int countIndex = lv[p + 1];
        QString count;
        if (t[countIndex].kind == Tk::Number) {
            count = t[countIndex].text;
        } else if (t[countIndex].isPunct('(')) {
            const int inner = nextSig(t, countIndex + 1, t[countIndex].match);
            if (inner < t[countIndex].match && t[inner].kind == Tk::Number &&
                nextSig(t, inner + 1, t[countIndex].match) == t[countIndex].match)
                count = t[inner].text;
        }
        bool whole = false;
        count.toLongLong(&whole);
        if (!whole)
            notUnderstood(QStringLiteral("TOP without a whole number"));
        // TOP ... PERCENT and TOP ... WITH TIES have no LIMIT form.
        if (p + 2 < lv.size() && (t[lv[p + 2]].isWord("PERCENT") || t[lv[p + 2]].isWord("WITH")))
            notUnderstood(QStringLiteral("TOP ... %1").arg(t[lv[p + 2]].upper()));
        top.out.clear();
        int j = lastTokenOf(countIndex);
        blank(lv[p], j);
        for (++j; j < static_cast<int>(t.size()) && t[j].kind == Tk::Space; ++j)
            t[j].out.clear();
        return count;
    }

    // Needs at least a name, "=" and one expression token: "Total = a + b" becomes "a + b AS
    // Total". The name is a bare non-keyword word other than NULL, or a quoted identifier, and the
    // alias keeps its text as written.
    void aliasItem(const std::vector<int>& item)
    {
        if (item.size() < 3)
            return;
        const Token& name = t[item[0]];
        const bool isName = (name.kind == Tk::Word && !boundaryKeywords().contains(name.upper()) &&
                             !name.isWord("NULL")) ||
                            name.kind == Tk::Ident;
        if (!isName || !t[item[1]].isPunct('='))
            return;
        const QString alias = name.text;
        blank(item[0], item[1]);
        // drop the blanks that followed the "="
        for (int j = item[1] + 1; j < item[2]; ++j) {
            if (t[j].kind == Tk::Space)
                t[j].out.clear();
        }
        t[lastTokenOf(item.back())].post += QStringLiteral(" AS ") + alias;
    }
};

// The first words TranslateBatch accepts besides EXEC and EXECUTE.
const QSet<QString>& statementKeywords()
{
    static const QSet<QString> words = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                        QStringLiteral("DELETE"), QStringLiteral("WITH"),   QStringLiteral("CREATE"),
                                        QStringLiteral("DROP"),   QStringLiteral("ALTER")};
    return words;
}

// Jumps over parenthesized groups, which hold the CTE bodies, so the first SELECT, INSERT, UPDATE
// or DELETE outside them decides. "WITH c AS (SELECT ...) DELETE FROM t" gives false, and so does
// a range with none of these words.
bool withMainIsSelect(const std::vector<Token>& t, const Range& r)
{
    for (int i = r.begin; i < r.end; ++i) {
        if (!t[i].significant())
            continue;
        if (t[i].isPunct('(')) {
            i = t[i].match;
            continue;
        }
        if (t[i].isWord("SELECT"))
            return true;
        if (t[i].isWord("INSERT") || t[i].isWord("UPDATE") || t[i].isWord("DELETE"))
            return false;
    }
    return false;
}

}  // namespace

// Lower-cases the name, drops any length or precision, then drops one pair of brackets:
// "[NVarChar](max)" becomes "[nvarchar]", then "nvarchar", and maps to TEXT. Date and time types
// map to TEXT, which matches the text dates that the backend's date functions read and write.
QString SqliteTypeFor(const QString& tsqlType)
{
    QString base = tsqlType.trimmed().toLower();
    const int paren = base.indexOf(QLatin1Char('('));
    if (paren >= 0)
        base = base.left(paren).trimmed();
    if (base.startsWith(QLatin1Char('[')) && base.endsWith(QLatin1Char(']')))
        base = base.mid(1, base.size() - 2);
    static const QSet<QString> integers = {QStringLiteral("int"), QStringLiteral("integer"), QStringLiteral("bigint"),
                                           QStringLiteral("smallint"), QStringLiteral("tinyint"), QStringLiteral("bit")};
    static const QSet<QString> texts = {QStringLiteral("varchar"),   QStringLiteral("nvarchar"),
                                        QStringLiteral("char"),      QStringLiteral("nchar"),
                                        QStringLiteral("text"),      QStringLiteral("ntext"),
                                        QStringLiteral("sysname"),   QStringLiteral("uniqueidentifier"),
                                        QStringLiteral("datetime"),  QStringLiteral("smalldatetime"),
                                        QStringLiteral("datetime2"), QStringLiteral("date"),
                                        QStringLiteral("time")};
    static const QSet<QString> reals = {QStringLiteral("float"),   QStringLiteral("real"),
                                        QStringLiteral("money"),   QStringLiteral("smallmoney"),
                                        QStringLiteral("decimal"), QStringLiteral("numeric"),
                                        QStringLiteral("dec")};
    static const QSet<QString> blobs = {QStringLiteral("varbinary"), QStringLiteral("binary"), QStringLiteral("image")};
    if (integers.contains(base))
        return QStringLiteral("INTEGER");
    if (texts.contains(base))
        return QStringLiteral("TEXT");
    if (reals.contains(base))
        return QStringLiteral("REAL");
    if (blobs.contains(base))
        return QStringLiteral("BLOB");
    return {};
}

std::vector<TranslatedStatement> TranslateBatch(const QString& tsql, CaseBlindColumns* columns)
{
    // The tokens live here for the whole batch. RewriteBeginsWith and the rewriter edit them in
    // place, and statements come out in batch order.
    std::vector<Token> tokens = tokenize(tsql);
    const std::vector<Range> ranges = splitBatch(tokens);
    std::vector<TranslatedStatement> out;
    Rewriter rewriter(tokens);
    for (const Range& r : ranges) {
        const Token& first = tokens[nextSig(tokens, r.begin, r.end)];
        const QString keyword = first.upper();
        if (keyword == QLatin1String("EXEC") || keyword == QLatin1String("EXECUTE")) {
            out.push_back(translateExec(tokens, r));
            continue;
        }
        if (first.kind != Tk::Word || !statementKeywords().contains(keyword))
            notUnderstood(QStringLiteral("the statement %1").arg(describeToken(first)));
        TranslatedStatement st;
        st.keyword = keyword;
        // writes is true for everything except SELECT and a WITH whose main statement is a SELECT,
        // so CREATE, DROP and ALTER count as writes.
        st.writes = !(keyword == QLatin1String("SELECT") ||
                      (keyword == QLatin1String("WITH") && withMainIsSelect(tokens, r)));
        if (keyword == QLatin1String("CREATE") || keyword == QLatin1String("DROP") ||
            keyword == QLatin1String("ALTER")) {
            // definitions pass as they are (the schema is written for SQLite)
            QString text;
            for (int i = r.begin; i < r.end; ++i)
                text += tokens[i].national ? tokens[i].out : tokens[i].text;
            st.sql = text.trimmed();
        } else {
            // The begins-with rewrite runs only when the caller supplied a column lookup.
            if (columns)
                RewriteBeginsWith(tokens, r, *columns);
            st.sql = rewriter.statement(r);
        }
        out.push_back(std::move(st));
    }
    return out;
}
