// Serves a sample catalogue and its files (default), or one large generated
// file at /arquivo (--bench BYTES). With --atualizacao FOLDER the sample also
// publishes FOLDER's Tavolune.exe and Tavolune.exe.sig as the new version.
// Prints "PORTA <n>" and "CA <pem>", then serves until it is ended.
#include "tests/support/HostHttps.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// Gives the file name twice: as it stands in filename, and percent-encoded in filename*, where "ç"
// in UTF-8 travels as %C3%A7. The name must hold no double quote, which would end the quoted form
// early.
Rota Arquivo(const QByteArray &nome, const QByteArray &conteudo)
{
    Rota rota;
    rota.cabecalhos = {{"Content-Type", "application/octet-stream"},
                       {"Content-Disposition", "attachment; filename=\"" + nome + "\"; filename*=UTF-8''" + nome.toPercentEncoding()}};
    // Two callers pass an empty body and then set tamanhoGerado, so a large answer is described by
    // its length and not held here.
    rota.corpo = conteudo;
    return rota;
}

// The 32 bytes of SHA-256 make 44 Base64 characters, the last a '='. Keeping the first 32 leaves
// the padding out, and the URL alphabet needs no escaping in a query.
QByteArray Identificador(const QString &semente)
{
    // 33 characters of the file host's alphabet, stable for a name.
    const QByteArray hash = QCryptographicHash::hash(semente.toUtf8(), QCryptographicHash::Sha256).toBase64(QByteArray::Base64UrlEncoding);
    return "1" + hash.left(32);
}

// One folder of the catalogue. A download of id answers with a text list of nomes; categoria is
// also part of what the files' own ids are made from.
struct Amostra
{
    const char *categoria;
    const char *id;
    QStringList nomes;
};

