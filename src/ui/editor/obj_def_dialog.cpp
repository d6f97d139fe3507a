/*
 * TObjDefF is a modal dialog that edits a copy of one project object. The copy is spread over a
 * general page, a program page and, only when the object has a time table, a time-table page.
 * prepare() copies the object and fills every widget, the slots keep the widgets consistent while
 * the user edits, and accept() writes all widgets back into the copy. m_loading is raised whenever
 * code fills widgets, so slots fired by setChecked or setText skip their prompts.
 * ProgramEditorWindow is a larger text editor with search and replace, opened from the program
 * page. EditObject runs the dialog and stores the edited copy through undoable project commands.
 */
#include "ui/editor/obj_def_dialog.h"

#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/state_strings.h"
#include "core/time/time_rows.h"
#include "core/time/time_tables.h"
#include "ui/editor/firing_preview.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/modal_statement_dialogs.h"
#include "ui/editor/time_grid.h"
#include "ui/widgets/eingabe_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Columns and size of the page "Zeit-Tabelle".
enum TimeColumn { TimeValue, TimeDay, TimeClock, TimeDuration, TimeColumns };
// Minimum row count of the time grid. deleteTimeRow shrinks the grid back toward this count, but
// never below it.
constexpr int kTimeRows = 14;

// Kind names compared with the kind box text. "Makro" hides description and start value. "Knopf"
// hides the start value, and its special field is stored into TypInfo by accept.
const QString kMakro = QStringLiteral("Makro");
const QString kKnopf = QStringLiteral("Knopf");
// Shown by changeTicked at most once per program run, guarded by s_changeWarned.
const QString kChangeWarning = QStringLiteral(
    "Wenn diese Option aktiviert ist, wird das Makro immer dann ausgeführt, wenn sich der Wert "
    "des Objekts ändert - egal an welcher Stelle diese Änderung erfolgt.\nDiese Option bietet "
    "viele Möglichkeiten, die Benutzung ist jedoch auch sehr gefährlich - es können "
    "Endlosschleifen entstehen, die das ganze System blockieren.");
// Asked by inputTicked when "Ausführen bei Eingabe" is unticked while the kind is "Knopf".
const QString kInputQuestion = QStringLiteral(
    "Die gewählte Einstellung bzw. Kombination ist nicht sinnvoll und kann Probleme "
    "verursachen. Sind Sie sicher, dass Sie diese Einstellung vornehmen wollen?");

// Warned once per program run, not once per dialog.
bool s_changeWarned = false;
// The page shown last, for callers that name none.
int s_lastPage = 0;

// Column indices of the local variable table, which buildMacroPage creates with exactly three
// columns in this order.
enum VarColumn { NameCol, TypeCol, StartCol };

// Type and start value of a local variable are picked from lists on the cell.
class VariableDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference to the project, so the project must outlive the delegate. The delegate is
    // parented to the variable table and dies with the dialog.
    VariableDelegate(const Project &project, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_project(project)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The type column always offers the project's variable types as a fixed list.
        if (index.column() == TypeCol) {
            auto *box = new QComboBox(parent);
            box->addItems(objdef::VariableTypes(m_project));
            return box;
        }
        if (index.column() == StartCol) {
            // The start column reads the type from the same row. Only a type with a state list
            // gets a combo box; any other type falls through to the default line edit.
            const QString type = index.siblingAtColumn(TypeCol).data().toString();
            const QStringList states = objdef::VariableStates(m_project, type);
            if (!states.isEmpty()) {
                auto *box = new QComboBox(parent);
                box->addItems(states);
                return box;
            }
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A text not found in the list, including an empty cell, preselects the first entry.
        // Committing that editor then stores the first entry, not an empty text.
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const int i = box->findText(index.data().toString());
            box->setCurrentIndex(i < 0 ? 0 : i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The model receives the shown text of the entry, not its index.
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    const Project &m_project;
};

// Returns an empty text for a cell without an item, such as a cell in a row added by insertRow
// before setItem runs.
QString cellText(const QTableWidget *t, int row, int col)
{
    const QTableWidgetItem *item = t->item(row, col);
    return item ? item->text() : QString();
}

// A row counts as empty when every cell holds nothing but whitespace.
bool rowEmpty(const QTableWidget *t, int row)
{
    for (int c = 0; c < t->columnCount(); ++c)
        if (!cellText(t, row, c).trimmed().isEmpty())
            return false;
    return true;
}

// Objects with either of these two names are kept on the macro page by prepare and pageChanged.
bool isSpecialMacro(const QString &name)
{
    return name == u"*INIT" || name == u"*END";
}

} // namespace

// All members are set before buildWindow, because building the pages reads m_ctx.project for the
// editor font and the variable delegate.
TObjDefF::TObjDefF(const EditorContext &context, StatementDialogs *dialogs)
    : QDialog(context.parent)
    , m_ctx(context)
    , m_dialogs(dialogs)
{
    // When the caller passes no statement dialogs, the dialog owns a modal set parented to itself.
    // m_dialogs then points into m_ownDialogs, which lives exactly as long as the dialog.
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<ModalStatementDialogs>(
            EditorContext { m_ctx.project, m_ctx.prompter, this });
        m_dialogs = m_ownDialogs.get();
    }
    // The text asker is always owned here; rename uses it through m_asker.
    m_ownAsker = std::make_unique<EingabeTextAsker>(m_ctx.prompter, this);
    m_asker = m_ownAsker.get();
    buildWindow();
}

TObjDefF::~TObjDefF() = default;

// The time page is built but not added as a tab. LoadTimeTable inserts or removes it depending on
// the object's kind.
void TObjDefF::buildWindow()
{
    setWindowTitle(QStringLiteral("Objekt bearbeiten"));
    setObjectName(QStringLiteral("ObjDefDialog"));
    setSizeGripEnabled(true);

    m_head = new QLabel(this);
    m_head->setObjectName(QStringLiteral("headLine"));
    QFont headFont = m_head->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.2);
    m_head->setFont(headFont);
    m_renameButton = new QPushButton(QStringLiteral("&Namen ändern"), this);
    m_renameButton->setObjectName(QStringLiteral("renameButton"));
    connect(m_renameButton, &QPushButton::clicked, this, &TObjDefF::rename);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_generalPage = buildGeneralPage();
    m_macroPage = buildMacroPage();
    m_timePage = buildTimePage();
    m_tabs->addTab(m_generalPage, QStringLiteral("Allgemein"));
    m_tabs->addTab(m_macroPage, QStringLiteral("Makro"));
    // Connected only after both tabs exist. Adding the first tab emits currentChanged, and
    // pageChanged would otherwise overwrite s_lastPage with 0.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TObjDefF::pageChanged);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // OK goes to the overridden accept, which may refuse and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TObjDefF::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TObjDefF::reject);

    auto *headRow = new QHBoxLayout;
    headRow->addWidget(m_head, 1);
    headRow->addWidget(m_renameButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(headRow);
    main->addWidget(m_tabs, 1);
    main->addWidget(buttons);

    setTabOrder(m_renameButton, m_tabs);
    // Default size only; setGeometryMemory replaces it when a saved window height above 50 exists.
    resize(760, 560);
}

