#include "download/Download.h"

#include "catalogue/CaixaAZ.h"
#include "catalogue/Catalogo.h"

#include <algorithm>
#include <cmath>

namespace {

bool NomeReservadoDoWindows(QStringView nome)
{
    // The device name counts with any extension ("NUL.txt" is NUL too), and
    // Windows drops blanks before the extension.
    QStringView base = nome.first(nome.contains(u'.') ? nome.indexOf(u'.') : nome.size());
    while (!base.isEmpty() && base.back() == u' ')
        base.chop(1);
    for (const char16_t *reservado : {u"CON", u"PRN", u"AUX", u"NUL"}) {
        if (IguaisSemCaixaAZ(base, QStringView(reservado)))
            return true;
    }
    if (IguaisSemCaixaAZ(base, u"CONIN$") || IguaisSemCaixaAZ(base, u"CONOUT$"))
        return true;
    if (base.size() != 4)
        return false;
    const QStringView prefixo = base.first(3);
    // Windows takes the superscript digits for digits in these names too.
    const bool digito = (base[3] >= u'1' && base[3] <= u'9') || QStringView(u"\u00B9\u00B2\u00B3").contains(base[3]);
    return (IguaisSemCaixaAZ(prefixo, u"COM") || IguaisSemCaixaAZ(prefixo, u"LPT")) && digito;
}

// The length of a name or path as the file system counts it.
qsizetype Comprimento(QStringView texto, SistemaDeArquivos sistema)
{
    return sistema == SistemaDeArquivos::Windows ? texto.size() : texto.toUtf8().size();
}

} // namespace

std::optional<qsizetype> EncontrarLinhaDaSelecao(const ListaDeArquivos &catalogo, QStringView selecao)
{
    return catalogo.PrimeiraComChave(selecao);
}

PartesDaSelecao DividirSelecao(QStringView selecao)
{
    const qsizetype hifen = selecao.indexOf(u'-');
    if (hifen < 0)
        return {QStringLiteral("Desconhecido"), selecao.toString()};
    return {selecao.first(hifen).toString(), selecao.sliced(hifen + 1).toString()};
}

bool NomeDeArquivoAceito(QStringView nome)
{
    if (nome.isEmpty() || nome == u"." || nome == u"..")
        return false;
    // The catalogue is shared with Windows users: what Windows refuses in a
    // name is refused everywhere.
    for (QChar c : nome) {
        if (c.unicode() < 0x20 || QStringView(u"\\/:<>\"|?*").contains(c))
            return false;
    }
    if (nome.back() == u' ' || nome.back() == u'.')
        return false;
    return !NomeReservadoDoWindows(nome);
}

bool CabeNoSistema(QStringView nome, QStringView caminho, SistemaDeArquivos sistema)
{
    // The longest name the download writes is the name with its suffix.
    constexpr qsizetype LimiteDoNome = 255;
    // Windows: 32767 units in the "\\?\UNC\" form, less that prefix and the
    // final NUL; Linux: PATH_MAX with its NUL.
    const qsizetype limiteDoCaminho = sistema == SistemaDeArquivos::Windows ? 32767 - 8 - 1 : 4096 - 1;
    return Comprimento(nome, sistema) + SufixoMaisLongo <= LimiteDoNome
        && Comprimento(caminho, sistema) + SufixoMaisLongo <= limiteDoCaminho;
}

QString MensagemDeNomeRecusado(const QString &nome)
{
    return QStringLiteral("\u26A0 O arquivo \"%1\" não pode ser salvo: o nome contém caracteres ou forma "
                          "que não são permitidos em nomes de arquivo.")
        .arg(nome);
}

QString MensagemDeNomeLongoDemais(const QString &nome)
{
    return QStringLiteral("\u26A0 O arquivo \"%1\" não pode ser salvo: o nome, com o caminho da pasta, é longo demais "
                          "para o sistema de arquivos.")
        .arg(nome);
}

PlanoDeDownload PlanejarDownload(const ListaDeArquivos &catalogo, qsizetype entrada, const QString &prefixoDownload,
                                 const QString &pastaDoExecutavel)
{
    PlanoDeDownload plano;
    // An entry past the catalogue is one that is no longer there.
    const QString selecao = entrada < catalogo.size() ? catalogo.Chave(entrada) : QString();
    const auto linha = EncontrarLinhaDaSelecao(catalogo, selecao);
    if (!linha) {
        plano.recusa = QStringLiteral("Arquivo não encontrado na lista de IDs.");
        return plano;
    }
    const PartesDaSelecao partes = DividirSelecao(selecao);
    const QString destino = CaminhoDeDestino(pastaDoExecutavel, partes);
    if (!NomeDeArquivoAceito(partes.nomeDoArquivo) || !NomeDeArquivoAceito(partes.pastaDaCategoria)) {
        plano.recusa = MensagemDeNomeRecusado(partes.nomeDoArquivo);
        return plano;
    }
    if (!CabeNoSistema(partes.nomeDoArquivo, destino, SistemaDeArquivosDesteComputador)) {
        plano.recusa = MensagemDeNomeLongoDemais(partes.nomeDoArquivo);
        return plano;
    }
    plano.endereco = QUrl(prefixoDownload + CodificarIdentificador(LerEntrada(catalogo[*linha])->identificador));
    plano.pastaDaCategoria = pastaDoExecutavel + partes.pastaDaCategoria;
    plano.destino = destino;
    return plano;
}

QString CaminhoDeDestino(const QString &pastaDoExecutavel, const PartesDaSelecao &partes)
{
    QString pasta = pastaDoExecutavel + partes.pastaDaCategoria;
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta + partes.nomeDoArquivo;
}

QString CodificarIdentificador(QStringView identificador)
{
    return QString::fromLatin1(identificador.toUtf8().toPercentEncoding());
}

int PosicaoDoProgresso(qint64 esperado, qint64 lidos)
{
    if (esperado <= 0)
        return 0;
    // Clamped before the cast: a wrong length must not reach the bar as a
    // huge or negative number. nearbyint rounds in the current mode, which
    // is to nearest, ties to even.
    return static_cast<int>(std::clamp(std::nearbyint(double(lidos) / double(esperado) * 100.0), 0.0, 100.0));
}

QString PerguntaDeSubstituicao(const QString &caminho)
{
    return QStringLiteral("\u26A0 O arquivo já existe:\r\n") % caminho
        % QStringLiteral("\r\n\r\nDeseja substituir o arquivo existente?\r\n"
                         "(Use esta opção se o arquivo estiver corrompido ou incompleto)");
}