// Works from the files up to the lists: each name gets an id and a route, the line "name;id" joins
// the folder's list, and the list is published last under the folder's own id.
void DefinirAmostra(HostHttps &host)
{
    // A semicolon separates name and id in the list, so no name here may contain one.
    const QList<Amostra> amostras = {
        {"Bios",
         "1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr",
         {"Acer Aspire A315-53 - BIOS W25Q64.bin", "ACER_NITRO_AN515-54_W25Q128.bin", "Asus X441UA Rev2.0 W25Q64.bin",
          "ASUS_X515EA_REV2.0_BIOS.bin", "Dell Inspiron 3583 LA-G713P.bin", "Dell_Latitude_5490_BIOS_25Q256.rom",
          "HP 240 G7 6050A2979101.bin", "HP_246_G6_DA0P1DMB6D0_BIOS.bin", "Lenovo Ideapad 320-15IKB NM-B241.bin",
          "LENOVO_S145-15IWL_NM-C121_W25Q64.bin", "Positivo Motion Q232A - BIOS.bin", "Samsung NP300E5M BA41-02530A.bin",
          "Gigabyte H310M S2H rev1.1.bin", "MSI B450M PRO-VDH MAX MS-7A38.bin", "Notebook Vaio VJF155 - gravação limpa.bin",
          "Multilaser PC101 - ME region.bin", "LEIAME.TXT", "Asus_X540UB_BIOS_ME_limpa.bin"}},
        {"BoardViews",
         "1GeVHzPt7b5E5moMow7JM7dD3rTYuTnvT",
         {"Acer Aspire 5 A515-51 LA-E892P.brd", "ASUS X541UA REV2.0.bdv", "Dell_Inspiron_15_3567_LA-D802P.cad",
          "HP 250 G6 DA0P1DMB6D0 boardview.tvw", "Lenovo_G40-70_NM-A272.bdv", "Lenovo IdeaPad 330-15IKB NM-B451.brd",
          "MacBook Air A1466 820-3437.brd", "Samsung NP270E5E BA41-02205A.asc", "Positivo_Master_N2210_71R-NH4CU6-T810.fz",
          "Apple 820-00165 MacBook Pro A1708.bvr", "Asus_X555LA_REV3.3.fz", "Placa mãe Gigabyte H61M-S1 rev2.1.brd"}},
        {"Esquemas",
         "1sevFzcUcr7mwNoN4EKL83e4VfN85kj9v",
         {"NOTE_A15_REV2.0.pdf", "Acer Aspire E5-571 Quanta ZRT.pdf", "ASUS_X441UA_REV2.0_Schematic.pdf",
          "Dell Inspiron 14-3442 Compal LA-B012P.pdf", "HP_Pavilion_14_Quanta_U33.pdf", "Lenovo ThinkPad T440 Wistron.pdf",
          "Samsung NP300E4C Scala2-14CRV.pdf", "Esquema elétrico fonte ATX 24 pinos.pdf", "Fonte_ATX_SG6105_esquema.pdf",
          "TV LG 32LB550B - placa principal.pdf", "Positivo Stilo XC3550 - esquemático.pdf", "Instruções de uso.txt"}},
        {"Compactados",
         "1p7jCToryWeiB3GRF93c2aTRMHLr0mEm9",
         {"Pacote BIOS Acer 2019-2021.zip", "ASUS_X_SERIES_BIOS_PACK.rar", "Dell_Latitude_Schematics_Pack.7z",
          "HP Boardviews 2022 - parte 1.zip", "LEIAME.TXT.zip", "Lenovo IdeaPad BIOS - coleção.rar", "Samsung_NP_series_esquemas.zip",
          "Ferramentas - CH341A programador.zip"}},
    };
    for (const Amostra &amostra : amostras) {
        QByteArray lista;
        for (const QString &nome : amostra.nomes) {
            // The category goes into the seed, so that the same name in two folders would still
            // get two ids and two routes.
            const QByteArray id = Identificador(QString::fromLatin1(amostra.categoria) + nome);
            lista += nome.toUtf8() + ';' + id + "\r\n";
            // The body begins with the file's own name, which tells two downloads apart although
            // the 64 KiB after it are generated from the same range.
            host.Definir("/uc?export=download&id=" + id,
                         Arquivo(nome.toUtf8(), "Arquivo de demonstração: " + nome.toUtf8() + "\n" + ConteudoGerado(0, 64 * 1024)));
        }
        // Wrapped in a QByteArray to compare the text; two plain char pointers would be compared
        // by address.
        if (QByteArray(amostra.categoria) == "Compactados") {
            // A large file behind the file host's virus-scan confirmation, and one over its quota.
            const QByteArray grande = Identificador(QStringLiteral("grande"));
            lista += "Coleção completa de esquemas 2024 (grande).zip;" + grande + "\r\n";
            // Submitting this form by GET yields /download?id=...&export=download&confirm=t. The
            // route below has that target with the parameters in the order of the form's fields,
            // so change both together.
            const Rota pagina = RotaCom("text/html; charset=utf-8",
                                        "<!DOCTYPE html><html><head><title>Google Drive - Virus scan warning</title></head><body>"
                                        "<form id=\"download-form\" action=\"/download\" method=\"get\">"
                                        "<input type=\"submit\" id=\"uc-download-link\" value=\"Download anyway\"/>"
                                        "<input type=\"hidden\" name=\"id\" value=\""
                                            + grande
                                            + "\">"
                                              "<input type=\"hidden\" name=\"export\" value=\"download\">"
                                              "<input type=\"hidden\" name=\"confirm\" value=\"t\"></form></body></html>");
            host.Definir("/uc?export=download&id=" + grande, pagina);
            Rota arquivo = Arquivo("colecao.zip", {});
            arquivo.tamanhoGerado = 120 * 1024 * 1024;
            host.Definir("/download?id=" + grande + "&export=download&confirm=t", arquivo);

            // A file over a slow line, 512 KiB a second: the bar's words have time to be read.
            const QByteArray lento = Identificador(QStringLiteral("lento"));
            lista += "Pacote lento (linha de oficina).zip;" + lento + "\r\n";
            // One piece of 128 KiB every 250 ms gives the 512 KiB a second; 40 pieces make 5 MiB,
            // about ten seconds in all.
            constexpr int Pedaco = 128 * 1024;
            constexpr int Pedacos = 40;
            // A raw answer brings its own header as the first piece. Its Content-Length comes from
            // the same two constants, 131072 * 40 = 5242880, and must equal what the loop appends.
            QList<QByteArray> pecas{"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                    "Content-Disposition: attachment; filename=\"lento.zip\"\r\nContent-Length: "
                                    + QByteArray::number(qint64(Pedaco) * Pedacos) + "\r\nConnection: close\r\n\r\n"};
            // Each piece starts where the one before it ended, so that together they are one
            // continuous generated file.
            for (int i = 0; i < Pedacos; ++i)
                pecas.append(ConteudoGerado(qint64(i) * Pedaco, Pedaco));
            host.Definir("/uc?export=download&id=" + lento, RotaBruta(pecas, Rota::Fechamento::CloseNotify, 250));

            const QByteArray popular = Identificador(QStringLiteral("popular"));
            lista += "Pacote muito popular (limite de downloads).zip;" + popular + "\r\n";
            const Rota cota = RotaCom("text/html; charset=utf-8",
                                      "<html><head><title>Google Drive - Quota exceeded</title></head><body>"
                                      "<p class=\"uc-error-caption\">Sorry, you can't view or download this file at this time.</p>"
                                      "<p class=\"uc-error-subcaption\">Too many users have viewed or downloaded this file recently. "
                                      "Please try accessing the file again later.</p></body></html>");
            host.Definir("/uc?export=download&id=" + popular, cota);
        }
        // Set after the loop over the names and after the three special files, since the list must
        // be complete when it is handed over.
        host.Definir(QByteArray("/uc?export=download&id=") + amostra.id, RotaCom("text/plain; charset=utf-8", lista));
    }
    // The announced version is fixed, whatever version the files given with --atualizacao carry.
    host.Definir("/tavolune/versao.json", RotaCom("application/json", "{\"versao\": \"9.9.0.0\"}"));
}

} // namespace

