#pragma once

#include "app/Tarefa.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class BarraDeProgresso;
class Temporizador;
class QAction;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QPushButton;
class ModeloDeResultados;
struct Programa;
struct ProgressoDoDownload;

// The main window. Its handlers read the controls, call the workflows of the
// folders below, and update the controls; every handler runs inside the
// default error handling. The program's state and seams are handed to it and
// outlive it. The controls carry their names as object names, by which
// tests find them.
class TForm1 final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(Programa &programa, QWidget *parent = nullptr);
    ~TForm1() override;

    // True when the start ended in the window's creation (another instance runs).
    bool FimSolicitado() const { return m_fimSolicitado; }

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private slots:
    void FormCreate();
    void FormShow();
    void tmr1Timer();
    void About1Click();
    void AtualizarBD1Click();
    void ArquivosEncontrado1Click();
    void btn1Click();
    void btn2Click();
    // The bar and the taskbar button while a download runs.
    void ReceberDadosDownload(const ProgressoDoDownload &progresso);
    void VersoAtual2Click();
    void AtualizarVerso1Click();
    void TemaClick(QAction *item);
    void FormClose();

private:
    void MontarMenu();
    void MontarControles();
    void LigarTratadores();
    void Tratado(void (TForm1::*tratador)());
    // Runs `trabalho` as the window's task, or shows why it cannot start now
    // and returns false.
    bool ComoTarefa(Tarefa tarefa, const std::function<void()> &trabalho);
    void RestaurarEstilo();
    void MontarMenuDeEstilos();

    QMenuBar *mm1;
    QMenu *Arquivos1;
    QMenu *Ajuda1;
    QAction *AtualizarBD1;
    QAction *VersoAtual2;
    QAction *AtualizarVerso1;
    QAction *About1;
    BarraDeProgresso *pb1;
    QListView *lst1;
    QPushButton *btn1;
    QAction *ArquivosEncontrado1;
    QLineEdit *edt1;
    QPushButton *btn2;
    QMenu *Temas1;
    std::unique_ptr<Temporizador> tmr1;

    Programa &m_programa;
    ModeloDeResultados *m_resultados;
    bool JaExecutouTimer = false;
    bool m_fimSolicitado = false;
    Tarefa m_tarefa = Tarefa::Nenhuma;
};