QWidget *TObjDefF::buildGeneralPage()
{
    // Created without a parent; addTab reparents it into the tab widget.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("generalPage"));

    m_kind = new QComboBox(page);
    m_kind->setObjectName(QStringLiteral("kindList"));
    // activated fires only on a user choice, never on setCurrentIndex in prepare. kindPicked can
    // therefore pass pickedByUser as true.
    connect(m_kind, &QComboBox::activated, this, &TObjDefF::kindPicked);
    m_descr = new QLineEdit(page);
    m_descr->setObjectName(QStringLiteral("description"));
    m_startStates = new QComboBox(page);
    m_startStates->setObjectName(QStringLiteral("startStates"));
    m_startText = new QLineEdit(page);
    m_startText->setObjectName(QStringLiteral("startText"));
    // The stack holds the free-text start value at index 0 and the state list at index 1.
    // evaluateKind switches between them.
    m_startStack = new QStackedWidget(page);
    m_startStack->addWidget(m_startText);
    m_startStack->addWidget(m_startStates);
    m_startStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_special = new QLineEdit(page);
    m_special->setObjectName(QStringLiteral("specialField"));
    m_userId = new QLineEdit(page);
    m_userId->setObjectName(QStringLiteral("userId"));
    // Only integers can be typed. accept converts with toInt, which yields 0 for an empty or
    // partial entry such as "-".
    m_userId->setValidator(new QIntValidator(m_userId));
    m_inputOptions = new QComboBox(page);
    m_inputOptions->setObjectName(QStringLiteral("inputOptions"));
    m_inputOptions->addItems(objdef::InputOptionEntries());

    auto *form = new QFormLayout;
    auto *kindLabel = new QLabel(QStringLiteral("Ty&p:"), page);
    kindLabel->setBuddy(m_kind);
    form->addRow(kindLabel, m_kind);
    m_descrLabel = new QLabel(QStringLiteral("Be&zeichnung"), page);
    m_descrLabel->setBuddy(m_descr);
    form->addRow(m_descrLabel, m_descr);
    m_startLabel = new QLabel(QStringLiteral("&Startwert"), page);
    // The buddy starts on the text field; evaluateKind moves it to whichever start widget is
    // shown.
    m_startLabel->setBuddy(m_startText);
    form->addRow(m_startLabel, m_startStack);
    // Text is set per kind by evaluateKind, either reset time or visualisation action.
    m_specialLabel = new QLabel(page);
    m_specialLabel->setBuddy(m_special);
    form->addRow(m_specialLabel, m_special);
    auto *idLabel = new QLabel(QStringLiteral("Objekt-&ID"), page);
    idLabel->setBuddy(m_userId);
    form->addRow(idLabel, m_userId);
    auto *inputLabel = new QLabel(QStringLiteral("Eingabe&optionen"), page);
    inputLabel->setBuddy(m_inputOptions);
    form->addRow(inputLabel, m_inputOptions);

    auto box = [page](const QString &text, const char *name) {
        auto *b = new QCheckBox(text, page);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_notActive = box(QStringLiteral("&Deaktivieren beim Start"), "notActive");
    m_invisible = box(QStringLiteral("&Unsichtbar beim Start"), "invisible");
    m_execOnInput = box(QStringLiteral("&Ausführen bei Eingabe"), "execOnInput");
    // toggled also fires on programmatic setChecked, which is why inputTicked checks m_loading.
    connect(m_execOnInput, &QCheckBox::toggled, this, &TObjDefF::inputTicked);
    m_beep = box(QStringLiteral("&Ton beim Umschalten"), "beep");
    m_unused = box(QStringLiteral("nicht benutzen"), "unused");
    m_history = box(QStringLiteral("Historydaten schreiben"), "history");
    // Added to the layout apart from the loop, so it sits directly above the voice command label
    // and field.
    m_voiceControl = box(QStringLiteral("in Aktionsmenü"), "voiceControl");
    m_sendAssign = box(QStringLiteral("Senden auch bei Zuweisung ohne Änderung"), "sendAssign");
    m_voiceCommand = new QLineEdit(page);
    m_voiceCommand->setObjectName(QStringLiteral("voiceCommand"));

    auto *options = new QVBoxLayout;
    for (QCheckBox *b :
        { m_notActive, m_invisible, m_execOnInput, m_beep, m_unused, m_history, m_sendAssign })
        options->addWidget(b);
    options->addWidget(m_voiceControl);
    auto *voiceLabel = new QLabel(QStringLiteral("Befehl für Sprachsteuerung"), page);
    voiceLabel->setBuddy(m_voiceCommand);
    options->addWidget(voiceLabel);
    options->addWidget(m_voiceCommand);
    options->addStretch(1);

    auto *groupBox = new QGroupBox(QStringLiteral("Gruppen des Objekts"), page);
    m_groups = new QListWidget(groupBox);
    m_groups->setObjectName(QStringLiteral("groupList"));
    // The dialog's eventFilter turns the Delete key on this list into removeGroup.
    m_groups->installEventFilter(this);
    m_newGroup = new QComboBox(groupBox);
    m_newGroup->setObjectName(QStringLiteral("newGroup"));
    // Entry 0 is the empty item that prepare puts first; addGroup ignores it.
    connect(m_newGroup, &QComboBox::activated, this, &TObjDefF::addGroup);
    m_removeGroup = new QToolButton(groupBox);
    m_removeGroup->setObjectName(QStringLiteral("removeGroup"));
    m_removeGroup->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    m_removeGroup->setToolTip(QStringLiteral("Gruppe entfernen"));
    m_removeGroup->setAccessibleName(QStringLiteral("Gruppe entfernen"));
    connect(m_removeGroup, &QToolButton::clicked, this, &TObjDefF::removeGroup);
    auto *newLabel = new QLabel(QStringLiteral("Neu"), groupBox);
    newLabel->setBuddy(m_newGroup);
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(newLabel);
    groupRow->addWidget(m_newGroup, 1);
    groupRow->addWidget(m_removeGroup);
    auto *groupLayout = new QVBoxLayout(groupBox);
    groupLayout->addWidget(m_groups, 1);
    groupLayout->addLayout(groupRow);

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(options);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addWidget(groupBox, 2);

    // Both start widgets are in the tab chain; only the one the stack shows can take focus.
    QWidget::setTabOrder(m_kind, m_descr);
    QWidget::setTabOrder(m_descr, m_startText);
    QWidget::setTabOrder(m_startText, m_startStates);
    QWidget::setTabOrder(m_startStates, m_special);
    QWidget::setTabOrder(m_special, m_userId);
    QWidget::setTabOrder(m_userId, m_inputOptions);
    QWidget *prev = m_inputOptions;
    for (QWidget *w : std::initializer_list<QWidget *> { m_notActive, m_invisible, m_execOnInput,
             m_beep, m_unused, m_history, m_sendAssign, m_voiceControl, m_voiceCommand, m_groups,
             m_newGroup, m_removeGroup }) {
        QWidget::setTabOrder(prev, w);
        prev = w;
    }
    return page;
}

QWidget *TObjDefF::buildMacroPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("macroPage"));

    m_interval = new QComboBox(page);
    m_interval->setObjectName(QStringLiteral("interval"));
    m_interval->addItems(objdef::IntervalEntries());
    m_execOnReceive = new QCheckBox(QStringLiteral("Ausführen bei Empfang"), page);
    m_execOnReceive->setObjectName(QStringLiteral("execOnReceive"));
    m_execOnChange = new QCheckBox(QStringLiteral("Ausführen bei Änderung"), page);
    m_execOnChange->setObjectName(QStringLiteral("execOnChange"));
    // changeTicked warns once per run when this is ticked by the user.
    connect(m_execOnChange, &QCheckBox::toggled, this, &TObjDefF::changeTicked);
    auto *intervalLabel = new QLabel(QStringLiteral("Ausführungsintervall:"), page);
    intervalLabel->setBuddy(m_interval);
    auto *top = new QHBoxLayout;
    top->addWidget(intervalLabel);
    top->addWidget(m_interval);
    top->addSpacing(12);
    top->addWidget(m_execOnReceive);
    top->addWidget(m_execOnChange);
    top->addStretch(1);

    // Uses the project's editor font. When the font actually matched is not fixed-pitch, the
    // system fixed font replaces it so program columns line up.
    QFont programFont(m_ctx.project.EinstData.EditFontName, m_ctx.project.EinstData.EditFontSize);
    if (!QFontInfo(programFont).fixedPitch())
        programFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    m_automaticPanel = new QWidget(page);
    // Shows the automatic statements read-only; they change only through convertToManual.
    m_automatic = new QPlainTextEdit(m_automaticPanel);
    m_automatic->setObjectName(QStringLiteral("automaticStatements"));
    m_automatic->setReadOnly(true);
    m_automatic->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_automatic->setFont(programFont);
    m_automatic->setMaximumHeight(120);
    m_convertButton = new QPushButton(QStringLiteral("Umw. in manuelle Anw."), m_automaticPanel);
    m_convertButton->setObjectName(QStringLiteral("convertButton"));
    connect(m_convertButton, &QPushButton::clicked, this, &TObjDefF::convertToManual);
    auto *autoLayout = new QHBoxLayout(m_automaticPanel);
    autoLayout->setContentsMargins(0, 0, 0, 0);
    autoLayout->addWidget(m_automatic, 1);
    autoLayout->addWidget(m_convertButton, 0, Qt::AlignTop);

    m_program = new QPlainTextEdit(page);
    m_program->setObjectName(QStringLiteral("programText"));
    m_program->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_program->setFont(programFont);
    // The filter sits on the editor for key presses and on its viewport for double clicks, because
    // mouse events reach the viewport, not the editor.
    m_program->installEventFilter(this);
    m_program->viewport()->installEventFilter(this);
    connect(m_program, &QPlainTextEdit::cursorPositionChanged, this, &TObjDefF::showCaretPosition);

    // A child of the page laid over the program text. showInsertList positions and shows it, and
    // Escape, Return or a click hides it again.
    m_insertList = new QListWidget(page);
    m_insertList->setObjectName(QStringLiteral("insertList"));
    m_insertList->hide();
    m_insertList->installEventFilter(this);
    connect(m_insertList, &QListWidget::itemClicked, this, &TObjDefF::insertChosen);

    m_macroButton = new QPushButton(QStringLiteral("Menü-Makro &bearbeiten"), page);
    m_macroButton->setObjectName(QStringLiteral("macroButton"));
    connect(m_macroButton, &QPushButton::clicked, this, &TObjDefF::openMacroEditor);
    m_namesButton = new QPushButton(QStringLiteral("&Objekte/Variablen"), page);
    m_namesButton->setObjectName(QStringLiteral("namesButton"));
    // true lists insertable object and variable names, false lists statement templates.
    connect(m_namesButton, &QPushButton::clicked, this, [this] { showInsertList(true); });
    m_templatesButton = new QPushButton(QStringLiteral("&Anweisung"), page);
    m_templatesButton->setObjectName(QStringLiteral("templatesButton"));
    connect(m_templatesButton, &QPushButton::clicked, this, [this] { showInsertList(false); });
    m_editorButton = new QPushButton(QStringLiteral("&Editor"), page);
    m_editorButton->setObjectName(QStringLiteral("editorButton"));
    connect(m_editorButton, &QPushButton::clicked, this, &TObjDefF::openEditor);
    m_caret = new QLabel(QStringLiteral("1/1"), page);
    m_caret->setObjectName(QStringLiteral("caretPosition"));
    m_caret->setAlignment(Qt::AlignRight);
    // Wide enough for a line and column of up to four digits each without the label growing.
    m_caret->setMinimumWidth(m_caret->fontMetrics().horizontalAdvance(QStringLiteral("9999/9999")));
    auto *side = new QVBoxLayout;
    side->addWidget(m_macroButton);
    side->addWidget(m_namesButton);
    side->addWidget(m_templatesButton);
    side->addWidget(m_editorButton);
    side->addStretch(1);
    side->addWidget(m_caret, 0, Qt::AlignRight);

    auto *programColumn = new QVBoxLayout;
    programColumn->addWidget(m_automaticPanel);
    programColumn->addWidget(m_program, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(programColumn, 1);
    middle->addLayout(side);

    m_variablesPanel = new QWidget(page);
    m_variables = new QTableWidget(1, 3, m_variablesPanel);
    m_variables->setObjectName(QStringLiteral("variables"));
    m_variables->setHorizontalHeaderLabels(
        { QStringLiteral("Name"), QStringLiteral("Typ"), QStringLiteral("Startwert") });
    m_variables->horizontalHeader()->setStretchLastSection(true);
    m_variables->verticalHeader()->hide();
    // Parented to the table, so it is destroyed with the table.
    m_variables->setItemDelegate(new VariableDelegate(m_ctx.project, m_variables));
    // Any trigger opens an editor, so typing or a single click starts editing a cell at once.
    m_variables->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_variables->setFixedHeight(110);
    // cellChanged also fires for setItem and setText from code. fillVariables and variableChanged
    // block the table's signals while they edit cells.
    connect(m_variables, &QTableWidget::cellChanged, this, &TObjDefF::variableChanged);
    m_deleteVariable = new QPushButton(QStringLiteral("&Löschen"), m_variablesPanel);
    m_deleteVariable->setObjectName(QStringLiteral("deleteVariable"));
    connect(m_deleteVariable, &QPushButton::clicked, this, &TObjDefF::deleteVariable);
    auto *varLabel = new QLabel(QStringLiteral("Variablen:"), m_variablesPanel);
    varLabel->setBuddy(m_variables);
    auto *varLayout = new QGridLayout(m_variablesPanel);
    varLayout->setContentsMargins(0, 0, 0, 0);
    varLayout->addWidget(varLabel, 0, 0, 1, 2);
    varLayout->addWidget(m_variables, 1, 0);
    varLayout->addWidget(m_deleteVariable, 1, 1, Qt::AlignTop);

    // The fault panel and the variables panel share the bottom of the page. showFault hides the
    // variables, and closeFaultPanel brings them back.
    m_faultPanel = new QFrame(page);
    m_faultPanel->setObjectName(QStringLiteral("faultPanel"));
    m_faultPanel->setFrameShape(QFrame::StyledPanel);
    m_faultText = new QLabel(m_faultPanel);
    m_faultText->setObjectName(QStringLiteral("faultText"));
    m_faultText->setWordWrap(true);
    m_faultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = m_faultText->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_faultText->setPalette(red);
    // A double click on the panel closes it through eventFilter.
    m_faultPanel->installEventFilter(this);
    auto *closeFault = new QPushButton(QStringLiteral("&Schliessen"), m_faultPanel);
    closeFault->setObjectName(QStringLiteral("closeFault"));
    connect(closeFault, &QPushButton::clicked, this, &TObjDefF::closeFaultPanel);
    auto *faultLayout = new QHBoxLayout(m_faultPanel);
    m_faultText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    faultLayout->addWidget(m_faultText, 1);
    faultLayout->addWidget(closeFault, 0, Qt::AlignTop);
    m_faultPanel->setMinimumHeight(110);
    m_faultPanel->hide();

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(m_variablesPanel);
    layout->addWidget(m_faultPanel);

    QWidget *prev = m_interval;
    for (QWidget *w : std::initializer_list<QWidget *> { m_execOnReceive, m_execOnChange,
             m_automatic, m_convertButton, m_program, m_macroButton, m_namesButton,
             m_templatesButton, m_variables, m_deleteVariable }) {
        QWidget::setTabOrder(prev, w);
        prev = w;
    }
    return page;
}

