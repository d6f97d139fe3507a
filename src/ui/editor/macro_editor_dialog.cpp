#include "ui/editor/macro_editor_dialog.h"

#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "ui/editor/program_highlighter.h"
#include "ui/editor/statement_dialogs.h"
#include "ui/widgets/ext_inp_edt_widget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kKnopf = QStringLiteral("Knopf");
const QString kMakro = QStringLiteral("Makro");

// The lines of a multi-line text are joined by BEL, which fonts draw as a box.
QString shownText(QString text)
{
    return text.replace(QChar(7), QChar(0xB6));
}

// The stored lines as the compiler reads them, one text per line, and the index of the
// reported line among them (-1 when it is not there).
QStringList displayLines(
    const QStringList &stored, const ReportedLine &reported, int &reportedIndex)
{
    QStringList text;
    reportedIndex = -1;
    int manualRow = 0;
    for (const QString &line : stored) {
        const LineKind kind = LineKindOf(line);
        if (kind == LineKind::SectionMarker)
            continue; // the compiler skips them
        if (kind == LineKind::Manual) {
            ++manualRow;
            text << ManualLineFromStored(line);
        } else {
            text << line.mid(2);
        }
        const bool hit = reported.row > 0
            ? kind == LineKind::Manual && manualRow == reported.row
            : !reported.text.isEmpty() && text.last().trimmed() == reported.text.trimmed();
        if (hit && reportedIndex < 0)
            reportedIndex = int(text.size()) - 1;
    }
    return text;
}

QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

MacroEditorDialog::MacroEditorDialog(const EditorContext &context, StatementDialogs &dialogs)
    : QDialog(context.parent)
    , m_ctx(context)
    , m_dialogs(dialogs)
{
    buildWindow();
}

MacroEditorDialog::~MacroEditorDialog() = default;

