/*
 * Edits the channels of one module in the live project through a frame of common fields, and
 * subclasses add their own part through the load, save, check and lock hooks. The constructor
 * builds the widgets, and Init then fills them from the module, applies the permission bits and
 * loads channel 1. Each move of the channel selector and each OK first checks the object name and
 * the subclass part, then saves the channel that was loaded and, on a move, loads the new one.
 * m_previous holds the loaded channel, so a save always goes to the device that was shown and not
 * to the one the spin box points at. m_loading keeps the checks and channel moves from firing
 * while fields are filled by code.
 */
#include "ui/hardware/channel_dialog.h"

#include "core/files/input_rules.h"
#include "core/model/def_start.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "core/model/text_asker.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/eingabe_dialog.h"
#include "ui/widgets/ext_inp_edt_widget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// One limit serves both the field's maximum length and isValidObjectName.
constexpr int kNameLength = 32;

QString invalidNameMessage()
{
    return QStringLiteral("Der Objektname ist ungültig - Es sind nur Buchstaben (ohne "
                          "Sonderzeichen), Zahlen und Leerzeichen erlaubt.\nDas erste Zeichen "
                          "muss ein Buchstabe sein.");
}

QString moduleNameTakenMessage()
{
    return QStringLiteral(
        "Der neue Modulname existiert schon und kann daher nicht verwendet werden.");
}

// Fails past 32 characters or on any character that inputrules::isValidChar rejects in mode 1; the
// first character is flagged for its own rule. An empty name passes here, so checkObjectName
// handles the empty case before calling this.
bool isValidObjectName(const QString &name)
{
    if (name.size() > kNameLength)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!inputrules::isValidChar(1, name.at(i), i == 0))
            return false;
    return true;
}

