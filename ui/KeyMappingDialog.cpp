/*
 * Shows each data field of an exchange key with its row count and a choice of dictionary table.
 * Each choice is pre-selected from the table remembered for that field name, or else the field's
 * default. Mapping reads the choices back from the combo boxes, and UpdateKept lists again, on
 * every change, the dictionaries that no field with rows would feed. Remember stores the choices
 * in the user settings as sorted FIELD=TABLE lines keyed by the trimmed upper-case field name, and
 * Remembered parses them back for the next dialog.
 */
#include "KeyMappingDialog.h"

#include "ZAVDictNames.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The first choice in every row. Its data is an empty string, so a skipped field maps to an empty
// table name.
const QString SkipText = QStringLiteral("nicht übernehmen");

QSettings Settings()
{
    // The same INI store and names that FormZAVDict uses for the last server address.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zavrex"), QStringLiteral("Zavrex"));
}

// Kept as one list of "FIELD=TABLE" lines: a field name may hold characters that
// QSettings reads as a group separator.
const QString MappingKey = QStringLiteral("Dictionaries/LastKeyMapping");

} // namespace

TFormZAVKeyMapping::TFormZAVKeyMapping(const TZAVKeyExchange &AKey, const QString &ASource, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("FormZAVKeyMapping"));
    setWindowTitle(QStringLiteral("Schlüssel übernehmen"));
    auto *Outer = new QVBoxLayout(this);
    // The file's name only, so the line never wraps; the whole location in the tool tip.
    const QString Name = ASource.contains(u"://") ? ASource : QFileInfo(ASource).fileName();
    auto *Intro = new QLabel(QStringLiteral("Die Datenfelder in „%1“ und die Wörterbücher, in die ihre Einträge gehen:")
                                 .arg(Name),
                             this);
    Intro->setToolTip(ASource);
    Outer->addWidget(Intro);

    const QList<TZAVKeyExchange::TField> Fields = AKey.Fields();
    const TZAVKeyMapping Last = Remembered();
    const QStringList Tables = TZAVKeyExchange::DictionaryTables();
    lvFields = new QTableWidget(int(Fields.size()), 3, this);
    lvFields->setObjectName(QStringLiteral("lvFields"));
    lvFields->setHorizontalHeaderLabels({QStringLiteral("Datenfeld"), QStringLiteral("Einträge"),
                                         QStringLiteral("Wörterbuch")});
    lvFields->verticalHeader()->hide();
    lvFields->setSelectionMode(QAbstractItemView::NoSelection);
    lvFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int Row = 0; Row < Fields.size(); ++Row) {
        const TZAVKeyExchange::TField &Field = Fields[Row];
        // FFields and FRows run parallel to the table rows, so one Row index addresses all three.
        FFields.append(Field.Field);
        FRows.append(Field.Rows);
        lvFields->setItem(Row, 0, new QTableWidgetItem(Field.Field));
        auto *Count = new QTableWidgetItem(QLocale().toString(Field.Rows));
        Count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lvFields->setItem(Row, 1, Count);
        auto *Choice = new QComboBox(lvFields);
        Choice->setObjectName(QStringLiteral("cmbTable%1").arg(Row));
        Choice->setAccessibleName(QStringLiteral("Wörterbuch für %1").arg(Field.Field));
        Choice->addItem(SkipText, QString());
        for (const QString &Table : Tables)
            Choice->addItem(DictionaryDisplayName(Table), Table);
        // Field names are compared trimmed and upper-case, so "Petro " and "PETRO" share one
        // remembered choice.
        const QString Key = Field.Field.trimmed().toUpper();
        // A remembered empty value, the skip choice, also wins over the field's default.
        const QString Chosen = Last.contains(Key) ? Last.value(Key) : Field.DefaultTable;
        // findData gives -1 for a table not in the list; qMax turns that into the skip choice.
        Choice->setCurrentIndex(qMax(0, Choice->findData(Chosen)));
        // Connected only after the initial selection, and UpdateKept is first called once LblKept
        // exists, since LblKept is still null while the rows are built.
        connect(Choice, &QComboBox::currentIndexChanged, this, &TFormZAVKeyMapping::UpdateKept);
        lvFields->setCellWidget(Row, 2, Choice);
    }
    lvFields->resizeColumnsToContents();
    lvFields->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lvFields->setMinimumSize(520, 200);
    Outer->addWidget(lvFields, 1);

    LblKept = new QLabel(this);
    LblKept->setObjectName(QStringLiteral("LblKept"));
    LblKept->setWordWrap(true);
    // Room for three lines: a wrapping label's height is not part of the dialog's minimum.
    LblKept->setMinimumHeight(3 * LblKept->fontMetrics().lineSpacing());
    LblKept->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Outer->addWidget(LblKept);

    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Übernehmen"));
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Outer->addWidget(Buttons);
    UpdateKept();
    resize(640, 560);
}

