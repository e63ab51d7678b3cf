#include "bench/Nomes.h"

#include "catalogue/AtualizacaoDoCatalogo.h"
#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"
#include "platform/os/Relogio.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/HostHttps.h"

#include <QRandomGenerator>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// A random piece of a code: letters and digits as boards and models use them.
QByteArray Codigo(QRandomGenerator &aleatorio, int tamanho, const char *alfabeto)
{
    QByteArray codigo;
    // The upper bound of bounded is exclusive, so the alphabet's terminating null is never drawn.
    // A length of zero gives an empty piece.
    const auto n = int(std::strlen(alfabeto));
    for (int i = 0; i < tamanho; ++i)
        codigo += alfabeto[aleatorio.bounded(n)];
    return codigo;
}

} // namespace

QByteArray ListaDeExemplo(int linhas, unsigned semente)
{
    struct Marca
    {
        const char *nome;
        std::vector<const char *> series; // each a model's letters before its digits
    };
    static const std::vector<Marca> marcas{
        {"Asus", {"X441", "X451", "X555", "K46", "VivoBook X510", "ZenBook UX4", "TUF FX50", "S46", "N550"}},
        {"Acer", {"Aspire E5-", "Aspire A315-", "Nitro AN515-", "Swift SF314-", "TravelMate P2"}},
        {"Dell", {"Inspiron 15-", "Inspiron 14-", "Latitude E", "Vostro 3", "XPS 13 9"}},
        {"HP", {"Pavilion 14-", "Pavilion x360 ", "ProBook 4", "EliteBook 8", "250 G"}},
        {"Lenovo", {"IdeaPad 320-", "IdeaPad S145-", "ThinkPad T4", "ThinkPad E4", "Yoga 5", "G40-"}},
        {"Samsung", {"NP300E", "NP270E", "Expert X", "Essentials E"}},
        {"Positivo", {"Motion C", "Stilo XC", "Master N", "Premium XS"}},
        {"Multilaser", {"Legacy PC", "Ultra UB"}},
        {"LG", {"Gram 14Z", "S430"}},
        {"Sony Vaio", {"VPC-EG", "SVF14", "Fit 15"}},
        {"MSI", {"GF63 ", "GL62M ", "Modern 14 B"}},
        {"Gigabyte", {"GA-H61M-", "B450M DS3H ", "H310M "}},
        {"Toshiba", {"Satellite C", "Satellite L", "Tecra A"}},
        {"Compaq", {"Presario CQ", "Presario 21"}},
        {"Apple", {"MacBook Pro A1", "MacBook Air A1"}},
        {"Philco", {"PHN1", "14M2-"}},
        {"Itautec", {"Infoway W7", "A7"}},
        {"Avell", {"G1513 ", "A52 "}},
    };
    static const char *placas[] = {"LA-", "NM-", "DA0", "60NB", "BA41-0", "6050A", "820-0", "448.0", "DAZ", "NBX"};
    static const char *chips[] = {"W25Q64",  "W25Q128",  "MX25L6406E", "MX25L3206E", "25Q256",  "KB9012QF",
                                  "IT8586E", "EN25QH32", "GD25Q64",    "N25Q032",    "NPCE288", "ENE KB930"};
    static const char *extras[] = {"BIOS",      "EC",   "Placa Mãe", "Esquemático", "gravação",  "desbloqueada", "sem senha",
                                   "ME região", "dump", "original",  "testada",     "boardview", "Rev",          "ok"};
    static const char *extensoes[] = {".bin", ".rom", ".pdf", ".brd", ".bdv", ".zip", ".rar", ".7z", ".fz", ".txt", ".BIN", ".PDF"};
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // The seed fixes the sequence, so one build repeats the same text for the same arguments.
    // Adding, removing or moving a draw changes what comes after it, and makes timings hard to
    // compare with earlier ones.
    QRandomGenerator aleatorio(semente);
    auto um = [&](const auto &lista) { return lista[aleatorio.bounded(int(std::size(lista)))]; };
    // Zero, one draw in three, gives an underscore; the other two give a space.
    auto separador = [&] { return aleatorio.bounded(3) ? ' ' : '_'; };
    QByteArray texto;
    // An estimate that spares repeated growth, not a limit on the length of a line.
    texto.reserve(qsizetype(linhas) * 96);
    for (int i = 0; i < linhas; ++i) {
        const Marca &marca = marcas[size_t(aleatorio.bounded(int(marcas.size())))];
        // The range 10 to 99 excludes 99, and 0 to 3 gives at most two letters: "K46" with 42 and
        // "AB" becomes "K4642AB".
        texto += QByteArray(marca.nome) + separador() + um(marca.series) + QByteArray::number(aleatorio.bounded(10, 99))
            + Codigo(aleatorio, int(aleatorio.bounded(0, 3)), "ABCDEFGHJKLMNPRSTUVWXYZ");
        // The QByteArray around the literal matters: a char added to a plain `const char *` would
        // move the pointer instead of joining text.
        texto += separador() + QByteArray(um(placas)) + Codigo(aleatorio, int(aleatorio.bounded(4, 8)), "0123456789ABCDEFGHJKMNPRTUVWXY");
        if (aleatorio.bounded(2))
            texto += " Rev" + QByteArray::number(aleatorio.bounded(1, 4)) + "." + QByteArray::number(aleatorio.bounded(0, 3));
        for (int k = int(aleatorio.bounded(0, 3)); k > 0; --k)
            texto += separador() + QByteArray(um(extras));
        texto += separador() + QByteArray(um(chips)) + um(extensoes) + ';' + '1';
        // The 32 draws follow the fixed 1, so 33 characters stand after the semicolon. The bound
        // 64 must equal the alphabet's length.
        for (int k = 0; k < 32; ++k)
            texto += alfabeto[aleatorio.bounded(64)];
        texto += "\r\n";
    }
    return texto;
}

QString ServirListas(HostHttps &host, const ListasDeArquivos &listas, int atrasoMs)
{
    for (size_t i = 0; i < listas.size(); ++i) {
        Rota rota = RotaCom("text/plain; charset=utf-8", listas[i]);
        rota.atrasoMs = atrasoMs;
        host.Definir("/uc?id=" + TabelaDeCategorias()[i].idDaListaArquivo.toLatin1(), rota);
    }
    return host.Url(QStringLiteral("/uc?id="));
}

void ConstruirCatalogo(const QString &prefixo, Catalogo &catalogo)
{
    const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
    const FabricaDeClientes clientes(*relogio, HostHttps::ArquivoCa(), 60000);
    DialogsGravados dialogs;
    dialogs.aoMostrar = [](const DialogsGravados::Caixa &caixa) { throw std::runtime_error(caixa.texto.toStdString()); };
    AtualizarCatalogo({dialogs, clientes, *relogio}, catalogo, prefixo, [](int) {});
}
