// The water-level and sample pages offscreen on real catalogues: values shown as stored
// and written back unchanged when untouched, typed values under two locales, missing
// values, new and deleted records.

#include "DMBorehole.h"
#include "LocaleGuard.h"
#include "MainForm.h"
#include "ZavNumbers.h"
#include "SamplePage.h"
#include "WaterlevelPage.h"
#include "WindowTestUtil.h"
#include "ZAV_WaterlevelsSamples.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Each slot builds its own catalogue through Show and then reads the file back with Rows, so the
// checks see what the pages wrote to the file and not only what they show.
class TestRecordPages : public TWindowTest
{
    Q_OBJECT

private slots:
    void numberFormat_data();
    void numberFormat();
    void waterlevelRoundTrip_data();
    void waterlevelRoundTrip();
    void sampleRoundTrip_data();
    void sampleRoundTrip();
    void typedValues_data();
    void typedValues();
    void unreadableTextIsRefused_data();
    void unreadableTextIsRefused();
    void newRecordSelectsTheNewLastRow();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteKeyWithoutSelection();
    void refusedWriteKeepsTheEdit();
    void pagesAreBuiltAsListed();
    void waterlevelHints();
    void sampleHints();

private:
    // A catalogue with borehole 1 and the given rows; "Wasserstände" or "Proben" shown.
    QString Show(const char *ACommand, const QStringList &AStatements);
    // Short ways to the two pages of the main form; the tests reach every field and list through
    // them.
    TWaterlevelPage *WL() const { return FForm->TabSheetWaterlevels; }
    TSamplePage *Samples() const { return FForm->TabSheetSamples; }
    // Path of the catalogue the last Show built; Show sets it anew, and the Rows checks read it,
    // so each test calls Show before anything else.
    QString FPath;
};

// Builds a catalogue from borehole 1 plus the given statements, opens it in the form and triggers
// the command that moves to the page; the path is kept in FPath and also returned.
QString TestRecordPages::Show(const char *ACommand, const QStringList &AStatements)
{
    // Borehole 1 comes first so the given rows, all with LOCID 1, belong to it; its name B1 is
    // what the page headers show as <B1>.
    QStringList All{u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s};
    All += AStatements;
    FPath = MakeCatalogue(FDir->path(), All);
    OpenCatalogue(*FForm, *FDialogs, FPath);
    CommandOf(*FForm, ACommand)->trigger();
    return FPath;
}

// Each row traces DblValueToStr: two decimals, rounded (3.456 gives 3,46), no grouping separators,
// the decimal sign of the row's locale, and NaN as the missing-value text.
void TestRecordPages::numberFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // NaN is how a missing number reaches DblValueToStr.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("de: 3.456") << u"de_DE"_s << 3.456 << u"3,46"_s;
    QTest::newRow("en: 3.456") << u"en_US"_s << 3.456 << u"3.46"_s;
    QTest::newRow("de: 12.5") << u"de_DE"_s << 12.5 << u"12,50"_s;
    QTest::newRow("de: 0") << u"de_DE"_s << 0.0 << u"0,00"_s;
    QTest::newRow("de: negative") << u"de_DE"_s << -2.25 << u"-2,25"_s;
    QTest::newRow("de: no grouping") << u"de_DE"_s << 1234567.0 << u"1234567,00"_s;
    QTest::newRow("de: 8 significant digits first") << u"de_DE"_s << 12345.678901 << u"12345,68"_s;
    // Nine integer digits no longer show in fixed form: 123456789 becomes 1.2345679 × 10^8, eight
    // significant digits, with the German decimal comma.
    QTest::newRow("de: 9 integer digits in scientific notation") << u"de_DE"_s << 123456789.0 << u"1,2345679E+08"_s;
    QTest::newRow("missing") << u"de_DE"_s << NaN << u"-"_s;
}

void TestRecordPages::numberFormat()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    // The guard holds the row's locale while it lives, so the decimal comma or point follows the
    // row.
    TLocaleGuard Guard{QLocale(locale)};
    // The first argument is the text for a missing value, which is why the NaN row expects "-".
    QCOMPARE(DblValueToStr(u"-"_s, value), text);
}

