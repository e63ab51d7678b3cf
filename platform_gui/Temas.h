#pragma once

#include <QString>
#include <QStringList>

class Dialogs;

// The program's looks: the system look "Windows" and fifteen built-in themes,
// each a palette and a style sheet over the Fusion style.

// Makes the named look the application's look; the name matches without
// regard to case, by the user's locale. Setting the active look again changes
// nothing. An unknown name changes nothing, returns false and, when `erros` is
// given, is first reported there as "Style '<name>' not found".
bool TrySetStyle(const QString &nome, Dialogs *erros);

// "Windows" first, then the fifteen themes in the style menu's order.
QStringList StyleNames();

// The active look's name; "Windows" until another is set.
QString ActiveStyle();
