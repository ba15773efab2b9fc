// The filter pane: its WHERE text for every operator of every data type, read
// back into the same rows, run on a table whose values are made to break out of
// their literals; texts it cannot read back; rows, row count and layout.

#include "platform/controls/FilterControl.h"

#include "FilterPaneTestSupport.h"
#include "UserLocale.h"
#include "platform/controls/ColumnFormat.h"

#include "core/SessionValues.h"
#include "platform/database/BrandleDatabase.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/database/SqliteBackend.h"

#include <QDate>
#include <QTest>
#include <QToolButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using FILTERLib::Filter;
using Op = Filter::Op;
using panetest::IsMarked;
using panetest::PaneRow;
using panetest::PaneRows;

namespace {

// Fields as the SQL search editor adds them: references are column SQL.
void AddFields(Filter& f)
{
    // The field indexes follow the order of adding: 0 Name, 1 Quantity, 2 Price, 3 Day, 4 Active,
    // 5 Code, which every SetRow and RowField call below uses. The last argument, -1 on Price
    // here, is the flag that UsesExtendedFrom reports on in the test of texts that stay whole.
    f.AddField(QStringLiteral("Name"), QStringLiteral("t.Name"), Variant(QStringLiteral("text")), Variant(0));
    f.AddField(QStringLiteral("Quantity"), QStringLiteral("t.Qty"), Variant(QStringLiteral("number")), Variant(0));
    f.AddField(QStringLiteral("Price"), QStringLiteral("t.Price"), Variant(QStringLiteral("money")), Variant(-1));
    f.AddField(QStringLiteral("Day"), QStringLiteral("t.Day"), Variant(QStringLiteral("date")), Variant(0));
    // Active's reference turns the stored integer into the text 'Yes' or 'No', so Is and IsNot
    // with "Yes" or "No" compare text, and a row stored with 0 counts as 'No'.
    f.AddField(QStringLiteral("Active"), QStringLiteral("(CASE WHEN t.Active <> 0 THEN 'Yes' ELSE 'No' END)"),
               Variant(QStringLiteral("boolean")), Variant(0));
    // The type name is none that KindOf knows, and KindOf gives Text for such names, so Code takes
    // text operators such as BeginsWith in the field 5 cases.
    f.AddField(QStringLiteral("Code"), QStringLiteral("t.Code"), Variant(QStringLiteral("ZZ-unknown")), Variant(0));
}

// One row of table T as inserted. Code is not held here: the insert derives it as 'C' followed by
// the id.
struct Row {
    int id;
    QString name;
    double qty;
    double price;
    QString day;  // with a time of day, as datetime columns hold it
    bool active;
};

// The names are built to break out of a literal or a LIKE pattern: a quote, %, _, --, a semicolon,
// brackets, a backslash, a statement after a closing quote, and text outside one code page. Row 10
// is NULL and row 11 is empty, so the cases can tell SQL NULL apart from ''.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {1, QStringLiteral("O'Brien"), 1, 9.5, QStringLiteral("2024-03-05 10:30:00.000"), true},
        {2, QStringLiteral("50% off"), 5, 100, QStringLiteral("2024-03-05 00:00:00.000"), false},
        {3, QStringLiteral("500 off"), 10, 100.25, QStringLiteral("2024-03-06 08:00:00.000"), true},
        {4, QStringLiteral("a_b"), -2, 0, QStringLiteral("2024-03-04 23:59:59.000"), true},
        {5, QStringLiteral("axb"), 0, 12, QStringLiteral("2023-12-31 12:00:00.000"), false},
        {6, QStringLiteral("x -- y"), 7.5, 7.5, QStringLiteral("2024-01-01 00:00:00.000"), true},
        {7, QStringLiteral("semi;colon"), 3, 3, QStringLiteral("2024-02-29 16:00:00.000"), false},
        {8, QStringLiteral("[bracket]"), 4, 4, QStringLiteral("2024-03-10 09:00:00.000"), true},
        {9, QStringLiteral("back\\slash"), 6, 6, QStringLiteral("2024-03-07 00:00:00.000"), true},
        {10, QString(), 2, 2, QStringLiteral("2024-05-01 00:00:00.000"), false},
        {11, QStringLiteral(""), 2, 2, QStringLiteral("2024-05-02 00:00:00.000"), false},
        {12, QStringLiteral("'); DELETE FROM T; --"), 1, 1, QStringLiteral("2024-05-03 00:00:00.000"), true},
        // outside Windows-1252 (N'...' in the WHERE text) and inside it
        {13, QStringLiteral("\u0141\u00f3d\u017a 50%"), 8, 8, QStringLiteral("2024-05-04 00:00:00.000"), true},
        {14, QStringLiteral("Z\u00fcrich"), 9, 9, QStringLiteral("2024-05-05 00:00:00.000"), false},
    };
    // The ids run 1 to 14 in ascending order, the order Select's ORDER BY gives, so Expected and
    // Select build vectors that compare directly.
    return rows;
}

// The whole suite shares one SQLite table, filled once. No case writes to it, and the first test
// checks at its end that every row is still there.
class FilterFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // These are static raw pointers so the table lives across all tests of the suite. The
        // database file lies inside the temporary folder, so the folder must outlive the database.
        dir = new QTemporaryDir;
        db = new BrandleDatabase;
        db->OpenBackend(SqliteBackend::openFile(dir->filePath(QStringLiteral("filter.sqlite"))));
        // Day is TEXT holding a date with a time of day, so a date condition has to match whole
        // days. Row 1 at '2024-03-05 10:30:00.000' must still equal 2024-03-05.
        db->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, Qty REAL, Price REAL, "
                                   "Day TEXT, Active INTEGER, Code TEXT)"));
        // A NULL name is written as the keyword NULL and any other name goes through
        // QuoteSQLString. The repeated %1 in 'C%1' takes the id as well, so row 3 gets Code 'C3'.
        for (const Row& r : Rows()) {
            db->Execute(QStringLiteral("INSERT INTO T VALUES (%1, %2, %3, %4, '%5', %6, 'C%1')")
                            .arg(r.id)
                            .arg(r.name.isNull() ? QStringLiteral("NULL") : QuoteSQLString(Variant(r.name)))
                            .arg(r.qty)
                            .arg(r.price)
                            .arg(r.day)
                            .arg(r.active ? 1 : 0));
        }
    }
    // The database is deleted before the folder, so its file is closed before the temporary folder
    // is removed.
    static void TearDownTestSuite()
    {
        delete db;
        delete dir;
    }

    // The ids the WHERE text selects, run as a single read-only query.
    static std::vector<int> Select(const QString& where)
    {
        // The WHERE text follows a fixed SELECT whose alias t matches the 't.' references in
        // AddFields. An empty text selects every row, which the check at the end of the first test
        // relies on.
        BrandleRecordsetPtr rs;
        db->OpenReadOnlyRecordset(QStringLiteral("SELECT t.ID FROM T t ") + where + QStringLiteral(" ORDER BY t.ID"), rs);
        std::vector<int> ids;
        for (; rs->HasRecord(); rs->MoveNext())
            ids.push_back(rs->Item(0).toInt32());
        return ids;
    }
    // Ids of the rows the predicate keeps, in the table's order, for comparing with Select.
    static std::vector<int> Expected(const std::function<bool(const Row&)>& keep)
    {
        std::vector<int> ids;
        for (const Row& r : Rows())
            if (keep(r))
                ids.push_back(r.id);
        return ids;
    }

    static QTemporaryDir* dir;
    static BrandleDatabase* db;
};
QTemporaryDir* FilterFixture::dir = nullptr;
BrandleDatabase* FilterFixture::db = nullptr;

