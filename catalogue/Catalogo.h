#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>

class ClienteHttp;

inline constexpr std::size_t NumeroDeCategorias = 4;

// The most a list file may hold once decoded; past it the request fails.
inline constexpr qsizetype LimiteDaListaDeArquivos = 256 * 1024 * 1024;

struct Categoria
{
    QString nome;             // also the first part of every entry key and the download folder
    QString idDaListaArquivo; // the list file's document identifier on the file host
};

// The four categories, always in this order: fetch order, catalogue order, summary order.
const std::array<Categoria, NumeroDeCategorias> &TabelaDeCategorias();

// Cuts a text into lines: CR LF, LF and CR each end one line, a break at the
// very end adds no empty line, and nothing else separates lines.
QList<QStringView> CortarLinhas(QStringView texto);

// The lines of the list file being processed; the views point into its text.
class ListaDeLinhas final
{
public:
    ListaDeLinhas() = default;
    ListaDeLinhas(const ListaDeLinhas &) = delete;
    ListaDeLinhas &operator=(const ListaDeLinhas &) = delete;

    void DefinirTexto(QString texto);
    qsizetype Contagem() const { return m_linhas.size(); }
    QStringView Linha(qsizetype indice) const { return m_linhas.at(indice); }

private:
    QString m_texto;
    QList<QStringView> m_linhas;
};

// Appends "<categoria>-<linha>" for every line to the catalogue, then the
// category's summary line.
void FormarEntradas(const QString &categoria, const ListaDeLinhas &linhas, QStringList &catalogo, QStringList &resumo);

// "<categoria>: <n> Arquivos."
QString LinhaDeResumo(const QString &categoria, qsizetype linhas);

// Each summary line and CR LF, one more CR LF, then "Total de <n> Arquivos".
QString RelatorioDeResumo(const QStringList &resumo, qsizetype entradas);

// An entry is read at its first ";": the key before it, the document
// identifier after it. An entry without ";" has neither.
struct PartesDaEntrada
{
    QStringView chave;
    QStringView identificador;
};
std::optional<PartesDaEntrada> LerEntrada(QStringView entrada);

// The progress bar's value after the category with this index was added.
int ProgressoDaCategoria(qsizetype indice);

// What the program knows of the file host's files: rebuilt by each update,
// read by the search and the download, never stored.
struct Catalogo
{
    QStringList ListaArquivos; // the entries, in category order and list-file order
    QStringList ListaResumo;   // one summary line per fetched category
};

// "Erro ao baixar ID <id>: <status>"
QString MensagemDeFalhaDaLista(const QString &idDaLista, int status);

// Fetches the four list files in order and rebuilds the catalogue in place,
// so that whatever runs during `aoProgredir` sees the categories added so
// far. A category answered with a status other than 200 is reported through
// `aoFalhar` and skipped; an error of the client or of decoding leaves at once,
// the categories before it kept.
void AtualizarCatalogo(Catalogo &catalogo, ClienteHttp &cliente, const QString &prefixoDownload,
                       const std::function<void(int progresso)> &aoProgredir, const std::function<void(const QString &mensagem)> &aoFalhar);