// Blanks become underscores in the project, so "Licht Flur" is stored as "Licht_Flur"; shownName
// turns it back.
QString storedName(QString name)
{
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// The name field takes no "_": a stored name is shown with its blanks back.
QString shownName(QString name)
{
    return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

} // namespace

ChannelDialog::ChannelDialog(DeviceDialogContext &context, TPSModul &module,
    devrules::ChannelRange range, const QString &caption)
    : QDialog(context.parent)
    , m_ctx(context)
    , m_module(module)
    , m_range(range)
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("channelDialog"));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("modulePicture"));
    m_picture->setFixedSize(96, 96);
    m_picture->setAlignment(Qt::AlignCenter);
    m_head = new QLabel(this);
    m_head->setObjectName(QStringLiteral("moduleHead"));
    QFont headFont = m_head->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.2);
    m_head->setFont(headFont);
    m_type = new QLabel(this);
    m_type->setObjectName(QStringLiteral("moduleType"));

    m_moduleName = new QLineEdit(this);
    m_moduleName->setObjectName(QStringLiteral("moduleName"));
    m_moduleName->setMaxLength(kNameLength);
    connect(m_moduleName, &QLineEdit::editingFinished, this, &ChannelDialog::moduleNameLeft);
    m_moduleLabel = new QLabel(QStringLiteral("Modulname"), this);
    m_moduleLabel->setBuddy(m_moduleName);

    m_channel = new QSpinBox(this);
    m_channel->setObjectName(QStringLiteral("channel"));
    m_channelOf = new QLabel(this);
    // Init sets the range and value while m_loading is true, so those changes don't start a
    // channel switch; selectChannel itself moves the spin box under a QSignalBlocker.
    connect(m_channel, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_loading)
            selectChannel(value);
    });

    m_objectName = new TExtInpEdt(m_ctx.prompter, this);
    m_objectName->setObjectName(QStringLiteral("objectName"));
    m_objectName->Mode = 1;
    m_objectName->maxcnt = kNameLength;
    connect(m_objectName, &TExtInpEdt::inputError, this, [this](int, int value) {
        if (value == inputrules::ReportInvalidChar)
            showStatus(QStringLiteral("Objektnamen können aus Buchstaben (ohne landesspezifische "
                                      "Sonderzeichen), Zahlen und Leerzeichen bestehen"));
        else if (value == inputrules::ReportTooLong)
            showStatus(QStringLiteral("maxinmale Anzahl Zeichen erreicht"));
        else
            showStatus(QString());
    });
    // The check runs only while the field still has focus and not during loading; a channel change
    // and OK run their own checks.
    connect(m_objectName, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading && m_objectName->hasFocus())
            checkObjectName();
    });
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("location"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    // The filter warns before the address is edited by hand (see eventFilter).
    m_address->installEventFilter(this);
    m_changeAddress = new QPushButton(QStringLiteral("Adresse ä&ndern"), this);
    m_changeAddress->setObjectName(QStringLiteral("changeAddress"));
    connect(m_changeAddress, &QPushButton::clicked, this, &ChannelDialog::changeAddress);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setTabChangesFocus(true);
    // Three text lines high, plus 12 pixels of margin.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 12);

    m_visuButton = new QPushButton(QStringLiteral("&Visualisierung"), this);
    m_visuButton->setObjectName(QStringLiteral("visualisation"));
    m_macroButton = new QPushButton(QStringLiteral("Makro"), this);
    m_macroButton->setObjectName(QStringLiteral("macro"));
    // Pages follow editObject: 4 is visualisation, 2 is program.
    connect(m_visuButton, &QPushButton::clicked, this, [this] {
        if (TPSObj *obj = currentObject())
            editObject(*obj, 4);
    });
    connect(m_macroButton, &QPushButton::clicked, this, [this] {
        if (TPSObj *obj = currentObject())
            editObject(*obj, 2);
    });

    auto *headBox = new QVBoxLayout;
    headBox->addWidget(m_head);
    headBox->addWidget(m_type);
    auto *moduleRow = new QHBoxLayout;
    moduleRow->addWidget(m_moduleLabel);
    moduleRow->addWidget(m_moduleName, 1);
    headBox->addLayout(moduleRow);
    headBox->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_picture);
    top->addLayout(headBox, 1);
    for (QLabel *label : { m_head, m_type })
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *channelRow = new QHBoxLayout;
    channelRow->addWidget(m_channel);
    channelRow->addWidget(m_channelOf);
    channelRow->addStretch(1);
    auto *addressRow = new QHBoxLayout;
    m_addressRow = addressRow;
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_changeAddress);
    auto *form = new QFormLayout;
    auto *channelLabel = new QLabel(QStringLiteral("&Kanal"), this);
    channelLabel->setBuddy(m_channel);
    form->addRow(channelLabel, channelRow);
    form->addRow(QStringLiteral("&Objektname"), m_objectName);
    form->addRow(QStringLiteral("&Beschreibung"), m_description);
    form->addRow(QStringLiteral("&Ort"), m_location);
    auto *addressLabel = new QLabel(QStringLiteral("Adre&sse"), this);
    addressLabel->setBuddy(m_address);
    form->addRow(addressLabel, addressRow);
    form->addRow(QStringLiteral("&Notiz"), m_note);

    auto *objectButtons = new QHBoxLayout;
    objectButtons->addWidget(m_visuButton);
    objectButtons->addWidget(m_macroButton);
    objectButtons->addStretch(1);

    m_body = new QVBoxLayout;
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addLayout(objectButtons);
    layout->addLayout(m_body, 1);
    // The OK button is looked up by its object name so a teach-in can lock it.
    m_ok = AddOkCancel(this, layout)->findChild<QPushButton *>(QStringLiteral("ok"));
    layout->addWidget(m_status);
}