void TObjDefF::prepare(const TPSObj &obj, const TDefStart &start)
{
    // m_loading stays true for the whole load, so slots fired by the setChecked and
    // setCurrentIndex calls below skip their prompts.
    m_loading = true;
    m_original = &obj;
    // The copy is taken first because evaluateKind, LoadTimeTable and FixedStartValue all read
    // m_obj. m_original is kept for NameIsTaken and must stay valid while the dialog runs.
    m_obj = obj;
    m_newKey.clear();
    const qsizetype at = m_ctx.project.ObjList.indexOfRecord(&obj);
    // The heading shows the object's key in the object list, or its stored name when the record is
    // not found there.
    m_head->setText(at >= 0 ? m_ctx.project.ObjList.keyAt(at) : obj.ObjNam);

    // Kind list: a kind the list lacks is shown from the state list and cannot be changed.
    m_kind->clear();
    m_kind->addItems(objdef::KindChoices(m_ctx.project));
    m_kind->setEnabled(true);
    QString kind = obj.ObjTyp;
    // A kind missing from the choices is taken from the first ';' section of TypInfo, added and
    // locked. For example, TypInfo "A;B" adds and shows "A". Without TypInfo the kind falls back
    // to "Makro".
    if (m_kind->findText(kind) < 0) {
        if (!obj.TypInfo.isEmpty()) {
            kind = obj.TypInfo.section(QLatin1Char(';'), 0, 0);
            m_kind->addItem(kind);
            m_kind->setEnabled(false);
        } else {
            kind = kMakro;
        }
    }
    m_kind->setCurrentIndex(m_kind->findText(kind));
    // Some device-bound objects may not change kind even when the kind is listed.
    if (objdef::KindLockedByDevice(obj))
        m_kind->setEnabled(false);

    // Set before evaluateKind. For a text kind that call either overwrites it with a kind start
    // value or, because pickedByUser is false, leaves it.
    m_startText->setText(obj.StartVal);
    // Evaluated as not picked by the user: the special text comes from the object, and a state
    // list selects m_obj.StartVal.
    evaluateKind(kind, false);
    loadProgramPage();

    m_descr->setText(obj.ObjDescr);
    m_userId->setText(QString::number(obj.ObjUserID));
    m_inputOptions->setCurrentIndex(objdef::InputOptionIndex(obj.BitInfos));
    m_notActive->setChecked(obj.NotActive);
    m_invisible->setChecked(obj.Unvisible);
    m_execOnInput->setChecked(obj.ExecEvent & objdef::kExecOnInput);
    m_beep->setChecked(obj.DoBeep);
    // The checkbox is the inverse of Used.
    m_unused->setChecked(!obj.Used);
    m_history->setChecked(obj.History);
    m_voiceControl->setChecked(obj.VoiceControl);
    m_voiceCommand->setText(obj.VoiceComand);
    m_sendAssign->setChecked(obj.SendAssign);

    // Groups are shown sorted without regard to case. The new-group box starts with an empty
    // entry, so activating that entry adds nothing.
    QStringList groups = obj.Groups;
    groups.sort(Qt::CaseInsensitive);
    m_groups->clear();
    m_groups->addItems(groups);
    m_newGroup->clear();
    m_newGroup->addItem(QString());
    m_newGroup->addItems(m_ctx.project.GroupList);

    m_interval->setCurrentIndex(objdef::IntervalIndex(obj.ExecTime));
    // "Ausführen bei Empfang" is shown only when bit value 2 of HdwTyp is set; evaluateKind may
    // also disable it.
    m_execOnReceive->setVisible(obj.HdwTyp & 2);
    m_execOnReceive->setChecked(obj.ExecEvent & objdef::kExecOnReceive);
    m_execOnChange->setChecked(obj.ExecEvent & objdef::kExecOnChange);

    fillVariables();
    // A null time table gives an empty grid. Otherwise each stored row is split into TimeColumns
    // cells.
    m_timeGrid->setRows(obj.TimeTabList ? timerows::SplitRows(*obj.TimeTabList, TimeColumns)
                                        : QList<QStringList> {});
    // Runs again after the call inside evaluateKind, so the delete button's state reflects the
    // rows just loaded.
    LoadTimeTable();

    // Start value: the object's own, unless its value code fixes one.
    showStartValue(obj.StartVal);
    const objdef::FixedStart fixed = objdef::FixedStartValue(m_obj);
    if (fixed.replaces)
        showStartValue(fixed.value);
    m_startStack->setEnabled(!fixed.locked);

    closeFaultPanel();
    // A fault code with page 1 opens the macro page and shows the fault. Page 2 opens the macro
    // page, page 1 the general page, and anything else the last page shown, clamped to the tabs
    // present. For example, a remembered 2 with no time tab gives 1.
    if (start.Code != 0 && start.Page == 1) {
        m_tabs->setCurrentWidget(m_macroPage);
        showFault(start);
    } else if (start.Page == 2) {
        m_tabs->setCurrentWidget(m_macroPage);
    } else if (start.Page == 1) {
        m_tabs->setCurrentWidget(m_generalPage);
    } else {
        m_tabs->setCurrentIndex(qBound(0, s_lastPage, m_tabs->count() - 1));
    }
    // The two special macro names always end on the macro page, whatever start asked for.
    if (isSpecialMacro(obj.ObjNam))
        m_tabs->setCurrentWidget(m_macroPage);
    m_loading = false;
}

