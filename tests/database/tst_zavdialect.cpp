// The one place that turns the Access statement dialect into SQLite or PostgreSQL: one
// table row per rule, and rows that prove quoted literals pass untouched.

#include "ZavDialect.h"
#include "ZavFormat.h"

#include <QLocale>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Qt Test class for the dialect helpers. Each slot ending in _data fills a table of rows, and the
// slot of the same name without the suffix runs once per row, reading the row's columns with
// QFETCH. Slots that have no _data partner run once.
class TestZavDialect : public QObject
{
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void translateServer_data();
    void translateServer();
    void paramColumns_data();
    void paramColumns();
    void sqlFloat_data();
    void sqlFloat();
    void sqlFloatIgnoresLocale();
    void sqlQuoted();
    void format();
    void boreholeKeyCondition_data();
    void boreholeKeyCondition();
    void formatArgumentMismatch();
};

// Rows for TranslateToSQLite. Each row gives the input, the exact text expected back, and the
// parameter names in the order their ? placeholders stand. An empty list means no parameter was
// found.
void TestZavDialect::translate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("params");

    QTest::newRow("plain select unchanged")
        << u"SELECT MAX(LOCID) AS MAXID FROM S3STAMM"_s << u"SELECT MAX(LOCID) AS MAXID FROM S3STAMM"_s << QStringList();
    QTest::newRow("DELETE * FROM")
        << u"DELETE * FROM S3SCHDAT WHERE (LOCID=3)"_s << u"DELETE FROM S3SCHDAT WHERE (LOCID=3)"_s << QStringList();
    // The rule takes any run of blanks around the star and any letter case, but it only rewrites
    // the DELETE * FROM words themselves. The where that follows keeps its lower case.
    QTest::newRow("delete * from, lower case, spaces")
        << u"delete  *  from S3GRUNDW where LOCID=3"_s << u"DELETE FROM S3GRUNDW where LOCID=3"_s << QStringList();
    QTest::newRow("DELETE *FROM without blank")
        << u"DELETE *FROM T"_s << u"DELETE FROM T"_s << QStringList();
    // Concatenation is used because a lone surrogate cannot be written as a universal character
    // name inside a u"" literal. The row shows that the scanner keeps working past an invalid code
    // unit: both the DELETE * rule and the <>Null rule still fire after it.
    QTest::newRow("unpaired surrogate outside quotes does not stop the rewrites")
        << u"DELETE * FROM T"_s + QChar(0xD800) + u" WHERE A<>Null"_s
        << u"DELETE FROM T"_s + QChar(0xD800) + u" WHERE A IS NOT NULL"_s << QStringList();
    QTest::newRow("<>Null after a column")
        << u"where LOCID=3 and DEPTHTO<>Null"_s << u"where LOCID=3 and DEPTHTO IS NOT NULL"_s << QStringList();
    QTest::newRow("<> NULL with blanks, upper case")
        << u"WHERE DEPTHTO <> NULL ORDER BY DEPTHTO"_s << u"WHERE DEPTHTO IS NOT NULL ORDER BY DEPTHTO"_s << QStringList();
    QTest::newRow("<>Null at a line end")
        << u"select * from S3SCHDAT\nwhere LOCID=1 and DEPTHTO<>Null\norder by DEPTHTO"_s
        << u"select * from S3SCHDAT\nwhere LOCID=1 and DEPTHTO IS NOT NULL\norder by DEPTHTO"_s << QStringList();
    // Null must stand as a whole word. In NullCount it runs on into more letters, so the <>
    // compares against a column and is left alone.
    QTest::newRow("<> against a name beginning with Null is no null test")
        << u"WHERE A<>NullCount"_s << u"WHERE A<>NullCount"_s << QStringList();
    // Only <> against Null is rewritten. Turning =Null into IS NULL would break a SET clause,
    // where = assigns NULL.
    QTest::newRow("=Null stays (an assignment in SET)")
        << u"UPDATE T SET A=Null"_s << u"UPDATE T SET A=Null"_s << QStringList();
    // Double quotes mark text in the input dialect, and the output uses single quotes. For example
    // "O'Neil" becomes 'O''Neil', and the doubled "" inside "a""b" collapses to one double quote
    // in 'a"b'.
    QTest::newRow("double-quoted text literal")
        << u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID) VALUES (1,1,\"ZAVGEN\")"_s
        << u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID) VALUES (1,1,'ZAVGEN')"_s << QStringList();
    QTest::newRow("double-quoted literal holding a single quote")
        << u"VALUES (\"O'Neil\")"_s << u"VALUES ('O''Neil')"_s << QStringList();
    QTest::newRow("doubled double quote inside a double-quoted literal")
        << u"VALUES (\"a\"\"b\")"_s << u"VALUES ('a\"b')"_s << QStringList();
    QTest::newRow("single-quoted literal untouched")
        << u"WHERE PRJ_ID='it''s' AND LOCID=1"_s << u"WHERE PRJ_ID='it''s' AND LOCID=1"_s << QStringList();
    // Inside single-quoted text, double-quoted text, [bracketed] names and -- comments no rule
    // fires. Text quoted with single quotes is copied byte for byte, and text quoted with double
    // quotes only changes its delimiters.
    QTest::newRow("rules not applied inside a single-quoted literal")
        << u"VALUES ('DELETE * FROM x <>Null :Name \"q\"')"_s << u"VALUES ('DELETE * FROM x <>Null :Name \"q\"')"_s
        << QStringList();
    QTest::newRow("rules not applied inside a double-quoted literal")
        << u"VALUES (\"DELETE * FROM x<>Null :Name\")"_s << u"VALUES ('DELETE * FROM x<>Null :Name')"_s << QStringList();
    QTest::newRow("bracketed identifier untouched")
        << u"SELECT [A<>Null] FROM T"_s << u"SELECT [A<>Null] FROM T"_s << QStringList();
    QTest::newRow("comment untouched")
        << u"SELECT 1 -- DELETE * FROM :x\nFROM T"_s << u"SELECT 1 -- DELETE * FROM :x\nFROM T"_s << QStringList();
    // Each :Name becomes one ?, and its name is appended to ParamNames. Binding is by position, so
    // a name used twice is listed twice.
    QTest::newRow("named parameters become ? in order")
        << u"UPDATE S3SCHDAT\nSET DEPTHTO=:Depthto, PETRO=:Petro\nWHERE (LOCID=1) AND (RECID=2)"_s
        << u"UPDATE S3SCHDAT\nSET DEPTHTO=?, PETRO=?\nWHERE (LOCID=1) AND (RECID=2)"_s << QStringList{u"Depthto"_s, u"Petro"_s};
    QTest::newRow("repeated parameter")
        << u"WHERE A=:X OR B=:X"_s << u"WHERE A=? OR B=?"_s << QStringList{u"X"_s, u"X"_s};
    QTest::newRow("parameter with digits and underscore")
        << u"SET GW=:GW_1"_s << u"SET GW=?"_s << QStringList{u"GW_1"_s};
    // A colon is taken as a parameter only when a name follows it. ': ' is quoted anyway, and the
    // colon in 1 : 2 is followed by a blank.
    QTest::newRow("a lone colon is no parameter")
        << u"SELECT ': ' || A, 1 : 2"_s << u"SELECT ': ' || A, 1 : 2"_s << QStringList();
    // Outside quotes, :: is written out as one colon and does not start a parameter, so B::C gives
    // B:C. Inside the quotes, '::' stays as it is, and the later :P still counts as a parameter.
    QTest::newRow("a doubled colon is one colon, no parameter")
        << u"SELECT '10' || '::' || A, B::C FROM T WHERE X=:P"_s << u"SELECT '10' || '::' || A, B:C FROM T WHERE X=?"_s
        << QStringList{u"P"_s};
    QTest::newRow("doubles with decimal point unchanged")
        << u"VALUES (1,2,0,1,0,\"ERST\",13.5)"_s << u"VALUES (1,2,0,1,0,'ERST',13.5)"_s << QStringList();
    // An unterminated quote raises nothing. The rest of the text is copied as it is, and refusing
    // it is left to the database.
    QTest::newRow("unterminated literal is left for the engine to refuse")
        << u"VALUES ('abc"_s << u"VALUES ('abc"_s << QStringList();
}