// Only the first ten characters are used, so the time of day drops out. Row 4 at '2024-03-04
// 23:59:59' is day 2024-03-04, before d0.
QDate DayOf(const Row& r) { return QDate::fromString(r.day.left(10), QStringLiteral("yyyy-MM-dd")); }

// Each case puts one condition in row 0 and runs its WHERE text on the table, which must select
// exactly the predicate's ids. A fresh pane then reads the text back and must give the same field,
// operator and values, and write the identical text.
TEST_F(FilterFixture, EveryOperatorSelectsWhatItSaysAndReadsBack)
{
    // These are the inclusive bounds of the date Between case. It keeps rows 1 and 2 (both on
    // 03-05), row 3 (03-06) and row 9 (03-07 at midnight), so the ids are 1, 2, 3, 9.
    const QDate d0(2024, 3, 5);
    const QDate d1(2024, 3, 7);
    struct Case {
        int field;
        Op op;
        QString v1, v2;
        std::function<bool(const Row&)> keep;
        QString shown = {};  // the first value read back, when it is not shown as typed
    };
    // A null name is treated as empty text, so row 10 fails every startsWith and contains test
    // like row 11 and passes IsEmpty. The NotEquals and NotContains predicates exclude NULL
    // themselves, because SQL's <> and NOT LIKE do not select NULL.
    const auto name = [](const Row& r) { return r.name.isNull() ? QString() : r.name; };
    // Some cases only pass if the wildcards are escaped. BeginsWith "50%" must keep row 2 alone,
    // not row 3 "500 off", which a bare % would match. Contains "_" must keep row 4 "a_b", not row
    // 5 "axb". Code (field 5) BeginsWith "C1" keeps ids 1 and 10 to 14.
    const std::vector<Case> cases = {
        {0, Op::Equals, QStringLiteral("O'Brien"), {}, [&](const Row& r) { return r.name == QLatin1String("O'Brien"); }},
        {0, Op::NotEquals, QStringLiteral("O'Brien"), {},
         [&](const Row& r) { return !r.name.isNull() && r.name != QLatin1String("O'Brien"); }},
        {0, Op::BeginsWith, QStringLiteral("50%"), {}, [&](const Row& r) { return name(r).startsWith(QStringLiteral("50%")); }},
        {0, Op::BeginsWith, QStringLiteral("O'"), {}, [&](const Row& r) { return name(r).startsWith(QStringLiteral("O'")); }},
        {0, Op::Contains, QStringLiteral("_"), {}, [&](const Row& r) { return name(r).contains(u'_'); }},
        {0, Op::Contains, QStringLiteral("--"), {}, [&](const Row& r) { return name(r).contains(QStringLiteral("--")); }},
        {0, Op::Contains, QStringLiteral(";"), {}, [&](const Row& r) { return name(r).contains(u';'); }},
        {0, Op::Contains, QStringLiteral("[b"), {}, [&](const Row& r) { return name(r).contains(QStringLiteral("[b")); }},
        {0, Op::Contains, QStringLiteral("\\"), {}, [&](const Row& r) { return name(r).contains(u'\\'); }},
        {0, Op::Contains, QStringLiteral("'); DELETE FROM T; --"), {},
         [&](const Row& r) { return name(r).contains(QStringLiteral("'); DELETE FROM T; --")); }},
        {0, Op::NotContains, QStringLiteral("%"), {}, [&](const Row& r) { return !r.name.isNull() && !r.name.contains(u'%'); }},
        {0, Op::EndsWith, QStringLiteral("]"), {}, [&](const Row& r) { return name(r).endsWith(u']'); }},
        {0, Op::Equals, QStringLiteral("\u0141\u00f3d\u017a 50%"), {},
         [&](const Row& r) { return r.name == QStringLiteral("\u0141\u00f3d\u017a 50%"); }},
        {0, Op::Contains, QStringLiteral("\u00f3d\u017a 50%"), {},
         [&](const Row& r) { return name(r).contains(QStringLiteral("\u00f3d\u017a 50%")); }},
        {0, Op::NotEquals, QStringLiteral("Z\u00fcrich"), {},
         [&](const Row& r) { return !r.name.isNull() && r.name != QStringLiteral("Z\u00fcrich"); }},
        {0, Op::IsEmpty, {}, {}, [&](const Row& r) { return name(r).isEmpty(); }},
        {0, Op::IsNotEmpty, {}, {}, [&](const Row& r) { return !name(r).isEmpty(); }},
        {1, Op::Equals, QStringLiteral("5"), {}, [](const Row& r) { return r.qty == 5; }},
        {1, Op::NotEquals, QStringLiteral("5"), {}, [](const Row& r) { return r.qty != 5; }},
        {1, Op::Less, QStringLiteral("0"), {}, [](const Row& r) { return r.qty < 0; }},
        {1, Op::Greater, QStringLiteral("7.25"), {}, [](const Row& r) { return r.qty > 7.25; }},
        {1, Op::LessOrEqual, QStringLiteral("-2"), {}, [](const Row& r) { return r.qty <= -2; }},
        {1, Op::GreaterOrEqual, QStringLiteral("6"), {}, [](const Row& r) { return r.qty >= 6; }},
        {1, Op::Between, QStringLiteral("1"), QStringLiteral("3"), [](const Row& r) { return r.qty >= 1 && r.qty <= 3; }},
        {2, Op::GreaterOrEqual, QStringLiteral("100.25"), {}, [](const Row& r) { return r.price >= 100.25; },
         QStringLiteral("$100.25")},
        {3, Op::Equals, QStringLiteral("2024-03-05"), {}, [&](const Row& r) { return DayOf(r) == d0; }},
        {3, Op::NotEquals, QStringLiteral("2024-03-05"), {}, [&](const Row& r) { return DayOf(r) != d0; }},
        {3, Op::Less, QStringLiteral("2024-03-05"), {}, [&](const Row& r) { return DayOf(r) < d0; }},
        {3, Op::Greater, QStringLiteral("2024-03-05"), {}, [&](const Row& r) { return DayOf(r) > d0; }},
        {3, Op::LessOrEqual, QStringLiteral("2024-03-05"), {}, [&](const Row& r) { return DayOf(r) <= d0; }},
        {3, Op::GreaterOrEqual, QStringLiteral("2024-03-05"), {}, [&](const Row& r) { return DayOf(r) >= d0; }},
        {3, Op::Between, QStringLiteral("2024-03-05"), QStringLiteral("2024-03-07"),
         [&](const Row& r) { return DayOf(r) >= d0 && DayOf(r) <= d1; }},
        {4, Op::Is, QStringLiteral("Yes"), {}, [](const Row& r) { return r.active; }},
        {4, Op::IsNot, QStringLiteral("Yes"), {}, [](const Row& r) { return !r.active; }},
        {4, Op::Is, QStringLiteral("No"), {}, [](const Row& r) { return !r.active; }},
        {5, Op::Equals, QStringLiteral("C3"), {}, [](const Row& r) { return r.id == 3; }},
        {5, Op::BeginsWith, QStringLiteral("C1"), {}, [](const Row& r) { return QString::number(r.id).startsWith(u'1'); }},
    };
    for (const Case& c : cases) {
        Filter f;
        AddFields(f);
        f.RefreshLayout();
        // SetRow takes row, field index, operator and one or two values. It returns false for a
        // field or operator it refuses, and the ASSERT then ends the test with the value in the
        // message.
        ASSERT_TRUE(f.SetRow(0, c.field, c.op, c.v1, c.v2)) << c.v1.toStdString();
        const QString where = f.WhereText();
        // Every failure message below then carries the WHERE text of this case.
        SCOPED_TRACE(where.toStdString());
        EXPECT_TRUE(where.startsWith(QStringLiteral("WHERE ( ")));
        EXPECT_EQ(Select(where), Expected(c.keep));

        // A separate pane, so the read-back cannot lean on state left in f.
        Filter back;
        AddFields(back);
        back.RefreshLayout();
        // False lets the text be read into rows. With true it stays one text row, as the test of
        // texts that stay whole shows.
        back.LoadFilter(where, false);
        EXPECT_FALSE(back.IsTextRow());
        // Two rows: the read-back condition plus the empty row that every pane keeps for the next
        // one (four conditions make five rows in the AND test).
        ASSERT_EQ(back.RowCount(), 2);
        EXPECT_EQ(back.RowField(0), c.field);
        EXPECT_EQ(back.RowOperator(0), c.op);
        // A date comes back as the user's settings write it.
        const auto shown = [&](const QString& v) {
            return c.field == 3 ? QLocale().toString(QDate::fromString(v, QStringLiteral("yyyy-MM-dd")),
                                                     QLocale().dateFormat(QLocale::ShortFormat))
                                : v;
        };
        // IsEmpty and IsNotEmpty carry no value, so only the other operators have one to compare.
        if (c.op != Op::IsEmpty && c.op != Op::IsNotEmpty)
            EXPECT_EQ(back.RowValue(0), c.shown.isEmpty() ? shown(c.v1) : c.shown);
        if (c.op == Op::Between)
            EXPECT_EQ(back.RowValue(0, 1), shown(c.v2));
        // The read-back rows must write exactly the text they were loaded from, or a saved search
        // would change each time it is opened.
        EXPECT_EQ(back.WhereText(), where);
    }
    // All 14 rows are still there, so no case's text ran anything outside its condition. Row 12's
    // DELETE text stayed inside its literal.
    EXPECT_EQ(Select(QString()).size(), Rows().size());  // the table is whole
}

