#include "app/PreferenciaDeEstilo.h"

#include "platform/Configuracao.h"
#include "platform/files/ArquivoIni.h"

namespace {

const QString SecaoDasConfiguracoes = QStringLiteral("Configuracoes");
const QString ChaveDoEstilo = QStringLiteral("Estilo");

} // namespace

PreferenciaDeEstilo::PreferenciaDeEstilo(const Executavel &executavel) : m_caminho(executavel.pasta + QStringLiteral("Tavolune.ini")) {}

QString PreferenciaDeEstilo::Ler() const
{
    return LerIni(m_caminho, SecaoDasConfiguracoes, ChaveDoEstilo);
}

void PreferenciaDeEstilo::Gravar(const QString &estilo) const
{
    GravarIni(m_caminho, SecaoDasConfiguracoes, ChaveDoEstilo, estilo);
}
