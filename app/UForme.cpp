#include "app/UForme.h"

#include "app/BarraDeProgresso.h"
#include "app/ModeloDeResultados.h"
#include "app/Programa.h"
#include "app/TeclasDeAcesso.h"
#include "catalogue/AtualizacaoDoCatalogo.h"
#include "download/BaixarSelecao.h"
#include "platform/Dialogs.h"
#include "platform/os/Relogio.h"
#include "platform/os/Sistema.h"
#include "platform_gui/BarraDeTarefas.h"
#include "platform_gui/Temas.h"
#include "search/Pesquisa.h"
#include "update/AutoAtualizacao.h"
#include "update/Versao.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>

namespace {

// Returns the object with its own type, so that creating, naming and storing a control fit in one
// expression.
template<typename T>
T *Nomeado(T *objeto, const char *nome)
{
    objeto->setObjectName(QLatin1String(nome));
    return objeto;
}

// Takes the actions of one menu, since keys need to differ only within it. "Atualizar BD" and
// "Arquivos Encontrado" become "&Atualizar BD" and "Arquivos &Encontrado", because the first
// caption has taken the A.
void AplicarTeclasDeAcesso(const QList<QAction *> &acoes)
{
    QStringList legendas;
    for (const QAction *acao : acoes)
        legendas.append(acao->text());
    const QStringList marcadas = ComTeclasDeAcesso(legendas);
    for (qsizetype i = 0; i < acoes.size(); ++i)
        acoes[i]->setText(marcadas[i]);
}

} // namespace

TForm1::TForm1(Programa &programa, QWidget *parent) : QMainWindow(parent), m_programa(programa)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tavolune  Download(Bios, BoardViews, Esquemas e Compactados)"));
    setWindowIcon(QIcon(QStringLiteral(":/Tavolune.png")));
    // CustomizeWindowHint drops the default frame buttons, so only those listed remain: there is
    // no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont fonte(QStringLiteral("Segoe UI"));
    // Sized in pixels like the fixed geometry of the controls, so that the text keeps its
    // proportion to them.
    fonte.setPixelSize(12);
    setFont(fonte);
    MontarMenu();
    MontarControles();
    LigarTratadores();
    // Comes last because FormCreate fills Temas1 and may enable AtualizarVerso1, so both must
    // exist already.
    Tratado(&TForm1::FormCreate);
}

// Defined here, where ClienteHttp and Temporizador are complete types: the header only declares
// them, and the unique_ptr members need the full types to delete their objects.
TForm1::~TForm1() = default;

void TForm1::MontarMenu()
{
    mm1 = Nomeado(new QMenuBar(this), "mm1");
    setMenuBar(mm1);
    Arquivos1 = Nomeado(mm1->addMenu(QStringLiteral("Arquivos")), "Arquivos1");
    AtualizarBD1 = Nomeado(Arquivos1->addAction(QStringLiteral("Atualizar BD")), "AtualizarBD1");
    ArquivosEncontrado1 = Nomeado(Arquivos1->addAction(QStringLiteral("Arquivos Encontrado")), "ArquivosEncontrado1");
    Temas1 = Nomeado(mm1->addMenu(QStringLiteral("Temas")), "Temas1");
    Ajuda1 = Nomeado(mm1->addMenu(QStringLiteral("Ajuda")), "Ajuda1");
    VersoAtual2 = Nomeado(Ajuda1->addAction(QStringLiteral("Versão Atual")), "VersoAtual2");
    AtualizarVerso1 = Nomeado(Ajuda1->addAction(QStringLiteral("Atualizar Versão ")), "AtualizarVerso1");
    About1 = Nomeado(Ajuda1->addAction(QStringLiteral("Autor")), "About1");
    // A menu's entry in its parent is a separate QAction, which needs the name set on it as well.
    for (QMenu *menu : {Arquivos1, Temas1, Ajuda1})
        menu->menuAction()->setObjectName(menu->objectName());
    // These two wait for a result: the first for a finished catalogue update, the second for
    // VerificarVersao.
    ArquivosEncontrado1->setEnabled(false);
    AtualizarVerso1->setEnabled(false);
    AplicarTeclasDeAcesso(mm1->actions());
    AplicarTeclasDeAcesso(Arquivos1->actions());
    AplicarTeclasDeAcesso(Ajuda1->actions());
}

