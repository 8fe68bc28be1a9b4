#pragma once

#include "ZAVDict.h"
#include "ZavError.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

// The twelve description dictionaries, by their position in the set.
enum TZAV_WB : quint8 {
    wbPetro = 0,   // S3PETRO
    wbFarbe = 1,   // S3FARBE
    wbKSys = 2,    // S3KSYS
    wbHSys = 3,    // S3HSYS
    wbSArt = 4,    // S3SART
    wbKalk = 5,    // S3KALK
    wbStrat = 6,   // S3STRAT
    wbGenese = 7,  // S3GENES
    wbBoGrp = 8,   // S3BOGRP
    wbZusatz = 9,  // S3ZUSAT
    wbBsBg = 10,   // S3BSBG
    wbBsBv = 11,   // S3BSBV
};

// The set of key dictionaries: positions 0 to 11 hold the description dictionaries in
// TZAV_WB order, further ones follow and are found by table name.
class TZAVDictionaries : public TQDObjectList
{
    ZAV_OBJECT

public:
    // Twelve new, empty dictionaries.
    TZAVDictionaries();

    TZAVDict *Dictionary(int Index) const { return static_cast<TZAVDict *>(Items(Index)); }
    // The element at position AType; a list index error beyond the end.
    virtual TZAVDict *GetDictionary(TZAV_WB AType) const;
    // The first dictionary whose table name equals ATablename exactly, or null.
    virtual TZAVDict *GetDictionary(const QString &ATablename) const;

    // A set of twelve dictionaries filled from the catalogue database ADatabase; twelve
    // empty ones when it cannot be opened. A missing description table or column raises
    // the engine's error.
    static std::unique_ptr<TZAVDictionaries> CreateFromDB(const QString &ADatabase);
    // Connects DMDict to ADatabase and fills the twelve description dictionaries from its
    // tables; false when it cannot be opened. The set must hold twelve dictionaries.
    bool MakeFromDB(const QString &ADatabase);
    // Appends a dictionary read from the table ATablename of the catalogue DMDict has open
    // (the map-sheet table S3TK25 with IsTK25); false, nothing appended, when it cannot
    // be read.
    bool AddDictionary(const QString &ATablename, bool IsTK25);

protected:
    bool AcceptsStreamed(TClass AClass) const override;
};

// The one set in use; null until the main window loads it, and when loading failed.
// Whoever sets it owns the set.
extern TZAVDictionaries *ZAV_Dictionaries;

// Switches of the translation functions; fixed for the life of the program.
extern bool ZAV3_Translate;
extern bool ZAV3_DeleteBracketText;
extern bool ZAV3_RemoveFirstBrackets;

// The built-in set from the raw-data resource AName, loaded as at start: create, clear,
// read. Null on any failure (resource missing, damaged data).
std::unique_ptr<TZAVDictionaries> LoadDictionariesFromResource(const QString &AName = QStringLiteral("Dictionary"));
// A set read from a dictionary file; the errors of the stream reach the caller.
std::unique_ptr<TZAVDictionaries> LoadDictionariesFromFile(const QString &AFileName);

// A catalogue database that cannot be opened; its message names the file.
class ECatalogueNotOpened : public EZavError
{
public:
    using EZavError::EZavError;
    // A server that refused the login: asking for a password may help.
    static ECatalogueNotOpened LoginRefused(const QString &AMessage)
    {
        ECatalogueNotOpened Error(AMessage);
        Error.FLoginRefused = true;
        return Error;
    }
    bool IsLoginRefused() const { return FLoginRefused; }

private:
    bool FLoginRefused = false;
};

// The catalogue tables after the twelve description tables, in set order.
extern const QStringList FurtherCatalogueTables;

// The full set of a catalogue database, or of a key in the exchange form (default
// mapping). A catalogue gives the twelve description dictionaries, then the further
// tables. A dictionary the source lacks is copied from AFallback (when it has one), and its
// name goes into ATakenOver. A source that cannot be read raises ECatalogueNotOpened
// saying why; a catalogue missing a description table raises the engine's error. The set
// in use is never touched.
std::unique_ptr<TZAVDictionaries> BuildSetFromDB(const QString &ADatabase, const TZAVDictionaries *AFallback,
                                                  QStringList *ATakenOver = nullptr);

// What a build from a key in the exchange form did: every data field found, where its
// entries went, and which dictionaries came from the set in use instead.
struct TZAVKeyReport
{
    struct TField
    {
        QString Field; // as the file spells it; a code type without a key type is named "Typ X"
        int Rows = 0;
        QString Table; // the dictionary it went to; empty: not taken over
        bool Skipped = false; // left out by the caller's mapping (else: unknown field)
    };
    QList<TField> Fields;
    // Dictionaries kept from the set in use, each with the reason ("kein Datenfeld in der
    // Datei", "Datenfeld BART ohne Einträge").
    QList<QPair<QString, QString>> Kept;
    // Fields of the caller's mapping that the file does not hold.
    QStringList UnusedMappings;
    // The report in German, one line each, for a terminal or a message.
    QString Text() const;
};

// The data field → dictionary mapping a caller chooses: data field (any case) to table
// name, an empty table name leaves the field out. Fields not named keep their default.
using TZAVKeyMapping = QHash<QString, QString>;

// The SEP 3 key in the survey's exchange form (tables Woerterbuch and Schluesseltypen,
// found without regard to case), read whole from an Access file, an SQLite file or a
// postgresql:// address (its schema given as ?schema=NAME).
class TZAVKeyExchange
{
public:
    struct TField
    {
        QString Field; // Datenfeld as the file spells it first
        int Rows = 0; // codes of all its types
        QString DefaultTable; // empty: a field we do not know, never guessed
    };

    // The key of ASource, or null when ASource is a readable database without the exchange
    // tables (a catalogue, say). Raises ECatalogueNotOpened with a German message for a
    // source that cannot be read (missing, empty, a folder, no database, damaged); for a
    // server that refused the login, one that IsLoginRefused. APassword goes to a server.
    static std::unique_ptr<TZAVKeyExchange> TryRead(const QString &ASource, const QString &APassword = QString());

    // The data fields in the order of Schluesseltypen, then code types without a key type.
    QList<TField> Fields() const;
    // The dictionary table of a known data field ("diverse": S3PETRO); empty when unknown.
    static QString DefaultTable(const QString &AField);
    // The 21 table names in set order.
    static QStringList DictionaryTables();

    // The 21 dictionaries, entries by AMapping over the defaults; a dictionary that gets
    // no entries is copied from AFallback (when it has one). Raises EZavError for a mapping
    // to a table that is none of the 21.
    std::unique_ptr<TZAVDictionaries> Build(const TZAVKeyMapping &AMapping, const TZAVDictionaries *AFallback,
                                            TZAVKeyReport *AReport = nullptr) const;

    struct TType
    {
        QString Name; // Nebentypbez
        QString Field; // Datenfeld
    };
    struct TCode
    {
        QString Type, Abbr, ClearText, Attribute;
    };

private:
    TZAVKeyExchange() = default;
    QList<TType> FTypes;
    QList<TCode> FCodes;
};
