#include "ui/editor/object_action_dialog.h"

#include "core/files/input_rules.h"
#include "core/language/statement_language.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTimeCorrected = QStringLiteral(
    "Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert");

QLabel *label(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

ObjectActionDialog::ObjectActionDialog(const EditorContext &ctx, const TPSObj &parentObj,
    const TPSObj &obj, const QString &oldLine, const QString &shownName)
    : QDialog(ctx.parent)
    , m_ctx(ctx)
    , m_obj(obj)
    , m_form(ObjectActionFormOf(ctx.project, parentObj, obj))
    , m_shownName(shownName.isEmpty() ? obj.ObjNam : shownName)
{
    setObjectName(QStringLiteral("ObjectActionDialog"));
    setWindowTitle(QStringLiteral("Anweisung erstellen"));

    m_rows = new QFormLayout;
    m_rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_nameLabel = label(m_shownName, QStringLiteral("nameLabel"), this);
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_rows->addRow(
        label(QStringLiteral("Objekt"), QStringLiteral("objectCaption"), this), m_nameLabel);

    m_actions = new QComboBox(this);
    m_actions->setObjectName(QStringLiteral("actionList"));
    for (const QString &a : m_form.actions)
        m_actions->addItem(a.trimmed(), a);
    QLabel *actionLabel = label(QStringLiteral("&Aktion"), QStringLiteral("actionLabel"), this);
    actionLabel->setBuddy(m_actions);
    m_rows->addRow(actionLabel, m_actions);

    m_duration = new TClockInpE(this);
    m_duration->setObjectName(QStringLiteral("durationInput"));
    m_duration->setFlags(inputrules::TimeVal);
    m_duration->setMinimumWidth(m_duration->fontMetrics().horizontalAdvance(u"00:00:00"_qs) + 24);
    m_duration->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_durationText = label(QString(), QStringLiteral("durationText"), this);
    m_durationText->setMinimumWidth(
        m_durationText->fontMetrics().horizontalAdvance(u"für \"00:00:00\""_qs));
    auto *durationRow = new QHBoxLayout;
    durationRow->addWidget(m_duration);
    durationRow->addWidget(m_durationText, 1);
    QLabel *durationLabel
        = label(QStringLiteral("&Zeitdauer"), QStringLiteral("durationLabel"), this);
    durationLabel->setBuddy(m_duration);
    m_rows->addRow(durationLabel, durationRow);

    const bool setFace = m_form.face != ActionFace::Action;
    m_values = new QComboBox(this);
    m_values->setObjectName(QStringLiteral("valueList"));
    // The action face lets the value be typed as well; the set face only chooses.
    m_values->setEditable(m_form.face == ActionFace::Action || m_form.valueTyped);
    m_values->setInsertPolicy(QComboBox::NoInsert);
    m_values->setMinimumContentsLength(16);
    m_values->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QLabel *valueLabel = label(setFace ? QStringLiteral("&setzen auf") : QStringLiteral("&Wert"),
        QStringLiteral("valueLabel"), this);
    valueLabel->setBuddy(m_values);
    m_rows->addRow(valueLabel, m_values);

    m_speed = new QLineEdit(this);
    m_speed->setObjectName(QStringLiteral("speedField"));
    m_speed->setValidator(new QIntValidator(0, 9999, m_speed));
    m_speed->setMaxLength(4);
    QLabel *speedLabel
        = label(QStringLiteral("&Geschwindigkeit"), QStringLiteral("speedLabel"), this);
    speedLabel->setBuddy(m_speed);
    m_rows->addRow(speedLabel, m_speed);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("textField"));
    m_text->setTabChangesFocus(true);
    QLabel *textLabel = label(QStringLiteral("&setzen auf"), QStringLiteral("textLabel"), this);
    textLabel->setBuddy(m_text);
    m_rows->addRow(textLabel, m_text);

    QLabel *hint = label(m_form.hint, QStringLiteral("hintLabel"), this);
    hint->setWordWrap(true);
    hint->setVisible(!m_form.hint.isEmpty());

    m_status = label(QString(), QStringLiteral("statusLine"), this);
    m_status->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_rows, 1);
    if (m_form.face != ActionFace::Text)
        layout->addStretch(1);
    layout->addWidget(hint);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    if (m_form.face == ActionFace::Set) {
        m_values->addItems(m_form.values);
        m_values->setCurrentIndex(-1);
    }
    connect(m_actions, &QComboBox::currentIndexChanged, this, &ObjectActionDialog::actionChosen);
    connect(m_duration, &QLineEdit::textChanged, this, &ObjectActionDialog::durationChanged);
    connect(m_duration, &TClockInpE::timeCorrected, this,
        [this](int, int value) { m_status->setText(value ? kTimeCorrected : QString()); });

    if (m_form.face == ActionFace::Action && !m_form.actions.isEmpty())
        m_actions->setCurrentIndex(0);
    actionChosen();
    if (!oldLine.trimmed().isEmpty())
        showChoice(ReadObjectAction(obj, m_form, oldLine, m_shownName));
    m_status->setMinimumHeight(m_status->fontMetrics().height());
    resize(sizeHint().expandedTo(QSize(380, 0)));
}

