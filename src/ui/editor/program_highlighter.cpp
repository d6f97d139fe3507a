#include "ui/editor/program_highlighter.h"

#include "core/language/statement_language.h"
#include "core/model/project.h"

namespace {

// The words of menu statements and of the typed language; the keyword templates add the
// rest.
const char16_t *const kWords[] = { u"wenn", u"dann", u"sonst", u"endewenn", u"wenn-Block-Ende",
    u"und", u"oder", u"nicht", u"ist", u"gleich", u"ungleich", u"groesser", u"größer", u"kleiner",
    u"zwischen", u"wie", u"für", u"warte", u"setzen", u"auf", u"fahren", u"Geschwindigkeit",
    u"Makro", u"aufrufen", u"starten", u"Wave-Datei", u"abspielen", u"Starte", u"Windows-Programm",
    u"e-mail", u"e-mails", u"senden", u"holen", u"NOSEND", u"Sekunden", u"Minuten", u"WENN",
    u"ZWISCHEN", u"UND", u"DANN", u"ENDEWENN", u"SONNENAUFGANG", u"SONNENUNTERGANG", u"UHRZEIT" };

QTextCharFormat coloured(const QColor &colour, bool bold = false, bool italic = false)
{
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

} // namespace

ProgramHighlighter::ProgramHighlighter(const Project &project, QTextDocument *document)
    : QSyntaxHighlighter(document)
    , m_word(QStringLiteral("[\\p{L}_][\\p{L}\\p{N}_-]*|\\d+(?:,\\d+)?"))
{
    for (const char16_t *w : kWords)
        m_keywords.insert(QString::fromUtf16(w).toUpper());
    for (const QString &t : KeywordTemplates())
        for (const QString &w :
            t.split(QRegularExpression(QStringLiteral("[ ()\"]+")), Qt::SkipEmptyParts))
            if (!w.front().isDigit())
                m_keywords.insert(w.toUpper());
    for (const QString &d : WeekDayNames())
        m_keywords.insert(d.toUpper());
    for (const auto &entry : project.ObjList) {
        QString name = entry.rec->ObjNam.toUpper();
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        m_objects.insert(name);
    }
    m_formats[int(Token::Keyword)] = coloured(QColor(0x1F, 0x3F, 0xA8), true);
    m_formats[int(Token::ObjectName)] = coloured(QColor(0x0B, 0x6E, 0x2E));
    m_formats[int(Token::Number)] = coloured(QColor(0x8A, 0x2B, 0x9E));
    m_formats[int(Token::Text)] = coloured(QColor(0xA3, 0x3A, 0x14));
    m_formats[int(Token::Comment)] = coloured(QColor(0x6A, 0x6A, 0x6A), false, true);
}

QTextCharFormat ProgramHighlighter::format(Token token) const
{
    return m_formats[int(token)];
}

void ProgramHighlighter::highlightBlock(const QString &text)
{
    // Quoted texts and the comment first: words inside them are no keywords.
    qsizetype end = text.size();
    QList<QPair<qsizetype, qsizetype>> quoted;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('"')) {
            qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                close = text.size() - 1;
            quoted.append({ i, close });
            setFormat(int(i), int(close - i + 1), m_formats[int(Token::Text)]);
            i = close;
        } else if (text.mid(i, 2) == QLatin1String("//")) {
            setFormat(int(i), int(text.size() - i), m_formats[int(Token::Comment)]);
            end = i;
            break;
        }
    }
    auto inQuotes = [&quoted](qsizetype at) {
        for (const auto &q : quoted)
            if (at >= q.first && at <= q.second)
                return true;
        return false;
    };
    auto it = m_word.globalMatch(QStringView(text).left(end));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype at = m.capturedStart();
        if (inQuotes(at))
            continue;
        const QString word = m.captured();
        const QString upper = word.toUpper();
        if (word.front().isDigit())
            setFormat(int(at), int(word.size()), m_formats[int(Token::Number)]);
        else if (m_keywords.contains(upper))
            setFormat(int(at), int(word.size()), m_formats[int(Token::Keyword)]);
        else if (m_objects.contains(upper))
            setFormat(int(at), int(word.size()), m_formats[int(Token::ObjectName)]);
    }
}
