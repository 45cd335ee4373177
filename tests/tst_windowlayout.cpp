// The window's layout on the screens people have: at 1280x720, and at twice the scale on
// 1600x1000 (800x500 to the layout), every control shows whole without a scroll bar, or sits in
// a group folded to its title that unfolds in place; the run's progress and Stop are always in
// sight. Each screen is a run of this program on a headless screen of that size.
#include "app/ui/mainwindow.h"
#include "base/legacynames.h"
#include "base/ui/foldinggroup.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Whether the widget shows whole inside the window: visible, within the window's area and at
// least as large as it needs to be for its caption.
QString cutOrHidden(const QWidget &window, const QWidget &widget) {
    if (!widget.isVisible())
        return QStringLiteral("hidden");
    const QRect inWindow(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    if (!window.rect().contains(inWindow))
        return QStringLiteral("outside the window at %1,%2 %3x%4")
            .arg(inWindow.x())
            .arg(inWindow.y())
            .arg(inWindow.width())
            .arg(inWindow.height());
    // As layouts take it: a least size set on the widget stands for its hint.
    QSize least = widget.minimumSizeHint();
    if (widget.minimumWidth() > 0)
        least.setWidth(widget.minimumWidth());
    if (widget.minimumHeight() > 0)
        least.setHeight(widget.minimumHeight());
    if (widget.width() < least.width() || widget.height() < least.height())
        return QStringLiteral("%1x%2, smaller than %3x%4")
            .arg(widget.width())
            .arg(widget.height())
            .arg(least.width())
            .arg(least.height());
    return {};
}

// The controls a user works with: buttons, check boxes, texts, lists, progress bars.
QList<QWidget *> controls(const QWidget &root) {
    QList<QWidget *> found;
    const QList<QWidget *> all = root.findChildren<QWidget *>();
    for (QWidget *widget : all) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_"))
            continue;
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
            qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QProgressBar *>(widget))
            found << widget;
    }
    return found;
}

