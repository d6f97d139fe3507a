#include "ui/editor/references_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ReferencesDialog::ReferencesDialog(
    const EditorContext &context, const QStringList &names, Mode mode, OpenProgramAt openProgram)
    : QDialog(context.parent)
    , m_context(context)
    , m_names(names)
    , m_mode(mode)
    , m_openProgram(std::move(openProgram))
{
    switch (mode) {
    case Mode::ShowOnly:
        setWindowTitle(QStringLiteral("Objektbezüge"));
        break;
    case Mode::ConfirmObjectDelete:
        setWindowTitle(
            QStringLiteral("Das Objekt wird verwendet und kann daher nicht gelöscht werden"));
        break;
    case Mode::ConfirmModuleDelete:
        setWindowTitle(QStringLiteral("Das Modul wird verwendet und kann nicht gelöscht werden"));
        break;
    }
    auto *layout = new QVBoxLayout(this);
    m_head = new QLabel(this);
    m_head->setObjectName(QStringLiteral("headLine"));
    m_head->setVisible(mode == Mode::ShowOnly);
    layout->addWidget(m_head);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("referenceList"));
    m_list->setToolTip(
        QStringLiteral("Durch Doppelklick auf eine Zeile kann das Makro direkt bearbeitet werden"));
    layout->addWidget(m_list);

    auto *buttons = new QDialogButtonBox(this);
    m_deleteAnyway = new QPushButton(QStringLiteral("Löschen obwohl Bezüge vorhanden sind"), this);
    m_deleteAnyway->setObjectName(QStringLiteral("deleteAnyway"));
    // The box shows every button it holds: only the delete check gets this one.
    if (mode == Mode::ShowOnly)
        m_deleteAnyway->hide();
    else
        buttons->addButton(m_deleteAnyway, QDialogButtonBox::DestructiveRole);
    QPushButton *close = buttons->addButton(
        mode == Mode::ShowOnly ? QStringLiteral("&Schliessen") : QStringLiteral("Abbrechen"),
        QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    layout->addWidget(buttons);

    connect(m_deleteAnyway, &QPushButton::clicked, this, [this] {
        m_count = -1;
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem *item) { openEntry(m_list->row(item)); });
    resize(560, 320);
    search();
}

void ReferencesDialog::search()
{
    m_refs.clear();
    for (const QString &name : std::as_const(m_names))
        m_refs += FindReferences(m_context.project, name);
    m_count = int(m_refs.size());
    m_list->clear();
    for (const ObjectReference &r : std::as_const(m_refs))
        m_list->addItem(r.entry);
    m_head->setText(ReferencesHeadLine(m_names.value(0), m_refs.size()));
}

void ReferencesDialog::openEntry(int row)
{
    if (row < 0 || row >= m_refs.size() || !m_openProgram)
        return;
    const ObjectReference r = m_refs.at(row);
    m_openProgram(r.objectName, r.line);
    search();
}

void ShowObjectReferences(
    const EditorContext &context, const QString &name, const OpenProgramAt &openProgram)
{
    ReferencesDialog dlg(context, { name }, ReferencesDialog::Mode::ShowOnly, openProgram);
    dlg.exec();
}

static bool confirm(const EditorContext &context, const QStringList &names,
    ReferencesDialog::Mode mode, const OpenProgramAt &openProgram)
{
    ReferencesDialog dlg(context, names, mode, openProgram);
    if (dlg.count() == 0)
        return true;
    dlg.exec();
    return dlg.count() == -1;
}

bool ConfirmObjectDelete(
    const EditorContext &context, const QString &name, const OpenProgramAt &openProgram)
{
    return confirm(context, { name }, ReferencesDialog::Mode::ConfirmObjectDelete, openProgram);
}

bool ConfirmModuleDelete(
    const EditorContext &context, const QStringList &objectNames, const OpenProgramAt &openProgram)
{
    return confirm(context, objectNames, ReferencesDialog::Mode::ConfirmModuleDelete, openProgram);
}
