/*
 * Reads one view column's settings from the current row of a recordset, and writes this view's
 * copy of that column to LdViewColumns. Load fills every field, including the row id
 * m_viewColumnID, and Store relies on that id to choose its write. Store inserts a row when
 * storing as a new view or when no row is known or found; otherwise it updates the known row. Only
 * ColumnOrder, FilterOrder, Filterable and Viewable are ever written; the other loaded fields are
 * only read here.
 */
#include "viewmodel/CoLdUVColumn.h"

#include "viewmodel/ViewModelSupport.h"

using namespace viewmodel;

void CoLdUVColumn::Load(const BrandleRecordsetPtr& rs)
{
    // A null recordset, or one with no current row, leaves every field as it was.
    if (!rs || !rs->HasRecord())
        return;
    m_viewColumnID = rs->Item(QStringLiteral("ViewColumnID")).toInt32();
    Order = rs->Item(QStringLiteral("ColumnOrder")).toInt16();
    FilterOrder = rs->Item(QStringLiteral("FilterOrder")).toInt16();
    ColumnID = rs->Item(QStringLiteral("ColumnID")).toInt32();
    ColumnName = rs->Item(QStringLiteral("ColumnName")).toString();
    DisplayName = rs->Item(QStringLiteral("DisplayName")).toString();
    ColumnSQL = rs->Item(QStringLiteral("ColumnSQL")).toString();
    DataType = rs->Item(QStringLiteral("DataType")).toString();
    DataTypeSubType = rs->Item(QStringLiteral("Type")).toInt16();
    Required = rs->Item(QStringLiteral("Required")).toBool();
    Viewable = rs->Item(QStringLiteral("Viewable")).toBool();
    Filterable = rs->Item(QStringLiteral("Filterable")).toBool();
    UseExtendedFrom = rs->Item(QStringLiteral("UseExtendedFrom")).toBool();
    AllowFunctions = rs->Item(QStringLiteral("AllowFunctions")).toBool();
    FilterDataType = rs->Item(QStringLiteral("FilterDataType")).toString();
    Imported = rs->Item(QStringLiteral("Imported")).toBool();
}

void CoLdUVColumn::Store(int32_t lViewID, bool bAsNewView)
{
    BrandleDatabase& dbi = DBI();
    int32_t newRowID = 0;
    InNamedTransaction(dbi, QStringLiteral("CoLdUVColumn.Store"), [&] {
        // A column read without a row of the view may have got one since, from
        // another save of the view: that row is the one to write, not a second.
        if (!bAsNewView && m_viewColumnID == 0)
            m_viewColumnID = ExistingRowID(dbi, QStringLiteral("ViewColumnID"), QStringLiteral("LdViewColumns"),
                                           QStringLiteral("ViewID = ") + QString::number(lViewID) +
                                               QStringLiteral(" AND BaseColumnID = ") + QString::number(ColumnID));
        // With bAsNewView the id is ignored even when set, since it names the row of the view that
        // was copied from. An ExistingRowID result of 0 means no row was found.
        if (bAsNewView || m_viewColumnID == 0) {
            newRowID = InsertReturningID(
                dbi,
                JoinLines({
                    QStringLiteral("INSERT INTO LdViewColumns (ViewID, BaseColumnID, ColumnOrder, FilterOrder, Filterable, Viewable ) "),
                    QStringLiteral("SELECT ViewID = ") + QString::number(lViewID) + QStringLiteral(","),
                    QStringLiteral("BaseColumnID = ") + QString::number(ColumnID) + QStringLiteral(","),
                    QStringLiteral("ColumnOrder = ") + QString::number(Order) + QStringLiteral(","),
                    QStringLiteral("FilterOrder = ") + QString::number(FilterOrder) + QStringLiteral(","),
                    QStringLiteral("Filterable = ") + SqlBool(Filterable) + QStringLiteral(","),
                    QStringLiteral("Viewable = ") + SqlBool(Viewable),
                }));
        } else {
            // The row keeps its ViewID and BaseColumnID; only the order and the two flags change.
            dbi.Execute(JoinLines({
                QStringLiteral("UPDATE LdViewColumns"),
                QStringLiteral("SET"),
                QStringLiteral("ColumnOrder = ") + QString::number(Order) + QStringLiteral(","),
                QStringLiteral("FilterOrder = ") + QString::number(FilterOrder) + QStringLiteral(","),
                QStringLiteral("Filterable = ") + SqlBool(Filterable) + QStringLiteral(","),
                QStringLiteral("Viewable = ") + SqlBool(Viewable),
                QStringLiteral("WHERE ViewColumnID = ") + QString::number(m_viewColumnID),
            }));
        }
    });
    // The update path leaves newRowID at 0, so the id is replaced only after an insert, and only
    // once InNamedTransaction has returned.
    if (newRowID != 0)
        m_viewColumnID = newRowID;
}
