#include "Nomes.h"

#include "AtualizacaoDoCatalogo.h"
#include "ClienteHttp.h"
#include "HostHttps.h"

#include <QRandomGenerator>

#include <stdexcept>

QByteArray ListaDeExemplo(int linhas, unsigned semente)
{
    static const char *fabricantes[] = {"Acer", "Dell",      "HP",  "Lenovo",   "Samsung", "Positivo", "Multilaser",
                                        "LG",   "Sony Vaio", "MSI", "Gigabyte", "Toshiba", "Compaq",   "Apple"};
    static const char *series[] = {"Aspire", "Inspiron", "Pavilion", "IdeaPad", "ThinkPad",  "Latitude",
                                   "Vostro", "Motion",   "Stilo",    "Nitro",   "Satellite", "MacBook"};
    static const char *placas[] = {"LA-E892P", "NM-B241", "DA0P1DMB6D0", "BA41-02530A",     "6050A2979101",
                                   "820-3437", "NM-C121", "LA-G713P",    "71R-NH4CU6-T810", "Quanta ZRT"};
    static const char *chips[] = {"W25Q64", "W25Q128", "MX25L6406E", "25Q256", "KB9012", "IT8586E", "EN25QH32"};
    static const char *extensoes[] = {".bin", ".rom", ".pdf", ".brd", ".bdv", ".zip", ".rar", ".7z", ".fz", ".txt"};
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QRandomGenerator aleatorio(semente);
    auto um = [&](const auto &lista) { return lista[aleatorio.bounded(int(std::size(lista)))]; };
    QByteArray texto;
    texto.reserve(qsizetype(linhas) * 80);
    for (int i = 0; i < linhas; ++i) {
        if (aleatorio.bounded(100) == 0) {
            texto += "Asus X441UA Rev";
            texto += QByteArray::number(aleatorio.bounded(1, 4)) + ".0 " + um(chips) + um(extensoes);
        } else {
            texto += QByteArray(um(fabricantes)) + (aleatorio.bounded(2) ? " " : "_") + um(series) + ' '
                + QByteArray::number(aleatorio.bounded(100, 9999)) + (aleatorio.bounded(3) ? " - " : "_") + um(placas) + ' ' + um(chips)
                + (aleatorio.bounded(5) == 0 ? " gravação" : "") + um(extensoes);
        }
        texto += ";1";
        for (int k = 0; k < 32; ++k)
            texto += alfabeto[aleatorio.bounded(64)];
        texto += "\r\n";
    }
    return texto;
}

QString ServirListas(HostHttps &host, const ListasDeArquivos &listas)
{
    for (size_t i = 0; i < listas.size(); ++i)
        host.Definir("/uc?id=" + TabelaDeCategorias()[i].idDaListaArquivo.toLatin1(), RotaCom("text/plain; charset=utf-8", listas[i]));
    return host.Url(QStringLiteral("/uc?id="));
}

void ConstruirCatalogo(const QString &prefixo, Catalogo &catalogo)
{
    ClienteHttp cliente(HostHttps::ArquivoCa());
    AtualizarCatalogo(
        catalogo, cliente, prefixo, [](int) {}, [](const QString &mensagem) { throw std::runtime_error(mensagem.toStdString()); });
}