// Columns: the S3GRUNDW column, its stored SQL literal, the edit showing it, the edit's text and
// the list cell's text; NULL leaves the edit empty but lists "-".
void TestRecordPages::waterlevelRoundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("listed");
    QTest::newRow("depth NULL") << u"GW"_s << u"NULL"_s << u"edtWLDepth"_s << QString() << u"-"_s;
    QTest::newRow("depth 0") << u"GW"_s << u"0.0"_s << u"edtWLDepth"_s << u"0,00"_s << u"0,00"_s;
    QTest::newRow("depth 3.456") << u"GW"_s << u"3.456"_s << u"edtWLDepth"_s << u"3,46"_s << u"3,46"_s;
    QTest::newRow("fallen to 12.5") << u"GWF"_s << u"12.5"_s << u"edtWLGWF"_s << u"12,50"_s << u"12,50"_s;
    QTest::newRow("negative level") << u"GWS"_s << u"-1.25"_s << u"edtWLGWS"_s << u"-1,25"_s << u"-1,25"_s;
    QTest::newRow("123456789.0") << u"GWR"_s << u"123456789.0"_s << u"edtWLGWR"_s << u"1,2345679E+08"_s
                                 << u"1,2345679E+08"_s;
    // Dates are stored as day numbers with the time as a fraction: 45413.75 is 1 May 2024, and
    // 0.75 of 24 hours is 18:00.
    QTest::newRow("date with a time of day") << u"GWDATUM"_s << u"45413.75"_s << u"edtWLDatum"_s
                                             << u"01.05.2024 18:00"_s << u"01.05.2024 18:00"_s;
    // The expected 06:00 shows the fraction .25 read as a time on day -18000, not as a step back
    // from that day.
    QTest::newRow("date before 1900") << u"GWDATUM"_s << u"-18000.25"_s << u"edtWLDatum"_s << u"18.09.1850 06:00"_s
                                      << u"18.09.1850 06:00"_s;
    // Time differences are whole numbers shown as stored, zero and negatives included.
    QTest::newRow("time difference 0") << u"GWZEIT"_s << u"0"_s << u"edtWLDeltat"_s << u"0"_s << u"0"_s;
    QTest::newRow("time difference -1") << u"GWZEIT"_s << u"-1"_s << u"edtWLDeltat"_s << u"-1"_s << u"-1"_s;
    QTest::newRow("time difference 5") << u"GWZEIT"_s << u"5"_s << u"edtWLDeltat"_s << u"5"_s << u"5"_s;
}

void TestRecordPages::waterlevelRoundTrip()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(QString, listed);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // The second, empty row gives the test another row to move to, so the first row is left as a
    // user would leave it.
    Show("ShowWaterlevels", {u"INSERT INTO S3GRUNDW (LOCID,RECID,%1) VALUES (1,1,%2)"_s.arg(column, stored),
                             u"INSERT INTO S3GRUNDW (LOCID,RECID) VALUES (1,2)"_s});
    // quote() returns the SQL literal, so a NULL turned into '' or a number turned into text
    // changes the compared rows.
    const QString Read = u"SELECT quote(%1) FROM S3GRUNDW ORDER BY RECID"_s.arg(column);
    const QStringList Before = Rows(FPath, Read);
    QCOMPARE(WL()->findChild<QLineEdit *>(control)->text(), shown);
    // The list column is taken as the control's position among the panel's line edits, which
    // relies on the panel creating its edits in the order of the list columns.
    const int Column = int(WL()->Panel->findChildren<QLineEdit *>().indexOf(WL()->findChild<QLineEdit *>(control)));
    QCOMPARE(WL()->List->topLevelItem(0)->text(Column), listed);
    // Shown, left for the other row, and the page left: the stored value is untouched.
    WL()->List->setCurrentItem(WL()->List->topLevelItem(1));
    FForm->BtnBack->click();
    CommandOf(*FForm, "ShowWaterlevels")->trigger();
    FForm->BtnBack->click();
    QCOMPARE(Rows(FPath, Read), Before);
}