void TForm1::MontarControles()
{
    auto *cliente = new QWidget(this);
    cliente->setFixedSize(631, 380);
    setCentralWidget(cliente);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    edt1 = Nomeado(new QLineEdit(cliente), "edt1");
    edt1->setGeometry(8, 8, 497, 23);
    btn1 = Nomeado(new QPushButton(QStringLiteral("Pesquisar"), cliente), "btn1");
    btn1->setGeometry(520, 8, 103, 25);
    btn1->setEnabled(false);
    lst1 = Nomeado(new QListView(cliente), "lst1");
    lst1->setGeometry(8, 48, 615, 293);
    lst1->setSelectionMode(QAbstractItemView::SingleSelection);
    lst1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform rows let the view lay out a million results without measuring each.
    lst1->setUniformItemSizes(true);
    // Rows keep their height whatever theme is active.
    lst1->setStyleSheet(QStringLiteral("QListView::item { height: 15px; }"));
    m_resultados = new ModeloDeResultados(this);
    lst1->setModel(m_resultados);
    pb1 = Nomeado(new BarraDeProgresso(cliente), "pb1");
    pb1->setGeometry(8, 347, 417, 25);
    pb1->setRange(0, 100);
    pb1->setValue(0);
    btn2 = Nomeado(new QPushButton(QStringLiteral("Baixar Arquivo Selecionado"), cliente), "btn2");
    btn2->setGeometry(440, 347, 183, 25);
    btn2->setEnabled(false);
    for (QPushButton *botao : {btn1, btn2}) {
        botao->setAutoDefault(false);
        botao->setDefault(false);
    }
    setTabOrder(edt1, btn1);
    setTabOrder(btn1, lst1);
    setTabOrder(lst1, btn2);
    edt1->setFocus();
}

void TForm1::LigarTratadores()
{
    // The timer is switched on by FormShow, so the 500 ms count from the window's appearance and
    // not from its construction.
    tmr1 = m_programa.relogio.CriarTemporizador(500, [this] { Tratado(&TForm1::tmr1Timer); });
    connect(About1, &QAction::triggered, this, [this] { Tratado(&TForm1::About1Click); });
    connect(AtualizarBD1, &QAction::triggered, this, [this] { Tratado(&TForm1::AtualizarBD1Click); });
    connect(ArquivosEncontrado1, &QAction::triggered, this, [this] { Tratado(&TForm1::ArquivosEncontrado1Click); });
    connect(VersoAtual2, &QAction::triggered, this, [this] { Tratado(&TForm1::VersoAtual2Click); });
    connect(AtualizarVerso1, &QAction::triggered, this, [this] { Tratado(&TForm1::AtualizarVerso1Click); });
    connect(btn1, &QPushButton::clicked, this, [this] { Tratado(&TForm1::btn1Click); });
    connect(btn2, &QPushButton::clicked, this, [this] { Tratado(&TForm1::btn2Click); });
}

// Wraps the outermost handler only. A handler that calls another directly, as tmr1Timer calls
// AtualizarBD1Click, shares its wrapper, so an exception in the inner one also skips the rest of
// the outer one.
void TForm1::Tratado(void (TForm1::*tratador)())
{
    ExecutarTratado(m_programa.dialogs, [this, tratador] { (this->*tratador)(); });
}

bool TForm1::ComoTarefa(Tarefa tarefa, const std::function<void()> &trabalho)
{
    const QString recusa = RecusaDaTarefa(m_tarefa, tarefa);
    if (!recusa.isEmpty()) {
        m_programa.dialogs.Informar(recusa);
        return false;
    }
    // Restores the previous task on return and on an exception alike; without that, one failed
    // transfer would leave the window refusing tasks until it closed.
    QScopedValueRollback<Tarefa> emAndamento(m_tarefa, tarefa);
    trabalho();
    // True means that the work ran without throwing, not that it achieved anything: btn2Click's
    // work also ends normally when no row is selected.
    return true;
}

void TForm1::showEvent(QShowEvent *evento)
{
    QMainWindow::showEvent(evento);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not centre the window again or restart the timer.
    if (!evento->spontaneous())
        Tratado(&TForm1::FormShow);
}

