#include "Catalogo.h"

#include "CaixaAZ.h"
#include "ClienteHttp.h"
#include "Codificacao.h"

#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

template<typename Unidade>
bool TerminaEmPontoTxt(const Unidade *ultimasQuatro)
{
    constexpr char txt[] = ".txt";
    for (int i = 0; i < 4; ++i) {
        if (MinusculaAZ(ultimasQuatro[i]) != Unidade(txt[i]))
            return false;
    }
    return true;
}

// Checked in stretches of about this size, each ending just after a line
// break (no UTF-8 sequence spans one), so that no decoded copy of the whole
// body is ever held.
constexpr qsizetype TrechoVerificado = 64 * 1024;

// UTF-8 that is known to be well formed, as text; a U+FEFF at its start is
// a character of the line, not a mark to skip (QString::fromUtf8 would drop it).
QString Texto(QByteArrayView utf8)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decodificador.decode(utf8);
}

QByteArray PrefixoDobrado(int categoria)
{
    if (categoria < 0)
        return {};
    QByteArray prefixo = TabelaDeCategorias()[size_t(categoria)].nome.toUtf8() + '-';
    for (char &c : prefixo)
        c = DobrarParaPesquisa(c);
    return prefixo;
}

ListaDeArquivos::Bloco NovoBloco(int categoria, qsizetype primeira)
{
    ListaDeArquivos::Bloco bloco;
    bloco.categoria = categoria;
    bloco.primeira = primeira;
    bloco.prefixoDobrado = PrefixoDobrado(categoria);
    return bloco;
}

// Records the line that now stands at `inicio` of the block's text, folding
// its key there.
void RegistrarLinha(ListaDeArquivos::Bloco &bloco, qsizetype inicio, qsizetype tamanho)
{
    char *linha = bloco.texto.data() + inicio;
    const auto *separador = static_cast<const char *>(std::memchr(linha, ';', size_t(tamanho)));
    const qsizetype tamanhoDaChave = separador ? separador - linha : 0;
    const bool listavel = separador && !TemExtensaoTxt(QByteArrayView(linha, tamanhoDaChave));
    bloco.capitais.resize(size_t((inicio + tamanho + 7) / 8));
    for (qsizetype i = 0; i < tamanhoDaChave; ++i) {
        const char dobrado = MinusculaAZ(linha[i]);
        if (dobrado != linha[i]) {
            linha[i] = dobrado;
            bloco.capitais[size_t((inicio + i) / 8)] |= quint8(1u << ((inicio + i) % 8));
        }
    }
    bloco.inicio.push_back(quint32(inicio) | (listavel ? ListaDeArquivos::Bloco::BitListavel : 0));
}

void Fechar(ListaDeArquivos::Bloco &bloco)
{
    bloco.inicio.push_back(quint32(bloco.texto.size()));
}

} // namespace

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

bool TemExtensaoTxt(QStringView chave)
{
    // "txt" holds no ".", "\" or ":", so the extension is ".txt" exactly when
    // the key ends in it.
    return chave.size() >= 4 && TerminaEmPontoTxt(chave.utf16() + chave.size() - 4);
}

bool TemExtensaoTxt(QByteArrayView chaveUtf8)
{
    return chaveUtf8.size() >= 4 && TerminaEmPontoTxt(chaveUtf8.data() + chaveUtf8.size() - 4);
}

ListaDeArquivos::ListaDeArquivos(std::initializer_list<QString> entradas) : ListaDeArquivos(QStringList(entradas)) {}

ListaDeArquivos::ListaDeArquivos(const QStringList &entradas)
{
    for (const QString &entrada : entradas) {
        int categoria = -1;
        QStringView linha = entrada;
        const qsizetype hifen = entrada.indexOf(u'-');
        for (size_t c = 0; hifen >= 0 && c < NumeroDeCategorias; ++c) {
            if (QStringView(entrada).first(hifen) == TabelaDeCategorias()[c].nome) {
                categoria = int(c);
                linha = QStringView(entrada).sliced(hifen + 1);
            }
        }
        if (m_blocos.empty() || m_blocos.back().categoria != categoria) {
            if (!m_blocos.empty())
                Fechar(m_blocos.back());
            m_blocos.push_back(NovoBloco(categoria, m_contagem));
        }
        Bloco &bloco = m_blocos.back();
        const qsizetype inicio = bloco.texto.size();
        bloco.texto += linha.toUtf8();
        RegistrarLinha(bloco, inicio, bloco.texto.size() - inicio);
        ++m_contagem;
    }
    if (!m_blocos.empty())
        Fechar(m_blocos.back());
}

QByteArray ListaDeArquivos::Bloco::Linha(qsizetype e) const
{
    QByteArray linha = LinhaDobrada(e).toByteArray();
    const qsizetype inicio = InicioDaLinha(e);
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (capitais[size_t((inicio + i) / 8)] & (1u << ((inicio + i) % 8)))
            linha[i] = char(linha[i] ^ 0x20);
    }
    return linha;
}

QByteArrayView ListaDeArquivos::Bloco::ChaveDobrada(qsizetype e) const
{
    const QByteArrayView linha = LinhaDobrada(e);
    const auto *separador = static_cast<const char *>(std::memchr(linha.data(), ';', size_t(linha.size())));
    return separador ? linha.first(separador - linha.data()) : QByteArrayView();
}

const ListaDeArquivos::Bloco &ListaDeArquivos::BlocoDe(qsizetype indice) const
{
    const auto depois =
        std::upper_bound(m_blocos.begin(), m_blocos.end(), indice, [](qsizetype i, const Bloco &bloco) { return i < bloco.primeira; });
    return *std::prev(depois);
}