// The two-digit years read in a window: 30 to 99 as 1930 to 1999, and 00 to 29 as 2000 to 2029. So
// "12/25/30" is 1930 and "00-2-29" is 2000-02-29, a leap day. A text that is no real date gives no
// condition: "24-02-30", "13/45/2024", a three-digit year, or two parts only.
TEST_F(FilterFixture, DatesAsUsersTypeThem)
{
    const struct {
        const char* typed;
        const char* literal;  // empty: no condition
    } cases[] = {
        {"2024-03-05", "'2024-03-05'"}, {"12/25/2024", "'2024-12-25'"}, {"25.12.2024", "'2024-12-25'"},
        {"2024/12/25", "'2024-12-25'"}, {"12/25/24", "'2024-12-25'"},   {"12/25/30", "'1930-12-25'"},
        {"12/25/29", "'2029-12-25'"},   {"13/45/2024", ""},             {"soon", ""},
        // Year first with two digits, as the date box's hint leads a user to type it.
        {"24-01-01", "'2024-01-01'"},   {"24-1-1", "'2024-01-01'"},     {" 24-12-5 ", "'2024-12-05'"},
        {"29-12-31", "'2029-12-31'"},   {"30-01-01", "'1930-01-01'"},   {"00-2-29", "'2000-02-29'"},
        {"2024-1-5", "'2024-01-05'"},   {"24-13-01", ""},               {"24-02-30", ""},
        {"124-01-01", ""},              {"24-01", ""},
    };
    for (const auto& c : cases) {
        Filter f;
        AddFields(f);
        f.RefreshLayout();
        ASSERT_TRUE(f.SetRow(0, 3, Op::Equals, QString::fromLatin1(c.typed)));
        const QString where = f.WhereText();
        // An empty literal means the only row yields no condition, so the whole WHERE text is
        // empty.
        if (!*c.literal) {
            EXPECT_TRUE(where.isEmpty()) << c.typed << ": " << where.toStdString();
            continue;
        }
        EXPECT_TRUE(where.contains(QString::fromLatin1(c.literal))) << c.typed << ": " << where.toStdString();
        // Read back, the row holds the date as the user's settings write it and writes the same text.
        Filter back;
        AddFields(back);
        back.RefreshLayout();
        back.LoadFilter(where, false);
        // mid(1, 10) drops the opening quote: "'2024-12-25'" becomes "2024-12-25".
        const QDate day = QDate::fromString(QString::fromLatin1(c.literal).mid(1, 10), QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(back.RowValue(0), QLocale().toString(day, QLocale().dateFormat(QLocale::ShortFormat))) << c.typed;
        EXPECT_EQ(back.WhereText(), where) << c.typed;
    }
}

// The forms a date box's hint and tooltip name, written out for 5 March 2024.
QStringList SampleDates(const QString& forms)
{
    // The forms are written out for 5 March 2024: "yyyy-mm-dd" gives "2024-03-05", "yy-mm-dd"
    // gives "24-03-05", and "dd-mm-yy" gives "05-03-24". A letter group missing from the table
    // becomes "?", which cannot read as that date.
    QStringList samples;
    // A form is three groups of y, m and d letters joined by -, . or /. Words such as "or" have
    // other letters and are never matched.
    static const QRegularExpression form(QStringLiteral("[ymd]+(?:[-./][ymd]+){2}"));
    for (auto it = form.globalMatch(forms); it.hasNext();) {
        QString sample = it.next().captured();
        static const QRegularExpression part(QStringLiteral("[ymd]+"));
        QString out;
        // last marks the end of the previous letter group, so the separators between groups are
        // copied through unchanged.
        int last = 0;
        for (auto p = part.globalMatch(sample); p.hasNext();) {
            const QRegularExpressionMatch m = p.next();
            out += sample.mid(last, m.capturedStart() - last);
            const QString piece = m.captured();
            static const QHash<QString, QString> values = {{QStringLiteral("yyyy"), QStringLiteral("2024")}, {QStringLiteral("yy"), QStringLiteral("24")}, {QStringLiteral("mm"), QStringLiteral("03")},
                                                           {QStringLiteral("m"), QStringLiteral("3")}, {QStringLiteral("dd"), QStringLiteral("05")}, {QStringLiteral("d"), QStringLiteral("5")}};
            out += values.value(piece, QStringLiteral("?"));
            last = static_cast<int>(m.capturedEnd());
        }
        // A match always ends on a letter group, so the text after last is empty here.
        samples << out + sample.mid(last);
    }
    return samples;
}

// For each locale, both boxes of a date Between row must carry the hint, and the tooltip must name
// the 1930 to 2029 window. Every form the hint and tooltip name must read 5 March 2024 as
// 2024-03-05. "24-01-02" reads year first except under my_MM, whose own day-first dashed format
// makes it 24 January 2002.
TEST_F(FilterFixture, ADateBoxsHintAndTooltipNameFormsThatReadAsTheySay)
{
    // QLocale::setDefault changes the default for the whole process, and the other tests read
    // QLocale(), so the default is restored after the loop.
    const QLocale before;
    const struct {
        const char* locale;
        const char* hint;
        const char* twoDigitYearFirst;  // what 24-01-02 reads as there
    } locales[] = {
        {"en_US", "yyyy-mm-dd or yy-mm-dd", "'2024-01-02'"},
        {"de_DE", "yyyy-mm-dd or yy-mm-dd", "'2024-01-02'"},
        {"en_GB", "yyyy-mm-dd or yy-mm-dd", "'2024-01-02'"},
        {"sv_SE", "yyyy-mm-dd or yy-mm-dd", "'2024-01-02'"},
        // The system's own short format has dashes, day first: such a text is its.
        {"my_MM", "yyyy-mm-dd or dd-mm-yy", "'2002-01-24'"},
    };
    for (const auto& l : locales) {
        SCOPED_TRACE(l.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(l.locale)));
        Filter f;
        AddFields(f);
        f.RefreshLayout();
        // A Between row puts a date box in both value boxes, so both hints can be checked.
        ASSERT_TRUE(f.SetRow(0, 3, Op::Between, QStringLiteral("24-01-02"), QStringLiteral("2024-12-31")));
        EXPECT_TRUE(f.WhereText().contains(QString::fromLatin1(l.twoDigitYearFirst))) << qPrintable(f.WhereText());
        const PaneRow row = PaneRows(&f).at(0);
        EXPECT_EQ(row.value1->placeholderText(), QString::fromLatin1(l.hint));
        EXPECT_EQ(row.value2->placeholderText(), QString::fromLatin1(l.hint));
        const QString tip = row.value1->toolTip();
        EXPECT_TRUE(tip.contains(QStringLiteral("1930 to 2029"))) << qPrintable(tip);
        const QStringList samples = SampleDates(row.value1->placeholderText()) + SampleDates(tip);
        // At least seven samples in all: the two forms of the hint plus those the tooltip names.
        EXPECT_GE(samples.size(), 7) << qPrintable(tip);
        for (const QString& sample : samples) {
            ASSERT_TRUE(f.SetRow(0, 3, Op::Equals, sample));
            EXPECT_TRUE(f.WhereText().contains(QStringLiteral("'2024-03-05'")))
                << qPrintable(sample) << " from " << qPrintable(tip) << ": " << qPrintable(f.WhereText());
        }
        // A box of another kind has no date hint.
        ASSERT_TRUE(f.SetRow(0, 1, Op::Equals, QStringLiteral("1")));
        // After row 0 switches to Quantity, its value box loses the date hint and tooltip.
        EXPECT_TRUE(PaneRows(&f).at(0).value1->placeholderText().isEmpty());
        EXPECT_TRUE(PaneRows(&f).at(0).value1->toolTip().isEmpty());
    }
    QLocale::setDefault(before);
}

