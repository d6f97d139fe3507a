#include "ui/editor/macro_select_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

MacroSelectDialog::MacroSelectDialog(
    const EditorContext &ctx, MacroSelectMode mode, const QString &oldLine, const QString &leaveOut)
    : QDialog(ctx.parent)
    , m_mode(mode)
{
    const MacroSelectForm form = MacroSelectFormOf(ctx.project, mode, leaveOut);
    setObjectName(QStringLiteral("MacroSelectDialog"));
    setWindowTitle(form.caption);

    auto *prompt = new QLabel(form.prompt, this);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("macroList"));
    m_list->addItems(form.names);
    prompt->setBuddy(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    if (form.names.isEmpty()) {
        m_list->hide();
        cancel->hide();
    }
    const QString old = ReadMacroSelection(mode, oldLine);
    if (!old.isEmpty()) {
        const QList<QListWidgetItem *> hits = m_list->findItems(old, Qt::MatchFixedString);
        if (!hits.isEmpty())
            m_list->setCurrentItem(hits.constFirst());
    }
    m_list->setFocus();
    if (!form.names.isEmpty())
        resize(sizeHint().expandedTo(QSize(prompt->sizeHint().width() + 40, 320)));
}

void MacroSelectDialog::accept()
{
    const QListWidgetItem *item = m_list->currentItem();
    m_statement
        = item && item->isSelected() ? BuildMacroSelection(m_mode, item->text()) : QString();
    QDialog::accept();
}

QString SelectMacro(
    const EditorContext &ctx, MacroSelectMode mode, const QString &oldLine, const QString &leaveOut)
{
    MacroSelectDialog dialog(ctx, mode, oldLine, leaveOut);
    return dialog.exec() == QDialog::Accepted ? dialog.statement() : QString();
}
