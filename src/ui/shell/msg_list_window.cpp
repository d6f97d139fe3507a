/*
 * Builds the message list dialog over the caller's error log and geometry record. Refill rebuilds
 * the whole text from ErrorLog::lines each time, turning each entry's own line breaks into text
 * lines. Only the system-messages selection fills anything, and the selector stays hidden.
 * selectLogLine maps a log index to text block numbers through the same asTextLines conversion, so
 * both must split lines identically. The geometry record is applied in the constructor and written
 * back on each hide that is not a minimise.
 */
#include "ui/shell/msg_list_window.h"

#include "core/workflow/error_log.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Program messages may carry line breaks of their own; the text shows them as lines.
QString asTextLines(const QString &line)
{
    // \r\n is replaced before lone \r; the other order would turn each \r\n into two breaks and
    // shift the block numbers selectLogLine computes.
    QString out = line;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

TMsgListF::TMsgListF(ErrorLog &log, TEinstData::Geometry &geometry, QWidget *parent)
    : QDialog(parent)
    , m_log(log)
    , m_geometry(geometry)
{
    setObjectName(QStringLiteral("MsgListF"));
    setWindowTitle(QStringLiteral("Meldungen"));
    setModal(false);

    m_selection = new QComboBox(this);
    m_selection->setObjectName(QStringLiteral("MsgAuswCB"));
    m_selection->addItems({ QStringLiteral("Systemmeldungen"), QStringLiteral("Batteriemeldungen"),
        QStringLiteral("Zeitüberschreitungen") });
    m_selection->setCurrentIndex(SystemMessages);
    m_selection->hide();
    connect(m_selection, &QComboBox::currentIndexChanged, this, &TMsgListF::Refill);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("MsgBoxMe"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only but still selectable, so that a located error can be marked.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_delete = new QPushButton(QStringLiteral("&Löschen"), this);
    m_delete->setObjectName(QStringLiteral("DelBtn"));
    connect(m_delete, &QPushButton::clicked, this, &TMsgListF::clearLog);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selection);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);

    // Default size; applyGeometry overrides only the fields the record sets.
    resize(520, 360);
    applyGeometry();
}

void TMsgListF::applyGeometry()
{
    const TEinstData::Geometry &g = m_geometry;
    // -1 marks an unset coordinate, and each axis is kept on its own: Left 100 with Top -1 moves
    // to x 100 and keeps the current y. Width and height count as set only when positive.
    if (g.Left != -1 || g.Top != -1)
        move(g.Left != -1 ? g.Left : x(), g.Top != -1 ? g.Top : y());
    if (g.Width > 0 || g.Height > 0)
        resize(g.Width > 0 ? g.Width : width(), g.Height > 0 ? g.Height : height());
}

void TMsgListF::storeGeometry()
{
    m_geometry.Left = x();
    m_geometry.Top = y();
    m_geometry.Width = width();
    m_geometry.Height = height();
}

void TMsgListF::hideEvent(QHideEvent *event)
{
    // Minimising hides too, but then the position means nothing.
    if (!isMinimized())
        storeGeometry();
    QDialog::hideEvent(event);
}

void TMsgListF::Refill()
{
    const bool system = m_selection->currentIndex() == SystemMessages;
    QStringList shown;
    if (system) {
        shown.reserve(m_log.lines().size());
        for (const QString &line : m_log.lines())
            shown.append(asTextLines(line));
    }
    m_text->setPlainText(shown.join(QLatin1Char('\n')));
    // Deleting is offered only while the text shown is the log itself.
    m_delete->setVisible(system);
}

void TMsgListF::ShowList()
{
    Refill();
    show();
    raise();
    activateWindow();
}

void TMsgListF::clearLog()
{
    m_log.clear();
    // Goes back to the system messages so that the emptied log is what the window shows.
    m_selection->setCurrentIndex(SystemMessages);
    Refill();
    Q_EMIT logCleared();
}

bool TMsgListF::selectLogLine(qsizetype index)
{
    const QStringList &lines = m_log.lines();
    if (m_selection->currentIndex() != SystemMessages || index < 0 || index >= lines.size())
        return false;
    int first = 0;
    // Each log line takes its break count plus one text blocks. With lines "a", "b\nc", "d", index
    // 2 gives first = 1 + 2 = 3 and last = 3.
    for (qsizetype i = 0; i < index; ++i)
        first += int(asTextLines(lines.at(i)).count(QLatin1Char('\n'))) + 1;
    const int last = first + int(asTextLines(lines.at(index)).count(QLatin1Char('\n')));
    const QTextBlock from = m_text->document()->findBlockByNumber(first);
    const QTextBlock to = m_text->document()->findBlockByNumber(last);
    // Block numbers beyond the shown text are invalid, for example for lines added to the log
    // after the last Refill.
    if (!from.isValid() || !to.isValid())
        return false;
    // Anchored at the end, so that the view scrolls to the start of the line.
    QTextCursor cursor(to);
    // length() counts the block separator, hence the -1 to end on the last character.
    cursor.setPosition(to.position() + to.length() - 1);
    cursor.setPosition(from.position(), QTextCursor::KeepAnchor);
    m_text->setTextCursor(cursor);
    m_text->ensureCursorVisible();
    return true;
}
