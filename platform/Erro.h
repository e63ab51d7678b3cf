#pragma once

#include <QString>

#include <exception>

// An error raised by the platform or by the program's own checks; its text is
// what the user sees in the default error box.
class ErroPlataforma : public std::exception
{
public:
    explicit ErroPlataforma(QString mensagem) : m_mensagem(std::move(mensagem)), m_utf8(m_mensagem.toUtf8()) {}
    const QString &Mensagem() const noexcept { return m_mensagem; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QByteArray m_utf8;
};
