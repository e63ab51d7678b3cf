/*
 * Rebuilds the catalogue by sending one request per category and handing each good body to
 * ListaDeArquivos, then adding a summary line and reporting progress. The index given to the
 * callback is what ties a response to its category, so the addresses must stay in the table's
 * order. The callback holds references to this function's locals and parameters, so it may run
 * only while the function does.
 */
#include "catalogue/AtualizacaoDoCatalogo.h"

#include "platform/Dialogs.h"
#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"

#include <QUrl>

#include <cmath>

int ProgressoDaCategoria(qsizetype indice)
{
    // The index counts from 0, hence the + 1: with four categories, index 0 gives 25 and index 3
    // gives 100.
    return static_cast<int>(std::lround(double(indice + 1) / double(NumeroDeCategorias) * 100.0));
}

QString MensagemDeFalhaDaLista(const QString &idDaLista, int status)
{
    return QStringLiteral("Erro ao baixar ID ") % idDaLista % QStringLiteral(": ") % QString::number(status);
}

void AtualizarCatalogo(const Servicos &servicos, Catalogo &catalogo, const QString &prefixoDownload,
                       const std::function<void(int progresso)> &mostrarProgresso)
{
    const std::unique_ptr<ClienteHttp> cliente = servicos.clientes();
    catalogo.ListaArquivos = ListaDeArquivos();
    catalogo.ListaResumo = QStringList();
    const auto &tabela = TabelaDeCategorias();
    QList<QUrl> enderecos;
    for (const Categoria &categoria : tabela)
        enderecos.append(QUrl(prefixoDownload + categoria.idDaListaArquivo));
    // The four lists are asked for at once and added in the table's order.
    cliente->Get(enderecos, LimiteDaListaDeArquivos, [&](qsizetype i, RespostaHttp resposta) {
        const Categoria &categoria = tabela[size_t(i)];
        if (resposta.status != 200) {
            servicos.dialogs.Informar(MensagemDeFalhaDaLista(categoria.idDaListaArquivo, resposta.status));
            return;
        }
        // The body becomes the catalogue's storage; nothing else keeps it.
        const qsizetype linhas = catalogo.ListaArquivos.AcrescentarListaArquivo(int(i), std::move(resposta.corpo),
                                                                                CharsetDoCorpo(resposta.Cabecalho("content-type")));
        // Reached only once the lines are in: if reading the body throws, the category gets no
        // summary line either.
        catalogo.ListaResumo.append(LinhaDeResumo(categoria.nome, linhas));
        mostrarProgresso(ProgressoDaCategoria(i));
    });
}
