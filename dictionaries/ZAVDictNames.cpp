/*
 * Gives each of the 21 catalogue tables the caption its field carries, found by a linear search of
 * a fixed table. DictionaryDisplayName combines caption and table name, and falls back to the bare
 * table name.
 */
#include "ZAVDictNames.h"

namespace {

// Plain char16_t pointers let DictNames be constexpr, with no QString built before use.
struct TDictName
{
    const char16_t *Table;
    const char16_t *Name;
};

// The captions the pages give the fields these tables translate; the layer page's short
// captions ("Besch. Bohrgut", "Art") spelled out, since a name stands alone here.
constexpr TDictName DictNames[] = {
    {u"S3PETRO", u"Petrologie"},
    {u"S3FARBE", u"Farbe"},
    {u"S3KSYS", u"Koordinatensystem"},
    {u"S3HSYS", u"Höhensystem"},
    {u"S3SART", u"Schichtart"},
    {u"S3KALK", u"Kalkgehalt"},
    {u"S3STRAT", u"Stratigraphie"},
    {u"S3GENES", u"Genese"},
    {u"S3BOGRP", u"Bodengruppe"},
    {u"S3ZUSAT", u"Zusatz"},
    {u"S3BSBG", u"Beschaffenheit nach Bohrgut"},
    {u"S3BSBV", u"Beschaffenheit nach Bohrvorgang"},
    {u"S3FACH", u"Fachbereich"},
    {u"S3KFIND", u"Bestimmungsart der Koordinaten"},
    {u"S3HFIND", u"Bestimmungsart der Höhe"},
    {u"S3BART", u"Art der Bohrung"},
    {u"S3ASBBV", u"techn. Verfahren"},
    {u"S3BZW", u"Zweck der Bohrung"},
    {u"S3VERT", u"Vertraulichkeit"},
    {u"S3BLAND", u"Bundesland"},
    {u"S3TK25", u"TK 25"},
};

} // namespace

QString DictionaryGermanName(const QString &ATablename)
{
    for (const TDictName &N : DictNames) {
        // The comparison is exact, so "s3petro" gets no name.
        if (ATablename == QStringView(N.Table))
            return QString::fromUtf16(N.Name);
    }
    return QString();
}

QString DictionaryDisplayName(const QString &ATablename)
{
    const QString Name = DictionaryGermanName(ATablename);
    // Example: "S3TK25" becomes "TK 25 (S3TK25)".
    return Name.isEmpty() ? ATablename : QStringLiteral("%1 (%2)").arg(Name, ATablename);
}