void MacroEditorDialog::buildWindow()
{
    setWindowTitle(QStringLiteral("Makro-Anweisungen über Menü erstellen"));
    setObjectName(QStringLiteral("MacroEditorDialog"));

    m_head = new QLabel(this);
    m_head->setObjectName(QStringLiteral("headLine"));
    QFont headFont = m_head->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.2);
    m_head->setFont(headFont);
    m_rangeFrom = new QLabel(QStringLiteral("Bereich von"), this);
    m_lowEdit = new TExtInpEdt(m_ctx.prompter, this);
    m_lowEdit->setObjectName(QStringLiteral("lowBound"));
    m_lowEdit->Mode = 9;
    m_lowEdit->maxcnt = 8;
    m_rangeTo = new QLabel(QStringLiteral("bis"), this);
    m_highEdit = new TExtInpEdt(m_ctx.prompter, this);
    m_highEdit->setObjectName(QStringLiteral("highBound"));
    m_highEdit->Mode = 9;
    m_highEdit->maxcnt = 8;
    for (QLineEdit *bound :
        { static_cast<QLineEdit *>(m_lowEdit), static_cast<QLineEdit *>(m_highEdit) })
        bound->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    auto *headRow = new QHBoxLayout;
    headRow->addWidget(m_head, 1);
    headRow->addWidget(m_rangeFrom);
    headRow->addWidget(m_lowEdit);
    headRow->addWidget(m_rangeTo);
    headRow->addWidget(m_highEdit);

    // Left: what a statement can be made of.
    auto *objectsLabel = new QLabel(QStringLiteral("Objekt schalten/steuern"), this);
    m_objects = new QListView(this);
    m_objects->setObjectName(QStringLiteral("objectList"));
    m_objectModel = new QStringListModel(this);
    m_objects->setModel(m_objectModel);
    m_objects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    objectsLabel->setBuddy(m_objects);
    auto *statementsLabel = new QLabel(QStringLiteral("Anweisungen"), this);
    m_statements = new QListWidget(this);
    m_statements->setObjectName(QStringLiteral("statementList"));
    m_statements->addItems({ QStringLiteral("warten"), QStringLiteral("Audio-Datei abspielen"),
        QStringLiteral("Makro aufrufen"), QStringLiteral("Makro starten"),
        QStringLiteral("Windows-Programm starten") });
    // All five entries without scrolling, and wide enough for the longest.
    m_statements->setFixedHeight(
        m_statements->sizeHintForRow(0) * 5 + 2 * m_statements->frameWidth());
    m_statements->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statements->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statementsLabel->setBuddy(m_statements);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(objectsLabel);
    leftLayout->addWidget(m_objects, 1);
    leftLayout->addWidget(statementsLabel);
    leftLayout->addWidget(m_statements);

    // Middle: the program's menu lines and the buttons that work on them.
    m_lines = new QListWidget(this);
    m_lines->setObjectName(QStringLiteral("lineList"));
    m_lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_conditionButton = new QPushButton(QStringLiteral("&wenn-Bedingung"), this);
    m_conditionButton->setObjectName(QStringLiteral("conditionButton"));
    m_insertButton = new QPushButton(QStringLiteral("Anweisung &einfügen"), this);
    m_insertButton->setObjectName(QStringLiteral("insertButton"));
    m_changeButton = new QPushButton(QStringLiteral("&Anweisung ändern"), this);
    m_changeButton->setObjectName(QStringLiteral("changeButton"));
    m_deleteButton = new QPushButton(QStringLiteral("Anweisung &löschen"), this);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_upButton = new QToolButton(this);
    m_upButton->setObjectName(QStringLiteral("upButton"));
    m_upButton->setArrowType(Qt::UpArrow);
    m_upButton->setToolTip(QStringLiteral("Anweisung nach oben schieben"));
    m_upButton->setAccessibleName(m_upButton->toolTip());
    m_downButton = new QToolButton(this);
    m_downButton->setObjectName(QStringLiteral("downButton"));
    m_downButton->setArrowType(Qt::DownArrow);
    m_downButton->setToolTip(QStringLiteral("Anweisung nach unten schieben"));
    m_downButton->setAccessibleName(m_downButton->toolTip());
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_conditionButton);
    buttonRow->addWidget(m_insertButton);
    buttonRow->addWidget(m_changeButton);
    buttonRow->addWidget(m_deleteButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_upButton);
    buttonRow->addWidget(m_downButton);
    auto *middle = new QWidget(this);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addWidget(m_lines, 1);
    middleLayout->addLayout(buttonRow);

    // Right: the whole program as the compiler reads it.
    m_program = new QPlainTextEdit(this);
    m_program->setObjectName(QStringLiteral("programView"));
    m_program->setReadOnly(true);
    m_program->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_program->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_program->setFocusPolicy(Qt::ClickFocus);
    m_highlighter = new ProgramHighlighter(m_ctx.project, m_program->document());
    m_program->hide();

    const int leftWidth = m_statements->sizeHintForColumn(0) + 2 * m_statements->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    left->setMinimumWidth(leftWidth);
    // The program pane sits below the lines it is made of.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(middle);
    m_splitter->addWidget(m_program);
    m_splitter->setChildrenCollapsible(false);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(m_splitter);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    // Options of macros and buttons.
    m_optionsButton = new QPushButton(QStringLiteral("&Optionen"), this);
    m_optionsButton->setObjectName(QStringLiteral("optionsButton"));
    m_optionsPanel = new QGroupBox(QStringLiteral("Optionen"), this);
    m_optionsPanel->setObjectName(QStringLiteral("optionsPanel"));
    m_asButton = new QCheckBox(QStringLiteral("Als &Knopf in Ansicht anzeigen"), m_optionsPanel);
    m_asButton->setObjectName(QStringLiteral("asButton"));
    auto *captionLabel = new QLabel(QStringLiteral("Knopf-Bezeichnung"), m_optionsPanel);
    m_buttonCaption = new QLineEdit(m_optionsPanel);
    m_buttonCaption->setObjectName(QStringLiteral("buttonCaption"));
    captionLabel->setBuddy(m_buttonCaption);
    auto *optionsOk = new QPushButton(QStringLiteral("OK"), m_optionsPanel);
    optionsOk->setObjectName(QStringLiteral("optionsOk"));
    auto *optionsLayout = new QHBoxLayout(m_optionsPanel);
    optionsLayout->addWidget(m_asButton);
    optionsLayout->addWidget(captionLabel);
    optionsLayout->addWidget(m_buttonCaption, 1);
    optionsLayout->addWidget(optionsOk);
    m_optionsPanel->hide();

    m_lockBox = new QCheckBox(QStringLiteral("manuelle Änderungen temporär sperren"), this);
    m_lockBox->setObjectName(QStringLiteral("lockBox"));
    m_programToggle = new QCheckBox(QStringLiteral("&Programmansicht"), this);
    m_programToggle->setObjectName(QStringLiteral("programToggle"));
    m_programToggle->setToolTip(
        QStringLiteral("Zeigt das ganze Programm des Objekts so, wie es übersetzt wird"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_optionsButton);
    bottomRow->addWidget(m_lockBox);
    bottomRow->addWidget(m_programToggle);
    bottomRow->addStretch(1);
    bottomRow->addWidget(buttons);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(headRow);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_optionsPanel);
    layout->addLayout(bottomRow);
    layout->addWidget(m_status);

    setTabOrder(m_lowEdit, m_highEdit);
    setTabOrder(m_highEdit, m_objects);
    setTabOrder(m_objects, m_statements);
    setTabOrder(m_statements, m_lines);
    setTabOrder(m_lines, m_conditionButton);
    setTabOrder(m_conditionButton, m_insertButton);
    setTabOrder(m_insertButton, m_changeButton);
    setTabOrder(m_changeButton, m_deleteButton);
    setTabOrder(m_deleteButton, m_upButton);
    setTabOrder(m_upButton, m_downButton);
    setTabOrder(m_downButton, m_optionsButton);
    setTabOrder(m_optionsButton, m_asButton);
    setTabOrder(m_asButton, m_buttonCaption);
    setTabOrder(m_buttonCaption, optionsOk);
    setTabOrder(optionsOk, m_lockBox);
    setTabOrder(m_lockBox, m_programToggle);

    resize(980, 560);

    connect(m_objects, &QListView::clicked, this,
        [this](const QModelIndex &index) { objectChosen(index.row()); });
    connect(m_statements, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { statementChosen(m_statements->row(item)); });
    m_objects->installEventFilter(this);
    m_statements->installEventFilter(this);
    connect(m_lines, &QListWidget::itemSelectionChanged, this, [this] { takeSelectionFromView(); });
    connect(m_lines, &QListWidget::itemDoubleClicked, this, [this] { changeLine(); });
    connect(m_conditionButton, &QPushButton::clicked, this, [this] { newCondition(); });
    connect(m_insertButton, &QPushButton::clicked, this, [this] { insertLine(); });
    connect(m_changeButton, &QPushButton::clicked, this, [this] { changeLine(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteLines(); });
    connect(m_upButton, &QToolButton::clicked, this, [this] { moveLines(-1); });
    connect(m_downButton, &QToolButton::clicked, this, [this] { moveLines(1); });
    connect(m_optionsButton, &QPushButton::clicked, this, [this] { toggleOptions(); });
    connect(m_asButton, &QCheckBox::toggled, this, [this](bool on) {
        if (m_obj)
            m_obj->ObjTyp = on ? kKnopf : kMakro;
    });
    connect(optionsOk, &QPushButton::clicked, this, [this] {
        if (m_obj)
            m_obj->ObjDescr = m_buttonCaption->text();
        m_optionsPanel->hide();
    });
    connect(m_programToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_program->setVisible(on);
        if (on) {
            // A pane hidden from the start gets no share of the splitter by itself.
            const int total = m_splitter->height();
            m_splitter->setSizes({ total - total * 2 / 5, total * 2 / 5 });
        }
        updateProgramPane();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &MacroEditorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MacroEditorDialog::reject);
}