// The result bundles the rewritten Text with ParamNames, so one comparison checks each of them.
void TestZavDialect::translate()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QStringList, params);
    const TZavSQLiteStatement S = TranslateToSQLite(input);
    QCOMPARE(S.Text, expected);
    QCOMPARE(S.ParamNames, params);
}

// Rows for the PostgreSQL branch of TranslateStatement. It applies the rewrites shared with SQLite
// and adds the rules for names and for ORDER BY.
void TestZavDialect::translateServer_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the shared rewrites")
        << u"DELETE * FROM T WHERE A<>Null AND B=\"x'y\""_s << u"DELETE FROM T WHERE A IS NOT NULL AND B='x''y'"_s;
    // Both [..] and `..` become double-quoted names folded to lower case. For example [Kurz Name]
    // becomes "kurz name".
    QTest::newRow("bracketed and backquoted identifiers, folded")
        << u"SELECT [Kurz Name], `LOCID` FROM T"_s << u"SELECT \"kurz name\", \"locid\" FROM T"_s;
    // Every ORDER BY key gets NULLS FIRST, unless it ends in DESC, in which case it gets NULLS
    // LAST. SQLite sorts NULL below every other value, and this keeps the server's order the same.
    QTest::newRow("NULLs first when ascending, last when descending")
        << u"select * from T\norder by LOCID, PRJ_ID DESC, RECID ASC"_s
        << u"select * from T\norder by LOCID NULLS FIRST, PRJ_ID DESC NULLS LAST, RECID ASC NULLS FIRST"_s;
    // A key ends at a comma, at LIMIT or at the parenthesis that closes a subquery. The
    // parentheses of a call such as lower(A) stay inside the key.
    QTest::newRow("ORDER BY before LIMIT, inside a subquery, with a function")
        << u"SELECT * FROM (SELECT A FROM T ORDER BY lower(A)) ORDER BY A LIMIT 3"_s
        << u"SELECT * FROM (SELECT A FROM T ORDER BY lower(A) NULLS FIRST) ORDER BY A NULLS FIRST LIMIT 3"_s;
    // A key that already names NULLS is left alone. DESC only counts as a whole word, so DESCR is
    // an ascending column.
    QTest::newRow("an explicit NULLS stays; a column named DESCR is ascending")
        << u"ORDER BY A NULLS LAST, DESCR"_s << u"ORDER BY A NULLS LAST, DESCR NULLS FIRST"_s;
    QTest::newRow("ORDER BY inside a literal untouched")
        << u"SELECT 'order by x' FROM T"_s << u"SELECT 'order by x' FROM T"_s;
}

