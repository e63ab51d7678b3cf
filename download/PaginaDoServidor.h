#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The most an HTML answer where the file was expected may hold: a page of
// the file host is far smaller, and a bigger one is no page of it.
inline constexpr qsizetype LimiteDaPaginaDoServidor = 4 * 1024 * 1024;

// What a page of the file host (an HTML answer where the file was expected) asks for.
struct PaginaDoServidor
{
    enum class Tipo {
        Confirmacao, // the "can't scan for viruses" page: one more request brings the file
        Recusa,      // quota, sign-in, not found, anything else: no file now
    };
    Tipo tipo = Tipo::Recusa;
    QByteArray metodo; // "GET" or "POST" (Confirmacao)
    QUrl endereco;     // the request to send (Confirmacao)
    QByteArray corpo;  // form body for a POST (Confirmacao)
    QString motivo;    // why the file host refused, for the user (Recusa)

    bool operator==(const PaginaDoServidor &) const = default;
};

// Decodes the HTML character references an attribute value may hold.
QString DecodificarEntidades(QStringView texto);

// Reads a file host page: the confirmation form of today, the 2023 form
// whose action carries everything, the older "uc-download-link", or a refusal.
PaginaDoServidor AnalisarPagina(const QString &html, const QUrl &enderecoDaPagina);

// For an answer that is not the file: the refusal's wording, empty when the
// page says nothing recognisable.
QString MotivoDaRecusa(const QString &html, const QUrl &enderecoDaPagina);
