// Searches catalogues of 1,000,000 and 4,000,000 entries built by the
// catalogue update from real-looking lists. At 1M each query stands beside
// its floor, the same work done plainly: one memmem scan of the query's
// rarest word over one folded copy of the keys, one key a line, each hit
// mapped to its line and the other words looked for in that line; grep -F -i
// and, where it is installed, rg -F -i run as processes of their own on the
// keys are peers, not goals. At 4M every query has a time to stay under. Then
// "_", which lists every entry, through the search button into the window's
// results list.
#include "app/Programa.h"
#include "app/UForme.h"
#include "bench/Medida.h"
#include "bench/Nomes.h"
#include "platform/os/InstanciaUnica.h"
#include "platform_gui/Temas.h"
#include "search/Pesquisa.h"
#include "tests/support/BarraDeTarefasGravada.h"
#include "tests/support/Controle.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/HostHttps.h"
#include "tests/support/RelogioManual.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Rodadas = 7;

struct Pergunta
{
    const char *nome;
    const char *texto;
};

// Two common words in both orders, one common word, a word found nowhere, a
// one-letter word, a hit-dense two-letter word and ten words.
const Pergunta Perguntas[] = {
    {"duas_palavras", "asus x441"},
    {"duas_palavras_invertidas", "x441 asus"},
    {"uma_palavra", "inspiron"},
    {"sem_resultado", "zqxj"},
    {"uma_letra", "x"},
    {"duas_letras", "25"},
    {"dez_palavras", "asus x441 as su rev 1. w25q64 .bin 25 q6"},
};

ListasDeArquivos Listas(int linhasPorLista, unsigned semente)
{
    ListasDeArquivos listas;
    for (size_t i = 0; i < listas.size(); ++i)
        listas[i] = ListaDeExemplo(linhasPorLista, semente + unsigned(i));
    return listas;
}

Catalogo Construido(int linhasPorLista, unsigned semente)
{
    Catalogo catalogo;
    HostHttps host;
    ConstruirCatalogo(ServirListas(host, Listas(linhasPorLista, semente)), catalogo);
    return catalogo;
}

// The keys of every listable entry, one a line: as written, for the peers,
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
        if (chave.isEmpty() || TemExtensaoTxt(chave))
            continue;
        copias.escritas += chave.toUtf8() + '\n';
        copias.dobradas += NormalizarTexto(chave).toUtf8() + '\n';
    }
    return copias;
}

const char *Memmem(const char *de, const char *ate, const QByteArray &palavra)
{
    return static_cast<const char *>(memmem(de, size_t(ate - de), palavra.constData(), size_t(palavra.size())));
}

// The word with the fewest hits in the folded copy: what the floor scans.
const QByteArray &MaisRara(const QByteArray &dobradas, const std::vector<QByteArray> &palavras)
{
    const auto hits = [&](const QByteArray &palavra) {
        qsizetype n = 0;
        for (const char *p = dobradas.constData(); (p = Memmem(p, dobradas.constEnd(), palavra)); p += palavra.size())
            ++n;
        return n;
    };
    return *std::min_element(palavras.begin(), palavras.end(), [&](const QByteArray &a, const QByteArray &b) { return hits(a) < hits(b); });
}

// The floor: the keys that hold every word, counted plainly.
qsizetype Piso(const QByteArray &dobradas, const std::vector<QByteArray> &palavras, const QByteArray &rara)
{
    qsizetype contagem = 0;
    const char *fim = dobradas.constEnd();
    for (const char *de = dobradas.constData(), *p; (p = Memmem(de, fim, rara)); de = p) {
        // The scan goes on at the start of a line, so the hit's line starts after the last break before it.
        const auto *quebra = static_cast<const char *>(memrchr(de, '\n', size_t(p - de)));
        const char *inicio = quebra ? quebra + 1 : de;
        const char *fimDaLinha = static_cast<const char *>(std::memchr(p, '\n', size_t(fim - p)));
        contagem += std::all_of(palavras.begin(), palavras.end(), [&](const QByteArray &w) { return Memmem(inicio, fimDaLinha, w); });
        p = fimDaLinha + 1;
    }
    return contagem;
}

// A peer over the written keys, chained for more words; bytes, not the
// locale's characters.
QByteArray ComandoDoPar(const char *programa, const QStringList &palavras, const QString &arquivo)
{
    const QByteArray chamada = "LC_ALL=C " + QByteArray(programa) + " -F -i ";
    QByteArray comando;
    for (qsizetype i = 0; i < palavras.size(); ++i) {
        comando += (i > 0 ? " | " : "") + chamada + (i + 1 == palavras.size() ? "-c -- '" : "-- '") + palavras[i].toUtf8() + "'";
        if (i == 0)
            comando += " '" + arquivo.toUtf8() + "'";
    }
    return comando;
}