void TForm1::FormCreate()
{
    // Restored before and after the menu is built, as the program always did:
    // a stored name that matches no look is reported twice.
    RestaurarEstilo();
    MontarMenuDeEstilos();
    RestaurarEstilo();
    const Inicio inicio = IniciarPrograma(m_programa);
    m_fimSolicitado = inicio == Inicio::Encerrar; // the entry ends the program instead of showing the window
    if (inicio == Inicio::OferecerAtualizacao)
        AtualizarVerso1->setEnabled(true);
}

void TForm1::RestaurarEstilo()
{
    const QString estilo = m_programa.estilo.Ler();
    if (!estilo.isEmpty())
        m_programa.temas.AplicarOuAvisar(estilo, m_programa.dialogs);
}

void TForm1::MontarMenuDeEstilos()
{
    const QStringList nomes = m_programa.temas.StyleNames();
    QStringList legendas;
    // The leading mark asks for the name's first letter as its key. For names such as "Azul" and
    // "Amarelo" the result is "&Azul" and "A&marelo", as the second finds its A taken.
    for (const QString &nome : nomes)
        legendas.append(u'&' + nome);
    // Items that share a first letter get distinct access keys from the menu.
    legendas = ComTeclasDeAcesso(legendas);
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        auto *item = new QAction(legendas[i], this);
        // Keeps the plain name, because the caption now carries marks. TemaClick passes the
        // tooltip to the theme manager, so changing this text would break the choice of a look.
        item->setToolTip(nomes[i]);
        item->setCheckable(true);
        item->setChecked(nomes[i] == m_programa.temas.ActiveStyle());
        // Connected here and not in LigarTratadores because the items exist only now, and
        // TemaClick needs to know which one was clicked, which Tratado cannot pass on.
        connect(item, &QAction::triggered, this, [this, item] { ExecutarTratado(m_programa.dialogs, [this, item] { TemaClick(item); }); });
        Temas1->addAction(item);
    }
}

void TForm1::TemaClick(QAction *item)
{
    m_programa.temas.AplicarOuAvisar(item->toolTip(), m_programa.dialogs);
    for (QAction *outro : Temas1->actions())
        outro->setChecked(false);
    item->setChecked(true);
}

void TForm1::closeEvent(QCloseEvent *evento)
{
    // A settings file that cannot be written is reported, and the window
    // closes all the same: a program that cannot be closed is worse.
    Tratado(&TForm1::FormClose);
    QMainWindow::closeEvent(evento);
}

void TForm1::FormClose()
{
    // The look is written on closing and not on each choice. A second instance is never shown or
    // closed, so it does not write the file.
    m_programa.estilo.Gravar(m_programa.temas.ActiveStyle());
}

void TForm1::FormShow()
{
    // The frame rectangle includes the title bar, and the available geometry leaves out areas such
    // as the taskbar, so the whole window is centred in the usable space.
    if (QScreen *tela = screen()) {
        QRect quadro = frameGeometry();
        quadro.moveCenter(tela->availableGeometry().center());
        move(quadro.topLeft());
    }
    tmr1->Ligar();
}

void TForm1::tmr1Timer()
{
    // The prompt waits while a catalogue update, a download or a self-update
    // runs: its yes must not start an update in the middle of one. The timer
    // keeps ticking and asks once they are over.
    if (m_tarefa != Tarefa::Nenhuma)
        return;
    // Switched off and flagged before the pause and the prompt, so that a later tick cannot ask
    // again. If the window is hidden and shown once more, FormShow restarts the timer and the flag
    // ends it at its first tick.
    tmr1->Desligar();
    if (JaExecutouTimer)
        return;
    JaExecutouTimer = true;
    // The pause the program always made before asking, window frozen: the
    // prompt comes about one and a half seconds after the window.
    m_programa.relogio.Dormir(1000);
    const Resposta resposta = m_programa.dialogs.Confirmar(
        QStringLiteral("Deseja atualizar o banco de dados agora?\r\n(Você também pode fazer isso manualmente depois)"));
    if (resposta == Resposta::Sim)
        AtualizarBD1Click();
}

void TForm1::About1Click()
{
    m_programa.dialogs.Informar(QStringLiteral("\U0001F6E0\uFE0F Software desenvolvido por Morvessa Assistência\r\n"
                                               "\U0001F468\u200D\U0001F4BB Programador: Ravelmo"));
}

