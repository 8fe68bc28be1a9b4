#pragma once

#include "ZavPage.h"

#include <QLabel>
#include <QList>

#include <memory>
#include <utility>

class QLineEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TAbstractZAV_Layer;
class TZavHintLine;
class TZavProfileView;
class TZAV_Profil;
struct TZAV_LayerField;

// A clear-text label: shows its whole text where it fits, else elides it and offers the
// whole text as tool tip; text() is always the whole text. Codes no dictionary entry
// matches stand out (red, underlined) and the tool tip names them.
class TClearTextLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
    // Sets the text and the codes of it that nothing translated (as typed, in the order
    // they occur); the tool tip follows.
    void SetClearText(const QString &AText, const QStringList &AUnknown = {});
    const QStringList &UnknownCodes() const { return FUnknown; }
    // The text as shown, as rich text: the unknown codes marked, everything escaped.
    QString MarkedText() const { return MarkedHtml(text().size()); }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void UpdateToolTip();
    // The first ALength characters of the text as rich text, with the unknown codes marked.
    QString MarkedHtml(qsizetype ALength) const;
    static QString MarkStart();

    QStringList FUnknown;
    // Where the unknown codes stand in the text: start and length.
    QList<std::pair<qsizetype, qsizetype>> FMarks;
};

// The layer page "Schichten": the layers of the selected borehole, each followed by its
// sublayers, and the panel that edits one of them with live clear texts. The layer being
// edited is written back when another row is chosen and when the page is left.
class TLayerPage : public TZavPage
{
    Q_OBJECT

public:
    // colTop: the top of a layer, the base of the layer above (0 for the first).
    enum TColumn { colTop, colDepth, colPetro, colFarbe, colGenese, colStrat, colSubLayers };

    explicit TLayerPage(TZAV3MainForm &AForm);
    ~TLayerPage() override;

    void PageLeave() override;
    void PageEnter() override;

    TAbstractZAV_Layer *ActiveLayer() const { return FActiveLayer; }
    // Forgets the active layer without writing it back (its borehole went away).
    void DropActiveLayer();

    void ShowLayersExecute(QObject *Sender);
    void NewLayerExecute(QObject *Sender);
    void NewSublayerExecute(QObject *Sender);
    void DeleteLayerExecute(QObject *Sender);

    // Writes the layer being edited back and makes ALayer active: exactly the columns of the
    // fields whose text the user changed; a layer with no edited field is not written. A
    // value refused (a depth that is no number, empty or too big for its column) leaves the
    // old layer active with the typed values, unless the user chose to discard the changes.
    void SetActiveLayer(TAbstractZAV_Layer *ALayer);
    void ActiveLayerToControls();
    // Takes the edited fields into the active layer; false without active layer or edits.
    // A depth that cannot be read asks the user (and ends the command unless discarded).
    bool ControlsToActiveLayer();
    void UpdateLayersView();
    void ZAV_Layer2LI(TAbstractZAV_Layer *ALayer, QTreeWidgetItem *AListItem, bool CreateSubLayers);
    void SelectLayerLVByRecID(int ARecID);
    // Reads the borehole's layers again, dropping what was typed, and makes the one of
    // ARecID active, if it is still there.
    void ReloadLayers(int ARecID);
    // Checks the borehole's layers as they now stand; shows the hints under the list and
    // marks their rows.
    void UpdateLayerHints();
    void lvLayersSelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    // Draws the borehole's layers as they stand, the layer being edited with the values
    // typed into its fields (never taken into the model for that), and outlines it.
    void UpdateProfile();

    QSplitter *SplitterProfile = nullptr;
    TZavProfileView *ProfileView = nullptr;

    QLabel *LblSchichtenHeader = nullptr;
    QTreeWidget *lvLayers = nullptr;
    TZavHintLine *lblLayerHints = nullptr;
    QWidget *PanelLayerFields = nullptr;
    QLineEdit *edtLayerDepth = nullptr;
    QLineEdit *edtSART = nullptr;
    QLineEdit *edtLayerPetro = nullptr;
    QLineEdit *edtLayerColor = nullptr;
    QLineEdit *edtLayerGenese = nullptr;
    QLineEdit *edtLayerStrati = nullptr;
    QLineEdit *edtZusatz = nullptr;
    QLineEdit *edtErgbem = nullptr;
    QLineEdit *edtBeschBV = nullptr;
    QLineEdit *edtBeschBG = nullptr;
    QLineEdit *edtGruppe = nullptr;
    QLineEdit *edtKalkgeh = nullptr;
    QLineEdit *edtIntGruppe = nullptr;
    QLineEdit *edtIntKlasse = nullptr;
    TClearTextLabel *lblSartClear = nullptr;
    TClearTextLabel *LblPetroClear = nullptr;
    TClearTextLabel *LblColorClear = nullptr;
    TClearTextLabel *LblGeneseClear = nullptr;
    TClearTextLabel *LblStratiClear = nullptr;
    TClearTextLabel *lblZusatzClear = nullptr;
    TClearTextLabel *lblErgbemClear = nullptr;
    TClearTextLabel *lblBeschBVClear = nullptr;
    TClearTextLabel *lblBeschBGClear = nullptr;
    TClearTextLabel *LblGruppeClear = nullptr;
    TClearTextLabel *lblKalkgehClear = nullptr;
    TClearTextLabel *lblIntGruppeClear = nullptr;
    TClearTextLabel *lblIntKlasseClear = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // One coded field: its edit, caption, label, and its entry of the table of coded
    // fields (column, translation; no translation: the label stays empty).
    struct TField
    {
        QLineEdit *Edit;
        QLabel *Caption;
        TClearTextLabel *Label;
        const TZAV_LayerField *Field;
    };

    void OnSelectionChanged();
    // Shows the clear text of AText in AField's label, its unknown codes marked.
    static void ShowClearText(const TField &AField, const QString &AText);
    // Fills the top column of every layer row from the bases of the rows above.
    void UpdateLayerTops();
    // A block of the profile was clicked: its layer's row is selected as by a click there.
    void OnProfileLayerClicked(int AIndex);
    // The row's layer or sublayer; null for none or a row of a borehole gone.
    TAbstractZAV_Layer *LayerOfItem(const QTreeWidgetItem *AItem) const;
    void ClearList();
    // A write the engine refused: names the field and the value and lets the user choose.
    void ResolveRefusedWrite(const class EDatabaseError &AError);
    // Puts the stored values back into the active layer, its row and the fields.
    void DiscardActiveEdits();
    // A new layer or sublayer of ABorehole the data module refused: raises it again, after
    // rebuilding the list when the borehole was deleted meanwhile.
    [[noreturn]] void ResolveRefusedAdd(const class EDatabaseError &AError, const TZAV_Profil &ABorehole);
    // Asks whether ALayer (a layer with its sublayers, or a sublayer) of ABorehole is to go.
    bool ConfirmDelete(const TZAV_Profil &ABorehole, const TAbstractZAV_Layer &ALayer);

    QList<TField> FFields;
    QList<QWidget *> FTabOrder; // as the page reads
    QStringList FShownTexts; // of FFields, as filled in, to tell the user's edits
    QString FDepthShown;
    bool FFilling = false; // filling the fields: the profile is drawn once, at the end

    QLabel *FDepthCaption = nullptr;
    QLabel *FSArtCaption = nullptr;
    TAbstractZAV_Layer *FActiveLayer = nullptr;
    // The typed values of the active layer, as the profile draws them.
    std::unique_ptr<TAbstractZAV_Layer> FTypedLayer;
};