FoldingGroup *groupOf(QWidget *widget) {
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *group = qobject_cast<FoldingGroup *>(parent))
            return group;
    }
    return nullptr;
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear(); }

    // The window opened on this screen fits it and shows every control whole, or folded in a
    // group whose title shows; unfolding any group shows its controls whole.
    void fitsThisScreen() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
        QVERIFY2(least.width() <= area.width() && least.height() <= area.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(least.width())
                                .arg(least.height())
                                .arg(area.width())
                                .arg(area.height())));
        // A sensible least size: the options keep their width, nothing collapses to a sliver.
        QVERIFY2(least.width() >= 600 && least.height() >= 400,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(area.size());
        QTRY_COMPARE(window.size(), area.size());

        // Nothing scrolls but the lists themselves.
        for (QScrollArea *scroll : window.findChildren<QScrollArea *>())
            QVERIFY2(qobject_cast<QAbstractItemView *>(scroll) || !scroll->isVisible(),
                     qPrintable(scroll->objectName()));
        auto *sides = child<QSplitter>(window, QStringLiteral("Sides"));
        QVERIFY(sides);
        QVERIFY(!sides->childrenCollapsible());
        for (int i = 0; i < sides->count(); ++i)
            QVERIFY(sides->widget(i)->width() >= sides->widget(i)->minimumSizeHint().width());

        // The run's progress and Stop are in sight, whatever is folded.
        for (const QString &name :
             {ObjectNames::ProgressBar, ObjectNames::SecondProgressBar, ObjectNames::StopButton}) {
            QWidget *widget = child<QWidget>(window, name);
            QVERIFY2(widget, qPrintable(name));
            QVERIFY2(cutOrHidden(window, *widget).isEmpty(),
                     qPrintable(name + QLatin1Char(' ') + cutOrHidden(window, *widget)));
        }

        const QList<QWidget *> all = controls(window);
        QVERIFY(all.size() > 40);
        const auto check = [&](const QString &when) {
            for (QWidget *widget : all) {
                FoldingGroup *group = groupOf(widget);
                if (group && group->isFolded() && widget != group->foldButton()) {
                    QVERIFY2(cutOrHidden(window, *group->foldButton()).isEmpty(),
                             qPrintable(group->objectName() + QStringLiteral(" fold, ") + when));
                    continue;
                }
                const QString problem = cutOrHidden(window, *widget);
                QVERIFY2(problem.isEmpty(), qPrintable(widget->objectName() + QLatin1Char(' ') +
                                                       problem + QStringLiteral(", ") + when));
            }
        };
        check(QStringLiteral("as opened"));
        // Whichever group the user unfolds shows, the others folding for it if they must.
        for (FoldingGroup *group : window.findChildren<FoldingGroup *>()) {
            if (group->isFolded())
                group->foldButton()->click();
            QTRY_VERIFY2(!group->isFolded(), qPrintable(group->objectName()));
            check(group->objectName() + QStringLiteral(" unfolded"));
        }
    }

    // A state saved on a larger screen or at another scale comes back fitted to this screen:
    // the window within it, neither side narrower than its panels, and result column widths
    // that would push the text past the screen's edge dropped.
    void restoredStateFitsTheScreen() {
        QSettings settings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"));
        {
            QWidget elsewhere;
            elsewhere.setGeometry(4000, 3000, 3000, 2000);
            settings.setValue(QStringLiteral("Tessaline/WindowGeometry"),
                              QString::fromLatin1(elsewhere.saveGeometry().toBase64()));
            QSplitter split;
            split.addWidget(new QWidget);
            split.addWidget(new QWidget);
            split.resize(2010, 100);
            split.setSizes({10, 2000});
            settings.setValue(QStringLiteral("Tessaline/WindowSplitter"),
                              QString::fromLatin1(split.saveState().toBase64()));
            // Layout 2 is the one with the source column; 4 is kept as it fits.
            settings.setValue(QStringLiteral("Tessaline/ResultColumnWidths"),
                              QStringLiteral("2:5000;4:120,40"));
            settings.sync();
        }
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY2(area.contains(window.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(window.frameGeometry().x())
                                    .arg(window.frameGeometry().y())
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())));
        auto *sides = child<QSplitter>(window, QStringLiteral("Sides"));
        QTRY_VERIFY(sides->widget(0)->width() >= sides->widget(0)->minimumSizeHint().width());
        QVERIFY(sides->widget(1)->width() >= sides->widget(1)->minimumSizeHint().width());

        window.results().setLayout(ResultTable::Layout::TwoColumns);
        QVERIFY2(window.resultView()->columnWidth(0) < window.resultView()->viewport()->width(),
                 qPrintable(QString::number(window.resultView()->columnWidth(0))));
        window.results().setLayout(ResultTable::Layout::TwoColumnsWithPage);
        QCOMPARE(window.resultView()->columnWidth(0), 120);
        QCOMPARE(window.resultView()->columnWidth(1), 40);
    }

    // The same on the screens people have, each in a run of its own.
    void fitsTheScreens_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("scale");
        QTest::newRow("1280x720") << QSize(1280, 720) << QStringLiteral("1");
        QTest::newRow("1600x1000 at 2x") << QSize(1600, 1000) << QStringLiteral("2");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QStringLiteral("1");
    }
    void fitsTheScreens() {
        QFETCH(QSize, screen);
        QFETCH(QString, scale);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString config = temp.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                                  "\"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}")
                       .arg(screen.width())
                       .arg(screen.height())
                       .toUtf8());
        file.close();
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + config);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("cfg")));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("fitsThisScreen")});
        QVERIFY(run.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(output.contains(QStringLiteral("PASS   : TestWindowLayout::fitsThisScreen()")),
                 qPrintable(output));
        QCOMPARE(run.exitCode(), 0);
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