void TestRecordPages::sampleRoundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::newRow("top NULL") << u"INVZBEG"_s << u"NULL"_s << u"edtSampleTop"_s << QString();
    QTest::newRow("top 3.456") << u"INVZBEG"_s << u"3.456"_s << u"edtSampleTop"_s << u"3,46"_s;
    QTest::newRow("bottom 0") << u"INVZEND"_s << u"0.0"_s << u"edtSampleBottom"_s << u"0,00"_s;
    QTest::newRow("name with umlauts") << u"INVNAME"_s << u"'Probe Ä'"_s << u"edtSampleName"_s << u"Probe Ä"_s;
    // An empty text and NULL both show an empty field; quote() tells '' from NULL, so the round
    // trip must keep whichever was stored.
    QTest::newRow("name empty text") << u"INVNAME"_s << u"''"_s << u"edtSampleName"_s << QString();
}

// Only the page is left here: that alone must not rewrite an untouched sample.
void TestRecordPages::sampleRoundTrip()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    Show("ShowSamples", {u"INSERT INTO S3PROBEN (LOCID,RECID,%1) VALUES (1,1,%2)"_s.arg(column, stored)});
    const QString Read = u"SELECT quote(%1) FROM S3PROBEN"_s.arg(column);
    const QStringList Before = Rows(FPath, Read);
    QCOMPARE(Samples()->findChild<QLineEdit *>(control)->text(), shown);
    FForm->BtnBack->click();
    QCOMPARE(Rows(FPath, Read), Before);
}

// The same depth and date typed the way each locale writes them; both rows must store the same
// 3.456 and 45415.0.
void TestRecordPages::typedValues_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("listed");
    QTest::newRow("de_DE") << u"de_DE"_s << u"3,456"_s << u"03.05.2024"_s << u"3,46"_s;
    // In en_US the date is month first, so 5/3/2024 is 3 May, as 03.05.2024 is in de_DE.
    QTest::newRow("en_US") << u"en_US"_s << u"3.456"_s << u"5/3/2024"_s << u"3.46"_s;
}

void TestRecordPages::typedValues()
{
    QFETCH(QString, locale);
    QFETCH(QString, depth);
    QFETCH(QString, date);
    QFETCH(QString, listed);
    TLocaleGuard Guard{QLocale(locale)};
    // GWZEIT starts at 7 so that typing 0 is a real change and must be stored as 0, not dropped.
    Show("ShowWaterlevels", {u"INSERT INTO S3GRUNDW (LOCID,RECID,GWZEIT) VALUES (1,1,7)"_s});
    WL()->edtWLDepth->setText(depth);
    WL()->edtWLDatum->setText(date);
    WL()->edtWLDeltat->setText(u"0"_s);
    FForm->BtnBack->click();
    QCOMPARE(Rows(FPath, u"SELECT quote(GW), quote(GWDATUM), quote(GWZEIT) FROM S3GRUNDW"_s),
             QStringList{u"3.456|45415.0|0"_s}); // 3 May 2024, in days since 30 Dec 1899
    CommandOf(*FForm, "ShowWaterlevels")->trigger();
    QCOMPARE(WL()->List->topLevelItem(0)->text(0), listed);
    // A two-digit year means this century; a time of day is kept; a time difference of 0
    // or less is stored as typed, an emptied field as NULL.
    QCOMPARE(WL()->edtWLDeltat->text(), u"0"_s);
    // The locale's short date format, which the comment above takes to give a two-digit year,
    // followed by a time of day.
    WL()->edtWLDatum->setText(QLocale().toString(QDate(2024, 5, 3), QLocale::ShortFormat) + u" 08:30"_s);
    WL()->edtWLDeltat->setText(u"-2"_s);
    WL()->edtWLDepth->clear();
    FForm->BtnBack->click();
    // Rounding minutes avoids comparing fractions of a day: 45415 × 1440 = 65397600, plus 8 × 60 +
    // 30 = 510, gives 65398110.
    QCOMPARE(Rows(FPath, u"SELECT quote(GW), quote(round(GWDATUM * 1440)), quote(GWZEIT) FROM S3GRUNDW"_s),
             QStringList{u"NULL|65398110.0|-2"_s}); // 3 May 2024 08:30, in minutes since 30 Dec 1899
    // None of these values may raise a message.
    QCOMPARE(FDialogs->Messages(), QStringList());
}