// --- opening ---

void MacroEditorDialog::prepareCommon(TPSObj &obj)
{
    m_obj = &obj;
    m_kindBefore = obj.ObjTyp;
    m_descrBefore = obj.ObjDescr;
    m_okPressed = false;
    m_reported = {};
    m_reportedIndex = -1;
    m_status->clearMessage();
    m_head->setText(obj.ObjNam);
    m_objectModel->setStringList(MacroEditorObjectNames(m_ctx.project));
    const bool manualSetting = m_ctx.project.EinstData.MenMakroMan;
    m_lockBox->setChecked(!manualSetting);
    m_lockBox->setVisible(manualSetting);
    const bool options = obj.ObjTyp == kMakro || obj.ObjTyp == kKnopf;
    m_optionsButton->setVisible(options);
    m_optionsPanel->hide();
}

bool MacroEditorDialog::prepareWholeProgram(TPSObj &obj)
{
    if (HasRangeSections(obj.AnwList))
        return false;
    prepareCommon(obj);
    m_rangeMode = false;
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_rangeFrom, m_lowEdit, m_rangeTo, m_highEdit })
        w->hide();
    m_head->setAlignment(Qt::AlignCenter);
    WholeProgramLines split = SplitWholeProgram(obj.AnwList);
    m_heldAside = split.heldAside;
    m_list = MacroEditList(split.shown);
    showList();
    return true;
}

