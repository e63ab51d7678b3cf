#pragma once

#include <QString>

struct Executavel;

// The look the user chose, kept between runs under the key "Estilo" of the
// settings file beside the executable.
class PreferenciaDeEstilo final
{
public:
    explicit PreferenciaDeEstilo(const Executavel &executavel);

    // Empty when the file, its section or the key is missing, or the file cannot be read.
    QString Ler() const;
    // Raises ErroPlataforma "Unable to write to <path>" when the file cannot be written.
    void Gravar(const QString &estilo) const;

private:
    QString m_caminho;
};
