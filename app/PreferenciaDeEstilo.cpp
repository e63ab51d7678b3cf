/*
 * Reads and writes one key of an ini file whose path is fixed at construction from the
 * executable's folder; nothing is cached, so each Ler and Gravar goes to the file.
 */
#include "app/PreferenciaDeEstilo.h"

#include "platform/files/ArquivoIni.h"
#include "platform/files/Caminhos.h"

namespace {

const QString SecaoDasConfiguracoes = QStringLiteral("Configuracoes");
const QString ChaveDoEstilo = QStringLiteral("Estilo");

} // namespace

PreferenciaDeEstilo::PreferenciaDeEstilo(const QString &caminhoExecutavel)
    : m_caminho(PastaDoExecutavel(caminhoExecutavel) + QStringLiteral("Tavolune.ini"))
{}

QString PreferenciaDeEstilo::Ler() const
{
    return LerIni(m_caminho, SecaoDasConfiguracoes, ChaveDoEstilo);
}

void PreferenciaDeEstilo::Gravar(const QString &estilo) const
{
    GravarIni(m_caminho, SecaoDasConfiguracoes, ChaveDoEstilo, estilo);
}