void MacroEditorDialog::prepareRange(TPSObj &obj, const QString &low, const QString &high)
{
    prepareCommon(obj);
    m_rangeMode = true;
    m_heldAside.clear();
    m_low = RangeBound(low);
    m_high = RangeBound(high);
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_rangeFrom, m_lowEdit, m_rangeTo, m_highEdit })
        w->show();
    m_head->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lowEdit->setText(low);
    m_highEdit->setText(high);
    m_list = MacroEditList(MarkRangeSection(obj.AnwList, low, high));
    showList();
}

bool MacroEditorDialog::OpenWholeProgram(TPSObj &obj)
{
    if (!prepareWholeProgram(obj))
        return false;
    exec();
    return m_okPressed;
}

bool MacroEditorDialog::OpenRange(TPSObj &obj, QString &low, QString &high)
{
    prepareRange(obj, low, high);
    exec();
    if (m_okPressed) {
        low = m_low;
        high = m_high;
    }
    return m_okPressed;
}

void MacroEditorDialog::RemoveRange(TPSObj &obj, const QString &low, const QString &high)
{
    RemoveRangeSection(obj.AnwList, low, high);
}

// --- the list on screen ---

void MacroEditorDialog::showList()
{
    m_syncing = true;
    const QStringList &lines = m_list.lines();
    if (m_lines->count() != lines.size()) {
        m_lines->clear();
        for (const QString &line : lines)
            m_lines->addItem(shownText(line));
    } else {
        for (int i = 0; i < lines.size(); ++i)
            if (m_lines->item(i)->text() != shownText(lines.at(i)))
                m_lines->item(i)->setText(shownText(lines.at(i)));
    }
    if (m_list.current() >= 0)
        m_lines->setCurrentRow(m_list.current(), QItemSelectionModel::NoUpdate);
    for (int i = 0; i < m_lines->count(); ++i)
        m_lines->item(i)->setSelected(m_list.isSelected(i));
    if (m_list.current() >= 0)
        m_lines->scrollToItem(m_lines->item(m_list.current()));
    m_syncing = false;
    updateProgramPane();
}

void MacroEditorDialog::takeSelectionFromView()
{
    if (m_syncing)
        return;
    QList<int> selected;
    for (int i = 0; i < m_lines->count(); ++i)
        if (m_lines->item(i)->isSelected())
            selected.append(i);
    const int current = m_lines->currentRow();
    m_list.setCurrent(current, true);
    m_list.setSelection(selected);
    if (selected.size() == 1 && selected.first() == current) {
        m_list.selectBlockPartner();
        if (m_list.selection().size() > 1)
            showList();
    }
}