// Order matters: the picture and names come first, then the visibility rules, the selector range,
// the permission locks and the first load. initialised runs last, so a subclass sees a loaded
// channel.
void ChannelDialog::Init(int mode)
{
    m_mode = mode;
    const QPixmap picture(QStringLiteral(":/pictures/") + m_module.ResName);
    if (!picture.isNull())
        m_picture->setPixmap(picture.scaled(m_picture->size(), Qt::KeepAspectRatio));
    m_picture->setVisible(!picture.isNull());
    m_head->setText(m_module.Name);
    m_type->setText(m_module.ModTyp
        + (m_module.Bez.isEmpty() ? QString() : QStringLiteral(" - ") + m_module.Bez));
    m_rememberedModule = m_module.Name;
    m_moduleName->setText(m_module.Name);
    // A single-channel module is named like its object, so it has no name field of its own.
    const bool moduleField = !showsWholeModule() || m_module.DeviceList.size() > 1;
    m_moduleField = moduleField;
    m_moduleName->setVisible(moduleField);
    m_moduleLabel->setVisible(moduleField);
    m_moduleName->setReadOnly(mode == 1);
    m_objectName->setReadOnly(mode == 1);

    const bool hm = hasHomeMaticAddress();
    if (hm) {
        // Module 6320 keeps its address fixed, so the button is hidden and the field disabled.
        m_changeAddress->setVisible(m_module.ModID != 6320);
        m_address->setEnabled(m_module.ModID != 6320);
    } else {
        m_changeAddress->hide();
        // Non-HomeMatic dialogs show the address but don't edit it here; saveChannel then leaves
        // AdrS alone.
        m_address->setReadOnly(true);
    }

    m_loading = true;
    // qMax keeps a valid 1..1 range even with no channels, while the label still reads "von 0".
    m_channel->setRange(1, qMax(1, channelCount()));
    m_channel->setValue(1);
    m_channelOf->setText(QStringLiteral("von ") + QString::number(channelCount()));
    m_loading = false;

    const quint32 bits = m_ctx.permissions;
    // Address is two bits (0x3), and either one set locks the address, names, note, location and
    // address button.
    if (bits & permission::Address) {
        for (QWidget *w : { static_cast<QWidget *>(m_address), static_cast<QWidget *>(m_objectName),
                 static_cast<QWidget *>(m_moduleName), static_cast<QWidget *>(m_note),
                 static_cast<QWidget *>(m_location), static_cast<QWidget *>(m_changeAddress) })
            w->setEnabled(false);
    }
    if (bits & permission::Description)
        m_description->setEnabled(false);
    if (bits & permission::Macros) {
        m_objectName->setEnabled(false);
        m_macroButton->setEnabled(false);
    }
    lockPart(bits);
    for (QPushButton *b : m_teachButtons)
        b->setEnabled(canTeachIn() && !(bits & permission::Address));

    // -1 marks "nothing loaded", so currentDevice falls back to the spin box until channel 1 has
    // been loaded.
    m_previous = -1;
    if (channelCount() > 0) {
        loadChannel();
        m_previous = 1;
    }
    initialised();
}

// A whole module counts every device. Otherwise the range is clipped to the last device: range
// 4..7 over 6 devices gives last = min(7, 5) = 5 and a count of 2. A range that starts past the
// end gives 0.
int ChannelDialog::channelCount() const
{
    if (showsWholeModule())
        return int(m_module.DeviceList.size());
    const int last = qMin(m_range.last, int(m_module.DeviceList.size()) - 1);
    return qMax(0, last - m_range.first + 1);
}

int ChannelDialog::channel() const
{
    return m_channel->value();
}

// Numbers are 1-based within the range: with range.first 4, channel 2 is device index 5.
// Out-of-range numbers give nullptr.
TDevice *ChannelDialog::deviceAt(int number) const
{
    const int index = (showsWholeModule() ? 0 : m_range.first) + number - 1;
    if (number < 1 || number > channelCount() || index >= m_module.DeviceList.size())
        return nullptr;
    return m_module.DeviceList.at(index);
}

TDevice *ChannelDialog::currentDevice() const
{
    // The loaded channel wins over the spin box value, so saveChannel writes the old device's
    // fields even after the box has moved.
    return deviceAt(m_previous > 0 ? m_previous : channel());
}

TPSObj *ChannelDialog::currentObject() const
{
    TDevice *dev = currentDevice();
    return dev ? dev->ObjP : nullptr;
}

QString ChannelDialog::statusText() const
{
    return m_status->currentMessage();
}

void ChannelDialog::showStatus(const QString &text)
{
    if (text.isEmpty())
        m_status->clearMessage();
    else
        m_status->showMessage(text);
}

