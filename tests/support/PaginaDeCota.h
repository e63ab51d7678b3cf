#pragma once

#include <QByteArray>
#include <QString>

// The file host's page for a file over its download quota, and the reason the program reads from it.
inline const QByteArray PaginaDeCota =
    "<!DOCTYPE html><html><head><title>Google Drive - Quota exceeded</title></head><body>"
    "<p class=\"uc-error-caption\">Sorry, you can't view or download this file at this time.</p>"
    "<p class=\"uc-error-subcaption\">Too many users have viewed or downloaded this file recently. Please try accessing "
    "the file again later.</p></body></html>";

inline QString Cota()
{
    return QStringLiteral("o limite de downloads deste arquivo foi atingido (muitos usuários o baixaram recentemente). "
                          "Tente novamente mais tarde; pode levar até 24 horas.");
}
