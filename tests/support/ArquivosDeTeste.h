#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The whole content of a file, or "(ausente)" when it cannot be read, so a
// missing file never compares equal to an empty one.
QByteArray Ler(const QString &caminho);

// Writes the bytes as the whole content of the file; a failure fails the running test.
void Gravar(const QString &caminho, const QByteArray &dados);

// Makes `lugar` a symbolic or a hard link to `alvo` (a real one: QFile::link
// makes a shortcut file on Windows); the system's reason when it cannot.
std::optional<QString> Ligar(const QString &alvo, const QString &lugar, bool simbolica);
