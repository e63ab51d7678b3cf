#include "download/Continuacao.h"

#include "platform/net/ClienteHttp.h"

#include <algorithm>

namespace {

std::optional<qint64> Numero(QByteArrayView texto)
{
    // Digits only: no sign, no blank, no base prefix.
    if (texto.isEmpty() || !std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

bool EhPaginaEmVezDoArquivo(const RespostaHttp &resposta)
{
    const QByteArray tipo = resposta.Cabecalho("content-type").split(';').first().trimmed();
    return tipo.compare("text/html", Qt::CaseInsensitive) == 0
        && !resposta.Cabecalho("content-disposition").toLower().contains("attachment");
}

std::optional<FaixaDeConteudo> LerFaixa(QByteArrayView contentRange)
{
    const QByteArrayView valor = contentRange.trimmed();
    if (!valor.startsWith("bytes "))
        return std::nullopt;
    const qsizetype hifen = valor.indexOf('-');
    const qsizetype barra = valor.indexOf('/');
    // The prefix puts the first hyphen at 6 or later, and a missing slash (-1) fails here too, so
    // the slices below never get a negative length. In "bytes 100-199/500" the hyphen is at 9 and
    // the slash at 13, giving 100, 199 and 500.
    if (hifen < 0 || barra < hifen)
        return std::nullopt;
    const auto inicio = Numero(valor.sliced(6, hifen - 6));
    const auto fim = Numero(valor.sliced(hifen + 1, barra - hifen - 1));
    const QByteArrayView textoDoTotal = valor.sliced(barra + 1);
    const auto total = textoDoTotal == "*" ? std::optional<qint64>(-1) : Numero(textoDoTotal);
    if (!inicio || !fim || !total || *fim < *inicio)
        return std::nullopt;
    return FaixaDeConteudo{*inicio, *fim, *total};
}

Validador ValidadorDaResposta(const RespostaHttp &resposta)
{
    const QByteArray etag = resposta.Cabecalho("etag");
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return {Validador::Tipo::Etag, etag};
    const QByteArray data = resposta.Cabecalho("last-modified");
    if (!data.isEmpty())
        return {Validador::Tipo::Data, data};
    // A weak tag beside a date has already returned Data, so SoFraco means a weak tag and no date.
    return {etag.isEmpty() ? Validador::Tipo::Nenhum : Validador::Tipo::SoFraco, {}};
}

AvaliacaoDaContinuacao AvaliarContinuacao(const PedidoDeContinuacao &pedido, const RespostaHttp &resposta)
{
    using Veredito = AvaliacaoDaContinuacao::Veredito;
    if (resposta.status == 200 && !EhPaginaEmVezDoArquivo(resposta))
        return {Veredito::Recomeca, -1, resposta.tamanho};
    if (resposta.status == 416)
        return {Veredito::ForaDoArquivo};
    const std::optional<FaixaDeConteudo> faixa = LerFaixa(resposta.Cabecalho("content-range"));
    const bool mesmoArquivo = pedido.validador.tipo == Validador::Tipo::Etag ? resposta.Cabecalho("etag") == pedido.validador.valor
        : pedido.validador.tipo == Validador::Tipo::Data                     ? resposta.Cabecalho("last-modified") == pedido.validador.valor
                                                                             : true;
    // An unknown total cannot be continued: nothing would tell when the file is whole.
    if (resposta.status != 206 || !faixa || faixa->inicio != pedido.inicio || !mesmoArquivo || (pedido.total < 0 && faixa->total < 0))
        return {};
    const qint64 vao = faixa->fim - faixa->inicio + 1;
    if ((pedido.total >= 0 && faixa->total != pedido.total) || (faixa->total >= 0 && faixa->fim >= faixa->total)
        || (resposta.tamanho >= 0 && resposta.tamanho != vao))
        return {Veredito::Invalida};
    return {Veredito::Aceita, faixa->fim, faixa->total};
}
