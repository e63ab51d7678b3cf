#include "app/BarraDeProgresso.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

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
    opcao.text = m_texto;
    opcao.textVisible = true;
    opcao.textAlignment = Qt::AlignCenter;
    if (!testAttribute(Qt::WA_StyleSheet)) {
        pintor.drawControl(QStyle::CE_ProgressBarLabel, opcao);
        return;
    }
    // A style sheet draws the label in one colour over both parts, which no
    // palette keeps legible over the filled part and the empty one alike; the
    // words take the highlighted text's colour over the filled part instead,
    // as the Fusion style draws them.
    const QRect conteudo = style()->subElementRect(QStyle::SE_ProgressBarContents, &opcao, this);
    const qint64 passos = std::max<qint64>(1, qint64(maximum()) - minimum());
    const int cheia = int(qint64(conteudo.width()) * (qint64(value()) - minimum()) / passos);
    const QRect parteCheia(conteudo.left(), 0, std::max(0, cheia), height());
    pintor.setClipRegion(QRegion(rect()).subtracted(parteCheia));
    pintor.setPen(palette().color(QPalette::Text));
    pintor.drawText(conteudo, Qt::AlignCenter | Qt::TextSingleLine, m_texto);
    pintor.setClipRect(parteCheia);
    pintor.setPen(palette().color(QPalette::HighlightedText));
    pintor.drawText(conteudo, Qt::AlignCenter | Qt::TextSingleLine, m_texto);
}