// The steps are: refuse an invalid name or part and put the selector back, save the loaded
// channel, move the selector without signals, update m_previous, then load. Saving after the
// update would write the old fields into the new device.
bool ChannelDialog::selectChannel(int number)
{
    if (number < 1 || number > channelCount())
        return false;
    if (!checkObjectName() || !checkPart()) {
        const QSignalBlocker block(m_channel);
        m_channel->setValue(m_previous);
        return false;
    }
    if (m_previous > 0)
        saveChannel();
    {
        const QSignalBlocker block(m_channel);
        m_channel->setValue(number);
    }
    m_previous = number;
    loadChannel();
    return true;
}

bool ChannelDialog::checkObjectName()
{
    TPSObj *obj = currentObject();
    if (!obj)
        return true;
    const QString typed = m_objectName->text().trimmed();
    // An emptied field isn't an error: it shows the stored name again, with blanks.
    if (typed.isEmpty()) {
        m_objectName->setText(shownName(obj->ObjNam));
        return true;
    }
    if (!isValidObjectName(typed)) {
        m_ctx.prompter.error(invalidNameMessage());
        m_objectName->setFocus();
        return false;
    }
    const QString name = storedName(typed);
    const Project &p = m_ctx.project;
    const TPSObj *holder = p.ObjList.find(name);
    // The name clashes only when another object holds it; keeping the object's own name passes.
    if (holder && holder != obj) {
        m_ctx.prompter.error(QStringLiteral("Es gibt schon ein Objekt mit diesem Namen"));
        m_objectName->setFocus();
        m_objectName->selectAll();
        return false;
    }
    // Two channels of one name would be merged when the project is read again.
    const TDevice *channelHolder = p.DevList.find(name);
    // The device bound to this object, or the current one, may already carry the name, because
    // DevNam follows ObjNam on save.
    if (channelHolder && channelHolder != obj->DeviceP && channelHolder != currentDevice()) {
        m_ctx.prompter.error(QStringLiteral("Es gibt schon ein Gerät mit diesem Namen: ") + name);
        m_objectName->setFocus();
        m_objectName->selectAll();
        return false;
    }
    // Keeps a single-channel module named like its object as soon as the name is accepted.
    if (!m_moduleField && showsWholeModule() && name.compare(m_module.Name, Qt::CaseSensitive) != 0)
        renameModule(name);
    return true;
}

bool ChannelDialog::renameModule(const QString &name)
{
    // An empty or unchanged name counts as success, so callers can pass the field's text as it is.
    if (name.isEmpty() || name == m_module.Name)
        return true;
    Project &p = m_ctx.project;
    const TPSModul *holder = p.ModulList.find(name);
    if (holder && holder != &m_module) {
        m_ctx.prompter.error(moduleNameTakenMessage());
        // On a clash the field goes back to the current module name, and false lets accept keep
        // the dialog open.
        m_moduleName->setText(m_module.Name);
        return false;
    }
    p.RenameModule(m_module, name);
    m_head->setText(name);
    m_moduleName->setText(name);
    return true;
}

void ChannelDialog::moduleNameLeft()
{
    const QString name = m_moduleName->text().trimmed();
    m_moduleName->setText(name);
    // An empty field is refilled with the module name instead of renaming.
    if (name.isEmpty()) {
        m_moduleName->setText(m_module.Name);
        return;
    }
    renameModule(name);
}

void ChannelDialog::renameObject(TPSObj &obj, const QString &typed)
{
    const QString name = storedName(typed);
    // Compares in stored form, so retyping "Licht Flur" over "Licht_Flur" does nothing.
    if (name.isEmpty() || name == obj.ObjNam)
        return;
    m_ctx.project.RenameObject(obj, name);
}

