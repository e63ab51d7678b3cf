#pragma once

#include "platform/Configuracao.h"
#include "tests/support/HostHttps.h"

// A configuration that points every address at the local host and puts the
// "executable" in `pasta`, so downloads land there.
inline Configuracao ConfiguracaoDeTeste(const HostHttps &host, const QString &pasta, int tempoLimiteMs = 10000)
{
    Configuracao c;
    c.prefixoDownload = host.Url(QStringLiteral("/uc?export=download&id="));
    c.servidor = host.Url(QStringLiteral("/tavolune/"));
    c.arquivoCa = HostHttps::ArquivoCa();
    c.tempoLimiteMs = tempoLimiteMs;
    c.executavel = Executavel(pasta + QStringLiteral("/Tavolune"));
    return c;
}