// For each locale, each case gives the InvalidValue text, or none. A refused value must leave no
// condition, and only the box that holds it is marked, with the reason as its tooltip.
TEST_F(FilterFixture, ValuesTheRowsRefuseAreShownAndSaidInTheUsersLocale)
{
    // Under en_US, "1,5" is no number. Under de_DE, "1,5" is one and a half, and "1,5x" is
    // refused.
    struct Locale {
        const char* name;
        QString number, refusedNumber;  // 1.5 as the user types it; a text that is no number there
    } locales[] = {{"en_US", QStringLiteral("1.5"), QStringLiteral("1,5")},
                   {"de_DE", QStringLiteral("1,5"), QStringLiteral("1,5x")}};
    // 40000 characters is past the 32767 that the long-text message names as the most a search
    // value holds.
    const QString longText(40000, QLatin1Char('a'));
    const QLocale before;
    for (const Locale& l : locales) {
        QLocale::setDefault(QLocale(QString::fromLatin1(l.name)));
        // Taken after setDefault, so the message's counts are formatted as this locale writes
        // them, such as "40,000" under en_US and "40.000" under de_DE.
        const QLocale user;
        struct Case {
            int field;
            Op op;
            QString v1, v2;
            QString problem;  // empty: the row searches
            int box = 1;      // the value box that holds the refused value
        } cases[] = {
            {1, Op::Equals, l.number, {}, {}},
            {1, Op::Greater, l.refusedNumber, {}, QStringLiteral("The value of 'Quantity' is not a number: ") + l.refusedNumber},
            {2, Op::Between, QStringLiteral("1"), QStringLiteral("lots"), QStringLiteral("The value of 'Price' is not a number: lots"), 2},
            {2, Op::Between, QStringLiteral("lots"), QStringLiteral("1"), QStringLiteral("The value of 'Price' is not a number: lots")},
            {3, Op::Between, QStringLiteral("24-13-45"), QStringLiteral("2024-12-31"),
             QStringLiteral("The value of 'Day' is not a date: 24-13-45")},
            {3, Op::Between, QStringLiteral("2024-01-01"), QStringLiteral("soon"), QStringLiteral("The value of 'Day' is not a date: soon"), 2},
            {1, Op::Equals, QStringLiteral("  "), {}, {}},  // nothing typed yet: incomplete, not refused
            {3, Op::Equals, QStringLiteral("2024-02-30"), {}, QStringLiteral("The value of 'Day' is not a date: 2024-02-30")},
            {3, Op::GreaterOrEqual, QStringLiteral("9999-12-31"), {}, {}},
            {3, Op::Equals, QStringLiteral("9999-12-31"), {},
             QStringLiteral("The value of 'Day' is the last day of the calendar, which 'equals' cannot take: 9999-12-31")},
            {3, Op::Between, QStringLiteral("2024-01-01"), QStringLiteral("9999-12-31"),
             QStringLiteral("The value of 'Day' is the last day of the calendar, which 'between' cannot take: 9999-12-31"), 2},
            {0, Op::Contains, QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), {},
             QStringLiteral("The value of 'Name' contains a NUL character, which a search cannot hold.")},
            {0, Op::Equals, longText, {},
             QStringLiteral("The value of 'Name' is too long: %1 characters, where a search value holds at most %2.")
                 .arg(user.toString(40000), user.toString(32767))},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(l.name) + " " + c.v1.left(20).toStdString());
            Filter f;
            AddFields(f);
            f.RefreshLayout();
            // SetRow accepts refused values. The refusal shows only through InvalidValue and the
            // marked box.
            ASSERT_TRUE(f.SetRow(0, c.field, c.op, c.v1, c.v2));
            EXPECT_EQ(f.InvalidValue(), c.problem);
            // The refused value gives no condition (the search would drop it silently).
            EXPECT_EQ(f.WhereText().isEmpty(), !c.problem.isEmpty() || c.v1.trimmed().isEmpty());
            // The box that holds the value shows why; the row's other box is not marked.
            const PaneRow row = PaneRows(&f).at(0);
            // box counts 1 for value1 and 2 for value2. Because && stops early, it only advances
            // when the case has a problem, the only time the comparison with c.box matters.
            int box = 1;
            for (const QLineEdit* e : {row.value1, row.value2}) {
                const bool refused = !c.problem.isEmpty() && box++ == c.box;
                EXPECT_EQ(IsMarked(e), refused) << "box " << box - 1;
                EXPECT_EQ(!c.problem.isEmpty() && e->toolTip() == c.problem, refused) << "box " << box - 1;
            }
        }
        // A long paste arrives whole: the box does not cut it.
        Filter f;
        AddFields(f);
        f.RefreshLayout();
        // A text row, so that every line edit of the pane, visible or not, must accept more than
        // the 40000-character paste.
        ASSERT_TRUE(f.SetRow(0, 0, Op::Equals, QStringLiteral("x")));
        for (QLineEdit* e : f.findChildren<QLineEdit*>())
            EXPECT_GT(e->maxLength(), longText.size());
        // A number read back from a stored search shows as the user types numbers.
        Filter back;
        AddFields(back);
        back.RefreshLayout();
        // The stored text always uses '.', and the row shows the value as the locale writes it:
        // "1,255" under de_DE. Fifteen significant digits keep 1.255 free of rounding noise.
        back.LoadFilter(QStringLiteral("WHERE ( t.Qty = 1.255 )"), false);
        EXPECT_EQ(back.RowValue(0), user.toString(1.255, 'g', 15));
        // Read back and written again, the number must keep the stored form with '.'.
        EXPECT_EQ(back.WhereText(), QStringLiteral("WHERE ( t.Qty = 1.255 )"));
    }
    QLocale::setDefault(before);
}

