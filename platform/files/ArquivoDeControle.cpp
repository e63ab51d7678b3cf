#include "platform/files/ArquivoDeControle.h"

#include "platform/files/Arquivos.h"
#include "platform/files/CausaDaFalha.h"
#include "platform/files/GravacaoNoDisco.h"

#include <cerrno>

ArquivoDeControle::~ArquivoDeControle()
{
    Fechar();
}

std::optional<QByteArray> ArquivoDeControle::Ler(qsizetype maximo)
{
    Fechar();
    const int descritor = AbrirArquivoProprio(CaminhoDoSistema(m_caminho.toStdU16String()), Abertura::SoOQueExiste);
    if (descritor < 0) {
        if (errno == EISDIR)
            FalharAoCriarArquivo(EISDIR, m_caminho);
        if (errno == ELOOP || errno == EMLINK)
            ApagarArquivo(m_caminho);
        return std::nullopt;
    }
    const std::string lido = LerDoInicio(descritor, std::size_t(maximo));
    FecharArquivo(descritor);
    return QByteArray(lido.data(), qsizetype(lido.size()));
}

bool ArquivoDeControle::Gravar(const QByteArray &texto)
{
    if (m_descritor < 0) {
        m_descritor = AbrirArquivoProprio(CaminhoDoSistema(m_caminho.toStdU16String()), Abertura::CriandoNoLugar);
        if (m_descritor < 0)
            FalharAoCriarArquivo(errno, m_caminho);
    }
    // Same-sized contents overwrite each other whole; a shorter one drops the old tail.
    return RegravarDoInicio(m_descritor, texto.constData(), texto.size()) && AjustarTamanho(m_descritor, texto.size());
}

bool ArquivoDeControle::Apagar()
{
    Fechar(); // Windows removes no open file
    return ApagarArquivo(m_caminho);
}

void ArquivoDeControle::Fechar()
{
    if (m_descritor >= 0)
        FecharArquivo(m_descritor);
    m_descritor = -1;
}
