#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// A body written to a file that appears under its name only once whole: the
// bytes go into a temporary file beside it ("<name>.XXXXXX"); Concluir()
// flushes them to the disk, checks the size on disk against the bytes
// written, and only then puts the file in place of any old one. Until then,
// and on every failure, the old file stays as it was; a temporary file that
// was not put in place is removed with this object. Stretches already
// written are sent to the disk while the writing goes on, so the final flush
// is short. Nothing is ever written through a link (Abertura in
// GravacaoNoDisco.h), and every failure is told in the user's words.
class GravacaoSegura final
{
public:
    enum class Modo {
        SoPorTroca,         // only ever by replacing the whole file
        DiretoSeNaoHaTroca, // a folder that forbids new files: the file itself is rewritten
    };
    explicit GravacaoSegura(QString destino, Modo modo = Modo::SoPorTroca);
    ~GravacaoSegura();
    GravacaoSegura(const GravacaoSegura &) = delete;
    GravacaoSegura &operator=(const GravacaoSegura &) = delete;

    // ErroPlataforma "Não foi possível criar o arquivo <destino>: <motivo>",
    // the reason in the user's words, naming the folder at fault. The file's
    // mode is what the umask makes of a new file's.
    void Abrir();
    // ErroPlataforma "Falha ao gravar <destino>: <motivo>" (a full disk among them).
    void Escrever(QByteArrayView bloco);
    // Writes into the file `parcial` instead of a temporary one, going on
    // after at most `manter` of its bytes (what a former try left; fewer
    // when it holds fewer); a link or a file with other names in its place
    // is removed first. The same errors as Abrir(), naming `parcial` when a
    // folder stands in its place.
    void AbrirParcial(const QString &parcial, qint64 manter);
    // Flushes the file being written to the disk and keeps it where it is
    // when this object ends without Concluir(), for a later try to go on.
    void Manter();
    // Ends the stretch being written here, as a full one ends: it starts on
    // its way to the disk, and the stretch before it is waited for and
    // reported. Called on a clock, it keeps what is known to be on the disk
    // within two calls of what was written, however slowly bytes come.
    void EncerrarTrecho();
    // Called with the count of bytes known to be on the disk whenever it grows.
    std::function<void(qint64 noDisco)> aoFicarNoDisco;

    // Empties what was written, to start the body over.
    void Recomecar();
    // Flushes, checks and puts the file in place: the bytes on disk must be
    // those written and, when `total` is given, that many. `conferir` may
    // look at the written file (at the path it is given) first, and refuse
    // it by raising. ErroPlataforma "Falha ao gravar <destino>: <motivo>".
    void Concluir(const std::function<void(const QString &caminhoGravado)> &conferir = {}, qint64 total = -1);

    qint64 Gravados() const { return m_gravados; }
    // The reason of the last failure, for callers that word their own message.
    const QString &Motivo() const { return m_motivo; }

private:
    [[noreturn]] void FalharAoGravar(const QString &motivo);
    [[noreturn]] void FalharNoSistema(int erro);
    [[noreturn]] void FalharAoAbrir(int erro, const QString &caminho);
    void Fechar();
    void Descartar();

    QString m_destino;
    Modo m_modo;
    int m_descritor = -1;
    QString m_caminho;     // the file being written: the temporary one, or the destination itself
    bool m_direto = false; // writing into the destination itself
    bool m_concluido = false;
    bool m_manter = false;
    qint64 m_gravados = 0;
    qint64 m_inicioDoTrecho = 0;
    qint64 m_inicioDoAnterior = -1;
    QString m_motivo;
};