// This test needs no table: the references are brace placeholders. Under each locale, values typed
// as the user writes them must give the same WHERE text. Read back, they show as the column's kind
// formats them and write that text again.
TEST(FilterNumbers, ASavedSearchsNumbersShowAsTheirColumnAndWriteTheSameText)
{
    // How the list shows the column's value, or as the user typed it without group separators.
    enum class Shown { Money, Decimal, Ungrouped };
    struct Case {
        int field;
        Op op;
        double v1, v2;
        int typedDecimals;  // the values as the user types them: grouped, with so many decimals
        const char* where;
        Shown shown;
        const char *usShown1, *usShown2;  // as shown in the United States
    };
    // The Shown kind fixes the expected text. Under en_US, -1234.5 as money shows "($1,234.50)".
    // 99999.125 has more decimals than the currency's two, so it shows as a decimal, "99,999.125".
    const Case cases[] = {
        {0, Op::GreaterOrEqual, 5000, 0, 2, "WHERE ( {Amount} >= 5000 )", Shown::Money, "$5,000.00", ""},
        {0, Op::Between, -1234.5, 1e6, 2, "WHERE ( {Amount} BETWEEN -1234.5 AND 1000000 )", Shown::Money,
         "($1,234.50)", "$1,000,000.00"},
        // Money with more decimals than the currency shows keeps them.
        {0, Op::Less, 99999.125, 0, 3, "WHERE ( {Amount} < 99999.125 )", Shown::Decimal, "99,999.125", ""},
        // An id keeps its digits together, as the user types it.
        {1, Op::Equals, 1028, 0, 0, "WHERE ( {OrderID} = 1028 )", Shown::Ungrouped, "1028", ""},
        {1, Op::Equals, 5000.5, 0, 1, "WHERE ( {OrderID} = 5000.5 )", Shown::Decimal, "5,000.5", ""},
        {2, Op::Greater, 12345, 0, 0, "WHERE ( {Lines} > 12345 )", Shown::Ungrouped, "12345", ""},
        {3, Op::NotEquals, 5000, 0, 0, "WHERE ( {Rate} <> 5000 )", Shown::Decimal, "5,000", ""},
        {3, Op::Between, 0.25, 12345.678, 3, "WHERE ( {Rate} BETWEEN 0.25 AND 12345.678 )", Shown::Decimal, "0.25",
         "12,345.678"},
    };
    // en_US plus the decimal-comma locales, so the same WHERE text is checked where '.' and ','
    // swap roles.
    std::vector<const char*> locales = {"en_US.UTF-8"};
    locales.insert(locales.end(), std::begin(kDecimalCommaLocales), std::end(kDecimalCommaLocales));
    for (const char* name : locales) {
        UserLocale locale(name);
        // A locale that cannot be set on this machine is skipped, not failed.
        if (!locale.IsSet())
            continue;
        const bool us = QLatin1String(name).startsWith(QLatin1String("en_US"));
        // The group separator is forced on, so 5000 typed with two decimals is "5,000.00" under
        // en_US and "5.000,00" under a decimal-comma locale.
        QLocale grouped;
        grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
        // Unlike AddFields, this lambda also calls RefreshLayout, so the callers below do not.
        const auto addFields = [](Filter& f) {
            f.AddField(QStringLiteral("Amount"), QStringLiteral("{Amount}"), Variant(QStringLiteral("money")), Variant(0));
            f.AddField(QStringLiteral("Order ID"), QStringLiteral("{OrderID}"), Variant(QStringLiteral("number")), Variant(0));
            f.AddField(QStringLiteral("Lines"), QStringLiteral("{Lines}"), Variant(QStringLiteral("int")), Variant(0));
            f.AddField(QStringLiteral("Rate"), QStringLiteral("{Rate}"), Variant(QStringLiteral("decimal")), Variant(0));
            f.RefreshLayout();
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.where);
            // Whole-number ids typed ungrouped come from QString::number, such as "1028". Every
            // other value is grouped with typedDecimals decimals: 1e6 with 2 is "1,000,000.00"
            // under en_US.
            const auto typed = [&](double v) {
                return c.typedDecimals == 0 && c.shown == Shown::Ungrouped ? QString::number(v)
                                                                           : grouped.toString(v, 'f', c.typedDecimals);
            };
            Filter f;
            addFields(f);
            ASSERT_TRUE(f.SetRow(0, c.field, c.op, typed(c.v1), c.op == Op::Between ? typed(c.v2) : QString()));
            // The stored text is the same under every locale.
            ASSERT_EQ(f.WhereText(), QString::fromLatin1(c.where));

            Filter back;
            addFields(back);
            back.LoadFilter(QString::fromLatin1(c.where), false);
            ASSERT_FALSE(back.IsTextRow());
            // One value for most operators and two for Between. RowValue's second argument picks
            // the box.
            for (int which = 0; which < (c.op == Op::Between ? 2 : 1); ++which) {
                const double v = which == 0 ? c.v1 : c.v2;
                const QString shown = back.RowValue(0, which);
                switch (c.shown) {
                case Shown::Money: EXPECT_EQ(shown, FormatColumnValue(Variant(v), ColumnKind::Money)); break;
                case Shown::Decimal: EXPECT_EQ(shown, FormatColumnValue(Variant(v), ColumnKind::Decimal)); break;
                case Shown::Ungrouped: EXPECT_EQ(shown, QString::number(v)); break;
                }
                // Only under en_US are the exact shown texts known, so only there are they
                // compared with the table's strings.
                if (us)
                    EXPECT_EQ(shown, QString::fromLatin1(which == 0 ? c.usShown1 : c.usShown2));
            }
            // Read back into the row, the values write the same text again.
            EXPECT_EQ(back.InvalidValue(), QString());
            // Each shown text must parse back, with no refused value, and write the stored text
            // unchanged.
            EXPECT_EQ(back.WhereText(), QString::fromLatin1(c.where));
        }
    }
}

