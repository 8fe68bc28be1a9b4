#pragma once

#include "TypedFields.h"
#include "ZavPage.h"

#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The details page "Bohrungsdetails": the master data of one borehole, in the groups
// "Lage" and "Sonstige Angaben". Its selection lists are filled from the dictionaries
// when the window is created.
class TDetailsPage : public TZavPage
{
    Q_OBJECT

public:
    explicit TDetailsPage(TZAV3MainForm &AForm);

    void PageEnter() override;
    void PageLeave() override;

    // Writes the edited fields (text changed, another entry chosen) into the current master
    // row and posts it, all or nothing; a page without edits writes nothing. A value that
    // cannot be read or stored names the field's caption and the value and leaves the row
    // as it was: the fields keep what was typed, unless the user chose to discard the
    // changes (then the stored values are shown again).
    void ControlsToMaster();
    void BtnEnterTKNoClick(QObject *Sender);
    // "Aus Koordinaten": computes the TK 25 sheet from X, Y and the EPSG code and selects
    // it; says why when there is none, or which number the dictionary lacks.
    void BtnTK25FromCoordsClick(QObject *Sender);
    // Checks the master values as the fields hold them and shows the hints.
    void UpdateDetailsHints();

    QLabel *LblLocID = nullptr;
    QLineEdit *edtName = nullptr;
    QComboBox *cmbState = nullptr;
    QComboBox *cmbTK25 = nullptr;
    QPushButton *BtnEnterTKNo = nullptr;
    QPushButton *BtnTK25FromCoords = nullptr;
    QLineEdit *edtXCoord = nullptr;
    QLineEdit *edtYCoord = nullptr;
    QLineEdit *edtEPSG = nullptr;
    QComboBox *cmbCoordSys = nullptr;
    QComboBox *cmbCoordFind = nullptr;
    QLineEdit *edtZCoordB = nullptr;
    QLineEdit *edtFinalDepth = nullptr;
    QComboBox *cmbHSys = nullptr;
    QComboBox *cmbHFind = nullptr;
    QComboBox *cmbArfach = nullptr;
    QComboBox *cmbType = nullptr;
    QComboBox *cmbTech = nullptr;
    QComboBox *cmbPurpose = nullptr;
    QComboBox *cmbConfLevel = nullptr;
    TZavHintLine *lblDetailsHints = nullptr;

private:
    TZAV_MasterValues MasterValues() const;

    // A selection list, the column it edits and its dictionary.
    struct TCodeField
    {
        QComboBox *Combo;
        const char *Column;
        const char *Dictname;
        QString Caption;
        int ShownIndex; // as filled when the page was entered
    };
    // The index of the item showing ACode, a code no item of F's list carries, inserted
    // after the empty entry when missing: "7221 (nicht im Wörterbuch)", or a heading's
    // clear text and code.
    int ShowFreeCode(TCodeField &F, const QString &ACode);
    TCodeField &CodeFieldOf(const QComboBox *ACombo);
    // An edit field and the column it edits.
    struct TEditField
    {
        QLineEdit *Edit;
        const char *Column;
        QString Caption;
        TZavFieldKind Kind;
        QString ShownText; // as filled when the page was entered
    };
    // The field or list of a column of the master table, by caption; empty when none.
    QString CaptionOfColumn(const QString &AColumn, QWidget **AField) const;

    QList<TCodeField> FCodeFields;
    QList<TEditField> FEditFields;
};

// The position in TheItems of the item carrying the entry of the dictionary Dictname
// whose abbreviation is exactly Abbreviation (no grade digit); -1 without set, dictionary,
// entry, or item (the entry was left out when the list was filled).
int IndexOfZAVAtom(const QString &Abbreviation, const QString &Dictname, const QComboBox *TheItems);

// Sorts a selection list by its shown text: in German order, without regard to case; the
// items keep what they carry, and the empty entry (empty text) stays first.
void SortComboByText(QComboBox *ACombo);

// The code the item at AIndex of a pick list stands for: its entry's abbreviation, a code
// shown as "not in the dictionary", or null for the empty entry and for no item.
QVariant CodeOfItem(const QComboBox *ACombo, int AIndex);