void ChannelDialog::loadChannel()
{
    TDevice *dev = currentDevice();
    TPSObj *obj = dev ? dev->ObjP : nullptr;
    // Clearing the warned flag lets the manual-address warning come again for each channel loaded.
    m_loading = true;
    m_addressWarned = false;
    m_objectName->setText(obj ? shownName(obj->ObjNam) : QString());
    m_rememberedName = obj ? obj->ObjNam : QString();
    m_description->setText(obj ? obj->ObjDescr : QString());
    m_note->setPlainText(obj ? obj->Note.join(QLatin1Char('\n')) : QString());
    m_location->setText(dev ? dev->Location : QString());
    QString address = dev ? dev->AdrS : QString();
    // The LED display's outputs share the keys' addresses; the device tells them by "@".
    if (m_module.ModID == 6320 && dev && m_module.DeviceList.indexOf(dev) >= 16)
        address.prepend(QLatin1Char('@'));
    m_address->setText(address);
    // The subclass part loads only when both object and device exist; otherwise the common fields
    // are just cleared.
    if (obj && dev)
        loadPart(*obj, *dev);
    m_loading = false;
}

void ChannelDialog::saveChannel()
{
    TDevice *dev = currentDevice();
    TPSObj *obj = dev ? dev->ObjP : nullptr;
    if (!obj || !dev)
        return;
    const QString typed = m_objectName->text().trimmed();
    // An empty name falls back to the remembered one.
    if (!typed.isEmpty() && storedName(typed) != m_rememberedName)
        renameObject(*obj, typed);
    m_rememberedName = obj->ObjNam;
    obj->ObjDescr = m_description->text();
    // The device name follows the object name after any rename.
    dev->DevNam = obj->ObjNam;
    dev->Location = m_location->text();
    // A disabled or non-HomeMatic address field is never written back.
    if (hasHomeMaticAddress() && m_address->isEnabled())
        dev->AdrS = m_address->text().trimmed();
    const QString note = m_note->toPlainText();
    // An empty note is stored as an empty list, not a list with one empty line.
    obj->Note = note.isEmpty() ? QStringList() : note.split(QLatin1Char('\n'));
    // The subclass part is saved last, so it sees the renamed object.
    savePart(*obj, *dev);
}

void ChannelDialog::useAddressWidget(QWidget *field)
{
    m_address->hide();
    m_changeAddress->hide();
    // The new field goes to the front of the row and takes the expanding stretch; the hidden
    // common widgets stay in the row.
    m_addressRow->insertWidget(0, field, 1);
    setTabOrder(m_location, field);
}

void ChannelDialog::initialised()
{
}

bool ChannelDialog::canTeachIn() const
{
    return m_ctx.com && m_ctx.events && m_ctx.connection;
}

QPushButton *ChannelDialog::addTeachInButton(
    const QString &caption, const QString &name, std::function<void(TeachInContext &)> procedure)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    m_teachButtons << button;
    connect(button, &QPushButton::clicked, this, [this, procedure] {
        if (!canTeachIn())
            return;
        // During a teach-in, OK and every teach-in button are passed as the widgets the procedure
        // may lock.
        QList<QWidget *> locked { m_ok };
        for (QPushButton *b : m_teachButtons)
            locked << b;
        TeachInContext context { m_ctx.project, *m_ctx.com, *m_ctx.events, *m_ctx.connection,
            m_ctx.prompter, this, locked, [this](const QString &text) { showStatus(text); },
            m_ctx.registry };
        // Marks that connections may be open, so done ends them whichever way the dialog closes.
        m_taught = true;
        procedure(context);
    });
    return button;
}

// Runs for OK and Cancel alike; the teach-in connections end only when a library is still there to
// end them with.
void ChannelDialog::done(int result)
{
    if (m_taught && canTeachIn()) {
        TeachInContext context { m_ctx.project, *m_ctx.com, *m_ctx.events, *m_ctx.connection,
            m_ctx.prompter, this, {}, {}, m_ctx.registry };
        EndTeachInConnections(context);
        m_taught = false;
    }
    QDialog::done(result);
}

bool ChannelDialog::checkPart()
{
    return true;
}

void ChannelDialog::loadPart(TPSObj &, TDevice &)
{
}
void ChannelDialog::savePart(TPSObj &, TDevice &)
{
}
void ChannelDialog::lockPart(quint32)
{
}

