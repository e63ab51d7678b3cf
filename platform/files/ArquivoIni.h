#pragma once

#include <QByteArray>
#include <QString>

// A small INI reader and writer that touches only the one line it writes:
// every other section, key, comment, line ending and byte of the file stays
// as it was. Sections and keys match without regard to ASCII case, as the
// Windows INI routines do.

// The value of `chave` in `secao`; empty when the section or the key is missing.
QString ValorDoIni(const QByteArray &conteudo, const QString &secao, const QString &chave);

// The file's bytes with `chave` in `secao` set to `valor`; a missing section
// is added at the end, a missing key after the section's last entry.
QByteArray IniComValor(const QByteArray &conteudo, const QString &secao, const QString &chave, const QString &valor);

// Reads the file at `caminho`; a missing or unreadable file reads as empty.
QString LerIni(const QString &caminho, const QString &secao, const QString &chave);

// Writes one value into the file, creating it when missing; raises
// ErroPlataforma "Unable to write to <path>" when the file cannot be written.
void GravarIni(const QString &caminho, const QString &secao, const QString &chave, const QString &valor);
