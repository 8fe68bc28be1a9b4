#pragma once

#include "TypedFields.h"
#include "ZavPage.h"

#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TObject;
class TQDObjectList;
class TZAV_Profil;
class TZavProfileView;
struct TZavProfileMarks;

// What the water-level and sample pages share: a header naming the borehole, the list of
// its records, the strip with the add and delete commands, and the panel that edits the
// selected record. The record being edited is written back when another row is chosen
// and when the page is left: exactly the columns of the fields whose text the user changed,
// so every other column keeps its stored value, and a record with no edited field is not
// written at all. A typed value that cannot be stored is refused with its field's caption
// and stays in the field.
class TRecordPage : public TZavPage
{
    Q_OBJECT

public:
    void PageLeave() override;
    void PageEnter() override;

    TObject *ActiveRecord() const { return FActive; }
    // Forgets the active record without writing it back (its borehole went away).
    void DropActiveRecord();

    // The show, new and delete commands of the page.
    void ShowRecords();
    // Adds a record and selects it, by its RECID.
    void NewRecord();
    // Asks, then deletes the active record.
    void DeleteRecord();
    // Writes the record being edited back (when it changes) and makes ARecord active. A
    // value refused leaves the old record active, with the typed values, unless the user
    // chose to discard the changes.
    void SetActiveRecord(TObject *ARecord);
    // Reads the borehole's records again, dropping what was typed, and makes the one of
    // ARecID active, if it is still there.
    void ReloadRecords(int ARecID);
    // Selects the row of the record ARecID (the one active before is written back); false
    // when the list has none.
    bool SelectRecordByRecID(int ARecID);
    void ActiveRecordToControls();
    void UpdateView();
    void SelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    // Checks the records as they now stand; shows the hints under the list and marks
    // their rows. Runs after every rebuild of the list and every write-back.
    void UpdateHints();
    // Draws the borehole as stored, the page's records marked, the active one outlined.
    void UpdateProfile();

    QLabel *Header = nullptr;
    QTreeWidget *List = nullptr;
    TZavHintLine *HintLine = nullptr;
    QWidget *Panel = nullptr;
    QSplitter *SplitterProfile = nullptr;
    TZavProfileView *ProfileView = nullptr;

protected:
    // APage: the page's index in the window; the names and captions of its parts.
    TRecordPage(TZAV3MainForm &AForm, int APageIndex, const QString &AObjectName, const QString &AHeaderName,
                const QString &AListName, const QString &APanelName, const QString &AHeaderText,
                const QStringList &AColumns, const QList<int> &AWidths, QAction *ANew, QAction *ADelete);

    // Adds an edit field to the panel, in tab order; AColumn is the column it is stored in,
    // AKind how its text reads.
    QLineEdit *AddField(const QString &AName, const QString &ACaption, const QString &AColumn, TZavFieldKind AKind);

    // The page's own parts: its records, how one is read, shown, listed, written, added
    // and deleted.
    virtual TQDObjectList *Records(TZAV_Profil *ABorehole) const = 0;
    virtual void ReadRecords(TZAV_Profil *ABorehole) = 0;
    virtual void FillRow(TObject *ARecord, QTreeWidgetItem *AItem) = 0;
    // A written column of ARecord as it stands (NULL: a null QVariant), and the exact value
    // the user typed for one.
    virtual QVariant ColumnValue(const TObject *ARecord, const QString &AColumn) const = 0;
    virtual void SetColumnValue(TObject *ARecord, const QString &AColumn, const QVariant &AValue) = 0;
    // Drops what was taken into ARecord and not written.
    virtual void DiscardEdits(TObject *ARecord) = 0;
    // Writes ARecord back; AOverwrite writes over another user's change.
    virtual void WriteRecord(TObject *ARecord, int ALocID, bool AOverwrite) = 0;
    // The table the page's records are rows of.
    virtual QString TableName() const = 0;
    virtual int AddRecordRow(int ALocID, const QString &APrj_ID) = 0;
    virtual void DeleteRecordRow(int ALocID, const QString &APrj_ID, const TObject *ARecord) = 0;
    virtual int RecordID(const TObject *ARecord) const = 0;
    // The question before ARecord is deleted, naming it ("Probe „P 1“ löschen?").
    virtual QString DeleteHeading(const TObject *ARecord) const = 0;
    // A depth as the question names it: the general number format; empty for NULL.
    static QString DepthText(const QVariant &AValue);
    // What the checks find in the page's records of ABorehole.
    virtual TZAV_Hints RecordHints(const TZAV_Profil &ABorehole) const = 0;
    // Marks the record at AIndex of the page's list in the drawing.
    virtual void MarkRecord(TZavProfileMarks &AMarks, int AIndex) const = 0;

    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    struct TField
    {
        QLineEdit *Edit;
        QString Caption;
        QString Column;
        TZavFieldKind Kind;
        QString ShownText; // as filled in, to tell the user's edits
    };

    void OnSelectionChanged();
    // Writes the active record's edited fields; see SetActiveRecord.
    void WriteActiveRecord();
    void ClearList();

    int FPageIndex;
    QString FHeaderText;
    QAction *FDeleteCommand; // says why, when Delete finds nothing to delete
    QList<TField> FFields;
    QGridLayout *FGrid = nullptr;
    TObject *FActive = nullptr;
};
