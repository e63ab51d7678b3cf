#pragma once

#include "Catalogo.h"
#include "Configuracao.h"

#include <QMainWindow>

#include <memory>

class ClienteHttp;
class Dialogs;
class Relogio;
class Temporizador;
class QAction;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class ModeloDeResultados;

// The main window. Its handlers read the controls, call the program's logic
// and the platform, and update the controls; every handler runs inside the
// default error handling.
class TForm1 final : public QMainWindow
{
    Q_OBJECT

public:
    TForm1(Dialogs &dialogs, Relogio &relogio, Configuracao configuracao, QWidget *parent = nullptr);
    ~TForm1() override;

    // True when the start ended in the window's creation (another instance runs).
    bool FimSolicitado() const { return m_fimSolicitado; }

    QMenuBar *mm1;
    QMenu *Arquivos1;
    QMenu *Ajuda1;
    QAction *AtualizarBD1;
    QAction *VersoAtual2;
    QAction *AtualizarVerso1;
    QAction *About1;
    std::unique_ptr<ClienteHttp> nthtpclnt1; // the self-update's client, for the window's lifetime
    QProgressBar *pb1;
    QListView *lst1;
    QPushButton *btn1;
    QAction *ArquivosEncontrado1;
    QLineEdit *edt1;
    QPushButton *btn2;
    QMenu *Temas1;
    std::unique_ptr<Temporizador> tmr1;

    // Rebuilt by each catalogue update, read by the search and the download.
    Catalogo catalogo;

    void FormCreate();
    void FormShow();
    void tmr1Timer();
    void About1Click();
    void AtualizarBD1Click();
    void ArquivosEncontrado1Click();
    void btn1Click();
    void btn2Click();
    void VersoAtual2Click();
    void ReceberDadosDownload(qint64 esperado, qint64 lidos);
    void VerificarVersao();
    void AtualizarVerso1Click();
    void ExecutarComando(const QString &linhaDeComando);
    void TemaClick(QAction *item);
    void FormClose();

    // The settings file beside the executable.
    QString CaminhoDasConfiguracoes() const;

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void MontarJanela();
    void Tratado(void (TForm1::*tratador)());
    bool GuardaDeInstanciaUnica();
    void RestaurarEstilo();
    void MontarMenuDeEstilos();

    Dialogs &m_dialogs;
    Relogio &m_relogio;
    const Configuracao m_configuracao;
    ModeloDeResultados *m_resultados;
    bool JaExecutouTimer = false;
    bool m_fimSolicitado = false;
    bool m_atualizandoCatalogo = false;
    bool m_baixando = false;
    bool m_atualizandoPrograma = false;
};
