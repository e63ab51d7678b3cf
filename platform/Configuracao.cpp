#include "platform/Configuracao.h"

#include "platform/files/Caminhos.h"

#include <QProcessEnvironment>

Executavel::Executavel(const QString &caminho) : caminho(caminho), pasta(PastaDoExecutavel(caminho)), nome(NomeDoExecutavel(caminho)) {}

Configuracao CarregarConfiguracao()
{
    const QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    Configuracao c;
    c.prefixoDownload = ambiente.value(QStringLiteral("TAVOLUNE_DOWNLOAD_PREFIX"), QString::fromLatin1(PrefixoDownloadPadrao));
    c.servidor = ambiente.value(QStringLiteral("TAVOLUNE_SERVER"), QStringLiteral(TAVOLUNE_SERVER_URL));
    if (!c.servidor.endsWith(u'/'))
        c.servidor += u'/';
    c.arquivoCa = ambiente.value(QStringLiteral("TAVOLUNE_CA_FILE"));
    c.chavePublicaAtualizacao = ambiente.value(QStringLiteral("TAVOLUNE_UPDATE_PUBLIC_KEY"), QStringLiteral(TAVOLUNE_UPDATE_PUBLIC_KEY));
    c.executavel = Executavel(CaminhoDoExecutavel());
    return c;
}