// Each row gives the field, the typed text and the heading of the refusal; "2.500" is refused
// because in de_DE the point is the grouping sign, so the value could mean 2.5 or 2500.
void TestRecordPages::unreadableTextIsRefused_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("heading");
    QTest::newRow("letters") << u"edtSampleTop"_s << u"oben"_s
                             << u"Der Wert „oben“ im Feld „Oberkante [m]“ kann nicht gespeichert werden: keine Zahl"_s;
    QTest::newRow("trailing letter") << u"edtSampleBottom"_s << u"3,5x"_s
                                     << u"Der Wert „3,5x“ im Feld „Unterkante [m]“ kann nicht gespeichert werden: "
                                        "keine Zahl"_s;
    QTest::newRow("grouping or decimal") << u"edtSampleTop"_s << u"2.500"_s
                                         << u"Der Wert „2.500“ im Feld „Oberkante [m]“ kann nicht gespeichert werden: "
                                            "2,5 oder 2500?"_s;
}

void TestRecordPages::unreadableTextIsRefused()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, heading);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    Show("ShowSamples", {u"INSERT INTO S3PROBEN (LOCID,RECID,INVZBEG,INVZEND) VALUES (1,1,1.5,2)"_s,
                         u"INSERT INTO S3PROBEN (LOCID,RECID) VALUES (1,2)"_s});
    const QString Read = u"SELECT quote(INVZBEG), quote(INVZEND), quote(INVNAME) FROM S3PROBEN ORDER BY RECID"_s;
    const QStringList Before = Rows(FPath, Read);
    auto *Edit = Samples()->findChild<QLineEdit *>(control);
    // A readable change on the same record, to show that a refusal keeps every edit on the page,
    // not only the bad field.
    Samples()->edtSampleName->setText(u"P1"_s);
    Edit->setText(typed);
    // "Abbrechen": nothing is written, the row stays chosen and the field keeps the text.
    FDialogs->Shown.clear();
    // Buttons holds the answer the test gives to the refusal.
    FDialogs->Buttons = {TZavDialogs::mbCancel};
    // Choosing another row is what tries to write the edited row, so this selection raises the
    // refusal.
    Samples()->List->setCurrentItem(Samples()->List->topLevelItem(1));
    QVERIFY2(FDialogs->Shown.size() == 1, qPrintable(FDialogs->Messages().join(u'\n')));
    QCOMPARE(FDialogs->Shown.last().Heading, heading);
    // Only cancel and discard are offered: text that cannot be read is never stored.
    QCOMPARE(FDialogs->Shown.last().Buttons, TZavDialogs::mbCancel | TZavDialogs::mbDiscard);
    QCOMPARE(Rows(FPath, Read), Before);
    // selectedItems().value(0) is null with nothing selected, and its index is then -1, so this
    // also fails when the selection is lost.
    QCOMPARE(Samples()->List->indexOfTopLevelItem(Samples()->List->selectedItems().value(0)), 0);
    QCOMPARE(Edit->text(), typed);
    QCOMPARE(Samples()->edtSampleName->text(), u"P1"_s);
    // The same on leaving the page: it stays.
    FDialogs->Buttons = {TZavDialogs::mbCancel};
    FForm->BtnBack->click();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piSamples));
    QCOMPARE(Edit->text(), typed);
    // "Änderungen verwerfen": the stored values are back, nothing is written, and the
    // other row is chosen.
    FDialogs->Buttons = {TZavDialogs::mbDiscard};
    Samples()->List->setCurrentItem(Samples()->List->topLevelItem(1));
    QCOMPARE(Rows(FPath, Read), Before);
    QCOMPARE(Samples()->List->indexOfTopLevelItem(Samples()->List->selectedItems().value(0)), 1);
    Samples()->List->setCurrentItem(Samples()->List->topLevelItem(0));
    QCOMPARE(Samples()->edtSampleTop->text(), u"1,50"_s);
    // The discarded name is back to its stored NULL too: discarding drops the whole record's
    // edits, not just the bad field.
    QCOMPARE(Samples()->edtSampleName->text(), QString());
}

