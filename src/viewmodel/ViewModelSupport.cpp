/*
 * Shared helpers the view-model classes call: statement text joined from lines with literal forms
 * for Booleans and numbers, the identity of a just-inserted row, the id of an existing row, a
 * rollback that cannot throw, and a stored version read from a recordset by field name.
 */
#include "viewmodel/ViewModelSupport.h"

#include "core/AuLibrary.h"
#include "core/CoQuillonSystemEngine.h"
#include "core/SessionValues.h"

namespace viewmodel {

BrandleDatabase& DBI()
{
    return SessionEngine().DBI();
}

QString JoinLines(std::initializer_list<QString> lines)
{
    // The separator goes before every line but the first, so {"a", "b"} gives "a\r\nb", with no
    // trailing CR LF, and an empty list gives an empty string.
    QString sql;
    bool first = true;
    for (const QString& line : lines) {
        if (!first)
            sql += QStringLiteral("\r\n");
        sql += line;
        first = false;
    }
    return sql;
}

QString SqlBool(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString StrNumber(int32_t value)
{
    // Zero counts as not negative, so 0 gives " 0".
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}

int32_t InsertReturningID(BrandleDatabase& dbi, const QString& insertSql)
{
    BrandleRecordsetPtr rs;
    const bool hasRow = dbi.OpenRecordset(insertSql + QStringLiteral("\r\nSELECT SCOPE_IDENTITY()"), rs, 0, 1);
    const Variant id = hasRow ? rs->Item(0) : Variant(Null);
    // Closing before the check keeps the recordset from being left open when the error below is
    // raised.
    dbi.CloseRecordset(rs);
    // A batch that returns no row and a Null or Empty identity both raise here instead of
    // returning a number.
    if (id.isNull() || id.isEmpty())
        RaiseError(vberr::ProgramDefined, QStringLiteral("The id of the new row could not be read."),
                   QStringLiteral("CoLdUV"));
    return id.toInt32();
}

int32_t ExistingRowID(BrandleDatabase& dbi, const QString& idField, const QString& table, const QString& condition)
{
    const Variant id = dbi.DLookup(QStringLiteral("MIN(") + idField + QStringLiteral(")"), table, condition);
    // A lookup that gives Null or Empty maps to 0. MIN keeps the result a single value when
    // several rows meet the condition.
    return id.isNull() || id.isEmpty() ? 0 : id.toInt32();
}

void RollBackQuietly(BrandleDatabase& dbi, const QString& name)
{
    try {
        // The flag is only an argument the call needs; its value afterwards is ignored.
        int32_t flag = 0;
        dbi.RollbackTrans(name, flag);
    } catch (...) {
    }
}

StoredVersion StoredVersionOf(const BrandleRecordsetPtr& rs)
{
    StoredVersion version;
    // Fields are matched by name ignoring case, so column order does not matter. A field the
    // result lacks leaves its member empty, and only UpdatorID is trimmed.
    for (int i = 0; i < rs->FieldCount(); ++i) {
        const QString name = rs->FieldName(i);
        if (name.compare(QLatin1String("LastUpdate"), Qt::CaseInsensitive) == 0)
            version.lastUpdate = NullToEmpty(rs->Item(i)).toString();
        else if (name.compare(QLatin1String("UpdatorID"), Qt::CaseInsensitive) == 0)
            version.updatorID = TrimBlanks(NullToEmpty(rs->Item(i)).toString());
        else if (name.compare(QLatin1String("RowVersion"), Qt::CaseInsensitive) == 0)
            version.rowVersion = NullToEmpty(rs->Item(i)).toString();
    }
    return version;
}

}  // namespace viewmodel