void TObjDefF::evaluateKind(const QString &kind, bool pickedByUser)
{
    // The previous flag is restored at the end. A call from prepare keeps m_loading true, and a
    // user pick raises it only while widgets are being rewritten here.
    const bool wasLoading = m_loading;
    m_loading = true;
    const objdef::KindEvaluation ev
        = objdef::EvaluateKind(m_obj, m_ctx.project, kind, pickedByUser);

    using Special = objdef::KindEvaluation::Special;
    const bool special = ev.special != Special::None;
    // Any special other than ResetTime gets the visualisation-action label.
    m_specialLabel->setText(ev.special == Special::ResetTime
            ? QStringLiteral("&Reset-Zeit in Sekunden")
            : QStringLiteral("&Visualisierungs-Aktion"));
    // The reset time is always refreshed. Other special text is loaded only when not picked by the
    // user, so switching kinds keeps an action the user typed.
    if (special && (ev.special == Special::ResetTime || !pickedByUser))
        m_special->setText(ev.specialText);

    // Can only tick the input option, never untick it.
    if (ev.tickExecOnInput)
        m_execOnInput->setChecked(true);
    m_execOnReceive->setEnabled(!ev.receiveDisabled);

    // Read before the stack switches, so the user's current value carries over. For example, a
    // typed "5" moved to a state list without "5" leaves no entry selected.
    const QString current = startValue();
    if (ev.stateList) {
        m_startStates->clear();
        m_startStates->addItems(ev.states);
        m_startStack->setCurrentWidget(m_startStates);
        m_startLabel->setBuddy(m_startStates);
        showStartValue(pickedByUser ? current : m_obj.StartVal);
    } else {
        m_startStack->setCurrentWidget(m_startText);
        m_startLabel->setBuddy(m_startText);
        if (ev.setsStart)
            m_startText->setText(ev.start);
        else if (pickedByUser)
            m_startText->setText(current);
    }
    // A kind picked by the user unlocks a start value that prepare had locked.
    if (pickedByUser)
        m_startStack->setEnabled(true);

    const bool macro = kind == kMakro;
    m_descrLabel->setVisible(!macro);
    m_descr->setVisible(!macro);
    // "Knopf" has no start value, and "Makro" has neither a start value nor a description.
    m_startLabel->setVisible(!macro && kind != kKnopf);
    m_startStack->setVisible(!macro && kind != kKnopf);
    m_specialLabel->setVisible(special && !macro);
    m_special->setVisible(special && !macro);
    // The kind decides whether the time-table page and its value and duration columns are shown.
    LoadTimeTable();
    m_loading = wasLoading;
}

void TObjDefF::kindPicked(int index)
{
    evaluateKind(m_kind->itemText(index), true);
}

void TObjDefF::showStartValue(const QString &value)
{
    // In list mode, a value not in the list sets index -1, which shows no selection.
    if (m_startStack->currentWidget() == m_startStates)
        m_startStates->setCurrentIndex(m_startStates->findText(value));
    else
        m_startText->setText(value);
}

QString TObjDefF::startValue() const
{
    if (m_startStack->currentWidget() == m_startStates)
        return m_startStates->currentText();
    return m_startText->text();
}

// Program page

QStringList TObjDefF::programLines() const
{
    // An empty editor yields one empty string, which writeProgramBack and convertToManual turn
    // into no lines.
    return m_program->toPlainText().split(QLatin1Char('\n'));
}

void TObjDefF::loadProgramPage()
{
    // SplitProgram divides AnwList into parts kept in m_page. Only the manual part is editable
    // here, the automatic part is shown read-only, and the held part is rejoined on write-back.
    m_page = objdef::SplitProgram(m_obj.AnwList);
    m_program->setPlainText(m_page.manual.join(QLatin1Char('\n')));
    showAutomatic();
}

void TObjDefF::showAutomatic()
{
    m_automatic->setPlainText(m_page.automatic.join(QLatin1Char('\n')));
    m_automaticPanel->setVisible(!m_page.automatic.isEmpty());
    // The menu-macro editor is offered only when the program has no sections.
    m_macroButton->setEnabled(!m_page.hasSections);
}

void TObjDefF::writeProgramBack()
{
    QStringList lines = programLines();
    // An empty text is no line, not one empty line.
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    // Only the manual lines come from the editor; the held part is taken unchanged from m_page.
    m_obj.AnwList = objdef::JoinProgram(m_page.held, lines);
}

void TObjDefF::convertToManual()
{
    // The current editor text is taken first, so edits not yet written back survive
    // ConvertToManual rewriting m_page.manual.
    m_page.manual = programLines();
    if (m_page.manual.size() == 1 && m_page.manual.first().isEmpty())
        m_page.manual.clear();
    objdef::ConvertToManual(m_page);
    m_program->setPlainText(m_page.manual.join(QLatin1Char('\n')));
    showAutomatic();
}

void TObjDefF::openMacroEditor()
{
    // The copy gets the current text first, so the macro editor sees unsaved edits. The inner
    // scope destroys the editor before the page is reloaded from the changed m_obj.
    writeProgramBack();
    {
        MacroEditorDialog editor(EditorContext { m_ctx.project, m_ctx.prompter, this }, *m_dialogs);
        editor.OpenWholeProgram(m_obj);
    }
    loadProgramPage();
    // The editor's options may turn a macro into a button and set its caption.
    m_loading = true;
    // Only the kind box is synced, and only when the new kind is listed. The flag keeps other
    // slots from reacting while the box and description change.
    const int i = m_kind->findText(m_obj.ObjTyp);
    if (i >= 0)
        m_kind->setCurrentIndex(i);
    m_descr->setText(m_obj.ObjDescr);
    m_loading = false;
}