// A value typed in the active row must be written before the new record is added, and the new
// record takes the next RECID.
void TestRecordPages::newRecordSelectsTheNewLastRow()
{
    Show("ShowWaterlevels", {u"INSERT INTO S3GRUNDW (LOCID,RECID,GW) VALUES (1,1,2.5)"_s});
    WL()->edtWLGWF->setText(u"1"_s);
    CommandOf(*FForm, "NewWaterlevel")->trigger();
    // quote(GWF) gives NULL for the new row, while the plain PRJ_ID column comes back from Rows as
    // <null>; Show's inserts give no PRJ_ID.
    QCOMPARE(Rows(FPath, u"SELECT RECID, quote(GWF), PRJ_ID FROM S3GRUNDW ORDER BY RECID"_s),
             QStringList({u"1|1.0|<null>"_s, u"2|NULL|<null>"_s}));
    QCOMPARE(WL()->List->topLevelItemCount(), 2);
    QCOMPARE(WL()->List->indexOfTopLevelItem(WL()->List->selectedItems().value(0)), 1);
    QCOMPARE(static_cast<TZAV_Groundwater *>(WL()->ActiveRecord())->RecID(), 2);
    // The new record is active and empty, so every edit of the panel is blank.
    for (QLineEdit *Edit : WL()->Panel->findChildren<QLineEdit *>())
        QCOMPARE(Edit->text(), QString());

    FForm->BtnBack->click();
    // The sample page starts empty here: the first new sample gets RECID 1 and, once it exists,
    // the edits are enabled.
    CommandOf(*FForm, "ShowSamples")->trigger();
    CommandOf(*FForm, "NewSample")->trigger();
    QCOMPARE(Rows(FPath, u"SELECT RECID FROM S3PROBEN"_s), QStringList{u"1"_s});
    QCOMPARE(Samples()->List->selectedItems().size(), 1);
    QVERIFY(Samples()->edtSampleTop->isEnabled());
}

// Every case is crossed with every answer, 9 × 4 = 36 rows; row is the list position, RECID minus
// 1.
void TestRecordPages::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("show");
    QTest::addColumn<int>("row"); // RECID row + 1
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("answer");
    struct TCase
    {
        const char *Name;
        const char *Show;
        int Row;
        QString Heading;
    };
    // The rows of WaterlevelsAndSamples().
    const TCase Cases[] = {
        {"water level with depth and date", "ShowWaterlevels", 0, u"Wasserstand bei 2,5 m vom 12.03.2024 löschen?"_s},
        {"water level with depth", "ShowWaterlevels", 1, u"Wasserstand bei 3 m löschen?"_s},
        {"water level with date and time", "ShowWaterlevels", 2, u"Wasserstand vom 01.05.2024 18:00 löschen?"_s},
        {"water level without depth and date", "ShowWaterlevels", 3, u"Wasserstand löschen?"_s},
        {"sample with name", "ShowSamples", 0, u"Probe „P 1“ löschen?"_s},
        {"sample with top and bottom", "ShowSamples", 1, u"Probe von 1,5 bis 2 m löschen?"_s},
        {"sample with top", "ShowSamples", 2, u"Probe ab 1,5 m löschen?"_s},
        {"sample with bottom", "ShowSamples", 3, u"Probe bis 2 m löschen?"_s},
        {"sample without name and depths", "ShowSamples", 4, u"Probe löschen?"_s},
    };
    // mbNone stands for the question closed without a button, which must act like "Nein".
    const struct
    {
        const char *Name;
        bool ByKey;
        TZavDialogs::TButton Button;
    } Answers[] = {{"command, Ja", false, TZavDialogs::mbYes},
                   {"Delete key, Ja", true, TZavDialogs::mbYes},
                   {"command, Nein", false, TZavDialogs::mbNo},
                   {"Delete key, closed", true, TZavDialogs::mbNone}};
    for (const TCase &C : Cases) {
        for (const auto &A : Answers)
            QTest::addRow("%s, %s", C.Name, A.Name) << QString::fromLatin1(C.Show) << C.Row << C.Heading << A.ByKey
                                                    << int(A.Button);
    }
}

