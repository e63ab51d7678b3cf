// The least a Qt program with a window and one HTTPS request does: the same
// request for versao.json, through the same client, to the same host, then a
// window shown. The start-up benchmark's baseline.
#include "platform/net/ClienteHttp.h"
#include "platform/os/Relogio.h"

#include <QApplication>
#include <QLabel>
#include <QUrl>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    if (argc != 3)
        return 2;
    const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
    ClienteHttp cliente(*relogio, QString::fromLocal8Bit(argv[2]));
    if (cliente.Get(QUrl(QString::fromLocal8Bit(argv[1])), 64 * 1024).status != 200)
        return 1;
    QLabel janela(QStringLiteral("Olá, mundo"));
    janela.resize(640, 480);
    janela.show();
    return aplicacao.exec();
}