// An empty pane has no WHERE text and cannot be saved. Four rows join with AND in row order. A
// quote is doubled ("it's" becomes 'it''s'), and an empty BeginsWith or Contains still writes LIKE
// '%' or '%%'.
TEST_F(FilterFixture, ConditionsJoinWithAndAndKeepReferencesAsAdded)
{
    Filter f;
    AddFields(f);
    f.RefreshLayout();
    EXPECT_EQ(f.WhereText(), QString());
    EXPECT_FALSE(f.CanSave());
    ASSERT_TRUE(f.SetRow(0, 0, Op::Equals, QStringLiteral("it's")));
    ASSERT_TRUE(f.SetRow(1, 1, Op::Between, QStringLiteral("1"), QStringLiteral("2.5")));
    ASSERT_TRUE(f.SetRow(2, 0, Op::BeginsWith, QString()));
    ASSERT_TRUE(f.SetRow(3, 0, Op::Contains, QString()));
    EXPECT_EQ(f.WhereText(), QStringLiteral("WHERE ( t.Name = 'it''s' AND t.Qty BETWEEN 1 AND 2.5 AND "
                                            "t.Name LIKE '%' AND t.Name LIKE '%%' )"));
    EXPECT_TRUE(f.CanSave());
    // Five rows: the four conditions plus the trailing empty row.
    EXPECT_EQ(f.RowCount(), 5);

    // A number that is not one leaves its row out; the row is not complete.
    Filter g;
    AddFields(g);
    g.RefreshLayout();
    // This value is no number, so the row yields no condition and the pane has nothing to save.
    ASSERT_TRUE(g.SetRow(0, 1, Op::Equals, QStringLiteral("1; DROP TABLE T")));
    EXPECT_EQ(g.WhereText(), QString());
    EXPECT_FALSE(g.CanSave());
    // An operator the field's type does not offer is refused.
    EXPECT_FALSE(g.SetRow(0, 1, Op::Contains, QStringLiteral("1")));
    // Index 9 lies past the six fields AddFields adds, so SetRow returns false, as it does for the
    // refused operator above.
    EXPECT_FALSE(g.SetRow(0, 9, Op::Equals, QStringLiteral("1")));
}

// None of these texts fits the rows: a column compared with a column, OR, a subquery, LIKE with an
// unescaped _, no WHERE keyword, or a condition on an empty value. Each must load as one text row,
// write itself back unchanged and stay saveable.
TEST_F(FilterFixture, TextsItCannotReadBackStayWhole)
{
    Filter f;
    f.AddField(QStringLiteral("Unit Price"), QStringLiteral("{UnitPrice}"), Variant(QStringLiteral("money")), Variant(0));
    f.AddField(QStringLiteral("List Price"), QStringLiteral("{ListPrice}"), Variant(QStringLiteral("money")), Variant(-1));
    f.AddField(QStringLiteral("Status"), QStringLiteral("{Status}"), Variant(QStringLiteral("text")), Variant(0));
    f.AddField(QStringLiteral("Customer"), QStringLiteral("{CustomerName}"), Variant(QStringLiteral("text")), Variant(0));
    f.SetLayoutOption(12);
    f.RefreshLayout();
    const QString texts[] = {
        QStringLiteral("WHERE ( {UnitPrice} < {ListPrice} )"),
        QStringLiteral("WHERE {Status} = 'Open' OR {Status} = 'Shipped'"),
        QStringLiteral("WHERE o.OrderID IN (SELECT OrderID FROM OrderLines)"),
        QStringLiteral("WHERE ( {Status} LIKE 'O_en' )"),
        QStringLiteral("ol.OrderID = 17"),
        // An empty value would make a row that is left out: the condition would be lost.
        QStringLiteral("WHERE ( {Status} = '' )"),
        QStringLiteral("WHERE ( {Status} <> '' AND {CustomerName} = 'Acme' )"),
    };
    for (const QString& text : texts) {
        f.LoadFilter(text, false);
        EXPECT_TRUE(f.IsTextRow()) << text.toStdString();
        EXPECT_EQ(f.RowCount(), 1);
        EXPECT_EQ(f.WhereText(), text);
        EXPECT_TRUE(f.CanSave());
    }
    // The last text names only {Status} and {CustomerName}, neither added with the flag.
    EXPECT_FALSE(f.UsesExtendedFrom());
    f.LoadFilter(texts[0], false);
    EXPECT_TRUE(f.UsesExtendedFrom());  // {ListPrice} was added with the extended-FROM flag
    // A complex search is one text row even when it could be read.
    f.LoadFilter(QStringLiteral("WHERE ( {Status} = 'Open' )"), true);
    EXPECT_TRUE(f.IsTextRow());
    // The demo's saved searches read back into rows.
    f.LoadFilter(QStringLiteral("WHERE ( {Status} = 'Open' )"), false);
    // The Status condition fits a row, and Status is field index 2.
    ASSERT_FALSE(f.IsTextRow());
    EXPECT_EQ(f.RowField(0), 2);
    EXPECT_EQ(f.RowValue(0), QStringLiteral("Open"));
    // The LIKE pattern reads back as BeginsWith: the doubled quote is undone and the trailing %
    // dropped, so the value is "O'Brien".
    f.LoadFilter(QStringLiteral("WHERE ( {CustomerName} LIKE 'O''Brien%' )"), false);
    ASSERT_FALSE(f.IsTextRow());
    EXPECT_EQ(f.RowOperator(0), Op::BeginsWith);
    EXPECT_EQ(f.RowValue(0), QStringLiteral("O'Brien"));
    f.LoadFilter(QStringLiteral("WHERE ( {UnitPrice} >= 1000 )"), false);
    EXPECT_EQ(f.RowOperator(0), Op::GreaterOrEqual);
    EXPECT_FALSE(f.UsesExtendedFrom());
    f.LoadFilter(QStringLiteral("WHERE ( {ListPrice} >= 1000 )"), false);
    // A row on {ListPrice}, the flagged field, sets UsesExtendedFrom just as the text row did.
    EXPECT_TRUE(f.UsesExtendedFrom());
    // Removing the text row gives back an empty row.
    f.LoadFilter(texts[1], false);
    // Removing the only row, the text row, leaves one empty row and no WHERE text.
    f.RemoveRow(0);
    EXPECT_FALSE(f.IsTextRow());
    EXPECT_EQ(f.RowCount(), 1);
    EXPECT_EQ(f.WhereText(), QString());
    // The search's name is the window's affair.
    EXPECT_EQ(f.Text(), QStringLiteral("QuickSearch"));
    f.SetText(QStringLiteral("Open Orders"));
    f.LoadFilter(texts[0], true);
    EXPECT_EQ(f.Text(), QStringLiteral("Open Orders"));
}

