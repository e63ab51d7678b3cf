/*
 * Turns an HTML page, sent where a file was expected, into the next request to make or a reason to
 * show the user. AnalisarPagina tries the confirmation form first, then the older link, and only
 * then asks MotivoDaRecusa for a reason. Both readers find tags by regular expression, pass them
 * to LerAtributos for decoded attributes, and resolve the address they find against the page's
 * own. Nothing is sent from here, and no state is kept but the compiled expressions.
 */
#include "download/PaginaDoServidor.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <optional>

namespace {

using Atributos = QList<QPair<QString, QString>>;

// The attributes of one start tag, names in small letters, values decoded.
Atributos LerAtributos(QStringView etiqueta)
{
    // Group 1 is the name; groups 2, 3 and 4 are a double-quoted, single-quoted or bare value. An
    // attribute with no value matches too and gets an empty one.
    static const QRegularExpression atributo(
        QStringLiteral(R"RX(([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?)RX"));
    Atributos atributos;
    // Skip the tag's own name.
    qsizetype inicio = 1;
    // Starts past the "<" and stops at the first blank, so "input" is not read as an attribute. A
    // tag without a blank leaves nothing to match.
    while (inicio < etiqueta.size() && !etiqueta[inicio].isSpace())
        ++inicio;
    for (auto it = atributo.globalMatch(etiqueta.sliced(inicio)); it.hasNext();) {
        const auto m = it.next();
        const QStringView valor = m.hasCaptured(2) ? m.capturedView(2) : m.hasCaptured(3) ? m.capturedView(3) : m.capturedView(4);
        atributos.append({m.captured(1).toLower(), DecodificarEntidades(valor)});
    }
    return atributos;
}

QString Atributo(const Atributos &atributos, QStringView nome)
{
    // The first of repeated names wins. A missing attribute and an empty one both give an empty
    // string; TemAtributo tells them apart.
    for (const auto &[chave, valor] : atributos) {
        if (chave == nome)
            return valor;
    }
    return {};
}

bool TemAtributo(const Atributos &atributos, QStringView nome)
{
    for (const auto &par : atributos) {
        if (par.first == nome)
            return true;
    }
    return false;
}

QString TextoSemEtiquetas(QStringView html)
{
    static const QRegularExpression etiqueta(QStringLiteral("<[^>]*>"));
    // Tags go before the entities are decoded, so an escaped "&lt;" becomes plain text and cannot
    // be taken for the start of a tag.
    return DecodificarEntidades(html.toString().remove(etiqueta)).simplified();
}

std::optional<PaginaDoServidor> LerFormulario(const QString &html, const QUrl &base)
{
    static const QRegularExpression formulario(QStringLiteral(R"RX(<form\b[^>]*>)RX"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression entrada(QStringLiteral(R"RX(<input\b[^>]*>)RX"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = formulario.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const Atributos atributos = LerAtributos(m.capturedView());
        const QString id = Atributo(atributos, u"id");
        if (id != u"download-form" && id != u"downloadForm")
            continue;
        // Without an end tag the form runs to the end of the page, so the inputs that did arrive
        // are still read.
        qsizetype fim = html.indexOf(QLatin1String("</form"), m.capturedEnd(), Qt::CaseInsensitive);
        if (fim < 0)
            fim = html.size();
        const QStringView corpoDoFormulario = QStringView(html).sliced(m.capturedEnd(), fim - m.capturedEnd());
        QUrlQuery campos;
        for (auto e = entrada.globalMatch(corpoDoFormulario); e.hasNext();) {
            const Atributos a = LerAtributos(e.next().capturedView());
            const QString tipo = Atributo(a, u"type").toLower();
            // An input without a name is not sent, nor are these buttons; one with a name but no
            // value is sent empty.
            if (!TemAtributo(a, u"name") || tipo == u"submit" || tipo == u"button" || tipo == u"image")
                continue;
            // Sent as a browser sends a form: the values exactly as the page holds them.
            campos.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(Atributo(a, u"name"))),
                                QString::fromLatin1(QUrl::toPercentEncoding(Atributo(a, u"value"))));
        }
        PaginaDoServidor pagina;
        pagina.tipo = PaginaDoServidor::Tipo::Confirmacao;
        // A relative action is resolved against the page, and a POST keeps the query the action
        // carries. A missing method counts as GET, the default in HTML.
        pagina.endereco = base.resolved(QUrl(Atributo(atributos, u"action")));
        if (Atributo(atributos, u"method").compare(u"post", Qt::CaseInsensitive) == 0) {
            pagina.metodo = "POST";
            pagina.corpo = campos.query(QUrl::FullyEncoded).toLatin1();
        } else {
            pagina.metodo = "GET";
            // A GET form replaces the action's query with its inputs.
            pagina.endereco.setQuery(campos);
        }
        return pagina;
    }
    return std::nullopt;
}

std::optional<PaginaDoServidor> LerLinkDeDownload(const QString &html, const QUrl &base)
{
    static const QRegularExpression ancora(QStringLiteral(R"RX(<a\b[^>]*>)RX"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = ancora.globalMatch(html); it.hasNext();) {
        const Atributos atributos = LerAtributos(it.next().capturedView());
        // An anchor with the right id but no href is passed over, since an empty address would
        // resolve to the page itself.
        if (Atributo(atributos, u"id") != u"uc-download-link" || Atributo(atributos, u"href").isEmpty())
            continue;
        PaginaDoServidor pagina;
        pagina.tipo = PaginaDoServidor::Tipo::Confirmacao;
        pagina.metodo = "GET";
        pagina.endereco = base.resolved(QUrl(Atributo(atributos, u"href")));
        return pagina;
    }
    return std::nullopt;
}

} // namespace

QString DecodificarEntidades(QStringView texto)
{
    if (!texto.contains(u'&'))
        return texto.toString();
    // The final ";" is required, so "a&b=1" in an address stays as it is. The digit limits keep
    // the number within 32 bits: at most 9999999 or hexadecimal FFFFFF.
    static const QRegularExpression referencia(QStringLiteral(R"RX(&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]+);)RX"));
    QString saida;
    qsizetype ultimo = 0;
    // One pass, and what was decoded is not read again: "&amp;lt;" gives "&lt;".
    for (auto it = referencia.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        saida += texto.sliced(ultimo, m.capturedStart() - ultimo);
        ultimo = m.capturedEnd();
        const QStringView nome = m.capturedView(1);
        char32_t codigo = 0;
        if (nome.startsWith(u"#x") || nome.startsWith(u"#X"))
            codigo = nome.sliced(2).toUInt(nullptr, 16);
        else if (nome.startsWith(u'#'))
            codigo = nome.sliced(1).toUInt();
        else if (nome == u"amp")
            codigo = u'&';
        else if (nome == u"lt")
            codigo = u'<';
        else if (nome == u"gt")
            codigo = u'>';
        else if (nome == u"quot")
            codigo = u'"';
        else if (nome == u"apos")
            codigo = u'\'';
        else if (nome == u"nbsp")
            codigo = 0xA0;
        // Zero stands for a name not listed above, such as "&copy;", and for a written "&#0;".
        // Numbers past the last Unicode code point, 10FFFF, stay as written too.
        if (codigo == 0 || codigo > 0x10FFFF) {
            saida += m.capturedView(); // unknown: kept as written
            continue;
        }
        saida += QString::fromUcs4(&codigo, 1);
    }
    saida += texto.sliced(ultimo);
    return saida;
}

PaginaDoServidor AnalisarPagina(const QString &html, const QUrl &enderecoDaPagina)
{
    if (auto pagina = LerFormulario(html, enderecoDaPagina))
        return *pagina;
    if (auto pagina = LerLinkDeDownload(html, enderecoDaPagina))
        return *pagina;
    PaginaDoServidor recusa;
    recusa.motivo = MotivoDaRecusa(html, enderecoDaPagina);
    return recusa;
}

QString MotivoDaRecusa(const QString &html, const QUrl &enderecoDaPagina)
{
    static const QRegularExpression subtitulo(QStringLiteral(R"RX(class="uc-error-subcaption"[^>]*>(.*?)</p>)RX"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression titulo(QStringLiteral(R"RX(<title>(.*?)</title>)RX"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Without a match the capture is empty, so the tests on these two texts simply fail.
    const QString textoDoTitulo = TextoSemEtiquetas(titulo.match(html).capturedView(1));
    const QString textoDoSubtitulo = TextoSemEtiquetas(subtitulo.match(html).capturedView(1));

    // The order decides when a page shows several signs: quota is tested before sign-in, so a
    // quota page that also links to the sign-in page is still reported as quota.
    if (html.contains(QLatin1String("Too many users have viewed or downloaded this file recently"))
        || textoDoTitulo.contains(QLatin1String("Quota"), Qt::CaseInsensitive)
        || textoDoTitulo.contains(QLatin1String("Cuota"), Qt::CaseInsensitive)) {
        return QStringLiteral("o limite de downloads deste arquivo foi atingido (muitos usuários o baixaram "
                              "recentemente). Tente novamente mais tarde; pode levar até 24 horas.");
    }
    if (enderecoDaPagina.host().compare(QLatin1String("accounts.google.com"), Qt::CaseInsensitive) == 0
        || html.contains(QLatin1String("ServiceLogin")) || html.contains(QLatin1String("accounts.google.com/signin"))) {
        return QStringLiteral("o arquivo não está compartilhado publicamente (o servidor pede login).");
    }
    if (textoDoTitulo.contains(QLatin1String("Not Found"), Qt::CaseInsensitive)
        || html.contains(QLatin1String("the file you have requested does not exist"))) {
        return QStringLiteral("o arquivo não existe mais no servidor.");
    }
    // None of the known cases: the page's own words, if it has them, go to the user.
    if (!textoDoSubtitulo.isEmpty())
        return textoDoSubtitulo;
    return {};
}
