#pragma once

#include "download/Continuacao.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A download that did not finish keeps its bytes in "<name>.parcial" and,
// beside them in "<name>.parcial.registro", what continues it safely: the
// address it came from (which carries the document identifier), the file's
// total, its validator, and how many of its bytes are known to be on the
// disk. The count is written only once those bytes are there, so a record
// never claims more than the file holds; on reading, the smaller of the two
// is trusted.
inline constexpr auto SufixoDoParcial = ".parcial";
inline constexpr auto SufixoDoRegistro = ".parcial.registro";

struct RegistroDoParcial
{
    QByteArray endereco;
    qint64 total = -1;
    Validador validador;
    qint64 noDisco = 0;

    bool operator==(const RegistroDoParcial &) const = default;
};

// The record's bytes; the count always takes the same room, so updating it
// rewrites the file in place without changing its size.
QByteArray TextoDoRegistro(const RegistroDoParcial &registro);
// nullopt for anything TextoDoRegistro did not write.
std::optional<RegistroDoParcial> LerRegistro(const QByteArray &texto);

// Whether a partial so recorded can be continued from the download of
// `endereco`: the same address, a known total and a validator that proves
// the bytes.
bool ParcialContinuavel(const RegistroDoParcial &registro, const QByteArray &endereco);