void TForm1::AtualizarBD1Click()
{
    // The item stays off for the rest of the run, as it always did: the
    // start-up prompt is the only way to a second update.
    const bool feita = ComoTarefa(Tarefa::AtualizandoCatalogo, [this] {
        AtualizarBD1->setEnabled(false);
        pb1->setValue(0);
        m_resultados->Limpar();
        const auto zerar = qScopeGuard([this] { pb1->setValue(0); });
        AtualizarCatalogo(m_programa.servicos, m_programa.catalogo, m_programa.configuracao.prefixoDownload, [this](int progresso) {
            pb1->setValue(progresso);
            ProcessarEventosPendentes();
        });
        ArquivosEncontrado1->setEnabled(true);
        btn1->setEnabled(true);
    });
    if (feita)
        ArquivosEncontrado1Click();
}

void TForm1::ArquivosEncontrado1Click()
{
    m_programa.dialogs.Informar(RelatorioDeResumo(m_programa.catalogo.ListaResumo, m_programa.catalogo.ListaArquivos.size()));
}

void TForm1::btn1Click()
{
    // Cleared before the query is checked, so that an empty query leaves an empty list instead of
    // the previous results.
    m_resultados->Limpar();
    const Consulta consulta(edt1->text());
    if (consulta.Vazia()) {
        m_programa.dialogs.Informar(QStringLiteral("Digite algo para pesquisar."));
        return;
    }
    // The model keeps a pointer to this list, so the search and the display must use the same one
    // for the indexes to match.
    m_resultados->Mostrar(m_programa.catalogo.ListaArquivos, Pesquisar(m_programa.catalogo.ListaArquivos, consulta));
    const int encontrados = m_resultados->rowCount();
    btn2->setEnabled(encontrados > 0);
    if (encontrados == 0)
        m_programa.dialogs.Informar(QStringLiteral("Nenhum resultado encontrado.\r\nVerifique sua Pesquisa!!!"));
    else
        m_programa.dialogs.Informar(QStringLiteral("Foram encontrados ") % QString::number(encontrados) % QStringLiteral(" resultados."));
}

void TForm1::btn2Click()
{
    ComoTarefa(Tarefa::Baixando, [this] {
        const QModelIndexList selecionados = lst1->selectionModel()->selectedIndexes();
        if (selecionados.isEmpty()) {
            m_programa.dialogs.Informar(QStringLiteral("Selecione um item para baixar"));
            return;
        }
        const auto limpar = qScopeGuard([this] { m_programa.barraDeTarefas.Limpar(winId()); });
        try {
            BaixarSelecao(m_programa.servicos, m_programa.catalogo.ListaArquivos, m_resultados->Entrada(selecionados.first().row()),
                          m_programa.configuracao, [this](const ProgressoDoDownload &progresso) { ReceberDadosDownload(progresso); });
        } catch (...) {
            // The button shows the failure while its box is open, and nothing after it.
            m_programa.barraDeTarefas.Erro(winId());
            const std::exception_ptr erro = std::current_exception();
            ExecutarTratado(m_programa.dialogs, [erro] { std::rethrow_exception(erro); });
        }
    });
}

void TForm1::ReceberDadosDownload(const ProgressoDoDownload &progresso)
{
    pb1->Mostrar(progresso.posicao, progresso.texto);
    if (progresso.estado != ProgressoDoDownload::Estado::Parado)
        m_programa.barraDeTarefas.Andamento(winId(), progresso.posicao, progresso.estado == ProgressoDoDownload::Estado::Esperando);
    ProcessarEventosPendentes();
}

void TForm1::VersoAtual2Click()
{
    m_programa.dialogs.Informar(QStringLiteral("\U0001F4E6 Versão atual do programa: ")
                                + ObterVersaoAtual(m_programa.configuracao.executavel.caminho));
}

void TForm1::AtualizarVerso1Click()
{
    bool encerrar = false;
    ComoTarefa(Tarefa::AtualizandoPrograma, [this, &encerrar] {
        encerrar = AtualizarPrograma(m_programa.servicos, m_programa.sessaoDaAtualizacao, m_programa.configuracao);
    });
    if (encerrar)
        SolicitarFimDaAplicacao();
}
