#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A small file of the program's own beside another (a download's record of
// what it holds), never read or written through a link, rewritten in place.
class ArquivoDeControle final
{
public:
    explicit ArquivoDeControle(QString caminho) : m_caminho(std::move(caminho)) {}
    ~ArquivoDeControle();
    ArquivoDeControle(const ArquivoDeControle &) = delete;
    ArquivoDeControle &operator=(const ArquivoDeControle &) = delete;

    // The first `maximo` bytes of the file there; nullopt when there is none
    // or what is there is not a plain file of its own, which is then removed.
    // A folder in its place is the error Gravar() would raise.
    std::optional<QByteArray> Ler(qsizetype maximo);
    // Makes `texto` the file's whole content, opening it on the first call
    // (a link or a file with other names in its place is removed first).
    // ErroPlataforma "Não foi possível criar o arquivo <caminho>: <motivo>"
    // when it cannot be opened; false when a later write does not take.
    bool Gravar(const QByteArray &texto);
    // Closes it and removes it; true when none of that name is left.
    bool Apagar();

private:
    void Fechar();

    const QString m_caminho;
    int m_descritor = -1;
};
