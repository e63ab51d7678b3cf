#include "AutoAtualizacao.h"

#include "Arquivos.h"
#include "Caminhos.h"
#include "ClienteHttp.h"
#include "Dialogs.h"
#include "Erro.h"
#include "GravacaoSegura.h"
#include "PaginaDeCodigo.h"
#include "Processo.h"
#include "Versao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sodium.h>

#include <algorithm>

namespace {

constexpr qsizetype TamanhoDaAssinatura = crypto_sign_BYTES;
constexpr qsizetype TamanhoDaChave = crypto_sign_PUBLICKEYBYTES;

QByteArray Linhas(std::initializer_list<QByteArray> linhas, const char *fimDeLinha)
{
    QByteArray script;
    for (const QByteArray &linha : linhas)
        script += linha + fimDeLinha;
    return script;
}

QString Nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

ReceptorDoCorpo Receptor(std::function<void(QByteArrayView)> aoReceber)
{
    ReceptorDoCorpo receptor;
    receptor.aoComecar = [](const RespostaHttp &) {};
    receptor.aoReceber = std::move(aoReceber);
    receptor.aoProgredir = [](qint64, qint64) {};
    return receptor;
}

void ConferirArquivo(const QString &caminho, const QByteArray &assinatura, const QByteArray &chavePublica)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroPlataforma(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(Nativo(caminho), arquivo.errorString()));
    if (arquivo.size() == 0)
        throw ErroPlataforma(QStringLiteral("o arquivo baixado está vazio; ele foi apagado"));
    // Mapped, not copied: the executable is never held in memory.
    const uchar *dados = arquivo.map(0, arquivo.size());
    if (dados == nullptr)
        throw ErroPlataforma(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(Nativo(caminho), arquivo.errorString()));
    const bool confere = AssinaturaConfere(QByteArrayView(dados, arquivo.size()), assinatura, chavePublica);
    arquivo.unmap(const_cast<uchar *>(dados));
    if (!confere)
        throw ErroPlataforma(QStringLiteral("a assinatura não confere com o arquivo baixado, que foi apagado"));
}

} // namespace

QUrl EnderecoDoExecutavelNovo(const QString &servidor)
{
    return QUrl(servidor + QStringLiteral("down/Tavolune.exe"));
}

QUrl EnderecoDaAssinatura(const QString &servidor)
{
    return QUrl(servidor + QStringLiteral("down/Tavolune.exe.sig"));
}

QByteArray ScriptCmd(const QString &nomeDoExecutavel, unsigned pagina)
{
    QString nome = nomeDoExecutavel;
    nome.replace(u'%', QStringLiteral("%%")); // a script expands %…%, even between quotes
    const std::optional<std::string> codificado = CodificarNaPagina(nome.toStdU16String(), pagina);
    if (!codificado)
        throw ErroPlataforma(QStringLiteral("o nome do programa \"%1\" não pode ser escrito na página de código %2 "
                                            "do console; renomeie o arquivo e tente de novo")
                                 .arg(nomeDoExecutavel)
                                 .arg(pagina));
    const QByteArray entreAspas = '"' + QByteArray::fromStdString(*codificado) + '"';
    // taskkill by image name, not by process id: Windows keeps a running
    // executable locked, so every process still running this file, whoever
    // started it, must end before the del and the rename can work.
    return Linhas({"@echo off", "timeout /t 2 >nul", "taskkill /f /im " + entreAspas, "del " + entreAspas, "rename novo.upd " + entreAspas,
                   "start \"\" " + entreAspas, "del atualizar.cmd"},
                  "\r\n");
}

QString AspasDoShell(const QString &texto)
{
    QString citado = texto;
    citado.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + citado + u'\'';
}

QByteArray ScriptSh(const QString &nomeDoExecutavel, qint64 idDoProcesso)
{
    // "./" keeps a name that starts with "-" from reading as an option, and
    // the new program from being looked up in PATH.
    const QByteArray nome = QFile::encodeName(AspasDoShell(QStringLiteral("./") + nomeDoExecutavel));
    return Linhas({"#!/bin/sh", "sleep 2", "kill -9 " + QByteArray::number(idDoProcesso) + " 2>/dev/null", "rm -f " + nome,
                   "mv -f novo.upd " + nome + " && chmod +x " + nome, nome + " &", "rm -f atualizar.sh"},
                  "\n");
}

ScriptDeAtualizacao ScriptDesteSistema(const QString &pastaDoExecutavel, const QString &nomeDoExecutavel)
{
#ifdef _WIN32
    const QString caminho = pastaDoExecutavel + QStringLiteral("atualizar.cmd");
    return {caminho, ScriptCmd(nomeDoExecutavel, PaginaDeCodigoOem()), u'"' + Nativo(caminho) + u'"'};
#else
    const QString caminho = pastaDoExecutavel + QStringLiteral("atualizar.sh");
    return {caminho, ScriptSh(nomeDoExecutavel, QCoreApplication::applicationPid()), QStringLiteral("/bin/sh ") + AspasDoShell(caminho)};
#endif
}

QByteArray ChavePublicaDeAtualizacao(const QString &hex)
{
    const bool soDigitos = std::all_of(
        hex.begin(), hex.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); });
    if (hex.size() != 2 * TamanhoDaChave || !soDigitos)
        throw ErroPlataforma(QStringLiteral("a chave pública das atualizações (TAVOLUNE_UPDATE_PUBLIC_KEY) "
                                            "não tem 64 dígitos hexadecimais"));
    const QByteArray chave = QByteArray::fromHex(hex.toLatin1());
    if (chave.count('\0') == chave.size())
        throw ErroPlataforma(QStringLiteral("esta cópia do programa foi compilada sem a chave pública das "
                                            "atualizações, por isso não pode conferir nenhuma"));
    return chave;
}

