#pragma once

// What the drawings of this library share to become files; not for use outside it.

#include "ZavProfileFile.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// The format a drawing goes to APath in: AFormat, else the one its ending names. Raises
// EZavError for an unknown ending and for a scale that is no positive number.
TZavProfileFormat DrawingFormat(const QString &APath, std::optional<TZavProfileFormat> AFormat,
                                double AScaleDenominator);
// The file's bytes made in memory by AMake, then put at APath all or nothing.
void WriteDrawingFile(const QString &APath, const std::function<void(QIODevice &)> &AMake);
// A white picture of ASize pixels that says it has ADpi, so fonts in points come out at the
// drawing's size. Raises EZavError when memory cannot hold it.
QImage NewDrawingImage(const QSizeF &ASize, double ADpi);