// The routes are set before the port is printed, so a caller that has read the "PORTA" line can
// ask for any of them at once.
int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList argumentos = aplicacao.arguments();
    HostHttps host;
    // An option counts only as the first argument and with a value after it; otherwise the plain
    // sample is served. For the same reason the two options cannot be combined.
    if (argumentos.size() >= 3 && argumentos[1] == u"--bench") {
        Rota rota = Arquivo("arquivo.bin", {});
        rota.tamanhoGerado = argumentos[2].toLongLong();
        host.Definir("/arquivo", rota);
    } else {
        DefinirAmostra(host);
    }
    if (argumentos.size() >= 3 && argumentos[1] == u"--atualizacao") {
        // Both files must open. If one does not, the program ends with 1 before printing a port,
        // and the caller does not wait on half an update.
        for (const char *nome : {"Tavolune.exe", "Tavolune.exe.sig"}) {
            QFile arquivo(argumentos[2] + u'/' + QLatin1String(nome));
            if (!arquivo.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(arquivo.fileName()), qPrintable(arquivo.errorString()));
                return 1;
            }
            host.Definir("/tavolune/down/" + QByteArray(nome), Arquivo(nome, arquivo.readAll()));
        }
    }
    QTextStream saida(stdout);
    saida << "PORTA " << host.Porta() << '\n' << "CA " << HostHttps::ArquivoCa() << '\n';
    // Needed because exec() does not return while the host serves: without it the two lines could
    // stay in the buffer and a caller reading a pipe would wait for them.
    saida.flush();
    return aplicacao.exec();
}
