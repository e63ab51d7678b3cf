#include "Temas.h"

#include "Dialogs.h"
#include "EstiloDoSistema.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString NomeDoSistema = QStringLiteral("Windows");

// Resource files under :/themes/, in the style menu's order; each theme's
// name is the one written inside it.
constexpr const char *ArquivosDosTemas[] = {
    "amakrits",          "aqualightslate", "auric",       "tabletdark", "cobaltxemedia", "onyxblue",         "aquagraphite", "carbon",
    "charcoaldarkslate", "glow",           "windowsdark", "luna",       "glossy",        "windowsslategray", "silver",
};

struct Tema
{
    QString nome;
    QPalette paleta;
    QString folha;
};

QByteArray LerRecurso(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// "paleta" colours every group; "desabilitado" then overrides the disabled one.
QPalette LerPaleta(const QJsonObject &tema)
{
    const QMetaEnum papeis = QMetaEnum::fromType<QPalette::ColorRole>();
    QPalette paleta;
    const auto colorir = [&](const QJsonObject &cores, std::optional<QPalette::ColorGroup> grupo) {
        for (auto c = cores.begin(); c != cores.end(); ++c) {
            bool valido = false;
            const int papel = papeis.keyToValue(c.key().toLatin1().constData(), &valido);
            if (!valido)
                continue;
            const QColor cor = QColor::fromString(c.value().toString());
            if (grupo)
                paleta.setColor(*grupo, QPalette::ColorRole(papel), cor);
            else
                paleta.setColor(QPalette::ColorRole(papel), cor);
        }
    };
    colorir(tema.value(QStringLiteral("paleta")).toObject(), std::nullopt);
    colorir(tema.value(QStringLiteral("desabilitado")).toObject(), QPalette::Disabled);
    return paleta;
}

// Every role marked as set, so that restoring it takes none of them from the
// style that is being replaced (the native style polishes some roles itself).
QPalette Completa(QPalette paleta)
{
    paleta.setResolveMask(~QPalette::ResolveMask(0));
    return paleta;
}

struct Estado
{
    QString estiloDoSistema = EstiloDoSistema();
    QPalette paletaDoSistema = Completa(QApplication::palette());
    std::vector<Tema> temas;
    QString ativo = NomeDoSistema;

    Estado()
    {
        for (const char *arquivo : ArquivosDosTemas) {
            const QString base = QStringLiteral(":/themes/") + QLatin1String(arquivo);
            const QJsonObject tema = QJsonDocument::fromJson(LerRecurso(base + QStringLiteral(".json"))).object();
            temas.push_back({tema.value(QStringLiteral("nome")).toString(), LerPaleta(tema),
                             QString::fromUtf8(LerRecurso(base + QStringLiteral(".qss")))});
        }
    }
};

// Taken at first use, before any theme has replaced the system look.
Estado &Gerenciador()
{
    static Estado estado;
    return estado;
}

// Style first, then palette, then style sheet: the sheet's palette() colours
// resolve against the palette just set.
void Aplicar(const Tema *tema)
{
    Estado &e = Gerenciador();
    // A style missing from the build leaves the one in place rather than none.
    if (QStyle *estilo = QStyleFactory::create(tema ? QStringLiteral("Fusion") : e.estiloDoSistema))
        QApplication::setStyle(estilo);
    QApplication::setPalette(tema ? tema->paleta : e.paletaDoSistema);
    qApp->setStyleSheet(tema ? tema->folha : QString());
}

} // namespace

bool TrySetStyle(const QString &nome, Dialogs *erros)
{
    Estado &e = Gerenciador();
    const QLocale local = QLocale::system();
    const QString procurado = local.toLower(nome);
    const Tema *encontrado = nullptr;
    if (local.toLower(NomeDoSistema) != procurado) {
        const auto tema = std::find_if(e.temas.cbegin(), e.temas.cend(), [&](const Tema &t) { return local.toLower(t.nome) == procurado; });
        if (tema == e.temas.cend()) {
            if (erros)
                erros->MostrarErroComFechar(QStringLiteral("Style '") + nome + QStringLiteral("' not found"));
            return false;
        }
        encontrado = &*tema;
    }
    const QString novo = encontrado ? encontrado->nome : NomeDoSistema;
    if (novo != e.ativo) {
        Aplicar(encontrado);
        e.ativo = novo;
    }
    return true;
}

QStringList StyleNames()
{
    QStringList nomes{NomeDoSistema};
    for (const Tema &tema : Gerenciador().temas)
        nomes.append(tema.nome);
    return nomes;
}

QString ActiveStyle()
{
    return Gerenciador().ativo;
}
