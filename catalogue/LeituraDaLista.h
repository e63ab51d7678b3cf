#pragma once

#include "catalogue/Bloco.h"

#include <QByteArray>

// How a block of the catalogue is filled from a list file's body: read in
// blocks of bytes, each key up to its first ";" (the whole line without one)
// folded, its capitals marked and where it ends found; then the lines are
// recorded one at a time.

// Makes the body the block's text and records its lines, cut at CR LF, LF or
// CR; a UTF-8 mark at the start is skipped. With `verificarUtf8`, a body that
// is not well-formed UTF-8 throws ErroPlataforma with MensagemSemMapeamento.
void LerCorpo(Bloco &bloco, QByteArray corpo, bool verificarUtf8);

// Ends the block once its last line is in: where the last line ends, and the
// table of pairs from its keys.
void FecharBloco(Bloco &bloco);
