// Searches a 1,000,000-entry catalogue built by the catalogue update: two
// words matching about 1 %, one word and a word that matches nothing, each
// beside the floor — a memmem count of the same words over one folded,
// contiguous copy of the same keys — and beside grep -F -i -c run as a
// process of its own on those keys (a peer, not a goal); the two-word query
// on 4,000,000 entries; and "_", which lists every entry, through the search
// button into the window's results list.
#include "Controle.h"
#include "DialogsGravados.h"
#include "HostHttps.h"
#include "InstanciaUnica.h"
#include "Medida.h"
#include "Nomes.h"
#include "Pesquisa.h"
#include "Programa.h"
#include "RelogioManual.h"
#include "Temas.h"
#include "UForme.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Rodadas = 7;

ListasDeArquivos Listas(int linhasPorLista, unsigned semente)
{
    ListasDeArquivos listas;
    for (size_t i = 0; i < listas.size(); ++i)
        listas[i] = ListaDeExemplo(linhasPorLista, semente + unsigned(i));
    return listas;
}

// The keys of every entry that has one, one a line: as written, for grep,
// and folded as the search folds them, for the floor.
struct CopiasDasChaves
{
    QByteArray escritas;
    QByteArray dobradas;
};
CopiasDasChaves Copias(const ListaDeArquivos &catalogo)
{
    CopiasDasChaves copias;
    for (qsizetype i = 0; i < catalogo.size(); ++i) {
        const QString chave = catalogo.Chave(i);
        if (chave.isEmpty())
            continue;
        copias.escritas += chave.toUtf8() + '\n';
        copias.dobradas += NormalizarTexto(chave).toUtf8() + '\n';
    }
    return copias;
}

qsizetype ContarComMemmem(const QByteArray &texto, const QByteArray &palavra)
{
    qsizetype contagem = 0;
    const char *de = texto.constData();
    const char *fim = de + texto.size();
    while (const void *achado = memmem(de, size_t(fim - de), palavra.constData(), size_t(palavra.size()))) {
        ++contagem;
        de = static_cast<const char *>(achado) + palavra.size();
    }
    return contagem;
}

// Every query word counted over the folded copy: what any search that looks
// for each word in the keys has to do at least.
qsizetype Piso(const QByteArray &dobradas, const Consulta &consulta)
{
    qsizetype contagem = 0;
    for (const QByteArray &palavra : consulta.Palavras())
        contagem += ContarComMemmem(dobradas, palavra);
    return contagem;
}

// grep over the written keys, chained for more words; bytes, not the locale's characters.
QByteArray ComandoGrep(const QStringList &palavras, const QString &arquivo)
{
    QByteArray comando = "LC_ALL=C grep -F -i ";
    for (qsizetype i = 0; i < palavras.size(); ++i) {
        if (i > 0)
            comando += " | LC_ALL=C grep -F -i ";
        comando += (i + 1 == palavras.size() ? "-c '" : "'") + palavras[i].toUtf8() + "'";
        if (i == 0)
            comando += " '" + arquivo.toUtf8() + "'";
    }
    return comando;
}

long LinhasContadasPeloGrep(const QByteArray &comando)
{
    FILE *saida = popen(comando.constData(), "r");
    long linhas = -1;
    if (saida && std::fscanf(saida, "%ld", &linhas) != 1)
        linhas = -1;
    if (saida)
        pclose(saida);
    return linhas;
}

