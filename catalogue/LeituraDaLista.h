#pragma once

#include "catalogue/Catalogo.h"

#include <QByteArray>
#include <QByteArrayView>

// How a block of the catalogue is filled: line by line from entries given as
// texts, or from a whole body at once. Both fold each key up to its first
// ";" (the whole line without one), mark its capitals and find where it ends;
// the body is read in blocks of bytes, the lines are added one at a time.

// Appends one line, without a break after it, to the block's text.
void AcrescentarLinha(ListaDeArquivos::Bloco &bloco, QByteArrayView linha);

// Makes the body the block's text and records its lines, cut at CR LF, LF or
// CR; a UTF-8 mark at the start is skipped. With `verificarUtf8`, a body that
// is not well-formed UTF-8 throws ErroPlataforma with MensagemSemMapeamento.
void LerCorpo(ListaDeArquivos::Bloco &bloco, QByteArray corpo, bool verificarUtf8);

// Ends the block once its last line is in: where the last line ends, and the
// table of pairs from its keys.
void FecharBloco(ListaDeArquivos::Bloco &bloco);
