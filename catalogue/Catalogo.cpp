#include "Catalogo.h"

#include "ClienteHttp.h"

#include <QUrl>

#include <cmath>

const std::array<Categoria, NumeroDeCategorias> &TabelaDeCategorias()
{
    static const std::array<Categoria, NumeroDeCategorias> tabela{{
        {QStringLiteral("Bios"), QStringLiteral("1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr")},
        {QStringLiteral("BoardViews"), QStringLiteral("1GeVHzPt7b5E5moMow7JM7dD3rTYuTnvT")},
        {QStringLiteral("Esquemas"), QStringLiteral("1sevFzcUcr7mwNoN4EKL83e4VfN85kj9v")},
        {QStringLiteral("Compactados"), QStringLiteral("1p7jCToryWeiB3GRF93c2aTRMHLr0mEm9")},
    }};
    return tabela;
}

QList<QStringView> CortarLinhas(QStringView texto)
{
    QList<QStringView> linhas;
    const char16_t *inicio = texto.utf16();
    const qsizetype tamanho = texto.size();
    qsizetype posicao = 0;
    while (posicao < tamanho) {
        qsizetype fim = posicao;
        while (fim < tamanho && inicio[fim] != u'\r' && inicio[fim] != u'\n')
            ++fim;
        linhas.append(texto.sliced(posicao, fim - posicao));
        posicao = fim;
        if (posicao < tamanho && inicio[posicao] == u'\r')
            ++posicao;
        if (posicao < tamanho && inicio[posicao] == u'\n')
            ++posicao;
    }
    return linhas;
}

void ListaDeLinhas::DefinirTexto(QString texto)
{
    m_linhas.clear();
    m_texto = std::move(texto);
    m_linhas = CortarLinhas(m_texto);
}

void FormarEntradas(const QString &categoria, const ListaDeLinhas &linhas, QStringList &catalogo, QStringList &resumo)
{
    catalogo.reserve(catalogo.size() + linhas.Contagem());
    for (qsizetype i = 0; i < linhas.Contagem(); ++i)
        catalogo.append(categoria % u'-' % linhas.Linha(i));
    resumo.append(LinhaDeResumo(categoria, linhas.Contagem()));
}

QString LinhaDeResumo(const QString &categoria, qsizetype linhas)
{
    return categoria % QStringLiteral(": ") % QString::number(linhas) % QStringLiteral(" Arquivos.");
}

QString RelatorioDeResumo(const QStringList &resumo, qsizetype entradas)
{
    QString relatorio;
    for (const QString &linha : resumo)
        relatorio += linha % QStringLiteral("\r\n");
    return relatorio % QStringLiteral("\r\nTotal de ") % QString::number(entradas) % QStringLiteral(" Arquivos");
}

std::optional<PartesDaEntrada> LerEntrada(QStringView entrada)
{
    const qsizetype separador = entrada.indexOf(u';');
    if (separador < 0)
        return std::nullopt;
    return PartesDaEntrada{entrada.first(separador), entrada.sliced(separador + 1)};
}

int ProgressoDaCategoria(qsizetype indice)
{
    return static_cast<int>(std::lround(double(indice + 1) / double(NumeroDeCategorias) * 100.0));
}

QString MensagemDeFalhaDaLista(const QString &idDaLista, int status)
{
    return QStringLiteral("Erro ao baixar ID ") % idDaLista % QStringLiteral(": ") % QString::number(status);
}

void AtualizarCatalogo(Catalogo &catalogo, ClienteHttp &cliente, const QString &prefixoDownload,
                       const std::function<void(int progresso)> &aoProgredir, const std::function<void(const QString &mensagem)> &aoFalhar)
{
    ListaDeLinhas ListaTemporaria;
    catalogo.ListaArquivos = QStringList();
    catalogo.ListaResumo = QStringList();
    const auto &tabela = TabelaDeCategorias();
    for (std::size_t i = 0; i < tabela.size(); ++i) {
        RespostaHttp resposta = cliente.Get(QUrl(prefixoDownload + tabela[i].idDaListaArquivo), LimiteDaListaDeArquivos);
        if (resposta.status != 200) {
            aoFalhar(MensagemDeFalhaDaLista(tabela[i].idDaListaArquivo, resposta.status));
            continue;
        }
        ListaTemporaria.DefinirTexto(CorpoComoTexto(resposta.corpo, resposta.Cabecalho("content-type")));
        resposta.corpo.clear(); // the text is all we keep of the body
        FormarEntradas(tabela[i].nome, ListaTemporaria, catalogo.ListaArquivos, catalogo.ListaResumo);
        aoProgredir(ProgressoDaCategoria(i));
    }
}
