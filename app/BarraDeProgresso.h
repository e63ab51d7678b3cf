#pragma once

#include <QProgressBar>

// The download bar: a progress bar that says the download's progress in
// words inside it, for screen readers too (in its accessible description;
// its name stays a plain bar's). The words stay legible over both of its
// parts in every look.
class BarraDeProgresso final : public QProgressBar
{
    Q_OBJECT

public:
    explicit BarraDeProgresso(QWidget *parent = nullptr);

    // The position, 0 to 100, and the words; none when empty.
    void Mostrar(int posicao, const QString &texto);

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QString m_texto;
};