void TestZavDialect::translateServer()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(TranslateStatement(input, TZavEngine::PostgreSQL).Text, expected);
    // A file catalogue keeps its own forms.
    QVERIFY(!TranslateStatement(input, TZavEngine::SQLite).Text.contains(u"NULLS"_s) || input.contains(u"NULLS"_s));
}

// SQLFloat must give a numeric SQL literal whatever the locale is. For example 0.1 + 0.2 is
// 0.30000000000000004 as a double, and rounding to 15 significant digits gives 0.3. A whole value
// such as 1.0 loses its point and becomes 1.
void TestZavDialect::sqlFloat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("13.5") << 13.5 << u"13.5"_s;
    QTest::newRow("1.0 drops the point") << 1.0 << u"1"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("negative") << -2.25 << u"-2.25"_s;
    QTest::newRow("15 significant digits") << 1234567.89012345 << u"1234567.89012345"_s;
    QTest::newRow("rounded to 15 digits") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("tiny in exponent form") << 0.000001 << u"1e-06"_s;
    // "inf" and "nan" would be read as column names.
    QTest::newRow("infinity") << qInf() << u"9e999"_s;
    QTest::newRow("minus infinity") << -qInf() << u"-9e999"_s;
    // NaN has no numeric literal, so it is written as NULL.
    QTest::newRow("not a number") << qQNaN() << u"NULL"_s;
}

