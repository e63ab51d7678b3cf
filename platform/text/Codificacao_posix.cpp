#include "platform/text/Codificacao.h"

#include "platform/Erro.h"

#include <QStringDecoder>

QString DecodificarCharset(QByteArrayView charset, QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end of the body is an error too.
    QStringDecoder decodificador(charset.toByteArray().constData(), QStringConverter::Flag::Stateless);
    if (!decodificador.isValid())
        throw ErroPlataforma(QString::fromUtf16(MensagemCodificacaoDesconhecida));
    const auto codificacao = QStringConverter::encodingForName(charset.toByteArray().constData());
    QString texto = decodificador.decode(bytes);
    if (decodificador.hasError() || (codificacao && UnidadeCortada(*codificacao, bytes.size())))
        throw ErroPlataforma(QString::fromUtf16(MensagemSemMapeamento));
    return texto;
}
