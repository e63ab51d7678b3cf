#include "platform/os/PaginaDeCodigo.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// Windows code pages by their ICU names, so that scripts for Windows can be
// built and checked here too.
std::optional<std::string> CodificarNaPagina(std::u16string_view texto, unsigned pagina)
{
    const QString origem = QString::fromUtf16(texto.data(), qsizetype(texto.size()));
    const QByteArray nome = pagina == 65001 ? QByteArray("UTF-8") : "cp" + QByteArray::number(pagina);
    QStringEncoder codificador(nome.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder decodificador(nome.constData(), QStringConverter::Flag::Stateless);
    if (!codificador.isValid() || !decodificador.isValid())
        return std::nullopt;
    const QByteArray bytes = codificador.encode(origem);
    // A character the page lacks is replaced, or mapped to a look-alike that
    // does not read back as itself.
    if (codificador.hasError() || QString(decodificador.decode(bytes)) != origem || decodificador.hasError())
        return std::nullopt;
    return bytes.toStdString();
}
