#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// Certificates made when a test starts: a CA the client is told to trust, a
// server certificate it signed for 127.0.0.1 and localhost, and three the
// client must refuse: a self-signed one, one of the CA that expired, one of
// the CA for another name.
struct Certificados
{
    QSslCertificate ca;
    QSslCertificate servidor;
    QSslKey chaveDoServidor;
    QSslCertificate autoAssinado;
    QSslKey chaveAutoAssinada;
    QSslCertificate vencido;
    QSslKey chaveVencida;
    QSslCertificate outroNome;
    QSslKey chaveOutroNome;
    QString arquivoCa; // the CA as PEM, for TAVOLUNE_CA_FILE

    // Made once per process, in a temporary folder removed at exit.
    static const Certificados &DoProcesso();
};
