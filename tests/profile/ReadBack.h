#pragma once

// Written drawings read back: the words of a PDF through pdftotext -bbox, the texts of an
// SVG file as XML, each with where it lies.

#include <QFile>
#include <QList>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QXmlStreamReader>

// A word of a drawing: the left of its box and its middle height (PDF: points; SVG: the
// anchor in pixels, group transforms applied), with the page it is on (0 for SVG).
struct TWord
{
    QString Text;
    double X = 0;
    double Y = 0;
    int Page = 0;
};

// The words of a PDF file; APageSizes gets each page's "WIDTHxHEIGHT", space-separated.
inline QList<TWord> PdfWords(const QString &APath, QString *APageSizes = nullptr)
{
    QProcess P;
    P.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), APath,
                                          QStringLiteral("-")});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext -bbox failed: %s", P.readAllStandardError().constData());
    static const QRegularExpression Tag(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<TWord> Words;
    QStringList Pages;
    for (const QRegularExpressionMatch &M : Tag.globalMatch(QString::fromUtf8(P.readAllStandardOutput()))) {
        if (M.captured(0).startsWith(u"<page")) {
            Pages.append(M.captured(1) + u'x' + M.captured(2));
            continue;
        }
        // Ligatures ("ﬀ") read as their letters.
        Words.append({M.captured(6).normalized(QString::NormalizationForm_KC), M.captured(3).toDouble(),
                      (M.captured(4).toDouble() + M.captured(5).toDouble()) / 2, int(Pages.size()) - 1});
    }
    if (APageSizes)
        *APageSizes = Pages.join(u' ');
    return Words;
}

// The texts of an SVG file at their anchor, group transforms applied.
inline QList<TWord> SvgTexts(const QString &APath)
{
    QFile F(APath);
    if (!F.open(QIODevice::ReadOnly))
        qFatal("cannot read the SVG file");
    QXmlStreamReader Xml(&F);
    QList<QTransform> Stack{QTransform()};
    QList<TWord> Texts;
    static const QRegularExpression Matrix(QStringLiteral("matrix\\(([^)]*)\\)"));
    while (!Xml.atEnd()) {
        Xml.readNext();
        if (Xml.isStartElement()) {
            QTransform T = Stack.last();
            const QRegularExpressionMatch M = Matrix.match(Xml.attributes().value(QStringLiteral("transform")));
            if (M.hasMatch()) {
                const QStringList V = M.captured(1).split(u',');
                if (V.size() == 6)
                    T = QTransform(V[0].toDouble(), V[1].toDouble(), V[2].toDouble(), V[3].toDouble(), V[4].toDouble(),
                                   V[5].toDouble())
                        * Stack.last();
            }
            Stack.append(T);
            if (Xml.name() == u"text") {
                const QPointF At(Xml.attributes().value(QStringLiteral("x")).toDouble(),
                                 Xml.attributes().value(QStringLiteral("y")).toDouble());
                const QString Text = Xml.readElementText(QXmlStreamReader::IncludeChildElements);
                Stack.removeLast();
                const QPointF Mapped = T.map(At);
                Texts.append({Text.simplified(), Mapped.x(), Mapped.y(), 0});
            }
        } else if (Xml.isEndElement()) {
            Stack.removeLast();
        }
    }
    if (Xml.hasError())
        qFatal("SVG not well-formed: %s", qPrintable(Xml.errorString()));
    return Texts;
}
