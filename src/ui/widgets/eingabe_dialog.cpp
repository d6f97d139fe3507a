#include "ui/widgets/eingabe_dialog.h"

#include "core/files/input_rules.h"
#include "ui/widgets/ext_inp_edt_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Qt makes the first entry current when the list gets the focus; the window shows its list
// with no entry chosen, so that Enter alone picks nothing.
class ChoiceList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QListWidget::focusInEvent(event);
        if (selectedItems().isEmpty())
            selectionModel()->clearCurrentIndex();
    }
};

} // namespace

TEingabeF::TEingabeF(Prompter &prompter, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Eingabe"));
    // Wide enough for the longest status text.
    setMinimumWidth(320);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("PromptLabel"));
    m_field = new TExtInpEdt(prompter, this);
    m_field->setObjectName(QStringLiteral("InpEdit"));
    m_prompt->setBuddy(m_field);
    m_list = new ChoiceList(this);
    m_list->setObjectName(QStringLiteral("InpList"));
    m_list->installEventFilter(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancel->setObjectName(QStringLiteral("AbbruchBtn"));
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_field);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    m_list->hide();

    connect(m_ok, &QPushButton::clicked, this, &TEingabeF::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &TEingabeF::reject);
    connect(m_field, &TExtInpEdt::inputError, this, &TEingabeF::onInputError);
    connect(m_list, &QListWidget::itemClicked, this, [this] { Q_EMIT listChoice(10); });
    connect(this, &TEingabeF::listChoice, this, &TEingabeF::onListChoice);
}

void TEingabeF::showEvent(QShowEvent *event)
{
    prepare();
    QDialog::showEvent(event);
}

void TEingabeF::prepare()
{
    m_status->clearMessage();
    InpWert = -1;
    if (inputrules::isListKind(InpArt)) {
        m_prompt->hide();
        m_field->hide();
        m_list->clear();
        m_list->addItems(Entries);
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        m_list->show();
        m_list->setFocus();
        setWindowTitle(InpBez);
        return;
    }
    m_list->hide();
    m_prompt->setText(InpBez);
    m_prompt->show();
    // The caller's text is filled in before the rules apply: a preset is not typing.
    m_field->Mode = 0;
    m_field->maxcnt = 0;
    m_field->setText(InpStr);
    const inputrules::FieldSetting s = inputrules::fieldForKind(InpArt, InpAnz);
    m_field->Mode = s.mode;
    m_field->maxcnt = s.maxcnt;
    m_field->AktError = false;
    m_field->show();
    m_field->selectAll();
    m_field->setFocus();
}

void TEingabeF::confirm()
{
    if (inputrules::isListKind(InpArt))
        InpWert = m_list->currentRow();
    else
        InpStr = m_field->text();
    accept();
}

void TEingabeF::reject()
{
    InpArt = 0;
    QDialog::reject();
}

void TEingabeF::onInputError(int, int value)
{
    if (value == inputrules::ReportCleared)
        m_status->clearMessage();
    else
        m_status->showMessage(inputrules::invalidInputText(InpArt));
}

void TEingabeF::onListChoice(int value)
{
    if (value == 10 && inputrules::isListKind(InpArt) && m_list->currentRow() >= 0)
        confirm();
}

bool TEingabeF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_list->currentRow() >= 0)
                Q_EMIT listChoice(10);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool AskText(Prompter &prompter, const QString &caption, const QString &prompt, QString &text,
    int kind, int maxLength, QWidget *parent)
{
    TEingabeF f(prompter, parent);
    if (!caption.isEmpty())
        f.setWindowTitle(caption);
    f.InpArt = inputrules::inputKindForShort(kind);
    f.InpAnz = maxLength;
    f.InpBez = prompt;
    f.InpStr = text;
    if (f.exec() != QDialog::Accepted || f.InpArt == 0) {
        text.clear();
        return false;
    }
    QString t = f.InpStr;
    while (!t.isEmpty() && t.back() <= u' ')
        t.chop(1);
    text = t;
    return true;
}

std::optional<QString> EingabeTextAsker::askText(
    const QString &caption, const QString &label, int maxLength, const QString &initial)
{
    QString text = initial;
    if (!AskText(m_prompter, caption, label, text, 10, maxLength, m_parent))
        return std::nullopt;
    return text;
}
