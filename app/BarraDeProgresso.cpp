#include "app/BarraDeProgresso.h"

#include "download/Andamento.h"

#include <QFontMetrics>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

#include <cmath>

namespace {

double Luminancia(const QColor &cor)
{
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

// Of two colours, the one that contrasts more with `fundo`.
QColor MaisLegivel(const QColor &fundo, const QColor &uma, const QColor &outra)
{
    const double l = Luminancia(fundo);
    const auto contraste = [l](const QColor &cor) {
        const double c = Luminancia(cor);
        return (std::max(l, c) + 0.05) / (std::min(l, c) + 0.05);
    };
    return contraste(uma) >= contraste(outra) ? uma : outra;
}

} // namespace

BarraDeProgresso::BarraDeProgresso(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

void BarraDeProgresso::Mostrar(int posicao, const QString &texto)
{
    setValue(posicao);
    if (texto == m_texto)
        return;
    m_texto = texto;
    setAccessibleDescription(texto);
    update();
}

void BarraDeProgresso::paintEvent(QPaintEvent *)
{
    QStylePainter pintor(this);
    QStyleOptionProgressBar opcao;
    initStyleOption(&opcao);
    pintor.drawControl(QStyle::CE_ProgressBar, opcao);
    if (m_texto.isEmpty())
        return;
    const QRect conteudo = style()->subElementRect(QStyle::SE_ProgressBarContents, &opcao, this);
    const QFontMetrics medida = pintor.fontMetrics();
    const int largura = conteudo.width() - 8;
    const QString texto = medida.elidedText(
        TextoMaisCurto(m_texto, [&](const QString &t) { return medida.horizontalAdvance(t) <= largura; }), Qt::ElideRight, largura);
    opcao.text = texto;
    opcao.textVisible = true;
    opcao.textAlignment = Qt::AlignCenter;
    // The native style of Windows fills its bar in the system's own colours,
    // and puts its words on it to match.
    if (!testAttribute(Qt::WA_StyleSheet) && style()->name() == QLatin1String("windowsvista")) {
        pintor.drawControl(QStyle::CE_ProgressBarLabel, opcao);
        return;
    }
    // Elsewhere the bar is filled with the highlight; a style sheet would draw
    // the words in one colour over both parts, which no palette keeps legible
    // on each. Over the filled part they take whichever text colour stands
    // out more from the highlight.
    const qint64 passos = std::max<qint64>(1, qint64(maximum()) - minimum());
    const int cheia = int(qint64(conteudo.width()) * std::max<qint64>(0, qint64(value()) - minimum()) / passos);
    const QRect parteCheia(conteudo.left(), 0, cheia, height());
    const QPalette &cores = palette();
    pintor.setClipRegion(QRegion(rect()).subtracted(parteCheia));
    pintor.setPen(cores.color(QPalette::Text));
    pintor.drawText(conteudo, Qt::AlignCenter | Qt::TextSingleLine, texto);
    pintor.setClipRect(parteCheia);
    pintor.setPen(MaisLegivel(cores.color(QPalette::Highlight), cores.color(QPalette::HighlightedText), cores.color(QPalette::Text)));
    pintor.drawText(conteudo, Qt::AlignCenter | Qt::TextSingleLine, texto);
}
