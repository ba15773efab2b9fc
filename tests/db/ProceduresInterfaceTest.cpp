// The stored procedures of the embedded server: bad input, and calls through the
// database interface as the program makes them.
#include "db/ProceduresTestSupport.h"

using namespace proctest;

namespace {

// ---- Bad input ---------------------------------------------------------------------------

TEST_F(ProceduresTest, BadInputGivesAClearErrorAndWritesNothing)
{
    // A view without any viewable column, and one whose column SQL does not run.
    Exec("INSERT INTO LdViews (ViewID, ViewName, DisplayName, BaseID, Custom, Shared, CreatorID) VALUES "
         "(20, 'ORDERS_20', 'Nothing shown', 1, -1, 0, 'jdoe'), (21, 'ORDERS_21', 'Broken', 1, -1, 0, 'jdoe'), "
         "(22, 'Customers', 'Clash', 2, -1, 0, 'jdoe'), (23, 'LdCatalogViews', 'Clash 2', 2, -1, 0, 'jdoe'), "
         "(24, 'ORDERS_24', 'Comma', 1, -1, 0, 'jdoe');"
         "INSERT INTO LdBaseColumns (ColumnID, BaseID, ColumnName, DisplayName, ColumnSQL, DataType, Type, FilterDataType) "
         "VALUES (108, 1, 'Bad', 'Bad', 'o.NoSuchColumn', 'int', 1, 'number'), "
         "(110, 1, 'Net', 'Net, total', 'o.Amount', 'money', 1, 'money');"
         "INSERT INTO LdViewColumns (ViewID, BaseColumnID, ColumnOrder, FilterOrder, Filterable, Viewable) VALUES "
         "(24, 101, 1, 1, -1, -1), (24, 110, 2, 0, 0, -1);"
         "INSERT INTO LdViewColumns (ViewID, BaseColumnID, ColumnOrder, FilterOrder, Filterable, Viewable) VALUES "
         "(20, 101, 1, 1, -1, 0), (21, 101, 1, 1, -1, -1), (21, 108, 2, 0, 0, -1), "
         "(22, 201, 1, 1, -1, -1), (23, 201, 1, 1, -1, -1);"
         "UPDATE LdViews SET CreateSQLView = 1 WHERE ViewID IN (22, 23);");
    // Each case pairs a procedure and its positional arguments with a fragment that must appear in
    // the error's description. The match is by substring, so a fragment may leave out the
    // procedure-name prefix that some messages carry.
    struct Case {
        const char* name;
        std::vector<Variant> args;
        const char* message;  // contained in the error's description
    };
    // An empty Variant fills the output slots of Ld_UpdateSQLStmts and Co_GetRegValue, and the
    // last slot of Co_GetRights, so each call passes a full argument list.
    const Variant out;
    // Views 20 to 24 inserted above each fail a build in a different way: no viewable column,
    // column SQL that does not run, a name clashing with a table, a name not made for a list view,
    // and a comma in a caption. Ld_ResetSQLForAllViews takes a view id, then a base id, so passing
    // NULL and base 1 rebuilds every view of base 1 and fails on view 20.
    const std::vector<Case> cases = {
        {"Ld_GetView", {Variant(Null), Variant("jdoe")}, "Ld_GetView: @ViewID must not be NULL."},
        {"Ld_GetViewColumns", {Variant(Null)}, "@ViewID must not be NULL."},
        {"Ld_GetViewColumns", {Variant("twelve")}, "@ViewID must be a whole number (32-bit), not 'twelve'."},
        {"Ld_GetViewColumnFunctions", {Variant(Null)}, "@ViewID must not be NULL."},
        {"Ld_GetAssocViews", {Variant(int32_t(1)), Variant(Null), Variant(int32_t(0))}, "@UserID must not be NULL."},
        {"Ld_GetViewFilters", {Variant(Null), Variant(int32_t(0))}, "@ViewID must not be NULL."},
        {"Ld_IsColumnFilterable", {Variant(int32_t(2)), Variant(Null), Variant(Null)},
         "@ColumnID and @ColumnName must not both be NULL."},
        {"Ld_UpdateSQLStmts", {Variant(Null), out, out}, "Ld_UpdateSQLStmts: @v_iViewID must not be NULL."},
        {"Ld_UpdateSQLStmts", {Variant(int32_t(999)), out, out}, "view 999 does not exist."},
        {"Ld_UpdateSQLStmts", {Variant(int32_t(20)), out, out}, "view 'Nothing shown' has no viewable column"},
        {"Ld_UpdateSQLStmts", {Variant(int32_t(21)), out, out},
         "the SQL of view 'Broken' does not run: no such column: o.NoSuchColumn"},
        {"Ld_UpdateSQLStmts", {Variant(int32_t(22)), out, out}, "a table of that name exists"},
        {"Ld_UpdateSQLStmts", {Variant(int32_t(24)), out, out},
         "the caption 'Net, total' of a column of view 'Comma' must not contain a comma."},
        {"Ld_UpdateSQLStmts", {Variant(int32_t(23)), out, out}, "was not made for a list view"},
        {"Ld_ResetSQLForAllViews", {Variant(Null), Variant(int32_t(1))}, "view 'Nothing shown' has no viewable column"},
        {"Ld_ResetSQLForAllViews", {Variant(int32_t(999)), Variant(Null)}, "view 999 does not exist."},
        {"Ld_DeleteView", {Variant(Null)}, "@ViewID must not be NULL."},
        {"Ld_DeleteView", {Variant(int32_t(999))}, "view 999 does not exist."},
        {"Ld_DeleteView", {Variant(int32_t(1))}, "view 'Open Orders' is a standard view and cannot be deleted."},
        {"Co_GetRegValue", {Variant(Null), Variant(Null), Variant("Version"), out, out}, "@vs_SubKey must not be NULL."},
        {"Co_GetRegValue", {Variant(Null), Variant("System"), Variant(Null), out, out}, "@vs_Name must not be NULL."},
        {"Co_GetRegValue", {Variant(Null), Variant("Nowhere"), Variant("Version"), out, out},
         "the registry key 'Nowhere' does not exist."},
        {"Co_GetRegValue", {Variant(Null), Variant("System"), Variant("Colour"), out, out},
         "the registry value 'Colour' does not exist under the key 'System'."},
        {"Co_GetRegValue", {Variant(int32_t(1)), Variant("Config"), Variant("Odd"), out, out},
         "the registry key 'Config' does not exist."},  // Config is not below System
        {"Co_GetRights", {Variant(Null), Variant("ACME"), Variant("QuillonAllViews"), out}, "@vs_UserID must not be NULL."},
        {"Co_GetRights", {Variant("jdoe"), Variant("ACME"), Variant(Null), out}, "@vs_SecuredObjectID must not be NULL."},
    };
    // View 1 is built before the loop, so the snapshots hold stored SQL pieces. A failing rebuild
    // over base 1 would show up if it overwrote them before raising its error.
    UpdateSql(1);  // the ones that build something write nothing over existing pieces either
    for (const Case& c : cases) {
        // The snapshot is taken right before each call. Comparing it afterwards catches any write,
        // including one made before the error was raised.
        const QString before = Snapshot();
        try {
            // Every case must throw AppError. Reaching the next line means the procedure accepted
            // bad input.
            Call(c.name, c.args);
            ADD_FAILURE() << c.name << " raised no error";
        } catch (const AppError& e) {
            // All procedure errors come back under the same number, so only the description tells
            // the cases apart.
            EXPECT_EQ(e.number(), kDatabaseErrorNumber) << c.name;
            EXPECT_TRUE(e.description().contains(QLatin1String(c.message)))
                << c.name << ": " << e.description().toStdString();
        }
        // This check runs whether or not the call threw, so a call that wrongly succeeds is also
        // checked for writes.
        EXPECT_EQ(Snapshot(), before) << c.name;
    }
}


// ---- Through the database interface, as the program calls them -------------------------

class ProceduresThroughInterfaceTest : public ProceduresTest {
protected:
    // Opens the fixture's database file under m_dir through the program's own database interface.
    // The tests below therefore go through the same text and command paths the program uses, not
    // through Call.
    void SetUp() override
    {
        // The base fixture's setup runs before the open, which reads a file under m_dir.
        ProceduresTest::SetUp();
        dbi.OpenBackend(SqliteBackend::openFile(m_dir.filePath(QStringLiteral("ACME.sqlite")), false));
    }
    // Teardown runs in the reverse order of SetUp: the interface's connection is closed before the
    // base fixture's teardown runs.
    void TearDown() override
    {
        dbi.CloseConnection();
        ProceduresTest::TearDown();
    }
    // The interface instance under test, opened fresh in each test's SetUp.
    BrandleDatabase dbi;
};

// Procedure calls written as EXEC text go through OpenRecordset. They must return recordsets whose
// fields can be read by name.
TEST_F(ProceduresThroughInterfaceTest, ExecTextGivesTheResultSetsTheViewModelReads)
{
    BrandleRecordsetPtr rs;
    ASSERT_TRUE(dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetView 1,'jdoe'"), rs, 0, 1));
    EXPECT_EQ(rs->Item(QStringLiteral("ViewName")).toString(), "ORDERS_1");
    EXPECT_TRUE(rs->Item(QStringLiteral("SQLSelect")).toString().startsWith("SELECT o.OrderID AS [ID]"));
    // The procedure returns the field as AutoPopulate. Reading it as "autopopulate" shows that
    // Item finds fields without regard to case.
    EXPECT_TRUE(rs->Item(QStringLiteral("autopopulate")).toBool());
    dbi.CloseRecordset(rs);

    // An unknown view gives no row, so OpenRecordset returns false. The recordset still carries
    // all 21 columns of Ld_GetView, as the test of each procedure's columns lists them.
    EXPECT_FALSE(dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetView 999,'jdoe'"), rs, 0, 1));
    EXPECT_EQ(rs->FieldCount(), 21);
    dbi.CloseRecordset(rs);

    // The second argument 1 asks for every base column. That gives the five columns of view 1 plus
    // Status, which has no row in the view: 6 rows.
    ASSERT_TRUE(dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetViewColumns 1,1"), rs, 0, 1));
    EXPECT_EQ(rs->RecordCount(), 6);
    ASSERT_TRUE(dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetViewColumnFunctions 1"), rs, 0, 1));
    // The first function row is the Sum over Amount, so the function's column caption and the
    // column's name are both "Amount".
    EXPECT_EQ(rs->Item(QStringLiteral("FunctionColumnDisplayName")).toString(), "Amount");
    EXPECT_EQ(rs->Item(QStringLiteral("ColumnName")).toString(), "Amount");
    ASSERT_TRUE(dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetAssocViews 1,'jdoe',0"), rs, 0, 1));
    // The one switched-on link of view 1 points to view 2.
    EXPECT_EQ(rs->Item(QStringLiteral("fkViewID")).toInt32(), 2);
    ASSERT_TRUE(dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetViewFilters 1,1"), rs, 0, 1));
    EXPECT_EQ(rs->RecordCount(), 2);
    // The arguments are view 2, no column id and the name 'City'. City exists in base 2 but has no
    // row in view 2, so Filterable comes back false while the caption is still given.
    ASSERT_TRUE(dbi.OpenRecordset(QStringLiteral("EXEC Ld_IsColumnFilterable 2, NULL, 'City'"), rs, 0, 1));
    EXPECT_FALSE(rs->Item(QStringLiteral("Filterable")).toBool());
    EXPECT_EQ(rs->Item(QStringLiteral("DisplayName")).toString(), "City");

    // The catalogue delete runs through Execute.
    dbi.Execute(QStringLiteral("EXEC Ld_DeleteView 3"));
    // DLookup gives null when no row matches, so null here means the LdViews row of view 3 is
    // gone.
    EXPECT_TRUE(dbi.DLookup(QStringLiteral("ViewID"), QStringLiteral("LdViews"), QStringLiteral("ViewID = 3")).isNull());
    // The keyword is written "Exec" here, and the call still runs. NULL view with base 2 rebuilds
    // every view of base 2, so view 2, whose SQLSelect starts out null, now has one stored.
    dbi.Execute(QStringLiteral("Exec Ld_ResetSQLForAllViews NULL, 2"));
    EXPECT_FALSE(dbi.DLookup(QStringLiteral("SQLSelect"), QStringLiteral("LdViews"), QStringLiteral("ViewID = 2")).isNull());
}

TEST_F(ProceduresThroughInterfaceTest, StoreBuildsTheSqlInsideItsTransactionAndItsRollbackUndoesIt)
{
    // Each call builds a fresh command, so outputs filled by the rolled-back run cannot carry into
    // the committed one. The three parameters are the view id, an output statement of up to 8000
    // characters, and an output flag for a statement that was too long.
    auto command = [] {
        auto cmd = std::make_shared<BrandleCommand>();
        cmd->Init(QStringLiteral("Ld_UpdateSQLStmts"), 3);
        cmd->AddParameter(QStringLiteral("@v_iViewID"), adInteger, adParamInput, 0, Variant(int32_t(2)), -1, -1);
        cmd->AddParameter(QStringLiteral("@r_sSQLStmt"), adVarChar, adParamOutput, 8000, Variant(QString()), -1, -1);
        cmd->AddParameter(QStringLiteral("@r_bStmtTooLong"), adInteger, adParamOutput, 0, Variant(int32_t(0)), -1, -1);
        return cmd;
    };
    int32_t flag = 0;
    // The same transaction name and flag go to BeginTrans and to the matching RollbackTrans or
    // CommitTrans. The editor's column update and the procedure then share one transaction.
    dbi.BeginTrans(QStringLiteral("CoLdUV.Store"), flag);
    dbi.Execute(QStringLiteral("UPDATE LdViewColumns\r\nSET\r\nColumnOrder = 1,\r\nFilterOrder = 1,\r\nFilterable = -1,\r\n"
                               "Viewable = 0\r\nWHERE ViewColumnID = 7"));
    auto cmd = command();
    BrandleRecordsetPtr rs;
    // The procedure returns no result rows, so OpenCommandRecordset gives false. Its results come
    // back only through the output parameters.
    EXPECT_FALSE(dbi.OpenCommandRecordset(*cmd, rs));
    // Output values are read by name without the leading '@' used when the parameters were added.
    EXPECT_FALSE(cmd->ParameterValue(QStringLiteral("r_bStmtTooLong")).toBool());
    // The statement is the select piece, which ends in CRLF, then a space and the FROM piece. Base
    // 2 has no extended FROM, so nothing follows it.
    EXPECT_EQ(cmd->ParameterValue(QStringLiteral("r_sSQLStmt")).toString(),
              "SELECT c.CustomerID AS [ID], c.Name AS [Customer Name]\r\n FROM Customers c");
    dbi.CloseRecordset(rs);
    // After the rollback, view 2's SQLSelect is null again. That shows the procedure stored its
    // pieces inside the caller's transaction.
    dbi.RollbackTrans(QStringLiteral("CoLdUV.Store"), flag);
    EXPECT_TRUE(dbi.DLookup(QStringLiteral("SQLSelect"), QStringLiteral("LdViews"), QStringLiteral("ViewID = 2")).isNull());

    dbi.BeginTrans(QStringLiteral("CoLdUV.Store"), flag);
    cmd = command();
    // Unlike OpenCommandRecordset above, ExecuteCommand reports success with true.
    EXPECT_TRUE(dbi.ExecuteCommand(*cmd));
    dbi.CommitTrans(QStringLiteral("CoLdUV.Store"), flag);
    // The column string holds each viewable column's caption followed by a 0 or 1 flag, each item
    // ending in a comma.
    EXPECT_EQ(dbi.DLookup(QStringLiteral("ColumnString"), QStringLiteral("LdViews"), QStringLiteral("ViewID = 2")).toString(), "Customer No,1,Customer Name,0,");
}

TEST_F(ProceduresThroughInterfaceTest, RegistryAndRightsCommandsFillTheirOutputs)
{
    BrandleCommand reg;
    reg.Init(QStringLiteral("Co_GetRegValue"), 5);
    // A NULL parent makes the sub key a path from the top. With parent 1, 'Config' is not found,
    // as one bad-input case expects.
    reg.AddParameter(QStringLiteral("@vi_ParentID"), adInteger, adParamInput, 0, Variant(Null), -1, -1);
    reg.AddParameter(QStringLiteral("@vs_SubKey"), adVarChar, adParamInput, 255, Variant("Config"), -1, -1);
    reg.AddParameter(QStringLiteral("@vs_Name"), adVarChar, adParamInput, 50, Variant("ExcelExportAuthMethod"), -1, -1);
    // The type output is a fixed two-character field, so a one-letter type comes back padded with
    // a blank. The check below trims it.
    reg.AddParameter(QStringLiteral("@rs_Type"), adChar, adParamOutput, 2, Variant(), -1, -1);
    reg.AddParameter(QStringLiteral("@rs_Value"), adVarChar, adParamOutput, 255, Variant(), -1, -1);
    EXPECT_TRUE(dbi.ExecuteCommand(reg));
    EXPECT_EQ(reg.ParameterValue(QStringLiteral("rs_Type")).toString().trimmed(), "I4");
    EXPECT_EQ(reg.ParameterValue(QStringLiteral("rs_Value")).toString(), "1");

    BrandleCommand rights;
    rights.Init(QStringLiteral("Co_GetRights"), 4);
    rights.AddParameter(QStringLiteral("@vs_UserID"), adVarChar, adParamInput, 8, Variant("mary"), -1, -1);
    rights.AddParameter(QStringLiteral("@vs_CompanyID"), adVarChar, adParamInput, 15, Variant("ACME"), -1, -1);
    rights.AddParameter(QStringLiteral("@vs_SecuredObjectID"), adVarChar, adParamInput, 30, Variant("QuillonAllViews"),
                        -1, -1);
    rights.AddParameter(QStringLiteral("@ri_Rights"), adInteger, adParamOutput, 0, Variant(), -1, -1);
    EXPECT_TRUE(dbi.ExecuteCommand(rights));
    // This user has no grant of their own for the object; the rights come through a group.
    EXPECT_EQ(rights.ParameterValue(QStringLiteral("ri_Rights")).toInt32(), 6);
}

// Errors raised inside a procedure and errors in the EXEC text itself (missing or extra arguments)
// both reach the caller as AppError with the database error number. No case may write anything.
TEST_F(ProceduresThroughInterfaceTest, BadCallsFailWithTheProceduresMessage)
{
    struct Case {
        const char* sql;
        const char* message;
    };
    const Case cases[] = {
        {"EXEC Ld_GetView NULL,'jdoe'", "Ld_GetView: @ViewID must not be NULL."},
        {"EXEC Ld_GetViewColumns", "expects parameter number 1"},
        {"EXEC Ld_GetViewColumnFunctions 1, 2", "too many arguments"},
        {"EXEC Ld_UpdateSQLStmts 999", "Ld_UpdateSQLStmts: view 999 does not exist."},
        {"EXEC Ld_DeleteView 1", "is a standard view and cannot be deleted."},
    };
    for (const Case& c : cases) {
        const QString before = Snapshot();
        try {
            BrandleRecordsetPtr rs;
            // The return value is ignored: each case must throw before the next line.
            dbi.OpenRecordset(QLatin1String(c.sql), rs, 0, 1);
            ADD_FAILURE() << c.sql << " raised no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), kDatabaseErrorNumber) << c.sql;
            EXPECT_TRUE(e.description().contains(QLatin1String(c.message))) << c.sql << ": " << e.description().toStdString();
        }
        // The snapshot is compared after either outcome, so a statement that errs after writing
        // would be caught.
        EXPECT_EQ(Snapshot(), before) << c.sql;
    }
}

}  // namespace
