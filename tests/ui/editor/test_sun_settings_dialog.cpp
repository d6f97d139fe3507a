// The sun settings on real widgets: what OK stores in one undo step, what it refuses, and the
// preview of the week and the year against the sun computation, on Berlin's clock.

#include "core/model/locale_format.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/time/sun_times.h"
#include "test_support.h"
#include "ui/editor/sun_settings_dialog.h"
#include "ui/editor/sun_year_chart.h"
#include "ui/widgets/clock_inp_widget.h"
#include "ui/widgets/float_inp_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

const QTimeZone kBerlin(QByteArrayLiteral("Europe/Berlin"));

struct Fixture
{
    ProjectDocument doc;
    ScriptedPrompter prompter;
    TSunData &sun = DocumentAccess::writable(doc).SunData;

    Fixture()
    {
        testsupport::pinGermanLocale();
        DocumentAccess::writable(doc).setPrompter(&prompter);
        sun.PostalCode = u"10115"_qs;
        sun.Longitude = 13.405;
        sun.Latitude = 52.52;
    }
};

void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The time fields keep their mask: clearing them leaves blanks in every place.
void clearTime(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
}

void clickOk(SunSettingsDialog &dlg)
{
    QTest::mouseClick(dlg.findChild<QPushButton *>(u"ok"_qs), Qt::LeftButton);
}

QString cell(const SunSettingsDialog &dlg, int row, int column)
{
    return dlg.weekTable()->item(row, column)->text();
}

// Minutes as the preview shows them.
QString minutes(const std::optional<QTime> &t)
{
    return t ? t->addSecs(30).toString(u"HH:mm"_qs) : u"—"_qs;
}

} // namespace

class TestSunSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(kBerlin.isValid()); }

    void correctionOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::newRow("negative") << u"-30"_qs << -30;
        QTest::newRow("limit") << u"240"_qs << 240;
        QTest::newRow("above") << u"241"_qs << 240;
        QTest::newRow("sign only") << u"-"_qs << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("letters") << u"x5"_qs << 0;
    }
    void correctionOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        QCOMPARE(SunCorrectionOfText(text), stored);
    }

    void okStoresTypedValuesAsOneUndoStep()
    {
        Fixture f;
        f.sun.SunsetCorr = 15;
        f.sun.SunsetLatest = u"21:00:00"_qs;
        const TSunData before = f.sun;
        SunSettingsDialog dlg(f.doc, f.prompter, nullptr, kBerlin, QDate(2026, 6, 21));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), u"Einstellungen zu Sonnenzeiten"_qs);
        QCOMPARE(dlg.limitInput(true, 1)->timeText(), u"21:00:00"_qs);

        retype(dlg.correctionInput(false)->findChild<QLineEdit *>(), u"-30"_qs);
        dlg.correctionInput(true)->findChild<QLineEdit *>()->clear(); // unreadable
        QLineEdit *earliest = dlg.limitInput(false, 0);
        earliest->setFocus();
        earliest->home(false);
        QTest::keyClicks(earliest, u"063000"_qs);
        clearTime(dlg.limitInput(true, 1));
        clickOk(dlg);

        QVERIFY(dlg.result().changed);
        QVERIFY(!dlg.result().customLocation);
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), u"Sonnenzeiten ändern"_qs);
        QCOMPARE(f.sun.PostalCode, u"10115"_qs);
        QCOMPARE(f.sun.Longitude, 13.405);
        QCOMPARE(f.sun.SunriseCorr, -30);
        QCOMPARE(f.sun.SunsetCorr, 0);
        QCOMPARE(f.sun.SunriseEarliest, u"06:30:00"_qs);
        QCOMPARE(f.sun.SunsetLatest, kEmptyTime);
        QCOMPARE(f.sun.SunriseLatest, kEmptyTime);

        f.doc.undoStack().undo();
        QCOMPARE(f.sun.SunsetCorr, before.SunsetCorr);
        QCOMPARE(f.sun.SunsetLatest, before.SunsetLatest);
        QCOMPARE(f.sun.SunriseCorr, before.SunriseCorr);
        QCOMPARE(f.sun.SunriseEarliest, before.SunriseEarliest);
    }

    void otherCoordinatesMakeTheLocationCustom_data()
    {
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<bool>("custom");
        QTest::newRow("as shown") << u"13,405"_qs << u"52,52"_qs << false;
        QTest::newRow("same number") << u"13,4050"_qs << u"52,52"_qs << false;
        QTest::newRow("longitude") << u"13,5"_qs << u"52,52"_qs << true;
        QTest::newRow("latitude") << u"13,405"_qs << u"-52,52"_qs << true;
    }
    void otherCoordinatesMakeTheLocationCustom()
    {
        QFETCH(QString, longitude);
        QFETCH(QString, latitude);
        QFETCH(bool, custom);
        Fixture f;
        SunSettingsDialog dlg(f.doc, f.prompter, nullptr, kBerlin, QDate(2026, 6, 21));
        dlg.show();
        QCOMPARE(dlg.longitudeInput()->text(), u"13,405"_qs);
        retype(dlg.longitudeInput(), longitude);
        retype(dlg.latitudeInput(), latitude);
        clickOk(dlg);
        QCOMPARE(dlg.result().customLocation, custom);
        QCOMPARE(dlg.result().changed, custom);
        QCOMPARE(f.sun.PostalCode, custom ? u"Benutzerdefiniert"_qs : u"10115"_qs);
        double lon = 0;
        QVERIFY(localefmt::parseFloat(longitude, lon));
        QCOMPARE(f.sun.Longitude, lon);
        QCOMPARE(f.doc.undoStack().count(), custom ? 1 : 0);
    }

    void cancelChangesNothing()
    {
        Fixture f;
        const TSunData before = f.sun;
        SunSettingsDialog dlg(f.doc, f.prompter, nullptr, kBerlin, QDate(2026, 6, 21));
        dlg.show();
        retype(dlg.longitudeInput(), u"9,9"_qs);
        retype(dlg.correctionInput(false)->findChild<QLineEdit *>(), u"20"_qs);
        QTest::mouseClick(dlg.findChild<QPushButton *>(u"cancel"_qs), Qt::LeftButton);
        QCOMPARE(dlg.result().changed, false);
        QCOMPARE(f.sun.Longitude, before.Longitude);
        QCOMPARE(f.sun.SunriseCorr, before.SunriseCorr);
        QCOMPARE(f.doc.undoStack().count(), 0);
        QVERIFY(!f.doc.isChanged());
    }

    void invalidCoordinatesAreRefused_data()
    {
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("message");
        const QString lon
            = u"Die geografische Länge muss eine Dezimalzahl zwischen -180 und 180 sein."_qs;
        const QString lat
            = u"Die geografische Breite muss eine Dezimalzahl zwischen -90 und 90 sein."_qs;
        QTest::newRow("east of the globe") << u"180,5"_qs << u"52"_qs << lon;
        QTest::newRow("sign only") << u"-"_qs << u"52"_qs << lon;
        QTest::newRow("empty latitude") << u"13"_qs << QString() << lat;
        QTest::newRow("south of the pole") << u"13"_qs << u"-91"_qs << lat;
    }
    void invalidCoordinatesAreRefused()
    {
        QFETCH(QString, longitude);
        QFETCH(QString, latitude);
        QFETCH(QString, message);
        Fixture f;
        SunSettingsDialog dlg(f.doc, f.prompter, nullptr, kBerlin, QDate(2026, 6, 21));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        retype(dlg.longitudeInput(), longitude);
        retype(dlg.latitudeInput(), latitude);
        QVERIFY(dlg.previewNote()->isVisible());
        QCOMPARE(dlg.previewNote()->text(), u"Keine Vorschau: die Koordinaten sind ungültig."_qs);
        QVERIFY(cell(dlg, 0, 2).isEmpty());
        clickOk(dlg);
        QCOMPARE(f.prompter.texts(), QStringList { message });
        QCOMPARE(f.prompter.messages().first().kind, Prompter::Kind::Error);
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.doc.undoStack().count(), 0);
        QCOMPARE(f.sun.Longitude, 13.405);
    }

    void previewFollowsTheInputs()
    {
        Fixture f;
        const QDate today(2026, 6, 21);
        SunSettingsDialog dlg(f.doc, f.prompter, nullptr, kBerlin, today);
        dlg.resize(900, 480);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Almanac for Berlin on the longest day: sunrise 04:43, sunset 21:33 (CEST).
        QCOMPARE(cell(dlg, 0, 0), localefmt::shortDate(today));
        QCOMPARE(cell(dlg, 0, 1), u"Sonntag"_qs);
        QCOMPARE(cell(dlg, 0, 2), u"04:43"_qs);
        QCOMPARE(cell(dlg, 0, 3), u"21:33"_qs);
        QVERIFY(!dlg.previewNote()->isVisible());

        retype(dlg.correctionInput(true)->findChild<QLineEdit *>(), u"-45"_qs);
        QLineEdit *earliest = dlg.limitInput(false, 0);
        earliest->setFocus();
        earliest->home(false);
        QTest::keyClicks(earliest, u"050000"_qs);
        TSunData typed = f.sun;
        typed.SunsetCorr = -45;
        typed.SunriseEarliest = u"05:00:00"_qs;
        QCOMPARE(cell(dlg, 0, 2), u"05:00"_qs);
        for (int r = 0; r < 7; ++r) {
            const SunTimes t = sunTimes(typed, today.addDays(r), kBerlin);
            QCOMPARE(cell(dlg, r, 0), localefmt::shortDate(today.addDays(r)));
            QCOMPARE(cell(dlg, r, 2), minutes(t.sunrise));
            QCOMPARE(cell(dlg, r, 3), minutes(t.sunset));
        }

        SunYearChart *chart = dlg.yearChart();
        QCOMPARE(chart->year(), 2026);
        QCOMPARE(chart->days().size(), 365);
        const SunTimes dec31 = sunTimes(typed, QDate(2026, 12, 31), kBerlin);
        QCOMPARE(chart->days().last().sunset, dec31.sunset);
        const QSize small = chart->size();
        dlg.resize(1200, 800);
        QTRY_VERIFY(chart->height() > small.height() && chart->width() > small.width());
        QVERIFY(testsupport::screenshot(dlg, u"SunSettingsDialog-Berlin"_qs));
    }

    void polarNightShowsNoSunrise()
    {
        Fixture f;
        f.sun.Longitude = 15.6;
        f.sun.Latitude = 78.2;
        SunSettingsDialog dlg(f.doc, f.prompter, nullptr, kBerlin, QDate(2026, 12, 13));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (int r = 0; r < 7; ++r) {
            QCOMPARE(cell(dlg, r, 2), u"—"_qs);
            QCOMPARE(cell(dlg, r, 3), u"—"_qs);
        }
        QVERIFY(dlg.previewNote()->isVisible());
        QVERIFY(dlg.previewNote()->text().contains(u"keine"_qs));
        // The chart has its gap in the dark months and curves in spring.
        QVERIFY(!dlg.yearChart()->days().at(0).sunrise);
        QVERIFY(dlg.yearChart()->days().at(90).sunrise);
    }
};

QTEST_MAIN(TestSunSettingsDialog)
#include "test_sun_settings_dialog.moc"
