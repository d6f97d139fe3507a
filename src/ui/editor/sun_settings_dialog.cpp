#include "ui/editor/sun_settings_dialog.h"

#include "core/model/locale_format.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/time_commands.h"
#include "core/time/sun_times.h"
#include "ui/editor/sun_year_chart.h"
#include "ui/widgets/clock_inp_widget.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/float_inp_widget.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCustomLocation = QStringLiteral("Benutzerdefiniert");
const QString kNoEvent = QStringLiteral("—");
constexpr int kPreviewDays = 7;

// To the nearest minute, as the command-line tool prints them.
QString clockMinutes(const std::optional<QTime> &time)
{
    if (!time)
        return kNoEvent;
    const int minutes = std::min((QTime(0, 0).secsTo(*time) + 30) / 60, 24 * 60 - 1);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool readCoordinate(const QString &text, double &value)
{
    return localefmt::parseFloat(text, value) && std::isfinite(value);
}

QString storedLimit(const QString &typed)
{
    return typed == kEmptyTime ? kEmptyTime : typed.left(8);
}

} // namespace

qint32 SunCorrectionOfText(const QString &text)
{
    bool ok = false;
    const qint32 minutes = text.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return std::min<qint32>(minutes, 240);
}

SunSettingsDialog::SunSettingsDialog(
    ProjectDocument &doc, Prompter &prompter, QWidget *parent, const QTimeZone &zone, QDate today)
    : QDialog(parent)
    , m_doc(doc)
    , m_prompter(prompter)
    , m_zone(zone)
    , m_today(today)
{
    setWindowTitle(QStringLiteral("Einstellungen zu Sonnenzeiten"));
    const TSunData &sun = doc.project().SunData;

    auto *settings = new QVBoxLayout;
    auto *form = new QFormLayout;
    m_shownLongitude = localefmt::formatFloat(sun.Longitude);
    m_shownLatitude = localefmt::formatFloat(sun.Latitude);
    m_longitude = new TFloatInp(this);
    m_longitude->setObjectName(QStringLiteral("longitude"));
    m_longitude->setText(m_shownLongitude);
    m_latitude = new TFloatInp(this);
    m_latitude->setObjectName(QStringLiteral("latitude"));
    m_latitude->setText(m_shownLatitude);
    form->addRow(QStringLiteral("Geografische Länge : "), m_longitude);
    form->addRow(QStringLiteral("Geografische Breite : "), m_latitude);
    form->addRow(QString(), new QLabel(QStringLiteral("Angaben in Dezimalwerten"), this));
    settings->addLayout(form);

    const struct
    {
        const char *title;
        const char *name;
        qint32 corr;
        const QString &earliest;
        const QString &latest;
    } events[] = {
        { "Sonnenaufgang", "sunrise", sun.SunriseCorr, sun.SunriseEarliest, sun.SunriseLatest },
        { "Sonnenuntergang", "sunset", sun.SunsetCorr, sun.SunsetEarliest, sun.SunsetLatest },
    };
    for (int e = 0; e < 2; ++e) {
        const QString name = QLatin1String(events[e].name);
        auto *group = new QGroupBox(QString::fromUtf8(events[e].title), this);
        group->setObjectName(name);
        auto *grid = new QGridLayout(group);
        auto *corr = new QSpinBox(group);
        corr->setObjectName(name + QStringLiteral("Corr"));
        corr->setRange(-90, 90);
        corr->setValue(events[e].corr);
        m_corr[e] = corr;
        grid->addWidget(new QLabel(QStringLiteral("Individuelle Anpassung"), group), 0, 0);
        grid->addWidget(corr, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Minuten"), group), 0, 2);
        const QString captions[] = { QStringLiteral("frühestens"), QStringLiteral("spätestens") };
        const QString *values[] = { &events[e].earliest, &events[e].latest };
        const char *suffix[] = { "Earliest", "Latest" };
        for (int w = 0; w < 2; ++w) {
            auto *limit = new TClockInp(prompter, group);
            limit->setObjectName(name + QLatin1String(suffix[w]));
            limit->setText(*values[w]);
            m_limits[e][w] = limit;
            grid->addWidget(new QLabel(captions[w], group), w + 1, 0);
            grid->addWidget(limit, w + 1, 1);
        }
        grid->setColumnStretch(3, 1);
        settings->addWidget(group);
    }
    settings->addStretch(1);

    auto *preview
        = new QGroupBox(QStringLiteral("Vorschau (Ortszeit, mit Anpassung und Grenzen)"), this);
    preview->setObjectName(QStringLiteral("preview"));
    auto *previewLayout = new QVBoxLayout(preview);
    m_week = new QTableWidget(kPreviewDays, 4, preview);
    m_week->setObjectName(QStringLiteral("week"));
    m_week->setHorizontalHeaderLabels({ QStringLiteral("Datum"), QStringLiteral("Wochentag"),
        QStringLiteral("Sonnenaufgang"), QStringLiteral("Sonnenuntergang") });
    m_week->verticalHeader()->hide();
    m_week->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_week->setSelectionMode(QAbstractItemView::NoSelection);
    m_week->setFocusPolicy(Qt::NoFocus);
    m_week->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_week->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < kPreviewDays; ++r)
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem;
            if (c >= 2)
                item->setTextAlignment(Qt::AlignCenter);
            m_week->setItem(r, c, item);
        }
    m_week->resizeRowsToContents();
    m_week->setFixedHeight(m_week->horizontalHeader()->sizeHint().height()
        + kPreviewDays * m_week->rowHeight(0) + 2 * m_week->frameWidth());
    previewLayout->addWidget(m_week);
    m_note = new QLabel(preview);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    previewLayout->addWidget(m_note);
    m_chart = new SunYearChart(preview);
    m_chart->setObjectName(QStringLiteral("yearChart"));
    previewLayout->addWidget(m_chart, 1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(settings);
    columns->addWidget(preview, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    AddOkCancel(this, layout);

    for (TFloatInp *coordinate : { m_longitude, m_latitude })
        connect(coordinate, &QLineEdit::textChanged, this, &SunSettingsDialog::updatePreview);
    for (int e = 0; e < 2; ++e) {
        connect(m_corr[e], &QSpinBox::textChanged, this, &SunSettingsDialog::updatePreview);
        for (TClockInp *limit : m_limits[e])
            connect(limit, &QLineEdit::textChanged, this, &SunSettingsDialog::updatePreview);
    }
    updatePreview();
}

bool SunSettingsDialog::typed(TSunData &sun) const
{
    sun = m_doc.project().SunData;
    // Both fields are read, also when the first is wrong.
    const bool longitudeOk = readCoordinate(m_longitude->text(), sun.Longitude);
    const bool latitudeOk = readCoordinate(m_latitude->text(), sun.Latitude);
    const bool ok = longitudeOk && latitudeOk;
    sun.SunriseCorr = SunCorrectionOfText(m_corr[0]->cleanText());
    sun.SunsetCorr = SunCorrectionOfText(m_corr[1]->cleanText());
    sun.SunriseEarliest = storedLimit(m_limits[0][0]->timeText());
    sun.SunriseLatest = storedLimit(m_limits[0][1]->timeText());
    sun.SunsetEarliest = storedLimit(m_limits[1][0]->timeText());
    sun.SunsetLatest = storedLimit(m_limits[1][1]->timeText());
    return ok;
}

void SunSettingsDialog::updatePreview()
{
    TSunData sun;
    const bool valid = typed(sun) && std::abs(sun.Longitude) <= 180 && std::abs(sun.Latitude) <= 90;
    const QLocale locale;
    bool missing = false;
    for (int r = 0; r < kPreviewDays; ++r) {
        const QDate date = m_today.addDays(r);
        m_week->item(r, 0)->setText(localefmt::shortDate(date));
        m_week->item(r, 1)->setText(locale.dayName(date.dayOfWeek(), QLocale::LongFormat));
        SunTimes t;
        if (valid) {
            t = sunTimes(sun, date, m_zone);
            missing = missing || !t.sunrise || !t.sunset;
        }
        m_week->item(r, 2)->setText(valid ? clockMinutes(t.sunrise) : QString());
        m_week->item(r, 3)->setText(valid ? clockMinutes(t.sunset) : QString());
    }
    if (!valid)
        m_note->setText(QStringLiteral("Keine Vorschau: die Koordinaten sind ungültig."));
    else if (missing)
        m_note->setText(
            QStringLiteral("„—“: keine, die Sonne geht an diesem Tag nicht auf oder nicht unter."));
    else
        m_note->clear();
    m_note->setVisible(!m_note->text().isEmpty());

    QList<SunTimes> year;
    if (valid) {
        const QDate first(m_today.year(), 1, 1);
        year.reserve(first.daysInYear());
        for (int d = 0; d < first.daysInYear(); ++d)
            year.append(sunTimes(sun, first.addDays(d), m_zone));
    }
    m_chart->setYear(m_today.year(), year, m_today);
}

void SunSettingsDialog::accept()
{
    double value = 0;
    if (!readCoordinate(m_longitude->text(), value) || std::abs(value) > 180) {
        m_prompter.error(QStringLiteral(
            "Die geografische Länge muss eine Dezimalzahl zwischen -180 und 180 sein."));
        m_longitude->setFocus();
        return;
    }
    if (!readCoordinate(m_latitude->text(), value) || std::abs(value) > 90) {
        m_prompter.error(QStringLiteral(
            "Die geografische Breite muss eine Dezimalzahl zwischen -90 und 90 sein."));
        m_latitude->setFocus();
        return;
    }
    TSunData sun;
    typed(sun);
    double shownLongitude = 0;
    double shownLatitude = 0;
    const bool shownLongitudeRead = readCoordinate(m_shownLongitude, shownLongitude);
    const bool shownLatitudeRead = readCoordinate(m_shownLatitude, shownLatitude);
    const bool shownRead = shownLongitudeRead && shownLatitudeRead;
    m_result.customLocation
        = !shownRead || sun.Longitude != shownLongitude || sun.Latitude != shownLatitude;
    if (m_result.customLocation)
        sun.PostalCode = kCustomLocation;
    m_result.changed = projectcmd::setSunData(m_doc, sun);
    QDialog::accept();
}

SunSettingsResult EditSunSettings(ProjectDocument &doc, Prompter &prompter, QWidget *parent)
{
    SunSettingsDialog dlg(doc, prompter, parent);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.result();
}