bool MacroEditorDialog::manualEditing() const
{
    return m_ctx.project.EinstData.MenMakroMan && !m_lockBox->isChecked();
}

QString MacroEditorDialog::statusText() const
{
    return m_status->currentMessage();
}

// --- the program pane ---

QStringList MacroEditorDialog::composedStatements() const
{
    if (!m_obj)
        return {};
    if (!m_rangeMode)
        return JoinWholeProgram(m_list.lines(), m_heldAside);
    QStringList statements = m_obj->AnwList;
    QString low = m_lowEdit->text();
    QString high = m_highEdit->text();
    CommitRangeSection(statements, m_obj->ObjNam, low, high, m_list.lines());
    return statements;
}

QStringList MacroEditorDialog::programText() const
{
    int unused = -1;
    return displayLines(composedStatements(), {}, unused);
}

void MacroEditorDialog::setReportedLine(const ReportedLine &line)
{
    m_reported = line;
    if (!line.message.isEmpty())
        m_status->showMessage(line.message);
    if (line.row > 0 || !line.text.isEmpty())
        m_programToggle->setChecked(true);
    updateProgramPane();
}

void MacroEditorDialog::updateProgramPane()
{
    const QStringList text = displayLines(composedStatements(), m_reported, m_reportedIndex);
    if (!m_program->isVisible() && !m_programToggle->isChecked())
        return;
    m_program->setPlainText(shownText(text.join(QLatin1Char('\n'))));
    QList<QTextEdit::ExtraSelection> marks;
    if (m_reportedIndex >= 0) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(0xFF, 0xD6, 0xD6));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.format.setToolTip(m_reported.message);
        mark.cursor = QTextCursor(m_program->document()->findBlockByNumber(m_reportedIndex));
        marks.append(mark);
        m_program->setTextCursor(mark.cursor);
        m_program->centerCursor();
    }
    m_program->setExtraSelections(marks);
}

// --- statements from the dialogs ---

void MacroEditorDialog::objectChosen(int row)
{
    if (row < 0 || !m_obj)
        return;
    const QString name = m_objectModel->stringList().value(row);
    const TPSObj *target = m_ctx.project.ObjList.find(name);
    if (!target)
        return;
    m_list.insertStatement(m_dialogs.objectAction(*m_obj, *target, QString(), name));
    showList();
}

void MacroEditorDialog::statementChosen(int row)
{
    const QString leaveOut = m_obj ? m_obj->ObjNam : QString();
    QString text;
    switch (row) {
    case 0:
        text = m_dialogs.wait(QString());
        break;
    case 1:
        text = m_dialogs.fileStatement(FileMode::Audio, QString());
        break;
    case 2:
        text = m_dialogs.selectMacro(MacroSelectMode::Call, QString(), leaveOut);
        break;
    case 3:
        text = m_dialogs.selectMacro(MacroSelectMode::Start, QString(), leaveOut);
        break;
    case 4:
        text = m_dialogs.fileStatement(FileMode::Program, QString());
        break;
    default:
        return;
    }
    m_list.insertStatement(text);
    showList();
}

void MacroEditorDialog::newCondition()
{
    if (m_lineEditor)
        return;
    if (!m_list.canWrapInCondition()) {
        m_ctx.prompter.error(QStringLiteral(
            "Die maximale Verschachtelungstiefe von wenn-Anweisungen wurde erreicht"));
        return;
    }
    const QString condition = m_dialogs.editCondition(QString());
    if (!condition.isEmpty())
        m_list.wrapInCondition(condition);
    else
        m_list.selectBlockPartner();
    showList();
}

void MacroEditorDialog::insertLine()
{
    if (m_lineEditor)
        return;
    const int at = m_list.insertEmptyLine();
    showList();
    if (manualEditing())
        openLineEditor(at);
}