void ObjectActionDialog::actionChosen()
{
    const bool actionFace = m_form.face == ActionFace::Action;
    const QString action = actionFace ? m_actions->currentData().toString() : QString();
    m_durationShown = actionFace && ActionOffersDuration(m_form, action);
    if (actionFace) {
        const QStringList values = ActionValues(m_form, action);
        m_valueShown = ActionNeedsValue(m_form, action) || !values.isEmpty();
        m_values->clear();
        m_values->addItems(values);
        m_values->setCurrentIndex(-1);
    } else
        m_valueShown = m_form.face == ActionFace::Set;
    m_rows->setRowVisible(m_actions, actionFace);
    m_rows->setRowVisible(2, m_durationShown); // the duration row holds a layout
    m_rows->setRowVisible(m_values, m_valueShown);
    m_rows->setRowVisible(m_speed, m_form.speedOffered);
    m_rows->setRowVisible(m_text, m_form.face == ActionFace::Text);
}

void ObjectActionDialog::durationChanged()
{
    const QString d = FormatDuration(m_duration->timeText(), DurationUse::For);
    m_durationText->setText(d.isEmpty() ? QString() : QStringLiteral("für ") + d);
}

void ObjectActionDialog::showChoice(const ObjectActionChoice &c)
{
    if (m_form.face == ActionFace::Action) {
        const int i = m_actions->findData(c.action);
        if (i >= 0) {
            m_actions->setCurrentIndex(i);
            actionChosen();
        }
        if (!c.duration.isEmpty())
            m_duration->setText(c.duration);
        if (!c.value.isEmpty()) {
            const int v = m_values->findText(c.value, Qt::MatchExactly);
            if (v >= 0)
                m_values->setCurrentIndex(v);
            else
                m_values->setEditText(c.value);
        }
    } else if (m_form.face == ActionFace::Text)
        m_text->setPlainText(c.textLines.join(QLatin1Char('\n')));
    else {
        const int v = m_values->findText(c.value, Qt::MatchExactly);
        m_values->setCurrentIndex(v);
        if (v < 0 && m_form.valueTyped)
            m_values->setEditText(c.value);
        m_speed->setText(c.speed);
    }
    if (!c.shownName.isEmpty() && m_form.face == ActionFace::Set) {
        m_shownName = c.shownName;
        m_nameLabel->setText(m_shownName);
    }
}

ObjectActionChoice ObjectActionDialog::choice() const
{
    ObjectActionChoice c;
    c.shownName = m_shownName;
    if (m_form.face == ActionFace::Action) {
        c.action = m_actions->currentData().toString();
        if (m_durationShown)
            c.duration = m_duration->timeText();
    }
    if (m_valueShown)
        c.value = m_values->currentText();
    if (m_form.speedOffered)
        c.speed = m_speed->text();
    if (m_form.face == ActionFace::Text) {
        const QString text = m_text->toPlainText();
        if (!text.isEmpty())
            c.textLines = text.split(QLatin1Char('\n'));
    }
    return c;
}

void ObjectActionDialog::accept()
{
    const BuiltStatement built = BuildObjectAction(m_obj, m_form, choice());
    if (!built.incomplete) {
        m_statement = built.text;
        QDialog::accept();
        return;
    }
    // Objects of the higher hardware kinds keep the dialog open without asking.
    if (m_obj.HdwKind > 49)
        return;
    const Prompter::Answer answer = m_ctx.prompter.question(
        QStringLiteral("Diese Anweisung ist unvollständig und wird nicht übernommen.\nSoll das "
                       "Fenster trotzdem geschlossen werden?"),
        Prompter::Buttons::YesNo);
    if (answer == Prompter::Answer::Yes) {
        m_statement.clear();
        QDialog::reject();
    }
}

QString ObjectAction(const EditorContext &ctx, const TPSObj &parentObj, const TPSObj &obj,
    const QString &oldLine, const QString &shownName)
{
    ObjectActionDialog dialog(ctx, parentObj, obj, oldLine, shownName);
    return dialog.exec() == QDialog::Accepted ? dialog.statement() : QString();
}
