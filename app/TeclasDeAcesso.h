#pragma once

#include <QStringList>

// Gives each caption of one menu a distinct access key, as the Windows menu
// does automatically: the first letter of a word not yet taken, else any
// letter or digit not yet taken. Captions without a free letter get none.
QStringList ComTeclasDeAcesso(const QStringList &legendas);
