#include "ui/hardware/actuator_dialog.h"

#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "core/model/state_strings.h"
#include "ui/editor/heating_profiles_dialog.h"
#include "ui/editor/time_grid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

enum Column { Value, Day, Clock, Duration };

} // namespace

ActuatorDialog::ActuatorDialog(
    DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range, Family family)
    : ChannelDialog(context, module, range,
        family == Family::Fhz ? QStringLiteral("Aktoren FHZ") : QStringLiteral("Aktoren HomeMatic"))
    , m_family(family)
{
    setObjectName(family == Family::Fhz ? QStringLiteral("fhzActuatorDialog")
                                        : QStringLiteral("hmActuatorDialog"));
    m_grid = new TimeGrid(m_ctx.prompter,
        { TimeGrid::choice(
              QString(),
              [this](int) {
                  const TPSObj *obj = currentObject();
                  return obj ? devrules::TimeValueChoices(*obj) : QStringList();
              },
              110),
            TimeGrid::choice(
                QStringLiteral("Tag"), [this](int) { return m_ctx.project.DayNameList; }, 150),
            TimeGrid::clock(QStringLiteral("Uhrzeit"), true, 130),
            TimeGrid::duration(QStringLiteral("Dauer"), 100) },
        this);
    m_grid->setObjectName(QStringLiteral("timeTable"));
    m_grid->setMinimumRows(devrules::kTimeRows - 1);
    m_grid->setMinimumHeight(220);
    connect(m_grid, &TimeGrid::cellStored, this, &ActuatorDialog::cellStored);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &ActuatorDialog::updateDeleteButton);

    m_deleteEntry = new QPushButton(QStringLiteral("Eintrag &löschen"), this);
    m_deleteEntry->setObjectName(QStringLiteral("deleteEntry"));
    m_deleteAll = new QPushButton(QStringLiteral("&Alle löschen"), this);
    m_deleteAll->setObjectName(QStringLiteral("deleteAll"));
    connect(m_deleteEntry, &QPushButton::clicked, this, &ActuatorDialog::deleteEntry);
    connect(m_deleteAll, &QPushButton::clicked, this, &ActuatorDialog::deleteAll);

    m_heating = new QGroupBox(QStringLiteral("Heizung"), this);
    m_heating->setObjectName(QStringLiteral("heatingPanel"));
    m_heatingActor = new QComboBox(m_heating);
    m_heatingActor->setObjectName(QStringLiteral("heatingActor"));
    m_coolingActor = new QComboBox(m_heating);
    m_coolingActor->setObjectName(QStringLiteral("coolingActor"));
    m_heatingProfile = new QSpinBox(m_heating);
    m_heatingProfile->setObjectName(QStringLiteral("heatingProfile"));
    m_heatingProfile->setRange(0, 9);
    m_coolingProfile = new QSpinBox(m_heating);
    m_coolingProfile->setObjectName(QStringLiteral("coolingProfile"));
    m_coolingProfile->setRange(0, 9);
    m_profiles = new QPushButton(QStringLiteral("Profile verwalten"), m_heating);
    m_profiles->setObjectName(QStringLiteral("manageProfiles"));
    m_profiles->setEnabled(m_ctx.document != nullptr);
    connect(m_profiles, &QPushButton::clicked, this, [this] {
        if (m_ctx.document)
            EditHeatingProfiles(*m_ctx.document, this);
    });
    auto *heatingGrid = new QGridLayout(m_heating);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Heizungsaktor"), m_heating), 0, 0);
    heatingGrid->addWidget(m_heatingActor, 0, 1);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Profil"), m_heating), 0, 2);
    heatingGrid->addWidget(m_heatingProfile, 0, 3);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Kühlungsaktor"), m_heating), 1, 0);
    heatingGrid->addWidget(m_coolingActor, 1, 1);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Profil"), m_heating), 1, 2);
    heatingGrid->addWidget(m_coolingProfile, 1, 3);
    heatingGrid->addWidget(m_profiles, 2, 0, 1, 4, Qt::AlignLeft);
    heatingGrid->setColumnStretch(1, 1);
    m_heating->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_deleteEntry);
    buttons->addWidget(m_deleteAll);
    buttons->addStretch(1);
    body()->addWidget(new QLabel(QStringLiteral("Zeit-Tabelle"), this));
    body()->addWidget(m_grid, 1);
    body()->addLayout(buttons);
    body()->addWidget(m_heating);
    resize(560, 760);
}

