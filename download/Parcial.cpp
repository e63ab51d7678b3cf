/*
 * Turns the record of an unfinished download into five lines of text and back, and says whether it
 * can be continued. TextoDoRegistro and LerRegistro share one layout: heading, address, total,
 * validator and count, each ended by a newline. ParcialContinuavel then judges what was read.
 */
#include "download/Parcial.h"

#include <QList>

namespace {

constexpr auto Cabeca = "Tavolune parcial 1";
// The largest qint64 has 19 digits, so any count fits: 1500 becomes sixteen zeros and 1500.
constexpr int DigitosDaContagem = 20;

char LetraDoTipo(Validador::Tipo tipo)
{
    switch (tipo) {
    case Validador::Tipo::Nenhum: return 'N';
    case Validador::Tipo::Etag: return 'E';
    case Validador::Tipo::Data: return 'D';
    case Validador::Tipo::SoFraco: return 'F';
    }
    return 'N';
}

} // namespace

QByteArray TextoDoRegistro(const RegistroDoParcial &registro)
{
    return QByteArray(Cabeca) + '\n' + registro.endereco + '\n' + QByteArray::number(registro.total) + '\n'
        + LetraDoTipo(registro.validador.tipo) + registro.validador.valor + '\n'
        + QByteArray::number(registro.noDisco).rightJustified(DigitosDaContagem, '0') + '\n';
}

std::optional<RegistroDoParcial> LerRegistro(const QByteArray &texto)
{
    const QList<QByteArray> linhas = texto.split('\n');
    // Five newlines split into six parts, the last one empty, so a record cut short fails here.
    if (linhas.size() != 6 || linhas[0] != Cabeca || !linhas[5].isEmpty() || linhas[3].isEmpty() || linhas[4].size() != DigitosDaContagem)
        return std::nullopt;
    RegistroDoParcial registro;
    registro.endereco = linhas[1];
    bool totalOk = false;
    bool contagemOk = false;
    registro.total = linhas[2].toLongLong(&totalOk);
    registro.noDisco = linhas[4].toLongLong(&contagemOk);
    // A letter's place here is its enumerator's value: D is at 2, as Data is. The order must
    // follow Validador::Tipo, and the letters LetraDoTipo.
    const QByteArray tipos = "NEDF";
    const qsizetype tipo = tipos.indexOf(linhas[3][0]);
    if (!totalOk || !contagemOk || tipo < 0 || registro.noDisco < 0)
        return std::nullopt;
    registro.validador = {Validador::Tipo(tipo), linhas[3].mid(1)};
    return registro;
}

bool ParcialContinuavel(const RegistroDoParcial &registro, const QByteArray &endereco)
{
    const bool provado = registro.validador.tipo == Validador::Tipo::Etag || registro.validador.tipo == Validador::Tipo::Data;
    return registro.endereco == endereco && registro.total > 0 && provado && registro.noDisco <= registro.total;
}