QComboBox *TFormZAVKeyMapping::TableChoice(int ARow) const
{
    // Every row gets its combo box in the constructor, so the cast finds one for any row index
    // below the field count.
    return qobject_cast<QComboBox *>(lvFields->cellWidget(ARow, 2));
}

TZAVKeyMapping TFormZAVKeyMapping::Mapping() const
{
    TZAVKeyMapping Result;
    for (int Row = 0; Row < FFields.size(); ++Row)
        Result.insert(FFields[Row], TableChoice(Row)->currentData().toString());
    return Result;
}

void TFormZAVKeyMapping::UpdateKept()
{
    // Which dictionaries no field with rows feeds: they keep the entries of the set in use.
    QSet<QString> Fed;
    for (int Row = 0; Row < FFields.size(); ++Row) {
        // Fields with no rows feed nothing. The skip choice adds an empty string, which matches no
        // table. Example: A (10 rows) to T1 and B (0 rows) to T2 leave T2 and T3 kept.
        if (FRows[Row] > 0)
            Fed.insert(TableChoice(Row)->currentData().toString());
    }
    QStringList Kept;
    for (const QString &Table : TZAVKeyExchange::DictionaryTables()) {
        if (!Fed.contains(Table))
            Kept.append(DictionaryDisplayName(Table));
    }
    LblKept->setText(Kept.isEmpty()
                         ? QStringLiteral("Jedes Wörterbuch erhält Einträge aus der Datei.")
                         : QStringLiteral("Aus dem Satz in Gebrauch beibehalten: %1").arg(Kept.join(u", ")));
}

void TFormZAVKeyMapping::Remember() const
{
    QStringList Lines;
    const TZAVKeyMapping Chosen = Mapping();
    for (auto It = Chosen.cbegin(); It != Chosen.cend(); ++It)
        Lines.append(It.key().trimmed().toUpper() + u'=' + It.value());
    // Sorted so the stored list does not depend on the mapping's iteration order.
    Lines.sort();
    Settings().setValue(MappingKey, Lines);
}

TZAVKeyMapping TFormZAVKeyMapping::Remembered()
{
    TZAVKeyMapping Result;
    const QStringList Lines = Settings().value(MappingKey).toStringList();
    for (const QString &Line : Lines) {
        // The last '=' divides field from table, so a field name holding '=' still splits
        // correctly. At <= 0 drops lines with no '=' or an empty field name.
        const qsizetype At = Line.lastIndexOf(u'=');
        if (At <= 0)
            continue;
        const QString Table = Line.mid(At + 1);
        // A table that is none of ours (an edited settings file) is not used.
        if (!Table.isEmpty() && !TZAVKeyExchange::DictionaryTables().contains(Table))
            continue;
        // An empty table is kept: it stands for a remembered skip.
        Result.insert(Line.left(At), Table);
    }
    return Result;
}