// The pane is shown so isVisible means something. The enabled buttons are sorted top to bottom by
// their place in f, so buttons[0] belongs to row 0, the Quantity row. Clicking it leaves only the
// Name condition.
TEST_F(FilterFixture, ARowsOwnRemoveButtonTakesItAway)
{
    Filter f;
    f.resize(600, 400);
    AddFields(f);
    f.RefreshLayout();
    f.show();
    ASSERT_TRUE(f.SetRow(0, 1, Op::Equals, QStringLiteral("1")));
    ASSERT_TRUE(f.SetRow(1, 0, Op::Contains, QStringLiteral("x")));
    ASSERT_EQ(f.RowCount(), 3);
    const auto visibleButtons = [&f] {
        std::vector<QToolButton*> buttons;
        for (QToolButton* b : f.findChildren<QToolButton*>())
            if (b->isVisible() && b->isEnabled())
                buttons.push_back(b);
        std::sort(buttons.begin(), buttons.end(),
                  [&f](QToolButton* a, QToolButton* b) { return a->mapTo(&f, QPoint()).y() < b->mapTo(&f, QPoint()).y(); });
        return buttons;
    };
    std::vector<QToolButton*> buttons = visibleButtons();
    ASSERT_GE(buttons.size(), 2u);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(f.RowCount(), 2);
    EXPECT_EQ(f.WhereText(), QStringLiteral("WHERE ( t.Name LIKE '%x%' )"));
    // Posted deferred deletions run here, so widgets scheduled for deletion are gone before the
    // next step looks for buttons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The text row's own button too.
    f.LoadFilter(QStringLiteral("WHERE anything"), true);
    buttons = visibleButtons();
    ASSERT_FALSE(buttons.empty());
    // The text row's button is now the first visible one. Clicking it empties the pane.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_FALSE(f.IsTextRow());
    EXPECT_EQ(f.WhereText(), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The rows made anew under the focus (a search taken into the pane after a message
// box, a renamed search loaded again, Delete's clearing) keep the window's focus in
// the pane: the window's own record of it, which Qt gives back when the window is
// active again. Lost, it went to the first box of the whole main window, in another
// list window, which came to the front.
TEST_F(FilterFixture, RowsMadeAnewKeepTheWindowsFocusInThePane)
{
    // For each way of remaking the rows, the window's focus must stay on a visible widget inside
    // the pane, never fall back to first, and land on the named box of row 0.
    struct Case {
        const char* what;
        std::function<void(Filter&)> remake;
        const char* focusedBox;  // the object name of the new box with the focus; "" the text row
        int row;
    };
    const Case cases[] = {
        {"a search of other values loaded", [](Filter& f) { f.LoadFilter(QStringLiteral("WHERE ( t.Name = 'TX' )"), false); },
         "value1", 0},
        {"a search of fewer rows loaded", [](Filter& f) { f.LoadFilter(QString(), false); }, "field", 0},
        {"a complex search loaded", [](Filter& f) { f.LoadFilter(QStringLiteral("WHERE anything"), true); }, "", 0},
        {"the rows cleared", [](Filter& f) { f.ClearRows(); }, "field", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // Stands for another list window's box, first in the main window's chain.
        auto* first = new QLineEdit(&window);
        // The pane sits below first, which comes first in the window's focus chain.
        auto* f = new Filter(&window);
        f->move(0, 40);
        f->resize(600, 300);
        AddFields(*f);
        f->RefreshLayout();
        window.resize(600, 400);
        window.show();
        // Row 0 gets the text "WA", and the loop below finds its visible value box by that text to
        // give it the focus.
        ASSERT_TRUE(f->SetRow(0, 0, Op::Equals, QStringLiteral("WA")));
        QLineEdit* value = nullptr;
        for (QLineEdit* e : f->findChildren<QLineEdit*>())
            if (e->isVisible() && e->text() == QLatin1String("WA"))
                value = e;
        ASSERT_NE(value, nullptr);
        value->setFocus();
        ASSERT_EQ(window.focusWidget(), value);

        c.remake(*f);
        // Deferred deletions run here, so if the old focused box was deleted, the focus is read
        // only after it is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* focus = window.focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_NE(focus, first);
        ASSERT_TRUE(f->isAncestorOf(focus));
        EXPECT_TRUE(focus->isVisible());
        // "value1" and "field" name the new box that must have the focus. An empty name means the
        // text row's line edit, checked by its text.
        if (*c.focusedBox) {
            EXPECT_EQ(focus->objectName(), QLatin1String(c.focusedBox));
        } else {
            ASSERT_NE(qobject_cast<QLineEdit*>(focus), nullptr);
            EXPECT_EQ(static_cast<QLineEdit*>(focus)->text(), QStringLiteral("WHERE anything"));
        }
        // Only the loaded search of other values leaves a line edit with a name: its box must show
        // the new value TX.
        if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && *c.focusedBox)
            EXPECT_EQ(edit->text(), QStringLiteral("TX"));
    }
}

// Loading and clearing must not emit RowsEdited, while SetRow, typing and RemoveRow do. Return in
// the value box and both Enter keys in the Yes/No box each emit EnterPressed. SetText emits
// TextChanged only when the name changes.
TEST_F(FilterFixture, EditsOfTheRowsAndEnterInAValueAreReportedButNotLoadsOrClears)
{
    Filter f;
    f.resize(600, 400);
    AddFields(f);
    f.RefreshLayout();
    f.show();
    QSignalSpy edited(&f, &Filter::RowsEdited);
    QSignalSpy enter(&f, &Filter::EnterPressed);
    QSignalSpy named(&f, &Filter::TextChanged);

    // Three loads and clears, none of which may count as an edit.
    f.LoadFilter(QStringLiteral("WHERE ( t.Qty = 1 )"), false);
    f.LoadFilter(QStringLiteral("WHERE anything"), true);
    f.ClearRows();
    EXPECT_EQ(edited.count(), 0);
    ASSERT_TRUE(f.SetRow(0, 0, Op::Equals, QStringLiteral("x")));
    EXPECT_EQ(edited.count(), 1);
    // Typing into the value box, then Enter in it.
    QLineEdit* value = nullptr;
    for (QLineEdit* e : f.findChildren<QLineEdit*>())
        if (!value && e->isVisible() && e->text() == QLatin1String("x"))
            value = e;
    ASSERT_NE(value, nullptr);
    // Typing "y" after "x" gives 'xy'. The count is only a lower bound, since a keystroke may
    // report more than once.
    QTest::keyClicks(value, QStringLiteral("y"));
    EXPECT_GE(edited.count(), 2);
    EXPECT_EQ(f.WhereText(), QStringLiteral("WHERE ( t.Name = 'xy' )"));
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    // The Yes/No box is the value of a yes/no row.
    ASSERT_TRUE(f.SetRow(1, 4, Op::Is, QStringLiteral("No")));
    // The Yes/No row's value is a combo box, found by its visible text "No".
    QComboBox* flag = nullptr;
    for (QComboBox* c : f.findChildren<QComboBox*>())
        if (!flag && c->isVisible() && c->currentText() == QLatin1String("No"))
            flag = c;
    ASSERT_NE(flag, nullptr);
    // The keypad's Enter is sent with KeypadModifier, as a real keypad sends it, so both keys are
    // checked.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(flag, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // One Enter from the value box plus two from the combo box.
    EXPECT_EQ(enter.count(), 3);
    f.RemoveRow(1);
    // Counted after the first removal, so only the removal of row 0 is checked: one signal.
    const int before = edited.count();
    f.RemoveRow(0);
    EXPECT_EQ(edited.count(), before + 1);

    f.SetText(QStringLiteral("Big Orders"));
    f.SetText(QStringLiteral("Big Orders"));
    // The second SetText with the same name emits nothing.
    ASSERT_EQ(named.count(), 1);
    EXPECT_EQ(named.takeFirst().at(0).toString(), QStringLiteral("Big Orders"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The counts include the trailing empty row: 1 after layout, 2 and 3 as rows fill, 2 after a
// removal, 5 for four loaded conditions, 1 for a text row, and 0 once the fields are cleared.
TEST_F(FilterFixture, RowCountChangedAndTheLayoutFitTheWindowsArithmetic)
{
    Filter f;
    f.resize(600, 400);
    QSignalSpy rows(&f, &Filter::RowCountChanged);
    AddFields(f);
    f.SetLayoutOption(12);
    f.RefreshLayout();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.takeLast().at(0).toInt(), 1);
    f.SetRow(0, 1, Op::Equals, QStringLiteral("1"));
    EXPECT_EQ(rows.takeLast().at(0).toInt(), 2);
    f.SetRow(1, 0, Op::Contains, QStringLiteral("x"));
    EXPECT_EQ(rows.takeLast().at(0).toInt(), 3);
    f.RemoveRow(0);
    EXPECT_EQ(rows.takeLast().at(0).toInt(), 2);
    // After row 0 (Quantity) is removed, the Name row moves up to index 0.
    EXPECT_EQ(f.RowField(0), 0);
    f.LoadFilter(QStringLiteral("WHERE ( t.Qty = 1 AND t.Qty = 2 AND t.Qty = 3 AND t.Qty = 4 )"), false);
    EXPECT_EQ(rows.takeLast().at(0).toInt(), 5);
    // The rows fit in rows x 390 + 450 twips.
    const int height = TwipsToPixelsY(5 * 390 + 450);
    for (QWidget* child : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&f))
            EXPECT_LE(child->geometry().bottom(), height);
    // The pane may not ask for more height than the five rows take.
    EXPECT_LE(f.minimumHeight(), height);
    f.LoadFilter(QStringLiteral("WHERE anything"), true);
    EXPECT_EQ(rows.takeLast().at(0).toInt(), 1);
    f.ClearRows();
    // Clearing the rows still leaves the one empty row. Only clearing the fields brings the count
    // to 0.
    EXPECT_EQ(f.RowCount(), 1);
    f.ClearFields();
    EXPECT_EQ(rows.takeLast().at(0).toInt(), 0);
    EXPECT_EQ(f.FieldCount(), 0);
}

// Case does not matter ("MONEY"), money counts as a number, datetime as a date, boolean as a flag,
// and any name it does not know gives Text.
TEST(FilterKinds, DataTypeCodes)
{
    EXPECT_EQ(Filter::KindOf(QStringLiteral("Text")), Filter::FieldKind::Text);
    EXPECT_EQ(Filter::KindOf(QStringLiteral("String")), Filter::FieldKind::Text);
    EXPECT_EQ(Filter::KindOf(QStringLiteral("what")), Filter::FieldKind::Text);
    EXPECT_EQ(Filter::KindOf(QStringLiteral("MONEY")), Filter::FieldKind::Number);
    EXPECT_EQ(Filter::KindOf(QStringLiteral("Number")), Filter::FieldKind::Number);
    EXPECT_EQ(Filter::KindOf(QStringLiteral("datetime")), Filter::FieldKind::Date);
    EXPECT_EQ(Filter::KindOf(QStringLiteral("boolean")), Filter::FieldKind::Flag);
}

}  // namespace

// A saved search's dates come back into the rows as the user's regional settings
// write them (as its amounts do), and the rows write the same literals again; a
// date whose two-digit year would read back as another century keeps yyyy-mm-dd.
TEST_F(FilterFixture, ASavedSearchsDatesShowAsTheUsersSettingsWriteThem)
{
    // Under de_DE the short format gives "01.10.24" and under en_US "10/1/24". A date typed in the
    // short form, "01.10.24", reads as 2024-10-01. 1925-10-01 keeps yyyy-mm-dd, because "01.10.25"
    // would read back in the 1930 to 2029 window as 2025.
    const QLocale before;
    const struct {
        const char* locale;
        Op op;
        const char* typed1;
        const char* typed2;
        const char* shown1;
        const char* shown2;
    } cases[] = {
        {"de_DE", Op::Equals, "2024-10-01", "", "01.10.24", ""},
        {"de_DE", Op::Between, "2024-10-01", "2024-10-31", "01.10.24", "31.10.24"},
        {"de_DE", Op::LessOrEqual, "01.10.24", "", "01.10.24", ""},
        {"en_US", Op::GreaterOrEqual, "2024-10-01", "", "10/1/24", ""},
        {"de_DE", Op::GreaterOrEqual, "1925-10-01", "", "1925-10-01", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed1);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        Filter f;
        AddFields(f);
        f.RefreshLayout();
        // typed2 is empty for every operator but Between, so the second box holds nothing.
        ASSERT_TRUE(f.SetRow(0, 3, c.op, QString::fromLatin1(c.typed1), QString::fromLatin1(c.typed2)));
        const QString where = f.WhereText();
        Filter back;
        AddFields(back);
        back.LoadFilter(where, false);
        ASSERT_FALSE(back.IsTextRow()) << qPrintable(where);
        EXPECT_EQ(back.RowValue(0), QString::fromLatin1(c.shown1));
        // A row that is not Between has an empty second value, matching the empty shown2.
        EXPECT_EQ(back.RowValue(0, 1), QString::fromLatin1(c.shown2));
        EXPECT_EQ(back.WhereText(), where);
    }
    // The process-wide default locale goes back to what it was before this test.
    QLocale::setDefault(before);
}