void TObjDefF::showInsertList(bool names)
{
    m_insertList->clear();
    // The list is rebuilt on each call, so it reflects the project's names at the time of the
    // click.
    m_insertList->addItems(names ? objdef::InsertableNames(m_ctx.project) : KeywordTemplates());
    const QRect area = m_program->geometry();
    // Overlays a list 260 pixels wide on the right edge of the program editor, at the editor's
    // full height.
    m_insertList->setGeometry(area.right() - 260, area.top(), 260, area.height());
    m_insertList->show();
    m_insertList->raise();
    // The first row is preselected, so Return inserts it at once.
    m_insertList->setCurrentRow(0);
    m_insertList->setFocus();
}

void TObjDefF::insertChosen()
{
    QListWidgetItem *item = m_insertList->currentItem();
    // Hidden before inserting. With no current item nothing is inserted, and the editor does not
    // get focus back here.
    m_insertList->hide();
    if (!item)
        return;
    // Inserts at the caret, replacing any selected text.
    m_program->textCursor().insertText(item->text());
    m_program->setFocus();
}

void TObjDefF::showCaretPosition()
{
    const QTextCursor c = m_program->textCursor();
    // Line and column count from 1; a caret at the start of the third line shows "3/1".
    m_caret->setText(QString::number(c.blockNumber() + 1) + QLatin1Char('/')
        + QString::number(c.positionInBlock() + 1));
}

QWidget *TObjDefF::buildTimePage()
{
    // Parented to the dialog, because the page is not always a tab. removeTab in LoadTimeTable
    // does not delete it, so the page survives being hidden.
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("timePage"));
    // The value choices are computed from m_obj on each call, so they follow kind changes made in
    // the dialog.
    m_timeGrid = new TimeGrid(m_ctx.prompter,
        { TimeGrid::choice(
              QStringLiteral("Wert"), [this](int) { return timetable::ValueChoices(m_obj); }, 140),
            TimeGrid::choice(
                QStringLiteral("Tag"), [](int) { return timetable::ObjectDays(); }, 150),
            TimeGrid::clock(QStringLiteral("Uhrzeit"), true, 130),
            TimeGrid::duration(QStringLiteral("Dauer"), 110) },
        page);
    m_timeGrid->setObjectName(QStringLiteral("timeTable"));
    m_timeGrid->setMinimumRows(kTimeRows);
    connect(m_timeGrid, &TimeGrid::cellStored, this, &TObjDefF::timeCellStored);
    connect(m_timeGrid, &QTableWidget::currentCellChanged, this, [this] {
        // The current row decides both the delete button and the firing preview. Deleting needs at
        // least 3 rows.
        m_deleteTimeRow->setEnabled(m_timeGrid->rowCount() >= 3);
        showFirings();
    });

    m_firings = new FiringPreview(m_ctx.project, page);
    m_deleteTimeRow = new QPushButton(QStringLiteral("Eintrag &löschen"), page);
    m_deleteTimeRow->setObjectName(QStringLiteral("deleteTimeRow"));
    auto *clearAll = new QPushButton(QStringLiteral("&Alle löschen"), page);
    clearAll->setObjectName(QStringLiteral("clearTimeTable"));
    connect(m_deleteTimeRow, &QPushButton::clicked, this, &TObjDefF::deleteTimeRow);
    connect(clearAll, &QPushButton::clicked, this, &TObjDefF::clearTimeTable);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_deleteTimeRow);
    buttons->addWidget(clearAll);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_timeGrid, 1);
    layout->addWidget(m_firings);
    layout->addLayout(buttons);
    return page;
}

void TObjDefF::LoadTimeTable()
{
    // The page is inserted at index 2, after the general and macro pages, or removed, as the
    // object's kind asks.
    const bool shown = timetable::HasTimeTable(m_obj);
    const int at = m_tabs->indexOf(m_timePage);
    if (shown && at < 0)
        m_tabs->insertTab(2, m_timePage, QStringLiteral("Zeit-Tabelle"));
    else if (!shown && at >= 0)
        m_tabs->removeTab(at);
    // The value and duration columns are hidden when the kind has no use for them.
    m_timeGrid->setColumnHidden(TimeValue, !timetable::HasValue(m_obj));
    m_timeGrid->setColumnHidden(TimeDuration, !timetable::HasDuration(m_obj));
    m_deleteTimeRow->setEnabled(m_timeGrid->rowCount() >= 3);
}

void TObjDefF::StoreTimeTable()
{
    // A kind without a time-table page leaves the stored time table and SysVars untouched.
    if (m_tabs->indexOf(m_timePage) < 0)
        return;
    m_obj.timeTable() = timetable::ObjectRows(m_timeGrid->rows());
    m_obj.SysVars = WithTimeTableSwitch(m_obj.SysVars);
}

void TObjDefF::timeCellStored(int row, int column, const QString &oldValue)
{
    // Reads the row's value, which both the duration check and the "aus" rule need.
    const QString value = m_timeGrid->cell(row, TimeValue);
    if (column == TimeDuration) {
        // A refused duration is reported and the cell goes back to the value it held before the
        // edit.
        const QString refusal = timetable::DurationRefusal(value, m_timeGrid->cell(row, column));
        if (!refusal.isEmpty()) {
            m_ctx.prompter.error(refusal);
            m_timeGrid->setCell(row, column, oldValue);
        }
    } else if (column == TimeValue && value == QLatin1String("aus")) {
        // Setting the value to "aus" clears the duration of that row.
        m_timeGrid->setCell(row, TimeDuration, QString());
    }
    showFirings();
}

void TObjDefF::deleteTimeRow()
{
    const int row = m_timeGrid->currentRow();
    if (row < 0)
        return;
    // After the delete, a grid still above kTimeRows drops its last row, so the grid shrinks back
    // toward the minimum size.
    m_timeGrid->deleteRow(row);
    if (m_timeGrid->rowCount() > kTimeRows)
        m_timeGrid->removeRow(m_timeGrid->rowCount() - 1);
    m_deleteTimeRow->setEnabled(m_timeGrid->rowCount() >= 3);
    showFirings();
}

void TObjDefF::clearTimeTable()
{
    // The preview is refreshed only when the user confirmed clearing the grid.
    if (m_timeGrid->clearAllConfirmed())
        showFirings();
}

void TObjDefF::showFirings()
{
    const int row = m_timeGrid->currentRow();
    // With no current row the preview gets an empty day and clock.
    m_firings->showRow(row >= 0 ? m_timeGrid->cell(row, TimeDay) : QString(),
        row >= 0 ? m_timeGrid->cell(row, TimeClock) : QString());
}

void TObjDefF::setGeometryMemory(TEinstData::Geometry *window, TEinstData::Geometry *editor)
{
    // Both pointers lead into the project settings and must outlive the dialog; done writes the
    // window size back through the first one.
    m_geometry = window;
    m_editorGeometry = editor;
    // A height of 50 or less is what a collapsed window left behind.
    if (m_geometry && m_geometry->Height > 50) {
        move(m_geometry->Left, m_geometry->Top);
        // A stored width of 0 or less keeps the current width.
        resize(m_geometry->Width > 0 ? m_geometry->Width : width(), m_geometry->Height);
    }
}

void TObjDefF::done(int result)
{
    // Every close, whether OK, Cancel or Escape, goes through done, so the window geometry is
    // saved on each path.
    if (m_geometry) {
        m_geometry->Left = x();
        m_geometry->Top = y();
        m_geometry->Width = width();
        m_geometry->Height = height();
    }
    QDialog::done(result);
}

void TObjDefF::openEditor()
{
    // The overlay list is hidden first, since it belongs to the small editor.
    m_insertList->hide();
    ProgramEditorWindow editor(m_ctx, m_head->text(), m_program->font(), this);
    editor.setProgram(m_program->toPlainText(), m_program->textCursor().position());
    // A saved size is restored but never below the editor's minimum size of 570 by 350.
    if (m_editorGeometry && m_editorGeometry->Height > 0)
        editor.setGeometry(m_editorGeometry->Left, m_editorGeometry->Top,
            std::max(m_editorGeometry->Width, editor.minimumWidth()),
            std::max(m_editorGeometry->Height, editor.minimumHeight()));
    // The big editor works on a copy of the text; the program page changes only when the editor is
    // accepted.
    const int result = editor.exec();
    if (m_editorGeometry)
        *m_editorGeometry = { editor.y(), editor.x(), editor.width(), editor.height() };
    if (result == QDialog::Accepted) {
        m_program->setPlainText(editor.program());
        QTextCursor c = m_program->textCursor();
        // The returned caret is clamped to characterCount() - 1, the last valid cursor position in
        // the new text.
        c.setPosition(qMin(editor.caretPosition(), m_program->document()->characterCount() - 1));
        m_program->setTextCursor(c);
    }
    m_program->setFocus();
    showCaretPosition();
    // In a QPlainTextEdit the vertical scroll value counts blocks, so this scrolls the caret's
    // line to the top.
    m_program->verticalScrollBar()->setValue(m_program->textCursor().blockNumber());
}

