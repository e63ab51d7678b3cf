#include "Transferencia.h"

#include "ClienteHttp.h"
#include "Configuracao.h"
#include "Erro.h"
#include "GravacaoSegura.h"
#include "PaginaDoServidor.h"

namespace {

// Enough of an error answer's body to tell why.
constexpr qsizetype LimiteDoCorpoDeErro = 64 * 1024;

bool EhPaginaEmVezDoArquivo(const RespostaHttp &cabecalho)
{
    const QByteArray tipo = cabecalho.Cabecalho("content-type").split(';').first().trimmed();
    return tipo.compare("text/html", Qt::CaseInsensitive) == 0
        && !cabecalho.Cabecalho("content-disposition").toLower().contains("attachment");
}

} // namespace

ResultadoDoDownload BaixarArquivo(ClienteHttp &cliente, const QUrl &endereco, const QString &destino,
                                  const std::function<void(qint64, qint64)> &aoProgredir)
{
    GravacaoSegura arquivo(destino);
    arquivo.Abrir();

    enum class Modo { Arquivo, Pagina, Erro } modo = Modo::Erro;
    QByteArray retido; // a page or an error body, never the file
    RespostaHttp cabecalho;
    ReceptorDoCorpo receptor;
    receptor.aoComecar = [&](const RespostaHttp &c) {
        cabecalho = c;
        retido.clear();
        modo = c.status != 200 ? Modo::Erro : EhPaginaEmVezDoArquivo(c) ? Modo::Pagina : Modo::Arquivo;
    };
    receptor.aoReceber = [&](QByteArrayView bloco) {
        switch (modo) {
        case Modo::Arquivo: arquivo.Escrever(bloco); break;
        case Modo::Pagina:
            // Confirmation and error pages are a few kilobytes; a larger "page" is not one.
            if (retido.size() + bloco.size() > LimiteDaPaginaDoServidor)
                throw ErroPlataforma(QStringLiteral("O servidor de arquivos enviou uma página em vez do arquivo; nada foi salvo"));
            retido.append(bloco);
            break;
        case Modo::Erro:
            if (retido.size() < LimiteDoCorpoDeErro)
                retido.append(bloco.first(std::min(bloco.size(), LimiteDoCorpoDeErro - retido.size())));
            break;
        }
    };
    receptor.aoProgredir = [&](qint64 esperado, qint64 lidos) {
        if (modo == Modo::Arquivo)
            aoProgredir(esperado, lidos);
    };

    cliente.Get(endereco, receptor);
    for (bool confirmado = false; modo == Modo::Pagina; confirmado = true) {
        const QString html = QString::fromUtf8(retido);
        const PaginaDoServidor pagina = AnalisarPagina(html, cabecalho.endereco);
        if (pagina.tipo == PaginaDoServidor::Tipo::Recusa)
            return {ResultadoDoDownload::Tipo::Recusado, cabecalho.status, pagina.motivo};
        if (confirmado)
            return {ResultadoDoDownload::Tipo::Recusado, cabecalho.status,
                    QStringLiteral("o servidor pediu uma nova confirmação depois da primeira.")};
        if (pagina.metodo == "POST")
            cliente.Post(pagina.endereco, pagina.corpo, receptor);
        else
            cliente.Get(pagina.endereco, receptor);
    }
    if (modo == Modo::Erro)
        return {ResultadoDoDownload::Tipo::ErroHttp, cabecalho.status, MotivoDaRecusa(QString::fromUtf8(retido), cabecalho.endereco)};
    arquivo.Concluir();
    return {ResultadoDoDownload::Tipo::Concluido, cabecalho.status, {}};
}

QString MensagemDoResultado(const ResultadoDoDownload &resultado)
{
    switch (resultado.tipo) {
    case ResultadoDoDownload::Tipo::Concluido: break;
    case ResultadoDoDownload::Tipo::ErroHttp:
        if (resultado.motivo.isEmpty())
            return QStringLiteral("Erro HTTP: ") + QString::number(resultado.status);
        return QStringLiteral("Erro HTTP: ") % QString::number(resultado.status) % QStringLiteral("\r\n") % resultado.motivo;
    case ResultadoDoDownload::Tipo::Recusado:
        return QStringLiteral("\u26A0 O servidor de arquivos recusou o download agora; nada foi salvo.")
            % (resultado.motivo.isEmpty() ? QStringLiteral("\r\nEle respondeu com uma página em vez do arquivo.")
                                          : QStringLiteral("\r\nMotivo: ") % resultado.motivo);
    }
    return {};
}