void TestRecordPages::deleteAsksFirst()
{
    QFETCH(QString, show);
    QFETCH(int, row);
    QFETCH(QString, heading);
    QFETCH(bool, byKey);
    QFETCH(int, answer);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    Show(qPrintable(show),
         {u"INSERT INTO S3GRUNDW (LOCID,RECID,GW,GWDATUM,GWR) VALUES (1,1,2.5,45363,NULL),(1,2,3,NULL,NULL),"
          "(1,3,NULL,45413.75,NULL),(1,4,NULL,NULL,1)"_s,
          u"INSERT INTO S3PROBEN (LOCID,RECID,INVNAME,INVZBEG,INVZEND) VALUES (1,1,'P 1',1,NULL),(1,2,NULL,1.5,2),"
          "(1,3,'',1.5,NULL),(1,4,NULL,NULL,2),(1,5,NULL,NULL,NULL)"_s});
    // Both pages share TRecordPage, which gives the list and active record the checks need.
    TRecordPage *Page = show == u"ShowWaterlevels" ? static_cast<TRecordPage *>(WL()) : Samples();
    const QString Read = u"SELECT RECID FROM %1 ORDER BY RECID"_s.arg(show == u"ShowWaterlevels" ? u"S3GRUNDW" : u"S3PROBEN");
    const QStringList All = Rows(FPath, Read);
    Page->List->setCurrentItem(Page->List->topLevelItem(row));
    // Kept so a kept record can be checked as still active.
    const TObject *Active = Page->ActiveRecord();
    QVERIFY(Active);
    FDialogs->Shown.clear();
    FDialogs->Buttons = {TZavDialogs::TButton(answer)};
    if (byKey)
        QTest::keyClick(Page->List, Qt::Key_Delete);
    else
        CommandOf(*FForm, show == u"ShowWaterlevels" ? "DeleteWaterlevel" : "DeleteSample")->trigger();

    // Exactly one message, the question's heading with nothing after the separator, whichever of
    // key or command asked.
    QCOMPARE(FDialogs->Messages(), QStringList{heading + u" | "_s});
    QCOMPARE(FDialogs->Shown.first().MsgKind, TZavDialogs::mkConfirmation);
    QCOMPARE(FDialogs->Shown.first().Buttons, TZavDialogs::mbYes | TZavDialogs::mbNo);
    QStringList Left = All;
    // Only "Ja" deletes; the list is read again with the first row active.
    if (answer == TZavDialogs::mbYes) {
        // Rows come back ordered by RECID 1 to n, so the list position is also the index in All.
        Left.removeAt(row);
        // Read again, the first row active.
        QCOMPARE(Page->List->topLevelItemCount(), Left.size());
        QCOMPARE(Page->List->indexOfTopLevelItem(Page->List->selectedItems().value(0)), 0);
        QCOMPARE(Page->ActiveRecord(), ObjectOfRow(Page->List->topLevelItem(0)));
    } else {
        QCOMPARE(Page->ActiveRecord(), Active);
        QCOMPARE(Page->List->indexOfTopLevelItem(Page->List->selectedItems().value(0)), row);
    }
    // In both branches the file must agree with what the page shows.
    QCOMPARE(Rows(FPath, Read), Left);
}

void TestRecordPages::deleteKeyWithoutSelection()
{
    Show("ShowSamples", {u"INSERT INTO S3PROBEN (LOCID,RECID,INVNAME) VALUES (1,1,'P1'),(1,2,'P2')"_s});
    Samples()->List->clearSelection();
    QCOMPARE(Samples()->ActiveRecord(), nullptr);
    // "Ja" is ready, so a question wrongly asked here would delete a row and show in the file.
    FDialogs->Buttons = {TZavDialogs::mbYes};
    QTest::keyClick(Samples()->List, Qt::Key_Delete);
    CommandOf(*FForm, "DeleteSample")->trigger();
    // Nothing to ask about, nothing deleted.
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(Rows(FPath, u"SELECT INVNAME FROM S3PROBEN ORDER BY RECID"_s), QStringList({u"P1"_s, u"P2"_s}));
}

