#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// A whole file mapped read-only into memory for the life of this object:
// its bytes are read from the disk as they are looked at, never copied, so a
// whole executable costs no memory of its own. An empty file maps to no bytes.
class Mapeamento final
{
public:
    explicit Mapeamento(const QString &caminho);
    ~Mapeamento();
    Mapeamento(const Mapeamento &) = delete;
    Mapeamento &operator=(const Mapeamento &) = delete;

    // False when the file cannot be opened or mapped; Motivo() then says why.
    bool Mapeado() const { return m_mapeado; }
    QByteArrayView Dados() const { return m_dados; }
    QString Motivo() const { return m_arquivo.errorString(); }

private:
    QFile m_arquivo;
    uchar *m_mapa = nullptr;
    QByteArrayView m_dados;
    bool m_mapeado = false;
};
