// Upper and lower case on the embedded server, as a SQL Server's
// case-insensitive collation has them: the filter pane's text operators find
// "München" for "MÜNCHEN", "Москва" for "москва" and "Αθήνα" for "αθήνα" as
// they find ASCII in either case, and a user id logs on in either case.

#include "listwindow/ListWindowTestSupport.h"

#include "db/EmbeddedServer.h"
#include "platform/controls/FilterControl.h"
#include "platform/controls/FilterPaneTestSupport.h"

#include <QLineEdit>

using namespace listtest;
using panetest::PaneRow;
using panetest::PaneRows;

namespace {

class CaseInsensitiveSearchTest : public ListWindowTest {};

TEST_F(CaseInsensitiveSearchTest, TheFilterPanesTextOperatorsIgnoreCaseInEveryAlphabet)
{
    // Four customers of cities written in four alphabets.
    const std::vector<std::pair<int, QString>> cities = {
        {1, QString::fromUtf8("München")},
        {2, QString::fromUtf8("Москва")},
        {3, QString::fromUtf8("Αθήνα")},
        {4, QStringLiteral("Quillonville")},
        {5, QString::fromUtf8("Ärger am See")},
    };
    for (const auto& [id, city] : cities)
        Exec(QStringLiteral("UPDATE Customers SET City = %1 WHERE CustomerID = %2").arg(QuoteSQLString(city)).arg(id));
    const int all = Value(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt();

    struct Case {
        const char* op;
        const char* typed;
        int found;  // customers; -1: all but one
    };
    const Case cases[] = {
        {"equals", "MÜNCHEN", 1},
        {"begins with", "mün", 1},
        {"contains", "ÜNCH", 1},
        {"ends with", "NCHEN", 1},
        {"does not equal", "münchen", -1},
        {"does not contain", "ÜNC", -1},
        {"begins with", "ärger", 1},
        {"contains", "ÄRGER AM", 1},
        {"equals", "москва", 1},
        {"contains", "ОСКВ", 1},
        {"ends with", "КВА", 1},
        {"does not equal", "МОСКВА", -1},
        {"equals", "αθήνα", 1},
        {"begins with", "ΑΘΉ", 1},
        {"contains", "θήν", 1},
        // The ASCII control, as it always was.
        {"equals", "QUILLONVILLE", 1},
        {"contains", "lonVI", 1},
        {"does not contain", "LONVI", -1},
        // Case is all that is ignored: another letter is no match.
        {"equals", "MUNCHEN", 0},
        {"contains", "αθηνα", 0},
    };
    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.typed);
        w->cmdClear_Click();
        PaneRow row = PaneRows(w->pmFilter()).back();
        row.field->setCurrentIndex(row.field->findText(QStringLiteral("City")));
        row.op->setCurrentIndex(row.op->findText(QLatin1String(c.op)));
        ASSERT_NE(row.op->currentIndex(), -1);
        row.value1->setText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(Loads(w, [&] { QTest::keyClick(row.value1, Qt::Key_Return); }));
        EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
        EXPECT_EQ(w->RecordCount(), c.found < 0 ? all - 1 : c.found) << qPrintable(ListStatement(w));
    }
}

TEST_F(CaseInsensitiveSearchTest, AUserIdLogsOnInEitherCase)
{
    struct Case {
        const char* stored;
        const char* typed;
    };
    const Case cases[] = {
        {"josé", "JOSÉ"},
        {"MÜLLER", "müller"},
        {"Ærø", "æRØ"},
        {"eur", "EUR"},  // the ASCII control
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        erpdb::AddUser(kServer, kCompany, QString::fromUtf8(c.stored), QStringLiteral("Someone"),
                       QStringLiteral("pw"));
        ResetSession();
        clsLogonProfile profile;
        profile.SQLServer = kServer;
        profile.Company = kCompany;
        profile.HBServer = QStringLiteral("hbhost");
        profile.HBServerPort = 1331;
        profile.CurrentUser = QString::fromUtf8(c.typed);
        profile.CurrentUserPwd = QStringLiteral("pw");
        EXPECT_NO_THROW(LogOn(profile, false));
        // A wrong password is still refused.
        ResetSession();
        profile.CurrentUserPwd = QStringLiteral("PW");
        EXPECT_ANY_THROW(LogOn(profile, false));
    }
}

}  // namespace