quint16 ActuatorDialog::heatingCode() const
{
    return m_family == Family::Fhz ? 10020 : 10010;
}

bool ActuatorDialog::heatingShown() const
{
    const TPSObj *obj = currentObject();
    return obj && obj->DevCode == heatingCode();
}

void ActuatorDialog::fillHeatingActors()
{
    QStringList names;
    for (const auto &e : m_ctx.project.ObjList) {
        const TPSObj &o = *e.rec;
        if (o.ObjArt != QLatin1Char('U') || o.InternObj != 0 || StateCount(o.TypInfo) >= 3)
            continue;
        if (m_family == Family::HomeMatic ? o.HdwTyp != 1 : o.HdwKind == 1)
            continue;
        names << o.ObjNam;
    }
    for (QComboBox *box : { m_heatingActor, m_coolingActor }) {
        box->clear();
        box->addItem(QString());
        box->addItems(names);
    }
}

void ActuatorDialog::loadPart(TPSObj &obj, TDevice &dev)
{
    m_grid->setRows(devrules::GridFromTimeTable(obj.timeTable()));
    updateDeleteButton();
    const bool heating = obj.DevCode == heatingCode();
    m_heating->setVisible(heating);
    if (heating) {
        fillHeatingActors();
        const devrules::HeatingInfo info = devrules::ParseHeatingInfo(dev.ExtHdwInfo);
        auto choose = [](QComboBox *box, const QString &name) {
            const int at = box->findText(name);
            if (at >= 0) {
                box->setCurrentIndex(at);
            } else {
                // A name the list does not offer is kept rather than silently dropped.
                box->addItem(name);
                box->setCurrentIndex(box->count() - 1);
            }
        };
        choose(m_heatingActor, info.heatingActor);
        choose(m_coolingActor, info.coolingActor);
        m_heatingProfile->setValue(info.heatingProfile);
        m_coolingProfile->setValue(info.coolingProfile);
    }
}

void ActuatorDialog::savePart(TPSObj &obj, TDevice &dev)
{
    obj.timeTable() = devrules::TimeTableFromGrid(m_grid->rows());
    obj.SysVars = WithTimeTableSwitch(obj.SysVars);
    if (obj.DevCode == heatingCode())
        dev.ExtHdwInfo = devrules::FormatHeatingInfo({ m_heatingActor->currentText(),
            m_heatingProfile->value(), m_coolingActor->currentText(), m_coolingProfile->value() });
}

void ActuatorDialog::lockPart(quint32 bits)
{
    if (bits & permission::TimeTable) {
        m_grid->setEnabled(false);
        m_deleteEntry->setEnabled(false);
        m_deleteAll->setEnabled(false);
    }
}

void ActuatorDialog::cellStored(int row, int column, const QString &oldValue)
{
    const QString value = m_grid->cell(row, Value);
    if (column == Duration) {
        if (value.trimmed() == QLatin1String("aus") && !m_grid->cell(row, Duration).isEmpty()) {
            m_ctx.prompter.error(
                QStringLiteral("Ausschalten für eine bestimmte Dauer wird nicht unterstützt"));
            m_grid->setCell(row, Duration, oldValue);
        }
    } else if (column == Value && value.trimmed() == QLatin1String("aus")) {
        m_grid->setCell(row, Duration, QString());
    }
    updateDeleteButton();
}

void ActuatorDialog::updateDeleteButton()
{
    // Counted with the heading row, as the table is shown.
    m_deleteEntry->setEnabled(
        !(m_ctx.permissions & permission::TimeTable) && m_grid->rowCount() + 1 >= 3);
}

void ActuatorDialog::deleteEntry()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    m_grid->deleteRow(row);
    if (m_grid->rowCount() + 1 > devrules::kTimeRows)
        m_grid->removeRow(m_grid->rowCount() - 1);
    updateDeleteButton();
}

void ActuatorDialog::deleteAll()
{
    const Prompter::Answer answer = m_ctx.prompter.question(
        QStringLiteral("Wenn Sie jetzt auf OK klicken werden alle Einträge gelöscht.\nist das "
                       "richtig?"),
        Prompter::Buttons::OkCancel);
    if (answer != Prompter::Answer::Ok)
        return;
    m_grid->setRows({});
    updateDeleteButton();
}
