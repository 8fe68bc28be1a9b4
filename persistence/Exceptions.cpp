/*
 * Gives the stream and list errors their German messages: a fixed text or the caller's for read
 * and write errors, and the offending index or capacity appended for list errors.
 */
#include "Exceptions.h"

EReadError::EReadError()
    : EStreamError(QStringLiteral("Stream-Lesefehler"))
{
}

EWriteError::EWriteError()
    : EStreamError(QStringLiteral("Stream-Schreibfehler"))
{
}

EWriteError::EWriteError(const QString &AMessage)
    : EStreamError(AMessage)
{
}

EListError EListError::IndexError(qsizetype AIndex)
{
    return EListError(QStringLiteral("Listenindex außerhalb des gültigen Bereichs (%1)").arg(AIndex));
}

EListError EListError::CapacityError(qsizetype ACapacity)
{
    return EListError(QStringLiteral("Kapazität der Liste ist erschöpft (%1)").arg(ACapacity));
}