void MacroEditorDialog::changeLine()
{
    if (m_lineEditor)
        return;
    if (m_list.current() < 0) {
        m_ctx.prompter.error(QStringLiteral("Kein Eintrag ausgewählt"));
        return;
    }
    const int index = m_list.selection().isEmpty() ? m_list.current() : m_list.selection().first();
    m_list.setCurrent(index);
    const QString old = m_list.lines().at(index).trimmed();
    QString text;
    switch (ClassifyLine(old)) {
    case StatementKind::Condition:
        if (!IsBlockStart(old)) {
            // A block end has no condition of its own.
            m_status->showMessage(
                QStringLiteral("Das Ende eines wenn-Blocks hat keine Bedingung zum Ändern"));
            break;
        }
        text = m_dialogs.editCondition(old);
        break;
    case StatementKind::Wait:
        text = m_dialogs.wait(old);
        break;
    case StatementKind::PlayWave:
        text = m_dialogs.fileStatement(FileMode::Audio, old);
        break;
    case StatementKind::CallMacro:
        text = m_dialogs.selectMacro(MacroSelectMode::Call, old, m_obj->ObjNam);
        break;
    case StatementKind::StartMacro:
        text = m_dialogs.selectMacro(MacroSelectMode::Start, old, m_obj->ObjNam);
        break;
    case StatementKind::SendMail:
        text = m_dialogs.eMail(old);
        break;
    case StatementKind::FetchMail:
        m_ctx.prompter.information(
            QStringLiteral("Diese Anweisung kann nicht geändert sondern nur gelöscht werden"));
        break;
    case StatementKind::StartProgram:
        text = m_dialogs.fileStatement(FileMode::Program, old);
        break;
    case StatementKind::NoSend:
        text = m_dialogs.selectMacro(MacroSelectMode::NoSend, old, m_obj->ObjNam);
        break;
    case StatementKind::Object:
        if (manualEditing()) {
            showList();
            openLineEditor(index);
            return;
        }
        if (const TPSObj *target = ObjectOfStatement(m_ctx.project, old))
            text = m_dialogs.objectAction(*m_obj, *target, old, ObjectNameOfStatement(old));
        else if (old == QLatin1String("sonst"))
            m_status->showMessage(
                QStringLiteral("\"sonst\" teilt einen wenn-Block und hat nichts zu ändern"));
        break;
    }
    if (!text.isEmpty())
        m_list.replaceLine(index, text);
    m_list.setCurrent(index);
    m_list.reindent();
    showList();
}

void MacroEditorDialog::deleteLines()
{
    if (m_lineEditor)
        return;
    switch (m_list.checkDelete()) {
    case MacroEditList::DeleteCheck::Nothing:
        return;
    case MacroEditList::DeleteCheck::Unbalanced:
        m_ctx.prompter.beep();
        m_ctx.prompter.error(QStringLiteral(
            "Ungültiges Löschen unvollständiger wenn-Blöcke -  Operation nicht ausgeführt"));
        return;
    case MacroEditList::DeleteCheck::Several:
        if (m_ctx.prompter.question(
                QStringLiteral("Es werden die %1 markierten Anweisungen gelöscht - Wollen Sie das "
                               "wirklich?")
                    .arg(m_list.selection().size()),
                Prompter::Buttons::YesNo)
            != Prompter::Answer::Yes)
            return;
        break;
    case MacroEditList::DeleteCheck::One:
        break;
    }
    m_list.deleteSelected();
    showList();
}

void MacroEditorDialog::moveLines(int step)
{
    if (m_lineEditor)
        return;
    m_status->clearMessage();
    const auto result = step < 0 ? m_list.moveUp() : m_list.moveDown();
    if (result == MacroEditList::MoveResult::BlockCollision) {
        m_status->showMessage(QStringLiteral(
            "Wenn-Blöcke dürfen nicht ineinander geschoben werden - Operation nicht ausgeführt"));
        m_ctx.prompter.beep();
    }
    showList();
}

