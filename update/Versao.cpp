/*
 * Turns raw version data into the decision the start-up check acts on. DecidirVersao has
 * LerVersaoDoServidor sort the server's body into one of four outcomes, then compares the text
 * found with the running version, which ObterVersaoAtual builds from the file's numbers. No state
 * is kept between calls, so the same version and body give the same decision.
 */
#include "update/Versao.h"

#include "platform/os/VersaoArquivo.h"

#include <rapidjson/document.h>

QString TextoDaVersao(std::uint32_t maisSignificativa, std::uint32_t menosSignificativa)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(maisSignificativa >> 16)
        .arg(maisSignificativa & 0xFFFF)
        .arg(menosSignificativa >> 16)
        .arg(menosSignificativa & 0xFFFF);
}

QString ObterVersaoAtual(const QString &caminhoExecutavel)
{
    const VersaoDoArquivo versao = LerVersaoDoArquivo(caminhoExecutavel);
    switch (versao.estado) {
    case VersaoDoArquivo::Estado::SemInformacao: return QStringLiteral("Versão desconhecida");
    case VersaoDoArquivo::Estado::Ilegivel: return {};
    case VersaoDoArquivo::Estado::Lida: break;
    }
    return TextoDaVersao(versao.maisSignificativa, versao.menosSignificativa);
}

VersaoDoServidor LerVersaoDoServidor(const QString &corpo)
{
    using namespace rapidjson;
    const QByteArray utf8 = corpo.toUtf8();
    Document documento;
    // Numbers stay as written ("2.40" is not 2.4); iterative parsing keeps a
    // deeply nested body from exhausting the stack.
    documento.Parse<kParseNumbersAsStringsFlag | kParseIterativeFlag>(utf8.constData(), size_t(utf8.size()));
    // An empty or malformed body ends here as the default SemValor, which DecidirVersao turns into
    // silence rather than an error.
    if (documento.HasParseError())
        return {};
    if (!documento.IsObject())
        return {VersaoDoServidor::Tipo::NaoObjeto, QStringLiteral("a resposta do servidor não é um objeto JSON")};
    // Both iterators const: rapidjson's mixed const/non-const comparison is
    // ambiguous under C++20's reversed operators.
    const Document &lido = documento;
    const auto membro = lido.FindMember("versao"); // the first of repeated names
    if (membro == lido.MemberEnd())
        return {VersaoDoServidor::Tipo::SemMembro,
                QStringLiteral("a resposta do servidor não informa a versão (falta o campo \"versao\")")};
    const Value &valor = membro->value;
    // Numbers are held as strings because of the parse flag, so 2.40 takes the first branch. An
    // array or object matches no branch and leaves the text empty, still under Texto.
    QString texto;
    if (valor.IsString())
        texto = QString::fromUtf8(valor.GetString(), qsizetype(valor.GetStringLength()));
    else if (valor.IsBool())
        texto = valor.GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (valor.IsNull())
        texto = QStringLiteral("null");
    return {VersaoDoServidor::Tipo::Texto, texto};
}

QString AvisoDeAtualizacao(const QString &versaoAtual, const QString &versaoDisponivel)
{
    return QStringLiteral("\u26A0 Atualização disponível!\r\nVersão atual: ") % versaoAtual % QStringLiteral("\r\nVersão disponível: ")
        % versaoDisponivel % QStringLiteral("\r\nClique em Ajuda e Atualizar Versão.");
}

DecisaoDaVersao FalhaDaVerificacao(const QString &mensagem)
{
    return {DecisaoDaVersao::Tipo::Erro, QStringLiteral("\u26A0 Erro ao verificar versão: ") + mensagem};
}

DecisaoDaVersao DecidirVersao(const QString &versaoAtual, const QString &corpo)
{
    const VersaoDoServidor servidor = LerVersaoDoServidor(corpo);
    switch (servidor.tipo) {
    case VersaoDoServidor::Tipo::SemValor: return {};
    case VersaoDoServidor::Tipo::NaoObjeto:
    case VersaoDoServidor::Tipo::SemMembro: return FalhaDaVerificacao(servidor.texto);
    case VersaoDoServidor::Tipo::Texto: break;
    }
    if (servidor.texto == versaoAtual)
        return {};
    return {DecisaoDaVersao::Tipo::Aviso, AvisoDeAtualizacao(versaoAtual, servidor.texto)};
}

QUrl EnderecoDaVersao(const QString &servidor)
{
    // Joined as plain text: without the final "/" the file name would fuse with whatever ends the
    // address.
    return QUrl(servidor + QStringLiteral("versao.json"));
}
