/*
 * Runs event handlers and turns an escaping exception into one error box, passing its text through
 * the full-stop rule first.
 */
#include "platform/Dialogs.h"

#include "platform/Erro.h"

QString TextoDaCaixaDeErro(const QString &mensagem)
{
    // Compares character codes: '!' (33) and '.' (46) end the text as they are, while letters and
    // '?' (63) gain a full stop.
    if (!mensagem.isEmpty() && mensagem.back().unicode() > u'.')
        return mensagem + u'.';
    return mensagem;
}

void ExecutarTratado(Dialogs &dialogs, const std::function<void()> &tratador)
{
    try {
        tratador();
    } catch (const ErroPlataforma &erro) {
        dialogs.MostrarErro(TextoDaCaixaDeErro(erro.Mensagem()));
    } catch (const std::exception &erro) {
        dialogs.MostrarErro(TextoDaCaixaDeErro(QString::fromUtf8(erro.what())));
    } catch (...) {
        // Qt carries nothing through its event loop: whatever it is, it ends here.
        dialogs.MostrarErro(TextoDaCaixaDeErro(QStringLiteral("Erro inesperado")));
    }
}
