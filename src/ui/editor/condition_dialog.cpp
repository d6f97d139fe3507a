#include "ui/editor/condition_dialog.h"

#include "core/files/input_rules.h"
#include "core/model/prompter.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using cond::ValueField;
using cond::ValueRule;

ConditionDialog::ConditionDialog(
    const EditorContext &ctx, const QString &oldLine, std::function<QString()> pickDevice)
    : QDialog(ctx.parent)
    , m_ctx(ctx)
    , m_pickDevice(std::move(pickDevice))
    , m_operands(cond::OperandList(ctx.project))
{
    setWindowTitle(QStringLiteral("Wenn - Bedingung bearbeiten"));
    setObjectName(QStringLiteral("ConditionDialog"));

    auto *grid = new QGridLayout;
    const QString headers[]
        = { QStringLiteral("Operand"), QStringLiteral("Vergleich"), QStringLiteral("Wert") };
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(headers[c], this), 0, c);

    buildRow(m_rows[0], 1);
    m_join = new QComboBox(this);
    m_join->setObjectName(QStringLiteral("Join"));
    m_join->addItems(cond::JoinWords());
    buildRow(m_rows[1], 2);

    const auto placeRow = [grid](Row &row, int line) {
        grid->addWidget(row.operand, line, 0);
        grid->addWidget(row.op, line, 1);
        auto *values = new QHBoxLayout;
        values->setContentsMargins(0, 0, 0, 0);
        values->addWidget(row.value);
        values->addWidget(row.time);
        values->addWidget(row.date);
        grid->addLayout(values, line, 2);
    };
    placeRow(m_rows[0], 1);
    auto *joinLabel = new QLabel(QStringLiteral("&Verknüpfung"), this);
    joinLabel->setBuddy(m_join);
    auto *joinLine = new QHBoxLayout;
    joinLine->addWidget(joinLabel);
    joinLine->addWidget(m_join);
    joinLine->addStretch();
    grid->addLayout(joinLine, 2, 0, 1, 3);
    placeRow(m_rows[1], 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    // The value column keeps its width while its fields come and go.
    grid->setColumnMinimumWidth(2, m_rows[0].value->sizeHint().width());

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_status);

    QWidget *chain[] = { m_rows[0].operand, m_rows[0].op, m_rows[0].value, m_rows[0].time,
        m_rows[0].date, m_join, m_rows[1].operand, m_rows[1].op, m_rows[1].value, m_rows[1].time,
        m_rows[1].date, m_ok, m_cancel };
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    connect(m_ok, &QPushButton::clicked, this, &ConditionDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &ConditionDialog::reject);

    for (Row &row : m_rows)
        applyOperand(row);
    if (!oldLine.trimmed().isEmpty()) {
        const cond::Condition c = cond::ParseConditionLine(ctx.project, m_operands, oldLine);
        fill(m_rows[0], c.first);
        m_join->setCurrentIndex(std::max(0, int(cond::JoinWords().indexOf(c.join))));
        fill(m_rows[1], c.second);
    }
    m_rows[0].operand->setFocus();
}

void ConditionDialog::buildRow(Row &row, int number)
{
    const QString n = QString::number(number);
    row.operand = new QComboBox(this);
    row.operand->setObjectName(QStringLiteral("Operand") + n);
    row.operand->addItems(m_operands);
    row.operand->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row.op = new QComboBox(this);
    row.op->setObjectName(QStringLiteral("Operator") + n);
    row.op->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row.value = new QComboBox(this);
    row.value->setObjectName(QStringLiteral("Value") + n);
    row.value->setInsertPolicy(QComboBox::NoInsert);
    row.value->setMinimumContentsLength(16);
    row.value->installEventFilter(this);

    row.time = new TClockInpE(this);
    row.time->setObjectName(QStringLiteral("Time") + n);
    row.time->setEditMask(QStringLiteral("aa:99:99;1;_"));
    row.time->setFlags(inputrules::Sec5 | inputrules::OnlyClock);
    row.time->InpID = number;
    row.time->setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::pair<const char16_t *, const char16_t *> sunWords[]
        = { { u"Sonnenuntergang", u"SU" }, { u"Sonnenaufgang", u"SA" } };
    for (const auto &[caption, code] : sunWords) {
        auto *action = new QAction(QString::fromUtf16(caption), row.time);
        const QString text = QString::fromUtf16(code);
        TClockInpE *time = row.time;
        connect(action, &QAction::triggered, time, [time, text] { time->setText(text); });
        row.time->addAction(action);
    }
    connect(row.time, &TClockInpE::timeCorrected, this, [this](int, int value) {
        if (value == 1)
            m_status->showMessage(cond::TimeCorrectedMessage());
        else
            m_status->clearMessage();
    });

    row.date = new QDateEdit(this);
    row.date->setObjectName(QStringLiteral("Date") + n);
    row.date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    row.date->setCalendarPopup(true);

    connect(row.operand, &QComboBox::activated, this, [this, &row] { operandChosen(row); });
    connect(row.op, &QComboBox::currentIndexChanged, this, [this, &row] { showValueField(row); });
    connect(row.value, &QComboBox::editTextChanged, this, [&row] { row.numberRefused = false; });
}