// The name field takes at most 20 characters; a paste past that is refused with a message, and a
// value set past it is refused on writing.
void TestRecordPages::refusedWriteKeepsTheEdit()
{
    Show("ShowSamples", {u"INSERT INTO S3PROBEN (LOCID,RECID,INVNAME) VALUES (1,1,'P1'),(1,2,'P2')"_s});
    // Too long a paste is refused with a message, never cut.
    QLineEdit *Name = Samples()->edtSampleName;
    Name->setText(u"P"_s);
    // Twenty characters after the existing "P" make 21, one more than the field takes.
    QGuiApplication::clipboard()->setText(QString(20, u'n'));
    Name->end(false);
    Name->paste();
    QCOMPARE(Name->text(), u"P"_s);
    // The message may come only after the paste returns, so the count is awaited.
    QTRY_COMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Shown.last().Heading.contains(u"„Bezeichnung“"_s), qPrintable(FDialogs->Shown.last().Heading));
    QVERIFY2(FDialogs->Shown.last().Text.contains(u"höchstens 20 Zeichen"_s), qPrintable(FDialogs->Shown.last().Text));
    // With everything selected the paste replaces "P" and exactly 20 characters fit, so no new
    // message may follow.
    Name->selectAll();
    Name->paste();
    QCOMPARE(Name->text(), QString(20, u'n'));
    QCoreApplication::processEvents();
    QCOMPARE(FDialogs->Messages().size(), 1);
    FDialogs->Shown.clear();
    // Past the limit by other ways than typing, the catalogue refuses it with the field named.
    Name->setText(QString(21, u'n'));
    QCoreApplication::processEvents();
    Samples()->List->setCurrentItem(Samples()->List->topLevelItem(1));
    QVERIFY2(FDialogs->Messages().size() == 1, qPrintable(FDialogs->Messages().join(u'\n')));
    QVERIFY2(FDialogs->Shown.last().Heading.contains(u"„Bezeichnung“"_s), qPrintable(FDialogs->Shown.last().Heading));
    QCOMPARE(Samples()->List->indexOfTopLevelItem(Samples()->List->selectedItems().value(0)), 0);
    QCOMPARE(Samples()->edtSampleName->text(), QString(21, u'n'));
    QCOMPARE(Rows(FPath, u"SELECT INVNAME FROM S3PROBEN ORDER BY RECID"_s), QStringList({u"P1"_s, u"P2"_s}));
    // A fitting name is then written on leaving the page.
    Samples()->edtSampleName->setText(u"P1 neu"_s);
    FForm->BtnBack->click();
    QCOMPARE(Rows(FPath, u"SELECT INVNAME FROM S3PROBEN ORDER BY RECID"_s), QStringList({u"P1 neu"_s, u"P2"_s}));
}

void TestRecordPages::pagesAreBuiltAsListed()
{
    Show("ShowWaterlevels", {});
    QCOMPARE(WL()->Header->text(), u"Wasserstände in Bohrung <B1>"_s);
    QCOMPARE(WL()->Header->objectName(), u"LblWaterlevelsHeader"_s);
    QCOMPARE(WL()->List->objectName(), u"lvWaterlevels"_s);
    QCOMPARE(WL()->Panel->objectName(), u"PanelWLControls"_s);
    QVERIFY(!WL()->edtWLDepth->isEnabled()); // nothing to edit in an empty list
    QStringList Captions;
    for (int C = 0; C < WL()->List->columnCount(); ++C)
        Captions.append(WL()->List->headerItem()->text(C));
    QCOMPARE(Captions, QStringList({u"Angetroffen [m]"_s, u"Abgefallen auf [m]"_s, u"Angestiegen auf [m]"_s,
                                    u"Versickert bei [m]"_s, u"Ruhewasserstand [m]"_s, u"Datum"_s,
                                    u"Zeitdifferenz [h]"_s}));
    FForm->BtnBack->click();
    // The sample row is added to the file while the form has it open; the page must show it when
    // its command is triggered.
    OnFile(FPath, {u"INSERT INTO S3PROBEN (LOCID,RECID) VALUES (1,1)"_s});
    CommandOf(*FForm, "ShowSamples")->trigger();
    QCOMPARE(Samples()->Header->text(), u"Proben in Bohrung <B1>"_s);
    // Tab order runs top, bottom, name.
    QCOMPARE(NextByTab(Samples()->edtSampleTop), Samples()->edtSampleBottom);
    QCOMPARE(NextByTab(Samples()->edtSampleBottom), Samples()->edtSampleName);
    bool Note = false;
    // Besides the note, every label bound to a field as its buddy must carry text.
    for (const QLabel *L : Samples()->Panel->findChildren<QLabel *>()) {
        Note = Note || L->text() == u"Alle Angaben unter Ansatzpunkt"_s;
        if (L->buddy())
            QVERIFY(!L->text().isEmpty());
    }
    QVERIFY(Note);
}

