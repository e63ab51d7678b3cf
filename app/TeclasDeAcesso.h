#pragma once

#include <QStringList>

// Gives each caption of one menu a distinct access key, as the Windows menu
// does automatically. A caption's own mark ("&" before a letter; "&&" is a
// plain "&") stays when no caption above took that letter. The others get
// the first letter of a word not yet taken, else any letter or digit not yet
// taken; captions without a free letter get none.
QStringList ComTeclasDeAcesso(const QStringList &legendas);