// Rows for ParamColumns, which finds the table a statement writes to and which column each
// parameter stands for.
void TestZavDialect::paramColumns_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("table");
    // Pairs are listed in the order they stand in the statement. An empty string means no pair at
    // all.
    QTest::addColumn<QString>("pairs"); // "Param>COLUMN" joined by blanks

    QTest::newRow("update of a sample, lines as the model writes them")
        << u"UPDATE S3PROBEN\nSET INVZBEG=:INVZBEG, INVZEND=:INVZEND, INVNAME=:INVNAME\nWHERE (LOCID=3) AND (RECID=2)"_s
        << u"S3PROBEN"_s << u"INVZBEG>INVZBEG INVZEND>INVZEND INVNAME>INVNAME"_s;
    // Parameters in WHERE conditions are mapped too, as :Nr maps to LOCID. This holds even when a
    // parameter's name differs from its column's name.
    QTest::newRow("parameter names other than their columns")
        << u"UPDATE S3SCHDAT SET DEPTHTO=:Depthto, ERGBEM=:Ergbem WHERE (LOCID=:Nr)"_s << u"S3SCHDAT"_s
        << u"Depthto>DEPTHTO Ergbem>ERGBEM Nr>LOCID"_s;
    QTest::newRow("lower case, blanks around =")
        << u"update s3grundw set gw = :Tiefe where locid = 1"_s << u"s3grundw"_s << u"Tiefe>gw"_s;
    // The brackets are removed from the table name, and the S. qualifier is dropped from the
    // column.
    QTest::newRow("brackets and a qualifier")
        << u"UPDATE [GEODIN_LOC_S3STAMM] SET [ANAME]=:Name, S.LOCID=:L"_s << u"GEODIN_LOC_S3STAMM"_s
        << u"Name>ANAME L>LOCID"_s;
    // In an INSERT, values are matched to the column list by position. The literal 5 maps nothing,
    // and :Drei takes the third column, C.
    QTest::newRow("insert: column list against values")
        << u"INSERT INTO T (A, B, C) VALUES (:P0, 5, :Drei)"_s << u"T"_s << u"P0>A Drei>C"_s;
    QTest::newRow("insert of two rows")
        << u"INSERT INTO T (A,B) VALUES (:A1,:B1),(:A2,:B2)"_s << u"T"_s << u"A1>A B1>B A2>A B2>B"_s;
    // When the counts of columns and values differ, no position can be trusted, so nothing is
    // mapped.
    QTest::newRow("insert with fewer values than columns maps nothing")
        << u"INSERT INTO T (A, B) VALUES (:A)"_s << u"T"_s << QString();
    QTest::newRow("expressions map nothing")
        << u"INSERT INTO T (A, B) VALUES (:A + 1, upper(:B))"_s << u"T"_s << QString();
    // A pair is only taken when the parameter alone forms the whole side opposite a bare column of
    // an =. For example :A+1 and :B || 'x' are expressions, <= and <> are not =, and F+1 is no
    // bare column. That leaves only C>C.
    QTest::newRow("a parameter inside an expression is not the column's value")
        << u"UPDATE T SET A=:A+1, B=:B || 'x', C=:C WHERE D<=:D AND E<>:E AND F+1=:F"_s << u"T"_s << u"C>C"_s;
    QTest::newRow("literals and comments hide what looks like a pair")
        << u"UPDATE T SET A='B=:X', C=\"D=:Y\" -- E=:Z\n WHERE F=:F /* G=:G */"_s << u"T"_s << u"F>F"_s;
    QTest::newRow("delete with a condition")
        << u"DELETE * FROM S3SCHDAT WHERE LOCID=:L"_s << u"S3SCHDAT"_s << u"L>LOCID"_s;
    // A SELECT has no target table, so both Table and the pairs are empty.
    QTest::newRow("a select writes nothing")
        << u"SELECT * FROM S3STAMM WHERE LOCID=:L"_s << QString() << QString();
}