void TObjDefF::showFault(const TDefStart &start)
{
    const QString message = objdef::CompilerMessage(start);
    // A line below 0 means no line is selected or scrolled to; the message alone is then shown.
    const int line = objdef::FaultLine(programLines(), start);
    if (line >= 0) {
        const QTextBlock block = m_program->document()->findBlockByNumber(line);
        QTextCursor c(block);
        // The anchor goes to the end of the line and the cursor to its start, so the whole faulty
        // line is selected while the view shows its beginning.
        c.movePosition(QTextCursor::EndOfBlock);
        c.setPosition(block.position(), QTextCursor::KeepAnchor);
        m_program->setTextCursor(c);
        m_program->verticalScrollBar()->setValue(line);
        m_program->setFocus();
    }
    if (!message.isEmpty()) {
        // The message takes the place of the variables panel until closeFaultPanel runs.
        m_faultText->setText(message);
        m_variablesPanel->hide();
        m_faultPanel->show();
    }
}

void TObjDefF::closeFaultPanel()
{
    m_faultPanel->hide();
    m_variablesPanel->show();
}

// Local variables

void TObjDefF::fillVariables()
{
    // Signals stay blocked while the rows are rebuilt, so variableChanged does not run for each
    // cell set here.
    const QSignalBlocker block(m_variables);
    const QList<objdef::VariableRow> rows = objdef::VariableRows(m_obj.VarList);
    // One empty row is always added after the stored variables for new entries. For example, two
    // variables give three rows.
    m_variables->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < m_variables->rowCount(); ++r) {
        const objdef::VariableRow v = r < rows.size() ? rows[r] : objdef::VariableRow {};
        m_variables->setItem(r, NameCol, new QTableWidgetItem(v.name));
        m_variables->setItem(r, TypeCol, new QTableWidgetItem(v.type));
        m_variables->setItem(r, StartCol, new QTableWidgetItem(v.start));
    }
    // Deleting is possible only when a row other than the trailing empty row exists.
    m_deleteVariable->setEnabled(m_variables->rowCount() > 1);
}

void TObjDefF::variableChanged(int row, int column)
{
    const QSignalBlocker block(m_variables);
    // A new type clears the start value, since the old value may not fit the new type's states.
    if (column == TypeCol && m_variables->item(row, StartCol))
        m_variables->item(row, StartCol)->setText(QString());
    const int last = m_variables->rowCount() - 1;
    // Typing a name into the last row appends a fresh empty row, so there is always a row to type
    // into.
    if (row == last && column == NameCol && !cellText(m_variables, row, NameCol).isEmpty()) {
        m_variables->insertRow(last + 1);
        for (int c = 0; c < 3; ++c)
            m_variables->setItem(last + 1, c, new QTableWidgetItem);
    }
    // The last row is removed while it and the row before are both empty, leaving at most one
    // empty row at the end. For example, rows "a", "", "" become "a", "".
    while (m_variables->rowCount() > 1 && rowEmpty(m_variables, m_variables->rowCount() - 1)
        && rowEmpty(m_variables, m_variables->rowCount() - 2))
        m_variables->removeRow(m_variables->rowCount() - 1);
    m_deleteVariable->setEnabled(m_variables->rowCount() > 1);
}

void TObjDefF::deleteVariable()
{
    // A table with only the trailing empty row has nothing to delete.
    if (m_variables->rowCount() < 2)
        return;
    const int row = m_variables->currentRow();
    if (row < 0)
        return;
    {
        const QSignalBlocker block(m_variables);
        m_variables->removeRow(row);
    }
    // After the removal, the tidy-up runs on a row that still exists. StartCol is passed so that
    // no start value is cleared and no row is appended by the name rule.
    variableChanged(qMin(row, m_variables->rowCount() - 1), StartCol);
}

QList<objdef::VariableRow> TObjDefF::variableRows() const
{
    QList<objdef::VariableRow> rows;
    // Names and types are trimmed and start values kept as typed. The trailing empty row is
    // included; IncompleteVariable and BuildVarList receive every row.
    for (int r = 0; r < m_variables->rowCount(); ++r)
        rows.append({ cellText(m_variables, r, NameCol).trimmed(),
            cellText(m_variables, r, TypeCol).trimmed(), cellText(m_variables, r, StartCol) });
    return rows;
}

// Groups

void TObjDefF::addGroup(int index)
{
    // Index 0 is the empty entry, which adds nothing.
    if (index <= 0)
        return;
    const QString group = m_newGroup->itemText(index);
    // The box is reset to the empty entry, so the next pick of any group fires activated again.
    m_newGroup->setCurrentIndex(0);
    // MatchFixedString compares without regard to case, so a group differing only in case counts
    // as present.
    if (!m_groups->findItems(group, Qt::MatchFixedString).isEmpty())
        return;
    m_groups->addItem(group);
    m_groups->sortItems();
}

void TObjDefF::removeGroup()
{
    QListWidgetItem *item = m_groups->currentItem();
    // A current item that is not selected is treated as no choice, and an error is shown.
    if (!item || !item->isSelected()) {
        m_ctx.prompter.error(QStringLiteral("Kein Eintrag ausgewählt"));
        return;
    }
    delete item;
}

// Name, options, pages

void TObjDefF::rename()
{
    // The new name is limited to 32 characters and starts from the heading text. Cancel or a blank
    // answer leaves everything as it was.
    const std::optional<QString> typed = m_asker->askText(
        QStringLiteral("Namen ändern"), QStringLiteral("Neuer Objektname:"), 32, m_head->text());
    if (!typed || typed->trimmed().isEmpty())
        return;
    // The edited object itself, passed as m_original, does not count as a clash.
    if (objdef::NameIsTaken(m_ctx.project, m_original, *typed)) {
        m_ctx.prompter.error(QStringLiteral("Es gibt schon ein Objekt mit diesem Namen"));
        return;
    }
    const QString stored = objdef::StoredName(*typed);
    // The program is written back before names are replaced line by line, so unsaved edits are
    // renamed too, and then the page is reloaded.
    writeProgramBack();
    for (QString &line : m_obj.AnwList)
        line = Project::renameInLine(line, m_obj.ObjNam, stored);
    loadProgramPage();
    // A description nobody wrote is the name, so it follows the name.
    if (m_descr->text() == m_obj.ObjNam)
        m_descr->setText(stored);
    // The typed text becomes the list key that EditObject renames to, while ObjNam gets the stored
    // form of the name.
    m_newKey = *typed;
    m_obj.ObjNam = stored;
    m_head->setText(*typed);
}

void TObjDefF::changeTicked(bool on)
{
    // Warns only when ticked by the user, and only once per program run.
    if (!on || m_loading || s_changeWarned)
        return;
    s_changeWarned = true;
    m_ctx.prompter.warning(kChangeWarning);
}

void TObjDefF::inputTicked(bool on)
{
    // Asks only when the option is unticked by the user while the kind is "Knopf".
    if (on || m_loading || m_kind->currentText() != kKnopf)
        return;
    if (m_ctx.prompter.question(kInputQuestion, Prompter::Buttons::YesNo) == Prompter::Answer::No) {
        // Signals are blocked while the box is re-ticked, so the tick does not re-enter this slot.
        const QSignalBlocker block(m_execOnInput);
        m_execOnInput->setChecked(true);
    }
}

void TObjDefF::pageChanged(int index)
{
    // For the special macro names every other page is refused. setCurrentWidget calls this slot
    // again, and that call records the macro page.
    if (!m_loading && isSpecialMacro(m_obj.ObjNam) && m_tabs->widget(index) != m_macroPage) {
        m_tabs->setCurrentWidget(m_macroPage);
        return;
    }
    // Stored even while loading, so the page chosen by prepare becomes the remembered page.
    s_lastPage = index;
}