bool ChannelDialog::editObject(TPSObj &obj, int page)
{
    // The current fields are checked and saved first, so the object dialog opens on what the user
    // typed.
    if (!checkObjectName())
        return false;
    saveChannel();
    EditorContext editorContext { m_ctx.project, m_ctx.prompter, this };
    TObjDefF dialog(editorContext, m_ctx.statementDialogs);
    if (m_ctx.asker)
        dialog.setTextAsker(m_ctx.asker);
    TDefStart start;
    start.Page = quint8(page);
    dialog.prepare(obj, start);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        const QString oldName = obj.ObjNam;
        TPSObj edited = dialog.edited();
        // The record stays bound where it is; the rename is done on the live lists below.
        edited.DeviceP = obj.DeviceP;
        edited.ObjNam = oldName;
        obj = edited;
        if (!dialog.newKey().isEmpty())
            renameObject(obj, dialog.newKey());
    }
    // Reloads even after Cancel, because saveChannel may have renamed the object before the dialog
    // opened.
    loadChannel();
    return ok;
}

bool AskAndChangeModuleAddress(DeviceDialogContext &context, TPSModul &module, QWidget *parent)
{
    const Prompter::Answer answer = context.prompter.question(
        QStringLiteral("Die Funktion zur Adressänderung sollte nur benutzt werden, wenn ein Modul "
                       "ausgetauscht wurde. Eine fehlerhafte Adressänderung führt dazu, dass das "
                       "Modul nicht mehr funktioniert. Soll die Adresse jetzt geändert werden?"),
        Prompter::Buttons::YesNo);
    if (answer != Prompter::Answer::Yes)
        return false;
    EingabeTextAsker windowAsker(context.prompter, parent);
    // A text asker from the context comes first; otherwise a window prompt over parent is used.
    TextAsker &asker = context.asker ? *context.asker : windowAsker;
    const std::optional<QString> entered
        = asker.askText(QStringLiteral("Neue Adresse"), QStringLiteral("Adresse"), 10, module.AdrS);
    // A cancelled or blank entry leaves the module untouched and returns false.
    if (!entered || entered->trimmed().isEmpty())
        return false;
    devrules::ChangeModuleAddress(module, entered->trimmed());
    return true;
}

void ChannelDialog::changeAddress()
{
    if (!AskAndChangeModuleAddress(m_ctx, m_module, this))
        return;
    // The flag is restored rather than cleared, because the change can come during a load.
    const bool wasLoading = m_loading;
    m_loading = true;
    if (TDevice *dev = currentDevice())
        m_address->setText(dev->AdrS);
    m_loading = wasLoading;
    // The hook runs after every channel has the new address.
    addressChanged();
}

void ChannelDialog::addressChanged()
{
}

bool ChannelDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Warns only once per loaded channel, and only when the field is editable.
    if (watched == m_address && event->type() == QEvent::FocusIn && !m_addressWarned
        && !m_address->isReadOnly()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only focus from the user (mouse, Tab, Backtab, shortcut) warns; focus set by code or by
        // window activation does not.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            m_addressWarned = true;
            m_ctx.prompter.warning(QStringLiteral(
                "Achtung! Die Adresse darf nur in Ausnahmefälle manuell geändert werden! Tun Sie "
                "das nur wenn sich die Adresse des Hardware-Moduls geändert hat. Bei falscher "
                "Adresse funktioniert die Kommunikation mit der Hardware nicht mehr."));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChannelDialog::accept()
{
    // Nothing is saved unless both the name and the subclass part pass.
    if (!checkObjectName() || !checkPart())
        return;
    saveChannel();
    if (m_moduleField) {
        const QString name = m_moduleName->text().trimmed();
        // A refused module name keeps the dialog open, with the channel already saved.
        if (!name.isEmpty() && !renameModule(name))
            return;
    } else if (showsWholeModule()) {
        // Without its own field, a whole-module dialog names the module after the saved object.
        if (const TPSObj *obj = currentObject())
            renameModule(obj->ObjNam);
    }
    QDialog::accept();
}
