/*
 * Edits the duration of one "warte" statement. Each change of the text refreshes the preview line,
 * and the time field's corrections are reported in the status line. OK turns the duration into the
 * statement; Wait runs the dialog modally and returns that statement, or an empty text after
 * Cancel.
 */
#include "ui/editor/wait_statement_dialog.h"

#include "core/files/input_rules.h"
#include "core/language/statement_forms.h"
#include "core/language/statement_language.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The field is made wide enough for "00:00:00" plus 24 pixels.
WaitStatementDialog::WaitStatementDialog(const EditorContext &ctx, const QString &oldLine)
    : QDialog(ctx.parent)
{
    setObjectName(QStringLiteral("WaitStatementDialog"));
    setWindowTitle(QStringLiteral("warten"));

    m_duration = new TClockInpE(this);
    m_duration->setObjectName(QStringLiteral("durationInput"));
    m_duration->setFlags(inputrules::TimeVal);
    m_duration->setMinimumWidth(m_duration->fontMetrics().horizontalAdvance(u"00:00:00"_qs) + 24);
    m_duration->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_preview = new QLabel(QStringLiteral("warte"), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setWordWrap(true);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Zeitdauer"), m_duration);
    form->addRow(QString(), m_preview);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    // This connection comes before the old duration is set, so setText emits textChanged and the
    // preview shows the loaded value at once.
    connect(m_duration, &QLineEdit::textChanged, this, &WaitStatementDialog::durationChanged);
    // A nonzero value shows the correction message; zero clears the status line.
    connect(m_duration, &TClockInpE::timeCorrected, this, [this](int, int value) {
        m_status->setText(value ? QStringLiteral("Diese Eingabe entspricht keiner gültigen Zeit "
                                                 "und wurde automatisch verändert")
                                : QString());
    });
    // An old line that gives no duration leaves the field empty.
    const QString old = ReadWaitStatement(oldLine);
    if (!old.isEmpty())
        m_duration->setText(old);
    // Reserves two text lines for the word-wrapped message, so the layout doesn't jump when it
    // appears.
    m_status->setMinimumHeight(m_status->fontMetrics().height() * 2);
    resize(sizeHint().expandedTo(QSize(360, 0)));
}

// Uses timeText, the field's time value, rather than the raw text.
void WaitStatementDialog::durationChanged()
{
    m_preview->setText(
        QStringLiteral("warte ") + FormatDuration(m_duration->timeText(), DurationUse::Wait));
}

// The statement is built before the base accept, so it is ready when exec returns.
void WaitStatementDialog::accept()
{
    m_statement = BuildWaitStatement(m_duration->timeText());
    QDialog::accept();
}

QString Wait(const EditorContext &ctx, const QString &oldLine)
{
    WaitStatementDialog dialog(ctx, oldLine);
    return dialog.exec() == QDialog::Accepted ? dialog.statement() : QString();
}
