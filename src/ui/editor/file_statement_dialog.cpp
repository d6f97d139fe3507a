#include "ui/editor/file_statement_dialog.h"

#include "core/model/prompter.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

QFileDialog *CreateStatementFileDialog(
    const Project &project, FileMode mode, const QString &typedPath, QWidget *parent)
{
    const FileForm form = FileFormOf(mode);
    auto *dialog = new QFileDialog(parent, form.caption, FileStartFolder(project, mode, typedPath));
    dialog->setObjectName(QStringLiteral("StatementFileDialog"));
    // Non-native, so that the dialog looks and behaves the same on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(form.filters);
    dialog->setDefaultSuffix(form.defaultSuffix);
    return dialog;
}

FileStatementDialog::FileStatementDialog(
    const EditorContext &ctx, FileMode mode, const QString &oldLine)
    : QDialog(ctx.parent)
    , m_ctx(ctx)
    , m_mode(mode)
    , m_runner([](QFileDialog &d) {
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()
            ? d.selectedFiles().constFirst()
            : QString();
    })
{
    const FileForm form = FileFormOf(mode);
    setObjectName(QStringLiteral("FileStatementDialog"));
    setWindowTitle(form.caption);

    auto *prompt = new QLabel(form.prompt, this);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    prompt->setWordWrap(true);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("pathField"));
    m_path->setMinimumWidth(m_path->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    prompt->setBuddy(m_path);
    auto *browseButton = new QPushButton(QStringLiteral("&Durchsuchen"), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    browseButton->setAutoDefault(false);
    connect(browseButton, &QPushButton::clicked, this, &FileStatementDialog::browse);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browseButton);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(pathRow);
    layout->addStretch(1);
    layout->addWidget(buttons);

    m_path->setText(ReadFileStatement(mode, oldLine));
    resize(sizeHint());
}

void FileStatementDialog::browse()
{
    const std::unique_ptr<QFileDialog> chooser(
        CreateStatementFileDialog(m_ctx.project, m_mode, m_path->text(), this));
    const QString chosen = m_runner(*chooser);
    if (!chosen.isEmpty())
        m_path->setText(QDir::toNativeSeparators(chosen));
}

void FileStatementDialog::accept()
{
    const QString path = m_path->text();
    m_statement.clear();
    if (QFileInfo(path).isFile()
        || m_ctx.prompter.question(QStringLiteral("Die Datei existiert nicht, soll die Anweisung "
                                                  "trotzdem erstellt werden?"),
               Prompter::Buttons::YesNo)
            == Prompter::Answer::Yes)
        m_statement = BuildFileStatement(m_mode, path);
    QDialog::accept();
}

QString FileStatement(const EditorContext &ctx, FileMode mode, const QString &oldLine)
{
    FileStatementDialog dialog(ctx, mode, oldLine);
    return dialog.exec() == QDialog::Accepted ? dialog.statement() : QString();
}