void MedirConsulta(const char *nome, const QString &texto, const ListaDeArquivos &catalogo, const CopiasDasChaves &copias,
                   const QString &arquivoDasChaves)
{
    const Consulta consulta(texto);
    const QByteArray grep = ComandoGrep(texto.split(u' '), arquivoDasChaves);
    size_t achados = 0;
    qsizetype contados = 0;
    long linhasDoGrep = -1;
    const std::vector<Tempos> tempos = Intercalados(Rodadas,
                                                    {
                                                        [&] { achados = Pesquisar(catalogo, consulta).size(); },
                                                        [&] { contados = Piso(copias.dobradas, consulta); },
                                                        [&] { linhasDoGrep = LinhasContadasPeloGrep(grep); },
                                                    });
    std::printf("%s, \"%s\": %zu of %lld entries listed (%.2f%%), %lld word hits in the folded copy, %ld keys counted by grep\n", nome,
                qPrintable(texto), achados, qlonglong(catalogo.size()), 100.0 * double(achados) / double(catalogo.size()),
                qlonglong(contados), linhasDoGrep);
    RelatarTempos("search", tempos[0]);
    RelatarTempos("memmem over the folded copy", tempos[1]);
    RelatarTempos("grep -F -i -c, whole process (peer)", tempos[2]);
    Relatar(nome, tempos[0].Mediana(), "ms", tempos[1].Mediana(), "ratio <= 2");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    Catalogo catalogo;
    {
        HostHttps host;
        ConstruirCatalogo(ServirListas(host, Listas(250000, 200)), catalogo);
    }
    const CopiasDasChaves copias = Copias(catalogo.ListaArquivos);
    QTemporaryDir pasta;
    const QString arquivoDasChaves = pasta.filePath(QStringLiteral("chaves.txt"));
    QFile arquivo(arquivoDasChaves);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(copias.escritas) != copias.escritas.size())
        return 1;
    arquivo.close();

    MedirConsulta("pesquisa_duas_palavras", QStringLiteral("asus x441"), catalogo.ListaArquivos, copias, arquivoDasChaves);
    MedirConsulta("pesquisa_uma_palavra", QStringLiteral("inspiron"), catalogo.ListaArquivos, copias, arquivoDasChaves);
    MedirConsulta("pesquisa_sem_resultado", QStringLiteral("zqxj"), catalogo.ListaArquivos, copias, arquivoDasChaves);

    DialogsGravados dialogs;
    Configuracao configuracao;
    configuracao.servidor = QStringLiteral("https://127.0.0.1:1/"); // nobody answers: the check stays silent
    configuracao.caminhoExecutavel = pasta.filePath(QStringLiteral("Tavolune"));
    RelogioManual relogio; // never ticks: no start-up prompt in the middle of the measurement
    {
        GerenciadorDeTemas temas;
        InstanciaUnica instancia;
        Programa programa(dialogs, relogio, temas, instancia, configuracao);
        TForm1 janela(programa);
        programa.catalogo = catalogo;
        janela.show();
        Controle<QPushButton>(janela, "btn1")->setEnabled(true);
        Controle<QLineEdit>(janela, "edt1")->setText(QStringLiteral("_"));
        QApplication::processEvents();
        const Tempos tudo = Intercalados(5, {[&] {
                                             Controle<QPushButton>(janela, "btn1")->click();
                                             Controle<QListView>(janela, "lst1")->scrollToBottom();
                                             Controle<QListView>(janela, "lst1")->viewport()->repaint();
                                             QApplication::processEvents();
                                         }})[0];
        std::printf("pesquisa_tudo_na_lista, \"_\": %d results listed: %s\n", Controle<QListView>(janela, "lst1")->model()->rowCount(),
                    qPrintable(dialogs.Textos().last()));
        RelatarTempos("search button to painted list", tudo);
        Relatar("pesquisa_tudo_na_lista", tudo.Mediana(), "ms", 0, "value < 1000 ms");
    }
    catalogo = Catalogo();

    Catalogo grande;
    {
        HostHttps host;
        ConstruirCatalogo(ServirListas(host, Listas(1000000, 300)), grande);
    }
    const Consulta duas(u"asus x441");
    size_t achados = 0;
    const Tempos quatroMilhoes = Intercalados(Rodadas, {[&] { achados = Pesquisar(grande.ListaArquivos, duas).size(); }})[0];
    std::printf("pesquisa_4m, \"asus x441\": %zu of %lld entries listed\n", achados, qlonglong(grande.ListaArquivos.size()));
    RelatarTempos("search", quatroMilhoes);
    Relatar("pesquisa_4m", quatroMilhoes.Mediana(), "ms", 0, "value < 150 ms");
    return 0;
}