bool AssinaturaConfere(QByteArrayView dados, QByteArrayView assinatura, QByteArrayView chavePublica)
{
    if (sodium_init() < 0 || assinatura.size() != TamanhoDaAssinatura || chavePublica.size() != TamanhoDaChave)
        return false;
    static const unsigned char vazio = 0; // a valid address for an empty message
    const auto *mensagem = dados.isEmpty() ? &vazio : reinterpret_cast<const unsigned char *>(dados.data());
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(assinatura.data()), mensagem,
                                       static_cast<unsigned long long>(dados.size()),
                                       reinterpret_cast<const unsigned char *>(chavePublica.data()))
        == 0;
}

void RecusarSeNaoForMaisNova(const VersaoDoArquivo &baixada, const VersaoDoArquivo &atual)
{
    if (baixada.estado != VersaoDoArquivo::Estado::Lida)
        throw ErroPlataforma(QStringLiteral("não foi possível ler a versão do arquivo baixado; ele foi apagado"));
    const QString textoBaixado = TextoDaVersao(baixada.maisSignificativa, baixada.menosSignificativa);
    if (atual.estado != VersaoDoArquivo::Estado::Lida)
        throw ErroPlataforma(QStringLiteral("não foi possível ler a versão atual do programa para compará-la com a baixada (%1); "
                                            "o arquivo baixado foi apagado")
                                 .arg(textoBaixado));
    // The four numbers, first to last, order the versions as one 64-bit number.
    const auto numero = [](const VersaoDoArquivo &versao) { return (quint64(versao.maisSignificativa) << 32) | versao.menosSignificativa; };
    if (numero(baixada) <= numero(atual))
        throw ErroPlataforma(QStringLiteral("a versão baixada (%1) não é mais nova que a atual (%2); "
                                            "o arquivo baixado foi apagado")
                                 .arg(textoBaixado, TextoDaVersao(atual.maisSignificativa, atual.menosSignificativa)));
}

void BaixarAtualizacao(ClienteHttp &cliente, const QUrl &executavel, const QUrl &assinatura, const QString &destino,
                       const QByteArray &chavePublica, const VersaoDoArquivo &versaoAtual)
{
    // The file takes its name only once whole; a cut transfer leaves none.
    GravacaoSegura arquivo(destino);
    arquivo.Abrir();
    ReceptorDoCorpo doArquivo = Receptor([&](QByteArrayView bloco) { arquivo.Escrever(bloco); });
    const int status = cliente.Get(executavel, doArquivo).status;
    if (status != 200) {
        arquivo.Concluir(); // the answer's body stays there, whole, for whoever looks
        throw ErroPlataforma(QStringLiteral("o servidor respondeu ao download com o código HTTP %1").arg(status));
    }

    // From here on the file is not trusted: it takes its name only if its signature holds.
    QByteArray lida;
    qint64 tamanho = 0;
    ReceptorDoCorpo receptor = Receptor([&](QByteArrayView bloco) {
        tamanho += bloco.size();
        if (lida.size() < TamanhoDaAssinatura) // never more than a signature of a large body
            lida.append(bloco.first(std::min(bloco.size(), TamanhoDaAssinatura - lida.size())));
    });
    const int statusDaAssinatura = cliente.Get(assinatura, receptor).status;
    if (statusDaAssinatura != 200)
        throw ErroPlataforma(QStringLiteral("o servidor não tem a assinatura da nova versão (código HTTP %1); "
                                            "o arquivo baixado foi apagado")
                                 .arg(statusDaAssinatura));
    if (tamanho != TamanhoDaAssinatura)
        throw ErroPlataforma(QStringLiteral("a assinatura da nova versão tem %1 bytes em vez de %2; "
                                            "o arquivo baixado foi apagado")
                                 .arg(tamanho)
                                 .arg(TamanhoDaAssinatura));
    arquivo.Concluir([&](const QString &gravado) {
        ConferirArquivo(gravado, lida, chavePublica);
        RecusarSeNaoForMaisNova(LerVersaoDoArquivo(gravado), versaoAtual);
    });
}

void ExecutarComando(Dialogs &dialogs, const QString &linhaDeComando, const QString &pastaDoExecutavel)
{
    if (!IniciarProcessoOculto(linhaDeComando.toStdU16String(), Nativo(pastaDoExecutavel).toStdU16String()))
        dialogs.Informar(QStringLiteral("Erro ao iniciar o processo."));
}

bool AtualizarPrograma(Dialogs &dialogs, const std::function<ClienteHttp &()> &cliente, const QString &caminhoExecutavel,
                       const QString &chavePublicaHex, const QString &servidor)
{
    try {
        const QString pasta = PastaDoExecutavel(caminhoExecutavel);
        // Built before anything is fetched: a name the script cannot hold stops the update here.
        const ScriptDeAtualizacao script = ScriptDesteSistema(pasta, NomeDoExecutavel(caminhoExecutavel));
        const QByteArray chave = ChavePublicaDeAtualizacao(chavePublicaHex);
        BaixarAtualizacao(cliente(), EnderecoDoExecutavelNovo(servidor), EnderecoDaAssinatura(servidor),
                          pasta + QLatin1String(NomeDoDownloadDaAtualizacao), chave, LerVersaoDoArquivo(caminhoExecutavel));
        GravarArquivo(script.caminho, script.conteudo);
        ExecutarComando(dialogs, script.linhaDeComando, pasta);
        return true;
    } catch (const ErroPlataforma &erro) {
        dialogs.Informar(QStringLiteral("\u26A0 Erro ao baixar atualização: ") + erro.Mensagem());
        return false;
    }
}