void TestRecordPages::waterlevelHints()
{
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // ZCOORDE 10 on borehole 1 is the 10 m the hint quotes as the final depth; the second water
    // level has no depth, hence its hint.
    Show("ShowWaterlevels", {u"UPDATE S3STAMM SET ZCOORDE=10"_s, u"INSERT INTO S3GRUNDW (LOCID,RECID,GW) VALUES (1,1,3.5)"_s,
                             u"INSERT INTO S3GRUNDW (LOCID,RECID) VALUES (1,2)"_s});
    TZavHintLine *Hints = WL()->HintLine;
    QCOMPARE(Hints->objectName(), u"lblWaterlevelsHints"_s);
    QCOMPARE(Hints->Lines(), QStringList{u"Wasserstand 2: Keine Tiefe angegeben."_s});
    // The hint also shows as the tooltip of its own row, and only there.
    QCOMPARE(WL()->List->topLevelItem(1)->toolTip(0), u"Keine Tiefe angegeben."_s);
    QCOMPARE(WL()->List->topLevelItem(0)->toolTip(0), QString());

    // The first water level is active: a depth below the final depth shows after the write-back.
    WL()->edtWLGWV->setText(u"12,5"_s);
    WL()->List->setCurrentItem(WL()->List->topLevelItem(1));
    QCOMPARE(Hints->Lines(), QStringList({u"Wasserstand 1: Versickert bei (12,5 m) liegt unter der Endteufe (10 m)."_s,
                                          u"Wasserstand 2: Keine Tiefe angegeben."_s}));
    // Row 2 gets a depth, so after its write-back its hint is gone and only row 1's remains.
    WL()->edtWLGWR->setText(u"4"_s);
    WL()->List->setCurrentItem(WL()->List->topLevelItem(0));
    QCOMPARE(Hints->Lines(),
             QStringList{u"Wasserstand 1: Versickert bei (12,5 m) liegt unter der Endteufe (10 m)."_s});
    // Both write-backs reach the file, each in its own row and column.
    QCOMPARE(Rows(FPath, u"SELECT GWV, GWR FROM S3GRUNDW ORDER BY RECID"_s), QStringList({u"12,5|<null>"_s, u"<null>|4"_s}));
}

void TestRecordPages::sampleHints()
{
    // en_US, so the hint writes its depths with a decimal point.
    TLocaleGuard Guard{QLocale(u"en_US"_s)};
    Show("ShowSamples", {u"INSERT INTO S3PROBEN (LOCID,RECID,INVNAME,INVZBEG,INVZEND) VALUES (1,1,'P1',2,1.5)"_s});
    TZavHintLine *Hints = Samples()->HintLine;
    QCOMPARE(Hints->Lines(), QStringList{u"Probe 1 „P1“: Unterkante (1.5 m) liegt über der Oberkante (2 m)."_s});
    QVERIFY(Hints->isVisible());
    Samples()->edtSampleBottom->setText(u"2.5"_s);
    // The new record first writes the corrected bottom, which clears the hint, and the hint line
    // hides once it has no lines.
    CommandOf(*FForm, "NewSample")->trigger();
    QCOMPARE(Hints->Lines(), QStringList());
    QVERIFY(!Hints->isVisible());
}

// QTEST_MAIN creates the application and runs each slot in turn, feeding data-driven slots one row
// at a time from their _data slot.
QTEST_MAIN(TestRecordPages)
#include "tst_recordpages.moc"