void ConditionDialog::operandChosen(Row &row)
{
    if (row.operand->currentText() == cond::SwitchTimeOperand() && m_pickDevice) {
        const QString device = m_pickDevice();
        if (!device.isEmpty())
            row.operand->setCurrentIndex(int(addOperand(cond::SwitchTimeOperand(device))));
    }
    applyOperand(row);
}

void ConditionDialog::applyOperand(Row &row)
{
    row.info = cond::DescribeOperand(m_ctx.project, row.operand->currentText());
    {
        const QSignalBlocker block(row.op);
        row.op->clear();
        row.op->addItems(cond::OperatorList(row.info.rule));
        row.op->setCurrentIndex(-1);
    }
    row.value->clear();
    row.value->setEditable(cond::ValueTyped(row.info.rule));
    row.value->addItems(cond::ValueList(m_ctx.project, row.info));
    row.value->setCurrentIndex(-1);
    row.value->setEditText(QString());
    row.numberRefused = false;
    row.time->clear();
    row.date->setDate(QDate::currentDate());
    showValueField(row);
}

void ConditionDialog::showValueField(Row &row)
{
    const int opIndex = row.op->currentIndex();
    ValueField field = cond::FieldOf(row.info.rule, opIndex);
    // Until an operator is chosen only the fields of the object-less operands are shown.
    const bool byOperator = row.info.rule == ValueRule::State
        || row.info.rule == ValueRule::Variable || row.info.rule == ValueRule::Component;
    if (opIndex < 0 && byOperator)
        field = ValueField::None;
    row.value->setVisible(field == ValueField::List);
    row.time->setVisible(field == ValueField::Time);
    row.date->setVisible(field == ValueField::Date);
}

void ConditionDialog::fill(Row &row, const cond::Comparison &c)
{
    if (c.operand.isEmpty())
        return;
    row.operand->setCurrentIndex(int(addOperand(c.operand)));
    applyOperand(row);
    row.op->setCurrentIndex(row.op->findText(c.op));
    if (!c.time.isEmpty())
        row.time->setText(c.time);
    if (c.date.isValid())
        row.date->setDate(c.date);
    if (!c.value.isEmpty()) {
        int at = row.value->findText(c.value);
        // A value the list does not offer (an object renamed since) is kept, not lost.
        if (at < 0 && !row.value->isEditable()) {
            row.value->addItem(c.value);
            at = row.value->count() - 1;
        }
        if (at >= 0)
            row.value->setCurrentIndex(at);
        else
            row.value->setEditText(c.value);
    }
    showValueField(row);
}

qsizetype ConditionDialog::addOperand(const QString &operand)
{
    const qsizetype before = m_operands.size();
    const qsizetype at = cond::InsertOperand(m_operands, operand);
    if (m_operands.size() != before)
        for (Row &row : m_rows)
            row.operand->insertItem(int(at), operand);
    return at;
}

cond::Comparison ConditionDialog::comparisonOf(const Row &row) const
{
    cond::Comparison c;
    c.operand = row.operand->currentText();
    if (row.op->currentIndex() >= 0)
        c.op = row.op->currentText();
    if (!row.value->isHidden())
        c.value = row.value->currentText();
    if (!row.time->isHidden())
        c.time = row.time->timeText();
    if (!row.date->isHidden())
        c.date = row.date->date();
    return c;
}

bool ConditionDialog::numberFits(const Row &row) const
{
    if (row.value->isHidden() || row.value->findText(row.value->currentText()) >= 0)
        return true; // hidden or chosen from the list
    return cond::NumberAccepted(row.info, row.value->currentText());
}

bool ConditionDialog::checkNumber(Row &row)
{
    if (numberFits(row))
        return true;
    if (!row.numberRefused) {
        row.numberRefused = true;
        m_ctx.prompter.error(cond::NumberRangeMessage());
    }
    QTimer::singleShot(0, row.value, [field = row.value] { field->setFocus(); });
    return false;
}

bool ConditionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or pop-up taking the focus is no leaving of the field, and Cancel
        // needs no valid number.
        const bool leaves = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && focusWidget() != m_cancel;
        for (Row &row : m_rows)
            if (watched == row.value && leaves)
                checkNumber(row);
    }
    return QDialog::eventFilter(watched, event);
}

void ConditionDialog::accept()
{
    for (Row &row : m_rows)
        if (!checkNumber(row))
            return;
    cond::Condition c;
    c.first = comparisonOf(m_rows[0]);
    c.join = m_join->currentText();
    c.second = comparisonOf(m_rows[1]);
    const QString line = cond::BuildConditionLine(m_ctx.project, c);
    if (line.isEmpty()) {
        if (m_ctx.prompter.question(cond::IncompleteQuestion(), Prompter::Buttons::YesNo)
            == Prompter::Answer::Yes) {
            m_statement.clear();
            QDialog::reject();
        }
        return;
    }
    m_statement = line;
    QDialog::accept();
}

QString EditCondition(
    const EditorContext &ctx, const QString &oldLine, std::function<QString()> pickDevice)
{
    ConditionDialog dialog(ctx, oldLine, std::move(pickDevice));
    return dialog.exec() == QDialog::Accepted ? dialog.statement() : QString();
}
