#pragma once

#include <QByteArray>
#include <QString>

// True for a file; a folder of that name does not count.
bool ArquivoExiste(const QString &caminho);

// Creates the folder with every missing parent. ErroPlataforma "Não foi
// possível criar a pasta <caminho>: <causa>" when it cannot, the cause
// naming the folder at fault.
void CriarPasta(const QString &caminho);

// Removes the file; true when none of that name is left.
bool ApagarArquivo(const QString &caminho);

// Writes the bytes as the whole new content of the file, replacing any file
// of that name only once all of them are stored. ErroPlataforma when it cannot.
void GravarArquivo(const QString &caminho, const QByteArray &dados);
