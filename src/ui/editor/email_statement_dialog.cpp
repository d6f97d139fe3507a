#include "ui/editor/email_statement_dialog.h"

#include "core/language/statement_forms.h"
#include "core/model/prompter.h"

#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EMailStatementDialog::EMailStatementDialog(const EditorContext &ctx, const QString &oldLine)
    : QDialog(ctx.parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("EMailStatementDialog"));
    setWindowTitle(QStringLiteral("e-mail senden"));

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setMinimumWidth(m_address->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    m_address->installEventFilter(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("textField"));
    m_text->setTabChangesFocus(true);
    connect(m_text, &QPlainTextEdit::textChanged, this, &EMailStatementDialog::limitText);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("email-Adresse"), m_address);
    form->addRow(QStringLiteral("Text"), m_text);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);

    const MailChoice old = ReadMailStatement(oldLine);
    m_address->setText(old.address);
    m_text->setPlainText(old.lines.join(QLatin1Char('\n')));
    resize(sizeHint().expandedTo(QSize(440, 260)));
}

bool EMailStatementDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only a move to another control counts as leaving: not the message box's own focus.
    if (watched == m_address && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool left = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason;
        if (left && !m_address->text().isEmpty() && !MailAddressPlausible(m_address->text()))
            m_ctx.prompter.warning(QStringLiteral("Die e-mail-Adresse ist wahrscheinlich nicht "
                                                  "korrekt, bitte kontrollieren Sie diese."));
    }
    return QDialog::eventFilter(watched, event);
}

void EMailStatementDialog::limitText()
{
    const QString text = m_text->toPlainText();
    if (text.size() <= kMailTextLength)
        return;
    QTextCursor cursor = m_text->textCursor();
    const int position = qMin(cursor.position(), kMailTextLength);
    m_text->setPlainText(text.left(kMailTextLength));
    cursor = m_text->textCursor();
    cursor.setPosition(position);
    m_text->setTextCursor(cursor);
}

void EMailStatementDialog::accept()
{
    MailChoice c;
    c.address = m_address->text();
    const QString text = m_text->toPlainText();
    if (!text.isEmpty())
        c.lines = text.split(QLatin1Char('\n'));
    m_statement = BuildMailStatement(c);
    QDialog::accept();
}

QString EMail(const EditorContext &ctx, const QString &oldLine)
{
    EMailStatementDialog dialog(ctx, oldLine);
    return dialog.exec() == QDialog::Accepted ? dialog.statement() : QString();
}
