#pragma once

#include <QString>

// Why a file or folder could not be made or written in `pasta`, in the
// user's words, from the errno of the failure.
QString CausaDaFalha(int erro, const QString &pasta);
// ErroPlataforma "Não foi possível criar o arquivo <caminho>: <causa>", the
// cause of `erro` told of the file's folder.
[[noreturn]] void FalharAoCriarArquivo(int erro, const QString &caminho);
