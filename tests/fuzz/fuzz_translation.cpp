// The field translators on any text, with the built-in dictionary set in use. The first
// byte picks the field, the rest is the text typed. Rules: no translation and no search
// for unknown codes fails or crashes.

#include "FuzzRules.h"
#include "ZAVParser.h"
#include "ZAV_LayerFields.h"

#include <memory>

namespace {

// The set in use for the whole run, as the window holds it. Loaded on first use: the
// resources register themselves at start, in no fixed order with this file.
bool LoadSet()
{
    ZAV_Dictionaries = LoadDictionariesFromResource().release();
    if (!ZAV_Dictionaries)
        FuzzFinding("the built-in dictionary set does not load");
    return true;
}

QList<const TZAV_LayerField *> TranslatedFields()
{
    QList<const TZAV_LayerField *> Fields;
    for (const TZAV_LayerField &F : ZAV_LayerFields()) {
        if (F.Translate)
            Fields.append(&F);
    }
    return Fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static const bool SetLoaded = LoadSet();
    static const QList<const TZAV_LayerField *> Fields = TranslatedFields();
    if (Size == 0 || !SetLoaded)
        return 0;
    const quint8 Pick = Data[0];
    const QString Text = InputText(Data + 1, Size - 1);
    try {
        const TZAV_LayerField *Field = Fields[Pick % Fields.size()];
        (void)Field->ClearText(Text);
        // The searches for unknown codes and the colour parser with its rest.
        (void)UnknownColorCodes(Text);
        (void)UnknownWBCodes(TZAV_WB(Pick % 12), Text);
        (void)UnknownPetroCodes(Text);
        (void)UnknownSArtCodes(Text);
        QString Rest = Text;
        (void)ParseColor(Rest);
        if (Rest.size() > Text.size())
            FuzzFinding("the colour rest is longer than the text", Text);
    } catch (const std::exception &E) {
        FuzzFinding("a translation failed", QString::fromUtf8(E.what()));
    } catch (...) {
        FuzzFinding("a translation failed");
    }
    return 0;
}
