#pragma once

// Whole tables as text, to tell exactly which rows a write changed.

#include "ZavQuery.h"

#include <QString>
#include <QStringList>

// Every row of ATable as "ATable|PRJ_ID|LOCID|RECID|<all columns>", sorted; NULL as
// "NULL" and a text in quotes, so that NULL and '' differ.
inline QStringList TableRows(TZavConnection &AConnection, const QString &ATable)
{
    TZavQuery Q(AConnection);
    Q.SetSQL(QStringLiteral("SELECT * FROM ") + ATable);
    Q.Open();
    auto Shown = [&Q](const QString &AColumn) {
        const TZavField &F = Q.FieldByName(AColumn);
        return F.IsNull() ? QStringLiteral("NULL") : u'\'' + F.Value().toString() + u'\'';
    };
    QStringList Result;
    for (Q.First(); !Q.Eof(); Q.Next()) {
        QStringList Row{ATable, Shown(QStringLiteral("PRJ_ID")), Shown(QStringLiteral("LOCID")),
                        Shown(QStringLiteral("RECID"))};
        for (int I = 0; I < Q.FieldCount(); ++I)
            Row << Q.Fields(I).FieldName() + u'=' + Shown(Q.Fields(I).FieldName());
        Result << Row.join(u'|');
    }
    Result.sort();
    return Result;
}

inline QStringList TablesRows(TZavConnection &AConnection, const QStringList &ATables)
{
    QStringList Result;
    for (const QString &Table : ATables)
        Result << TableRows(AConnection, Table);
    return Result;
}

// The rows of A that B lacks, each occurrence counted.
inline QStringList RowsMissingFrom(const QStringList &A, QStringList B)
{
    QStringList Result;
    for (const QString &Row : A) {
        if (!B.removeOne(Row))
            Result << Row;
    }
    return Result;
}

// The key part of a row of TableRows: "ATable|PRJ_ID|LOCID|RECID".
inline QString RowKey(const QString &ARow)
{
    return ARow.section(u'|', 0, 3);
}