long LinhasContadas(const QByteArray &comando)
{
    FILE *saida = popen(comando.constData(), "r");
    long linhas = -1;
    if (saida && std::fscanf(saida, "%ld", &linhas) != 1)
        linhas = -1;
    if (saida)
        pclose(saida);
    return linhas;
}

void MedirComPiso(const Pergunta &pergunta, const ListaDeArquivos &catalogo, const CopiasDasChaves &copias, const QString &arquivo)
{
    const Consulta consulta(QString::fromUtf8(pergunta.texto));
    const QByteArray &rara = MaisRara(copias.dobradas, consulta.Palavras());
    const QStringList palavras = QString::fromUtf8(pergunta.texto).split(u' ');
    const bool comRg = !QStandardPaths::findExecutable(QStringLiteral("rg")).isEmpty();
    size_t achados = 0;
    qsizetype contados = 0;
    long doGrep = -1, doRg = -1;
    std::vector<std::function<void()>> trabalhos{
        [&] { achados = Pesquisar(catalogo, consulta).size(); },
        [&] { contados = Piso(copias.dobradas, consulta.Palavras(), rara); },
        [&] { doGrep = LinhasContadas(ComandoDoPar("grep", palavras, arquivo)); },
    };
    if (comRg)
        trabalhos.push_back([&] { doRg = LinhasContadas(ComandoDoPar("rg --include-zero", palavras, arquivo)); });
    const std::vector<Tempos> tempos = Intercalados(Rodadas, trabalhos);
    const QByteArray nome = "pesquisa_" + QByteArray(pergunta.nome);
    std::printf("%s, \"%s\": %zu of %lld entries listed (%.2f%%); the floor scans \"%s\" and counts %lld keys; grep counts %ld, rg %ld\n",
                nome.constData(), pergunta.texto, achados, qlonglong(catalogo.size()), 100.0 * double(achados) / double(catalogo.size()),
                rara.constData(), qlonglong(contados), doGrep, doRg);
    RelatarTempos("search", tempos[0]);
    RelatarTempos("floor: memmem of the rarest word over the folded keys, hits checked in their line", tempos[1]);
    RelatarTempos("grep -F -i, whole process (peer)", tempos[2]);
    if (comRg)
        RelatarTempos("rg -F -i, whole process (peer)", tempos[3]);
    Relatar(nome.constData(), tempos[0].Mediana(), "ms", tempos[1].Mediana(), "ratio <= 2");
}

void MedirSozinha(const Pergunta &pergunta, const ListaDeArquivos &catalogo)
{
    const Consulta consulta(QString::fromUtf8(pergunta.texto));
    size_t achados = 0;
    const Tempos tempos = Intercalados(Rodadas, {[&] { achados = Pesquisar(catalogo, consulta).size(); }})[0];
    const QByteArray nome = "pesquisa_4m_" + QByteArray(pergunta.nome);
    std::printf("%s, \"%s\": %zu of %lld entries listed\n", nome.constData(), pergunta.texto, achados, qlonglong(catalogo.size()));
    RelatarTempos("search", tempos);
    Relatar(nome.constData(), tempos.Mediana(), "ms", 0, "value < 150 ms");
}

void MedirNaJanela(const Catalogo &catalogo, const QTemporaryDir &pasta)
{
    DialogsGravados dialogs;
    Configuracao configuracao;
    configuracao.servidor = QStringLiteral("https://127.0.0.1:1/"); // nobody answers: the check stays silent
    configuracao.executavel = Executavel(pasta.filePath(QStringLiteral("Tavolune")));
    RelogioManual relogio; // never ticks: no start-up prompt in the middle of the measurement
    GerenciadorDeTemas temas;
    InstanciaUnica instancia;
    BarraDeTarefasGravada barraDeTarefas;
    Programa programa(dialogs, relogio, temas, instancia, barraDeTarefas, configuracao);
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    QTemporaryDir pasta;
    {
        const Catalogo catalogo = Construido(250000, 200);
        const CopiasDasChaves copias = Copias(catalogo.ListaArquivos);
        const QString arquivo = pasta.filePath(QStringLiteral("chaves.txt"));
        QFile chaves(arquivo);
        if (!chaves.open(QIODevice::WriteOnly) || chaves.write(copias.escritas) != copias.escritas.size())
            return 1;
        chaves.close();
        for (const Pergunta &pergunta : Perguntas)
            MedirComPiso(pergunta, catalogo.ListaArquivos, copias, arquivo);
        MedirNaJanela(catalogo, pasta);
    }
    const Catalogo grande = Construido(1000000, 300);
    for (const Pergunta &pergunta : Perguntas)
        MedirSozinha(pergunta, grande.ListaArquivos);
    return 0;
}