bool TObjDefF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_groups && key->key() == Qt::Key_Delete) {
            removeGroup();
            return true;
        }
        // Escape hides the list only while it is visible; otherwise the key goes on and may close
        // the dialog.
        if ((watched == m_program || watched == m_insertList) && key->key() == Qt::Key_Escape
            && m_insertList->isVisible()) {
            m_insertList->hide();
            m_program->setFocus();
            return true;
        }
        if (watched == m_insertList
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            insertChosen();
            return true;
        }
    }
    // A double click on the program text opens the big editor instead of selecting a word.
    if (watched == m_program->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        openEditor();
        return true;
    }
    // A double click on the fault panel closes it, like its close button.
    if (watched == m_faultPanel && event->type() == QEvent::MouseButtonDblClick) {
        closeFaultPanel();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TObjDefF::accept()
{
    const QList<objdef::VariableRow> rows = variableRows();
    // A variable row without a type refuses OK. The macro page is shown, the fault panel closed so
    // the table is visible, and the faulty type cell focused, with the dialog left open.
    const int incomplete = objdef::IncompleteVariable(rows);
    if (incomplete >= 0) {
        m_ctx.prompter.error(QStringLiteral("Typ der Variablen muss angegeben werden"));
        m_tabs->setCurrentWidget(m_macroPage);
        closeFaultPanel();
        m_variables->setCurrentCell(incomplete, TypeCol);
        m_variables->setFocus();
        return;
    }

    TPSObj &o = m_obj;
    o.EditChanged = true;
    // Kind defaults are applied before the widget values, so anything the user set overrides them.
    ApplyKindDefaults(o);
    const QString descr = m_descr->text();
    // An empty description becomes the new key after a rename, or else the heading text.
    o.ObjDescr = descr.isEmpty() ? (m_newKey.isEmpty() ? m_head->text() : m_newKey) : descr;
    o.VoiceComand = m_voiceCommand->text();
    o.ObjUserID = m_userId->text().toInt();
    o.ObjTyp = m_kind->currentText();
    o.StartVal = startValue();
    o.NotActive = m_notActive->isChecked();
    o.Used = !m_unused->isChecked();
    o.Unvisible = m_invisible->isChecked();
    o.DoBeep = m_beep->isChecked();
    o.History = m_history->isChecked();
    o.BitInfos = objdef::WithInputOption(o.BitInfos, m_inputOptions->currentIndex());
    o.VoiceControl = m_voiceControl->isChecked();

    // For "Knopf" the special field is stored as TypInfo.
    if (o.ObjTyp == kKnopf) {
        o.TypInfo = m_special->text().trimmed();
    } else if (objdef::IsPushButton(o)) {
        // For a push button the field holds a reset time in seconds, parsed in the user's locale
        // and then in the C locale. For example, "2,6" under a German locale gives 2.6, stored as
        // 3 with the reset-time bit set. An empty field stores 0, and unparsable text leaves
        // AllVal unchanged.
        const QString text = m_special->text().trimmed();
        bool ok = false;
        double seconds = QLocale().toDouble(text, &ok);
        if (!ok)
            seconds = QLocale::c().toDouble(text, &ok);
        if (text.isEmpty()) {
            o.AllVal = 0;
        } else if (ok) {
            o.AllVal = std::round(seconds);
            o.BitInfos |= objdef::kResetTimeBit;
        }
    }

    o.ExecTime = objdef::IntervalValue(m_interval->currentIndex());
    // ExecEvent is rebuilt from the three boxes alone, so any other bit it held is dropped.
    o.ExecEvent = quint16((m_execOnReceive->isChecked() ? objdef::kExecOnReceive : 0)
        | (m_execOnChange->isChecked() ? objdef::kExecOnChange : 0)
        | (m_execOnInput->isChecked() ? objdef::kExecOnInput : 0));
    o.SendAssign = m_sendAssign->isChecked();

    // The program is written before the variable list, and the time table is stored last, just
    // before the dialog closes.
    writeProgramBack();
    o.Groups.clear();
    for (int i = 0; i < m_groups->count(); ++i)
        o.Groups << m_groups->item(i)->text();
    // The variable list is built from the table rows together with the object's SysVars.
    o.VarList = objdef::BuildVarList(rows, o.SysVars);
    StoreTimeTable();
    QDialog::accept();
}

// Program editor window

ProgramEditorWindow::ProgramEditorWindow(
    const EditorContext &context, const QString &objectName, const QFont &font, QWidget *parent)
    : QDialog(parent)
    , m_ctx(context)
{
    // The window title names the object the caller passes, normally the dialog's heading.
    setWindowTitle(QStringLiteral("Editor [") + objectName + QLatin1Char(']'));
    setObjectName(QStringLiteral("ProgramEditorWindow"));
    setMinimumSize(570, 350);
    setSizeGripEnabled(true);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("editorText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFont(font);
    // A custom context menu replaces the editor's default one; showContextMenu builds it.
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter handles Escape and Return while the insert list is shown.
    m_text->installEventFilter(this);
    connect(m_text, &QPlainTextEdit::customContextMenuRequested, this,
        &ProgramEditorWindow::showContextMenu);
    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this,
        &ProgramEditorWindow::showCaretPosition);

    m_insertList = new QListWidget(this);
    m_insertList->setObjectName(QStringLiteral("editorInsertList"));
    m_insertList->hide();
    m_insertList->installEventFilter(this);
    connect(m_insertList, &QListWidget::itemClicked, this, &ProgramEditorWindow::insertChosen);

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // No button becomes the dialog's default, so Return never presses OK or Cancel by itself.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *search = button(QStringLiteral("&Suchen"), "searchButton");
    connect(search, &QPushButton::clicked, this, [this] { openSearch(false); });
    QPushButton *replace = button(QStringLiteral("Suchen/&Ersetzen"), "replaceButton");
    connect(replace, &QPushButton::clicked, this, [this] { openSearch(true); });
    QPushButton *names = button(QStringLiteral("&Objekte/Variablen"), "namesButton");
    connect(names, &QPushButton::clicked, this, [this] { showInsertList(true); });
    QPushButton *templates = button(QStringLiteral("&Anweisung"), "templatesButton");
    connect(templates, &QPushButton::clicked, this, [this] { showInsertList(false); });
    m_caret = new QLabel(this);
    m_caret->setObjectName(QStringLiteral("caretPosition"));
    QPushButton *cancel = button(QStringLiteral("Abbrechen"), "cancelButton");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton *ok = button(QStringLiteral("OK"), "okButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *side = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *> { search, replace, names, templates })
        side->addWidget(w);
    side->addSpacing(8);
    side->addWidget(m_caret);
    side->addStretch(1);
    side->addWidget(cancel);
    side->addWidget(ok);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(side);

    // The search window: find, and with the replace field also replace and replace all.
    m_search = new QDialog(this);
    m_search->setObjectName(QStringLiteral("searchWindow"));
    m_searchText = new QLineEdit(m_search);
    m_searchText->setObjectName(QStringLiteral("searchText"));
    m_replaceText = new QLineEdit(m_search);
    m_replaceText->setObjectName(QStringLiteral("replaceText"));
    m_wholeWord = new QCheckBox(QStringLiteral("Nur &ganzes Wort suchen"), m_search);
    m_wholeWord->setObjectName(QStringLiteral("wholeWord"));
    m_matchCase = new QCheckBox(QStringLiteral("&Groß-/Kleinschreibung"), m_search);
    m_matchCase->setObjectName(QStringLiteral("matchCase"));
    auto *findNextButton = new QPushButton(QStringLiteral("&Weitersuchen"), m_search);
    findNextButton->setObjectName(QStringLiteral("findNext"));
    // Return in the search field presses "Weitersuchen".
    findNextButton->setDefault(true);
    connect(findNextButton, &QPushButton::clicked, this, [this] { findNext(); });
    m_replaceButton = new QPushButton(QStringLiteral("&Ersetzen"), m_search);
    m_replaceButton->setObjectName(QStringLiteral("replaceOne"));
    connect(m_replaceButton, &QPushButton::clicked, this, &ProgramEditorWindow::replaceOne);
    m_replaceAllButton = new QPushButton(QStringLiteral("&Alle ersetzen"), m_search);
    m_replaceAllButton->setObjectName(QStringLiteral("replaceAll"));
    connect(m_replaceAllButton, &QPushButton::clicked, this, &ProgramEditorWindow::replaceAll);
    auto *closeSearch = new QPushButton(QStringLiteral("Abbrechen"), m_search);
    // The close button only closes the search window, not the editor.
    connect(closeSearch, &QPushButton::clicked, m_search, &QDialog::close);
    auto *searchLabel = new QLabel(QStringLiteral("&Suchen nach:"), m_search);
    searchLabel->setBuddy(m_searchText);
    m_replaceLabel = new QLabel(QStringLiteral("Ersetzen &durch:"), m_search);
    m_replaceLabel->setBuddy(m_replaceText);
    auto *grid = new QGridLayout(m_search);
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(m_searchText, 0, 1);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replaceText, 1, 1);
    grid->addWidget(m_wholeWord, 2, 0, 1, 2);
    grid->addWidget(m_matchCase, 3, 0, 1, 2);
    auto *searchButtons = new QVBoxLayout;
    for (QPushButton *b : { findNextButton, m_replaceButton, m_replaceAllButton, closeSearch })
        searchButtons->addWidget(b);
    searchButtons->addStretch(1);
    grid->addLayout(searchButtons, 0, 2, 5, 1);

    // Ctrl+F opens plain search and Ctrl+R opens search and replace.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, this,
        [this] { openSearch(false); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this), &QShortcut::activated, this,
        [this] { openSearch(true); });
    // F3 repeats the last search, but only when a search text is present.
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] {
        if (!m_searchText->text().isEmpty())
            findNext();
    });
    resize(640, 420);
}