void TestZavDialect::paramColumns()
{
    QFETCH(QString, statement);
    QFETCH(QString, table);
    QFETCH(QString, pairs);
    const TZavParamColumns Result = ParamColumns(statement);
    QCOMPARE(Result.Table, table);
    QStringList Found;
    // Rebuilds the "Param>COLUMN" form from the structured bindings, so a mapping that is missing,
    // added or out of order shows up in the comparison.
    for (const auto &[Param, Column] : Result.Pairs)
        Found.append(Param + u'>' + Column);
    QCOMPARE(Found.join(u' '), pairs);
}

void TestZavDialect::sqlFloat()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(SQLFloat(value), expected);
}

// With a German default locale the decimal separator is a comma. SQLFloat and the %g of ZavFormat
// must still write a point.
void TestZavDialect::sqlFloatIgnoresLocale()
{
    // A default-constructed QLocale copies the current default, so this keeps the default as it
    // was.
    const QLocale Saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString Text = SQLFloat(13.5);
    const QString Formatted = ZavFormat(u"VALUES (%g)"_s, {12.5 + 1.0});
    // The default is put back before the checks. A failing QCOMPARE returns from the function at
    // once, and the German locale would otherwise stay set for the later tests.
    QLocale::setDefault(Saved);
    QCOMPARE(Text, u"13.5"_s);
    QCOMPARE(Formatted, u"VALUES (13.5)"_s);
}

void TestZavDialect::sqlQuoted()
{
    QCOMPARE(SQLQuoted(u"ZAVGEN"_s), u"'ZAVGEN'"_s);
    QCOMPARE(SQLQuoted(u"O'N"_s), u"'O''N'"_s);
    // A null QString gives the empty literal '' and not NULL.
    QCOMPARE(SQLQuoted(QString()), u"''"_s);
}

void TestZavDialect::boreholeKeyCondition_data()
{
    QTest::addColumn<QString>("prjId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("project key") << u"NEU"_s << u"(PRJ_ID='NEU') AND (LOCID=3)"_s;
    QTest::newRow("key with a single quote") << u"O'Neil"_s << u"(PRJ_ID='O''Neil') AND (LOCID=3)"_s;
    // Without a key the condition accepts both NULL and empty text in PRJ_ID, and the LOCID part
    // stays the same.
    QTest::newRow("no key: NULL or empty text") << QString() << u"((PRJ_ID IS NULL) OR (PRJ_ID='')) AND (LOCID=3)"_s;
}

void TestZavDialect::boreholeKeyCondition()
{
    QFETCH(QString, prjId);
    QFETCH(QString, expected);
    QCOMPARE(BoreholeKeyCondition(prjId, 3), expected);
    // Both engines get the condition as it is: IS NULL and '' need no rewrite.
    const QString Statement = u"DELETE FROM S3SCHDAT WHERE "_s + expected + u" AND (RECID=2)"_s;
    for (const TZavEngine Engine : {TZavEngine::SQLite, TZavEngine::PostgreSQL})
        QCOMPARE(TranslateStatement(Statement, Engine).Text, Statement);
}

// ZavFormat fills printf-style slots from a list of values, and %s inserts its text as given.
// Quoting is left to SQLQuoted: the row A'B arrives already as 'A''B'. A doubled %% writes one %.
void TestZavDialect::format()
{
    QCOMPARE(ZavFormat(u"INSERT INTO %s (PRJ_ID,LOCID,RECID) VALUES (%s,%d,%d)"_s, {u"S3PROBEN"_s, SQLQuoted(u"A'B"_s), 7, 3}),
             u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID) VALUES ('A''B',7,3)"_s);
    QCOMPARE(ZavFormat(u"100%% %d"_s, {5}), u"100% 5"_s);
}

// Too few values or one too many both throw, so a slot is never left unfilled and a value is never
// silently dropped.
void TestZavDialect::formatArgumentMismatch()
{
    QVERIFY_THROWS_EXCEPTION(std::exception, ZavFormat(u"%s %d"_s, {u"T"_s}));
    QVERIFY_THROWS_EXCEPTION(std::exception, ZavFormat(u"%s"_s, {u"T"_s, 1}));
}

QTEST_GUILESS_MAIN(TestZavDialect)
#include "tst_zavdialect.moc"