QString ListaDeArquivos::at(qsizetype indice) const
{
    const Bloco &bloco = BlocoDe(indice);
    const QString linha = Texto(bloco.Linha(indice - bloco.primeira));
    if (bloco.categoria < 0)
        return linha;
    return TabelaDeCategorias()[size_t(bloco.categoria)].nome % u'-' % linha;
}

QString ListaDeArquivos::Chave(qsizetype indice) const
{
    const Bloco &bloco = BlocoDe(indice);
    const QByteArray linha = bloco.Linha(indice - bloco.primeira);
    const qsizetype separador = linha.indexOf(';');
    if (separador < 0)
        return {};
    const QString chave = Texto(linha.first(separador));
    if (bloco.categoria < 0)
        return chave;
    return TabelaDeCategorias()[size_t(bloco.categoria)].nome % u'-' % chave;
}

std::optional<qsizetype> ListaDeArquivos::PrimeiraComChave(QStringView chave) const
{
    const QByteArray procurada = chave.toUtf8();
    for (const Bloco &bloco : m_blocos) {
        QByteArrayView resto = procurada;
        if (bloco.categoria >= 0) {
            const QByteArray prefixo = TabelaDeCategorias()[size_t(bloco.categoria)].nome.toUtf8() + '-';
            if (resto.size() < prefixo.size() || !IguaisSemCaixaAZ(resto.first(prefixo.size()), prefixo))
                continue;
            resto = resto.sliced(prefixo.size());
        }
        for (qsizetype e = 0; e < bloco.Contagem(); ++e) {
            // Folded already: equal to the folded selection means equal but for A-Z.
            const QByteArrayView linha = bloco.LinhaDobrada(e);
            if (linha.size() <= resto.size() || linha[resto.size()] != ';' || !IguaisSemCaixaAZ(linha.first(resto.size()), resto))
                continue;
            // The key ends at the first ";": none may come before.
            if (!std::memchr(linha.data(), ';', size_t(resto.size())))
                return bloco.primeira + e;
        }
    }
    return std::nullopt;
}

qsizetype ListaDeArquivos::AcrescentarListaArquivo(int categoria, QByteArray corpo, const QByteArray &contentType)
{
    const QByteArray charset = CharsetDoCorpo(contentType);
    const bool utf8 = charset == "UTF-8";
    // Other charsets are rare in list files: decoded whole, then kept as UTF-8.
    if (!utf8)
        corpo = DecodificarCharset(charset, std::exchange(corpo, {})).toUtf8();

    Bloco bloco = NovoBloco(categoria, m_contagem);
    const qsizetype tamanho = corpo.size();
    bloco.capitais.reserve(size_t(tamanho / 8 + 1));
    bloco.texto = std::move(corpo); // the body becomes the block's text, its lines moved down over their breaks
    char *dados = bloco.texto.data();
    qsizetype leitura = utf8 && bloco.texto.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype escrita = 0;
    qsizetype verificadoAte = 0;
    qsizetype proximoLf = -1;
    qsizetype proximoCr = -1;
    const auto proxima = [&](char quebra, qsizetype &posicao) {
        if (posicao < leitura) {
            const void *achada = std::memchr(dados + leitura, quebra, size_t(tamanho - leitura));
            posicao = achada ? static_cast<const char *>(achada) - dados : tamanho;
        }
        return posicao;
    };
    while (leitura < tamanho) {
        if (utf8 && leitura >= verificadoAte) {
            verificadoAte = std::min(leitura + TrechoVerificado, tamanho);
            while (verificadoAte < tamanho && dados[verificadoAte] != '\n' && dados[verificadoAte] != '\r')
                ++verificadoAte;
            verificadoAte = std::min(verificadoAte + 1, tamanho);
            DecodificarCharset(charset, QByteArrayView(dados + leitura, verificadoAte - leitura));
        }
        const qsizetype fim = std::min(proxima('\n', proximoLf), proxima('\r', proximoCr));
        const qsizetype tamanhoDaLinha = fim - leitura;
        if (escrita != leitura)
            std::memmove(dados + escrita, dados + leitura, size_t(tamanhoDaLinha));
        RegistrarLinha(bloco, escrita, tamanhoDaLinha);
        escrita += tamanhoDaLinha;
        leitura = fim;
        if (leitura < tamanho && dados[leitura] == '\r')
            ++leitura;
        if (leitura < tamanho && dados[leitura] == '\n')
            ++leitura;
    }
    bloco.texto.truncate(escrita);
    bloco.texto.squeeze();
    Fechar(bloco);
    bloco.inicio.shrink_to_fit();
    const qsizetype linhas = bloco.Contagem();
    m_contagem += linhas;
    m_blocos.push_back(std::move(bloco));
    return linhas;
}

bool operator==(const ListaDeArquivos &a, const ListaDeArquivos &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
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
    catalogo.ListaArquivos = ListaDeArquivos();
    catalogo.ListaResumo = QStringList();
    const auto &tabela = TabelaDeCategorias();
    for (std::size_t i = 0; i < tabela.size(); ++i) {
        RespostaHttp resposta = cliente.Get(QUrl(prefixoDownload + tabela[i].idDaListaArquivo), LimiteDaListaDeArquivos);
        if (resposta.status != 200) {
            aoFalhar(MensagemDeFalhaDaLista(tabela[i].idDaListaArquivo, resposta.status));
            continue;
        }
        // The body becomes the catalogue's storage; nothing else keeps it.
        const qsizetype linhas =
            catalogo.ListaArquivos.AcrescentarListaArquivo(int(i), std::move(resposta.corpo), resposta.Cabecalho("content-type"));
        catalogo.ListaResumo.append(LinhaDeResumo(tabela[i].nome, linhas));
        aoProgredir(ProgressoDaCategoria(i));
    }
}