void ProgramEditorWindow::setProgram(const QString &text, int caretPosition)
{
    m_text->setPlainText(text);
    QTextCursor c = m_text->textCursor();
    // The caret is clamped between 0 and the last valid position, so a stale position from the
    // small editor cannot go past the end.
    c.setPosition(qBound(0, caretPosition, m_text->document()->characterCount() - 1));
    m_text->setTextCursor(c);
    showCaretPosition();
}

QString ProgramEditorWindow::program() const
{
    return m_text->toPlainText();
}

int ProgramEditorWindow::caretPosition() const
{
    return m_text->textCursor().position();
}

void ProgramEditorWindow::openSearch(bool replace)
{
    // The caret moves to the start and loses any selection, so the first search begins at the top
    // of the text.
    m_text->moveCursor(QTextCursor::Start);
    m_search->setWindowTitle(replace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    // The replace field and its two buttons are visible only in replace mode.
    m_replaceLabel->setVisible(replace);
    m_replaceText->setVisible(replace);
    m_replaceButton->setVisible(replace);
    m_replaceAllButton->setVisible(replace);
    m_search->show();
    m_search->raise();
    m_searchText->setFocus();
}

bool ProgramEditorWindow::matches(const QString &selected) const
{
    // Compares the whole selection with the search text and honours the case option. Whole-word
    // matching is not checked here.
    return !selected.isEmpty()
        && selected.compare(m_searchText->text(),
               m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive)
        == 0;
}

bool ProgramEditorWindow::findNext()
{
    const QTextCursor c = m_text->textCursor();
    // The search starts after the current selection, or from the top when nothing is selected, not
    // from a bare caret.
    const qsizetype from = c.hasSelection() ? c.selectionEnd() : 0;
    const qsizetype at = objdef::FindInText(m_text->toPlainText(), m_searchText->text(), from,
        m_wholeWord->isChecked(), m_matchCase->isChecked());
    // When nothing is found, the search window closes and false is returned, which stops
    // replaceOne.
    if (at < 0) {
        m_search->close();
        return false;
    }
    QTextCursor hit(m_text->document());
    hit.setPosition(int(at));
    // The hit is selected with the length of the search text, so matches can test it on the next
    // replace.
    hit.setPosition(int(at + m_searchText->text().size()), QTextCursor::KeepAnchor);
    m_text->setTextCursor(hit);
    m_text->ensureCursorVisible();
    return true;
}

void ProgramEditorWindow::replaceOne()
{
    // A selection that already matches is replaced directly. Otherwise the next hit is found and
    // replaced, and nothing changes when there is none.
    if (!matches(m_text->textCursor().selectedText()) && !findNext())
        return;
    m_text->textCursor().insertText(m_replaceText->text());
}

void ProgramEditorWindow::replaceAll()
{
    QTextCursor edit = m_text->textCursor();
    // All replacements form one edit block, so a single undo reverts them together.
    edit.beginEditBlock();
    // A matching selection is replaced first. With no selection the search starts at the top;
    // otherwise it starts at the cursor end of the selection.
    if (matches(edit.selectedText()))
        edit.insertText(m_replaceText->text());
    else if (!edit.hasSelection())
        edit.setPosition(0);
    const QString what = m_searchText->text();
    for (;;) {
        // Each search starts behind the text just inserted, so a replacement that contains the
        // search text is not matched again. For example, "a" to "aa" ends after one pass.
        const qsizetype at = objdef::FindInText(m_text->toPlainText(), what, edit.position(),
            m_wholeWord->isChecked(), m_matchCase->isChecked());
        if (at < 0)
            break;
        edit.setPosition(int(at));
        edit.setPosition(int(at + what.size()), QTextCursor::KeepAnchor);
        edit.insertText(m_replaceText->text());
    }
    edit.endEditBlock();
    // The editor caret ends behind the last replacement.
    m_text->setTextCursor(edit);
}

void ProgramEditorWindow::showInsertList(bool names)
{
    m_insertList->clear();
    m_insertList->addItems(names ? objdef::InsertableNames(m_ctx.project) : KeywordTemplates());
    const QRect area = m_text->geometry();
    // The list overlays the right 260 pixels of the text area, as on the program page.
    m_insertList->setGeometry(area.right() - 260, area.top(), 260, area.height());
    m_insertList->show();
    m_insertList->raise();
    m_insertList->setCurrentRow(0);
    m_insertList->setFocus();
}

void ProgramEditorWindow::insertChosen()
{
    QListWidgetItem *item = m_insertList->currentItem();
    m_insertList->hide();
    // Unlike the dialog's version, focus returns to the text even when nothing was chosen.
    if (item)
        m_text->textCursor().insertText(item->text());
    m_text->setFocus();
}

void ProgramEditorWindow::showCaretPosition()
{
    const QTextCursor c = m_text->textCursor();
    // Shows the 1-based line and column separated by " / ".
    m_caret->setText(QString::number(c.blockNumber() + 1) + QStringLiteral(" / ")
        + QString::number(c.positionInBlock() + 1));
}

void ProgramEditorWindow::showContextMenu(const QPoint &pos)
{
    QMenu menu(this);
    const bool selected = m_text->textCursor().hasSelection();
    // Undo is enabled only when the document has a step to undo. Cut, copy and delete need a
    // selection; paste is always offered.
    menu.addAction(QStringLiteral("&Rückgängig"), m_text, &QPlainTextEdit::undo)
        ->setEnabled(m_text->document()->isUndoAvailable());
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Ausschneiden"), m_text, &QPlainTextEdit::cut)
        ->setEnabled(selected);
    menu.addAction(QStringLiteral("&Kopieren"), m_text, &QPlainTextEdit::copy)
        ->setEnabled(selected);
    menu.addAction(QStringLiteral("&Einfügen"), m_text, &QPlainTextEdit::paste);
    menu.addAction(QStringLiteral("&Löschen"), m_text,
            [this] { m_text->textCursor().removeSelectedText(); })
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Suchen"), this, [this] { openSearch(false); });
    menu.addAction(QStringLiteral("Suchen und &Ersetzen"), this, [this] { openSearch(true); });
    menu.exec(m_text->mapToGlobal(pos));
}

bool ProgramEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses while the insert list is visible are taken. Escape works from either the
    // text or the list, and Return only from the list.
    if (event->type() == QEvent::KeyPress && m_insertList->isVisible()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            m_insertList->hide();
            m_text->setFocus();
            return true;
        }
        if (watched == m_insertList
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            insertChosen();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditObject(ProjectDocument &document, TPSObj &obj, const EditorContext &context,
    const TDefStart &start, StatementDialogs *dialogs)
{
    // The dialog edits a copy; the caller's object changes only through the project commands
    // below.
    TObjDefF dialog(context, dialogs);
    TEinstData &settings = document.settings();
    // Window and editor geometry are remembered in the document's settings across calls.
    dialog.setGeometryMemory(&settings.ObjectGeometry, &settings.EditorGeometry);
    dialog.prepare(obj, start);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Without a rename, one command stores the edited record.
    if (dialog.newKey().isEmpty())
        return projectcmd::setObjectRecord(document, &obj, dialog.edited());
    QUndoStack &stack = document.undoStack();
    // The rename and the record change form one undo macro. The record is set only when the rename
    // succeeded, and a failure undoes the whole macro.
    stack.beginMacro(QStringLiteral("Objekt bearbeiten"));
    const bool renamed = projectcmd::renameObject(document, &obj, dialog.newKey());
    const bool set = renamed && projectcmd::setObjectRecord(document, &obj, dialog.edited());
    stack.endMacro();
    if (!set)
        stack.undo(); // a half-done rename must not stay
    return set;
}