// --- the line editor ---

void MacroEditorDialog::openLineEditor(int index)
{
    QListWidgetItem *item = m_lines->item(index);
    if (!item)
        return;
    m_lineEditorIndex = index;
    m_lineEditor = new QLineEdit(m_lines->viewport());
    m_lineEditor->setObjectName(QStringLiteral("lineEditor"));
    m_lineEditor->setFont(m_lines->font());
    m_lineEditor->setText(m_list.lines().at(index));
    m_lineEditor->setGeometry(m_lines->visualItemRect(item).adjusted(0, -2, 0, 2));
    m_lineEditor->installEventFilter(this);
    connect(m_lineEditor, &QLineEdit::editingFinished, this, [this] { closeLineEditor(); });
    m_lineEditor->show();
    m_lineEditor->setFocus();
}

void MacroEditorDialog::closeLineEditor()
{
    if (!m_lineEditor)
        return;
    QLineEdit *editor = m_lineEditor;
    m_lineEditor = nullptr;
    editor->removeEventFilter(this);
    editor->setObjectName(QString());
    editor->hide();
    editor->deleteLater();
    m_list.replaceLine(m_lineEditorIndex, trimmedRight(editor->text()));
    m_lineEditorIndex = -1;
    showList();
    m_lines->setFocus();
}

bool MacroEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool choose = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        // Enter must end the line, not reach the dialog's default button.
        if (watched == m_lineEditor
            && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            closeLineEditor();
            return true;
        }
        if (choose && watched == m_objects) {
            objectChosen(m_objects->currentIndex().row());
            return true;
        }
        if (choose && watched == m_statements) {
            statementChosen(m_statements->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- options, OK, Cancel ---

void MacroEditorDialog::toggleOptions()
{
    if (!m_obj)
        return;
    if (m_optionsPanel->isVisible()) {
        m_optionsPanel->hide();
        return;
    }
    m_buttonCaption->setText(m_obj->ObjDescr);
    const QSignalBlocker block(m_asButton);
    m_asButton->setChecked(m_obj->ObjTyp == kKnopf);
    m_optionsPanel->show();
}

void MacroEditorDialog::accept()
{
    if (m_lineEditor || !m_obj)
        return;
    finish();
    QDialog::accept();
}

void MacroEditorDialog::finish()
{
    if (m_rangeMode) {
        m_low = m_lowEdit->text();
        m_high = m_highEdit->text();
        CommitRangeSection(m_obj->AnwList, m_obj->ObjNam, m_low, m_high, m_list.lines());
        m_low = RangeBound(m_low);
        m_high = RangeBound(m_high);
    } else {
        m_obj->AnwList = JoinWholeProgram(m_list.lines(), m_heldAside);
    }
    m_okPressed = true;
}

void MacroEditorDialog::reject()
{
    if (m_lineEditor) {
        closeLineEditor();
        return;
    }
    if (m_obj) {
        if (m_rangeMode)
            UnmarkRangeSection(m_obj->AnwList);
        // The options panel writes at once; Cancel takes it back like everything else.
        m_obj->ObjTyp = m_kindBefore;
        m_obj->ObjDescr = m_descrBefore;
    }
    QDialog::reject();
}

bool EditObjectProgram(ProjectDocument &document, TPSObj &obj, const EditorContext &context,
    StatementDialogs &dialogs, const ReportedLine &reported)
{
    TPSObj edited = obj;
    MacroEditorDialog editor(context, dialogs);
    if (!editor.prepareWholeProgram(edited))
        return false;
    if (reported.row > 0 || !reported.text.isEmpty())
        editor.setReportedLine(reported);
    if (editor.exec() != QDialog::Accepted)
        return false;
    if (edited.AnwList == obj.AnwList && edited.ObjTyp == obj.ObjTyp
        && edited.ObjDescr == obj.ObjDescr)
        return false;
    return projectcmd::setObjectRecord(document, &obj, edited);
}
