#include "platform_gui/Temas.h"

#include "platform/Dialogs.h"
#include "platform_gui/EstiloDoSistema.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <optional>

namespace {

const QString NomeDoSistema = QStringLiteral("Windows");

// Resource files under :/themes/, in the style menu's order; each theme's
// name is the one written inside it.
constexpr const char *ArquivosDosTemas[] = {
    "amakrits",          "aqualightslate", "auric",       "tabletdark", "cobaltxemedia", "onyxblue",         "aquagraphite", "carbon",
    "charcoaldarkslate", "glow",           "windowsdark", "luna",       "glossy",        "windowsslategray", "silver",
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

} // namespace

GerenciadorDeTemas::GerenciadorDeTemas()
    : m_estiloDoSistema(EstiloDoSistema()), m_paletaDoSistema(Completa(QApplication::palette())), m_ativo(NomeDoSistema)
{
    for (const char *arquivo : ArquivosDosTemas) {
        const QString base = QStringLiteral(":/themes/") + QLatin1String(arquivo);
        const QJsonObject tema = QJsonDocument::fromJson(LerRecurso(base + QStringLiteral(".json"))).object();
        m_temas.push_back(
            {tema.value(QStringLiteral("nome")).toString(), LerPaleta(tema), QString::fromUtf8(LerRecurso(base + QStringLiteral(".qss")))});
    }
}

// Style first, then palette, then style sheet: the sheet's palette() colours
// resolve against the palette just set.
void GerenciadorDeTemas::Vestir(const Tema *tema) const
{
    // A style missing from the build leaves the one in place rather than none.
    if (QStyle *estilo = QStyleFactory::create(tema ? QStringLiteral("Fusion") : m_estiloDoSistema))
        QApplication::setStyle(estilo);
    QApplication::setPalette(tema ? tema->paleta : m_paletaDoSistema);
    qApp->setStyleSheet(tema ? tema->folha : QString());
}

bool GerenciadorDeTemas::Aplicar(const QString &nome)
{
    // Case folding, not the locale's small letters: under a Turkish locale
    // "I" would become a dotless i and "WINDOWS10 DARK" would match nothing.
    const auto igual = [&](const QString &outro) { return QString::compare(outro, nome, Qt::CaseInsensitive) == 0; };
    const Tema *encontrado = nullptr;
    if (!igual(NomeDoSistema)) {
        const auto tema = std::find_if(m_temas.cbegin(), m_temas.cend(), [&](const Tema &t) { return igual(t.nome); });
        if (tema == m_temas.cend())
            return false;
        encontrado = &*tema;
    }
    const QString novo = encontrado ? encontrado->nome : NomeDoSistema;
    if (novo != m_ativo) {
        Vestir(encontrado);
        m_ativo = novo;
    }
    return true;
}

bool GerenciadorDeTemas::AplicarOuAvisar(const QString &nome, Dialogs &dialogs)
{
    if (Aplicar(nome))
        return true;
    dialogs.MostrarErroComFechar(QStringLiteral("Style '") + nome + QStringLiteral("' not found"));
    return false;
}

QStringList GerenciadorDeTemas::StyleNames() const
{
    QStringList nomes{NomeDoSistema};
    for (const Tema &tema : m_temas)
        nomes.append(tema.nome);
    return nomes;
}
